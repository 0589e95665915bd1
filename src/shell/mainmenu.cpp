/*
 * Builds the main menu from kButtons, whose rows follow the menu index order and give each button
 * its caption, the right it needs and the form it opens. A button is enabled when its screen
 * exists; Exit, web support and log-on-again are always enabled. cmdMenu_Click handles the
 * pop-ups, the web page, exit, forms installation and credit bureaus itself. It sends every other
 * button to openStandard, which checks the right, opens the shared files, unloads the menu and
 * opens the screen. The company box refills its list on each drop-down; a choice saves the active
 * company, updates the dealer and recaptions the open screens.
 */
#include "shell/mainmenu.h"
#include "platform/files.h"
#include "platform/hourglass.h"
#include "platform/ownfiles.h"
#include "shell/drives.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/launcher.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "shell/login.h"
#include "shell/mdilm.h"
#include "shell/screens.h"
#include "shell/shareddata.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lmbas;

namespace shell {

namespace {

// Right numbers are the positions in the rights string.
enum Right {
    // With None (0), openStandard skips the access check, and rightFlag would give 1.
    None = 0,
    Backup = 1,
    Billing = 2,
    CreditBureau = 3,
    DealRecords = 4,
    Inventory = 5,
    MarkDeliveries = 6,
    Wholesale = 7,
    // Positions 8, 11 and 12 of the rights string have no entry here.
    Reports = 9,
    SystemData = 10,
    WindowStickers = 13,
    InHouse = 14,
};

// In menu index order.
const MenuButton kButtons[menu::Count] = {
    {"&Inventory", Inventory, "frmInvent"},
    {"&Deal Records", DealRecords, "frmSearch"},
    {"&System Data", SystemData, "frmSysData"},
    {"In-&House Accounts", InHouse, "frmBHPH"},
    {"M&y Website", None, "frmWebMain"},
    {"&Reports", Reports, "frmReports"},
    {"Wi&ndow Stickers", WindowStickers, "frmWSticker"},
    {"&Utilities", None, "mnuUtil"},
    {"&Wholesale", Wholesale, "frmWholesale"},
    {"&Support", None, "mnuSupport"},
    {"&Help", None, "mnuHelp"},
    {"&Billing", Billing, "frmBilling"},
    {"&Mark Deliveries", MarkDeliveries, "frmDelv"},
    {"&Prospects", None, "frmProspect"},
    {"B&ackup/Restore", Backup, "frmBackup"},
    {"E&xit", None, ""},
    {"", None, "webSupport"},
    {"&Quick Payments", None, "frmQuote"},
    {"Install Forms", None, "frmInstall"},
    {"&Log On Again", None, "frmLogin"},
    {"&Credit Bureaus", CreditBureau, "frmBureau"},
};

// Gives Chk_Access the current user's field for a right number; a number not listed gives 1.
int rightFlag(int right)
{
    const UserAccess& u = CurrentUser;
    switch (right) {
    case Backup: return u.Backup;
    case Billing: return u.Billing;
    case CreditBureau: return u.CreditBureau;
    case DealRecords: return u.DealRecords;
    case Inventory: return u.Inventory;
    case MarkDeliveries: return u.MarkDeliveries;
    case Wholesale: return u.Wholesale;
    case Reports: return u.Reports;
    case SystemData: return u.SystemData;
    case WindowStickers: return u.WindowStickers;
    case InHouse: return u.InHouse;
    default: return 1;
    }
}

bool available(int index)
{
    // Exit's form is empty, and web support and log-on-again are not checked through HasScreen, so
    // all three are always enabled.
    const QString form = QString::fromLatin1(kButtons[index].form);
    return index == menu::Exit || index == menu::WebSupport || index == menu::LogOnAgain || HasScreen(form);
}

} // namespace

void CompanyCombo::showPopup()
{
    // The signal goes out before the list opens, so the connected refill finishes before the items
    // are shown.
    emit DropDown();
    QComboBox::showPopup();
}

const MenuButton& MenuButtonAt(int index)
{
    // The index must lie in 0..menu::Count-1.
    return kButtons[index];
}

void RecaptionScreens(const QString& oldName, const QString& newName)
{
    if (oldName == newName)
        return;
    const QString oldPart = QStringLiteral("  (") + oldName + QLatin1Char(')');
    const QString newPart = QStringLiteral("  (") + newName + QLatin1Char(')');
    for (QWidget* form : lm::LoadedForms()) {
        if (!form)
            continue;
        QString title = form->windowTitle();
        // Example: old name ACME, new name BEST. "Inventory  (ACME)   [READ ONLY]" becomes
        // "Inventory  (BEST)   [READ ONLY]". "Notes  (ACME) draft" is left as it is, because text
        // follows the part.
        const int at = int(title.lastIndexOf(oldPart));
        if (at < 0)
            continue;
        const QString rest = title.mid(at + oldPart.size());
        if (!rest.isEmpty() && rest != QLatin1String("   [READ ONLY]"))
            continue;
        title.replace(at, oldPart.size(), newPart);
        form->setWindowTitle(title);
    }
}

} // namespace shell

frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Main Menu"));

    // ButtonsArea finds this panel by the name panButtons.
    auto* buttonPanel = lm::Named(new QFrame(this), "panButtons");
    buttonPanel->setFrameShape(QFrame::Panel);
    buttonPanel->setFrameShadow(QFrame::Raised);

    LM_NEW(panCO, buttonPanel)->setFrameShape(QFrame::Panel);
    panCO->setFrameShadow(QFrame::Raised);
    panCO->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    panCO->setMinimumHeight(64);
    QFont cf = panCO->font();
    cf.setPointSize(12);
    cf.setBold(true);
    panCO->setFont(cf);
    LM_NEW(labCo, QStringLiteral("Active Company"), panCO)->setAlignment(Qt::AlignCenter);
    LM_NEW(cboCO, panCO)->setEditable(true);
    cboCO->setInsertPolicy(QComboBox::NoInsert);
    cboCO->setEditText(QStringLiteral(" Select A Company "));
    lm::VBox(panCO, {labCo, cboCO});
    // The hidden list is filled along with the box, row for row. cboCO_Click takes the chosen
    // company's text from it at the same row.
    LM_NEW(lstCo, this)->hide();

    QStringList captions;
    for (int i = 0; i < shell::menu::Count; ++i)
        captions << QString::fromLatin1(shell::MenuButtonAt(i).caption);
    // The table gives web support an empty caption; this one replaces it.
    captions[shell::menu::WebSupport] = QStringLiteral("Support on the Web");
    QFont bf = font();
    bf.setPointSize(11);
    bf.setBold(true);
    for (QPushButton* b : lm::AddElements(cmdMenu, 0, captions, buttonPanel)) {
        b->setFont(bf);
        b->setMinimumSize(180, 44);
        // Each button's position in cmdMenu is captured, so a click carries its menu index.
        const int i = cmdMenu.indexOf(b);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdMenu_Click(i); });
    }
    // The company over three columns of seven, in index order.
    QGridLayout* grid = lm::Grid(buttonPanel, {{lm::Cell(panCO, 3)}});
    // Row 0 holds the company panel across three columns; the 21 buttons follow in rows of three,
    // which makes seven rows.
    lm::Flow(grid, lm::Widgets(cmdMenu), 3, 1);
    lm::VBox(this, {buttonPanel});

    (new lm::EntryRules(cboCO))->capitals();
    connect(cboCO, &shell::CompanyCombo::DropDown, this, [this] { cboCO_DropDown(); });
    connect(cboCO, qOverload<int>(&QComboBox::activated), this, [this](int i) { cboCO_Click(i); });
    // Typing is free, but only a company chosen from the list becomes active:
    // when the typing ends, the box shows the active company again.
    connect(cboCO->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString active = shell::Company().name;
        if (cboCO->currentText() != active)
            cboCO->setEditText(active);
    });

    EnableButtons();
    buildMenus();
    // The load passes over a step that fails.
    lm::Skip([this] {
        QPixmap logo;
        // A logo that is missing or cannot be read leaves the button without an icon.
        if (logo.loadFromData(lm::ReadOwnFile(DataPath + QStringLiteral("/logo.bmp"))))
            cmdMenu(shell::menu::WebSupport)->setIcon(QIcon(logo));
    });
    lm::Skip([this] { showActiveCompany(); });
}

