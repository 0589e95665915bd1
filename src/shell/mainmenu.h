#pragma once
// frmMain: the main menu, a child window of the frame. Twenty-one buttons
// lead to the screens of the program and the company selector shows (and,
// when company switching is on, changes) the active company. A button whose
// screen is not part of the program yet stays disabled.

#include "platform/formkit.h"

#include <QComboBox>
#include <QWidget>
#include <optional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace shell {
// The drop-down list of companies: tells before it opens, so the list is
// filled afresh each time.
class CompanyCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void DropDown();
};

// The menu buttons' indexes in frmMain::cmdMenu.
namespace menu {
enum : int {
    Inventory = 0,
    DealRecords = 1,
    SystemData = 2,
    InHouse = 3,
    MyWebsite = 4,
    Reports = 5,
    WindowStickers = 6,
    Utilities = 7,
    Wholesale = 8,
    Support = 9,
    Help = 10,
    Billing = 11,
    MarkDeliveries = 12,
    Prospects = 13,
    Backup = 14,
    Exit = 15,
    WebSupport = 16,
    QuickPayments = 17,
    InstallForms = 18,
    LogOnAgain = 19,
    CreditBureaus = 20,
    Count = 21
};
} // namespace menu

// One button of the menu: its caption, the right it needs (0 none) and the
// form it opens.
struct MenuButton {
    const char* caption;
    int right;
    const char* form;
};
const MenuButton& MenuButtonAt(int index);

// Screens whose captions end in "  (<company>)" follow a company change.
void RecaptionScreens(const QString& oldName, const QString& newName);
} // namespace shell

class frmMain : public QWidget, public lm::FormHooks {
    Q_OBJECT
public:
    frmMain();

    // Loads the menu (when not loaded) and shows it in the frame; a menu that
    // comes back takes the keys, so its Alt keys work at once.
    static void ShowMenu();
    // Where the menu's buttons are on the screen; empty while it is not shown.
    static QRect ButtonsArea();
    // Shows the active company on the menu, loading the menu when needed.
    static void Update_ActiveDlr();

    LM_CONTROL_ARRAY(QPushButton, cmdMenu);
    QLabel* panCO;
    shell::CompanyCombo* cboCO;
    QLabel* labCo;
    QListWidget* lstCo;

    // The pop-up menus; none of them is in a menu bar (mainmenu_menus.cpp).
    QMenu* mnuHelp = nullptr;
    QMenu* mnuImportant = nullptr;
    QMenu* mnuUtil = nullptr;
    QMenu* mnuSupport = nullptr;
    QMenu* mnuFonts = nullptr;
    QAction* mnuChangeFont = nullptr;
    QAction* mnuAct = nullptr;
    // The balloons' display state: 3 puts a balloon away; a pop-up opening sets 0.
    int BalloonState = 0;

    // Pops up mnuHelp, mnuUtil or mnuSupport at the pointer.
    void PopUpMenu(const QString& menuName);
    // An item of the pop-ups by name (mnuNet, mnuAbout ...).
    QAction* MenuItem(const QString& name) const;
    void MenuItem_Click(const QString& name);
    // Enables the items whose screens exist.
    void EnableMenuItems();
    // The balloon over a control of the menu; nothing when none is shown.
    std::optional<QString> blnTip_ShowPopup(const QString& control) const;
    void SetBalloonState(int state);
    void mnuChangeFont_Click();
    void mnuAct_Click();
    // Stores the buttons' font and the border choice; applies them.
    void SetButtons();
    void GetButtons();

    void cmdMenu_Click(int index);
    void cboCO_DropDown();
    void cboCO_Click(int listIndex);
    // Enables the buttons whose screens exist.
    void EnableButtons();

    void formUnload() override;

protected:
    // Closing the menu unloads it; the frame shows a fresh one at once.
    void closeEvent(QCloseEvent* event) override;
    // After a resize the stored fonts replace what the layout gave the buttons.
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void adjustUtilities();
    void showActiveCompany();
    void openStandard(int index);
};
