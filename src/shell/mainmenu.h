#pragma once
// frmMain: the main menu, a child window of the frame. Twenty-one buttons
// lead to the screens of the program and the company selector shows (and,
// when company switching is on, changes) the active company. A button whose
// screen is not part of the program yet stays disabled.

#include "platform/formkit.h"

#include <QComboBox>
#include <QWidget>

class QLabel;
class QListWidget;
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

    // Loads the menu (when not loaded) and shows it in the frame.
    static void ShowMenu();
    // Shows the active company on the menu, loading the menu when needed.
    static void Update_ActiveDlr();

    LM_CONTROL_ARRAY(QPushButton, cmdMenu);
    QLabel* panCO;
    shell::CompanyCombo* cboCO;
    QLabel* labCo;
    QListWidget* lstCo;

    void cmdMenu_Click(int index);
    void cboCO_DropDown();
    void cboCO_Click(int listIndex);
    // Enables the buttons whose screens exist.
    void EnableButtons();

    void formUnload() override;

protected:
    // Closing the menu unloads it; the frame shows a fresh one at once.
    void closeEvent(QCloseEvent* event) override;

private:
    void showActiveCompany();
    void openStandard(int index);
};