void frmMain::EnableButtons()
{
    for (int i = 0; i < shell::menu::Count; ++i) {
        // A disabled button gets the "not available" tip; an enabled one keeps its tip.
        cmdMenu(i)->setEnabled(shell::available(i));
        if (!cmdMenu(i)->isEnabled())
            cmdMenu(i)->setToolTip(QStringLiteral("Not available in this version."));
    }
}

void frmMain::ShowMenu()
{
    // This is worked out before Form<frmMain>() can load the menu. It is true when the menu was
    // not loaded or was hidden.
    const bool back = !lm::IsLoaded<frmMain>() || lm::Form<frmMain>()->isHidden();
    frmMain* menu = lm::Form<frmMain>();
    menu->EnableButtons();
    if (lm::IsLoaded<mdiLM>())
        lm::Form<mdiLM>()->AddChild(menu);
    menu->show();
    if (menu->parentWidget())
        menu->parentWidget()->show();
    // A menu that was already showing is not activated or focused again.
    if (!back)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(menu->parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    menu->setFocus(Qt::OtherFocusReason);
}

QRect frmMain::ButtonsArea()
{
    // A menu that is not shown is not loaded for this; an empty rectangle comes back instead.
    if (!lm::IsLoaded<frmMain>() || !lm::Form<frmMain>()->isVisible())
        return {};
    const QWidget* panel = lm::Form<frmMain>()->findChild<QWidget*>(QStringLiteral("panButtons"));
    // The panel's top-left in global screen coordinates, with the panel's size.
    return panel ? QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()) : QRect();
}

void frmMain::Update_ActiveDlr()
{
    lm::ProcScope scope("MAIN.FRM", "Update_ActiveDlr");
    // A menu that is not up shows the company when it is loaded again: made
    // here, while the shared form is still opening the files (after a
    // restore), it would show none for the rest of the run.
    if (lm::IsLoaded<frmMain>())
        lm::Form<frmMain>()->showActiveCompany();
}

void frmMain::showActiveCompany()
{
    const QString name = shell::Company().name;
    cboCO->setEditText(name);
    // With company switching on, the box is shown and the panel text is blank. With it off, the
    // box is hidden and the panel shows the name as text.
    if (OptCompanySwitching) {
        cboCO->setVisible(true);
        panCO->setText(QString());
    } else {
        cboCO->setVisible(false);
        panCO->setText(name);
    }
}

void frmMain::cboCO_DropDown()
{
    lm::ProcScope scope("MAIN.FRM", "cboCO_DropDown");
    // Refilling the list can change the edit text, so the shown text is put back afterwards.
    const QString shown = cboCO->currentText();
    lm::Trap([this] { lm::Form<frmInfo>()->Get_Companies(QString(), cboCO, lstCo); });
    cboCO->setEditText(shown);
}

void frmMain::cboCO_Click(int listIndex)
{
    lm::ProcScope scope("MAIN.FRM", "cboCO_Click");
    // A row outside the hidden list is ignored.
    if (listIndex < 0 || listIndex >= lstCo->count())
        return;
    // The old name is kept so that screen captions can move from it to the new one.
    const QString before = shell::Company().name;
    // If the setting cannot be written, the click stops before SetDealer and before any caption
    // changes.
    if (!lm::Trap([this, listIndex] {
            lm::SaveSetting(AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"),
                            lstCo->item(listIndex)->text());
        }))
        return;
    lm::Trap([] { lm::Form<frmInfo>()->SetDealer(); });
    shell::RecaptionScreens(before, shell::Company().name);
}

void frmMain::openStandard(int index)
{
    const shell::MenuButton& b = shell::MenuButtonAt(index);
    // A button with right 0 skips the check. One whose right is refused does nothing.
    if (b.right && !Chk_Access(shell::rightFlag(b.right)))
        return;
    // Backup/Restore works on the files as files, and puts back a set that
    // cannot be opened.
    if (index != shell::menu::Backup)
        shell::OpenSharedFirst();
    {
        const lm::Hourglass busy;
        // The hourglass shows only while the menu unloads, before the screen opens.
        lm::Unload(this);
    }
    if (index == shell::menu::LogOnAgain) {
        lm::ShowModal<frmLogin>();
        // Nothing brings the frame to the fore once the log-on box is gone
        // (a help window beside it may well take the activation): the menu
        // comes back here, whether the log-on was answered or cancelled.
        if (lm::IsLoaded<mdiLM>())
            lm::Form<mdiLM>()->MenuClosed();
    } else
        shell::OpenScreen(QString::fromLatin1(b.form));
}

void frmMain::cmdMenu_Click(int index)
{
    lm::ProcScope scope("MAIN.FRM", "cmdMenu_Click");
    namespace menu = shell::menu;
    // Indexes out of range and disabled buttons are ignored, so a call from code cannot open a
    // screen that does not exist.
    if (index < 0 || index >= menu::Count || !shell::available(index))
        return;
    switch (index) {
    case menu::WebSupport: // the menu stays
        GoToWebSite(SupportWebSite());
        return;
    case menu::Utilities: // pop-up menus stay over the menu
    case menu::Support:
    case menu::Help:
        lm::Trap([index] { shell::OpenScreen(QString::fromLatin1(shell::MenuButtonAt(index).form)); });
        return;
    case menu::QuickPayments: // the payment calculator is modeless; the menu stays
        lm::Trap([index] {
            shell::OpenSharedFirst();
            shell::OpenScreen(QString::fromLatin1(shell::MenuButtonAt(index).form));
        });
        return;
    case menu::Exit:
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        lm::Unload<mdiLM>();
        EndProgram();
    // When the drive's folder holds setup.exe, it is started and the menu stays. Otherwise
    // openStandard opens frmInstall.
    case menu::InstallForms: {
        const QString drive = OptFormsDrive;
        if (lm::MsgBox(QStringLiteral("Please insert forms disk in your (") + drive
                           + QStringLiteral(") floppy drive and click 'OK'."),
                       lm::vbOKCancel | lm::vbInformation, QStringLiteral("Forms Installation"))
            == lm::vbCancel)
            return;
        const QString setup = lm::ResolveFileCI(maint::DriveFolder(drive), QStringLiteral("setup.exe"));
        if (FileExists(setup)) {
            lm::launcher().start(setup);
            return;
        }
        openStandard(index);
        return;
    }
    case menu::CreditBureaus:
        // The credit-bureau screen decides between the agreement and the request.
        if (!Chk_Access(shell::rightFlag(shell::CreditBureau)))
            return;
        lm::Trap([] {
            shell::OpenSharedFirst();
            shell::OpenScreen(QStringLiteral("frmBureau"));
        });
        return;
    default:
        // Every remaining button takes the standard path under Trap.
        lm::Trap([this, index] { openStandard(index); });
        return;
    }
}

void frmMain::formUnload()
{
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The close is accepted. The menu is unloaded only if it is still loaded.
    event->accept();
    if (lm::IsLoaded(this))
        lm::Unload(this, lm::UnloadMode::User);
    // An empty frame offers no way back to the menu.
    if (lm::IsLoaded<mdiLM>())
        lm::Form<mdiLM>()->MenuClosed();
}
