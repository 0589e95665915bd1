// frmMain's pop-up menus (Help, Utilities, Support and the buttons' Fonts
// menu), its balloons and the buttons' stored font and borders.
#include "shell/mainmenu.h"
#include "shell/mainmenu_items.h"

#include "core/contextids.h"
#include "core/lmbas.h"
#include "core/owneraccess.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "shell/screens.h"
#include "shell/shareddata.h"
#include "shell/tcp.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>
#include <optional>

using namespace lmbas;

namespace {

// Positions 8 and 11 are the Reminders and Preferences rights in the item table. Any other
// position yields the fixed value 1.
int rightOf(int position)
{
    switch (position) {
    case 8: return CurrentUser.Reminders;
    case 11: return CurrentUser.Preferences;
    default: return 1;
    }
}

// Runs one step of an item: passed over on failure, or through the error
// policy (false: leave the handler).
bool step(bool skips, const std::function<void()>& statement)
{
    // A skipping step always counts as done, so an item with skipsErrors never stops partway.
    // Otherwise lm::Trap's result decides whether the caller goes on.
    if (skips) {
        lm::Skip(statement);
        return true;
    }
    return lm::Trap(statement);
}

} // namespace

// The four top-level menus are made first so findChild can find them by each row's menu field.
// Rows then become actions or separators in table order. The Fonts menu, the event filters and the
// enabling come after.
void frmMain::buildMenus()
{
    // Writes through a reference to the member pointer. The name given is the one later findChild
    // lookups use.
    auto makeMenu = [this](QMenu*& menu, const char* name, const QString& title, QWidget* parent) {
        menu = lm::Named(new QMenu(title, parent), name);
    };
    makeMenu(mnuHelp, "mnuHelp", QStringLiteral("Help"), this);
    makeMenu(mnuUtil, "mnuUtil", QStringLiteral("Utilities"), this);
    makeMenu(mnuSupport, "mnuSupport", QStringLiteral("&Support"), this);
    makeMenu(mnuFonts, "mnuFonts", QStringLiteral("Fonts"), this);
    for (const shell::MenuItemDef& item : shell::MenuItems()) {
        // findChild searches recursively, so rows for "mnuImportant" find the submenu under Help
        // once it exists.
        QMenu* menu = findChild<QMenu*>(QString::fromLatin1(item.menu));
        if (!menu)
            continue;
        const QString name = QString::fromLatin1(item.name);
        if (name.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        if (name == QLatin1String("mnuImportant")) {
            makeMenu(mnuImportant, "mnuImportant", QString::fromLatin1(item.caption), menu);
            // The submenu's action gets a different name from the submenu, so looking up
            // "mnuImportant" as a QAction finds nothing.
            lm::Named(menu->addMenu(mnuImportant), "mnuImportantItem");
            connect(mnuImportant, &QMenu::aboutToShow, this, [this] { SetBalloonState(3); });
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.caption));
        action->setObjectName(name);
        // The name is captured by value, and the click looks the row up again by that name.
        connect(action, &QAction::triggered, this, [this, name] { MenuItem_Click(name); });
    }
    mnuChangeFont = lm::Named(mnuFonts->addAction(QStringLiteral("Change Font")), "mnuChangeFont");
    mnuAct = lm::Named(mnuFonts->addAction(QStringLiteral("&Active Borders")), "mnuAct");
    mnuAct->setCheckable(true);
    connect(mnuChangeFont, &QAction::triggered, this, [this] { mnuChangeFont_Click(); });
    connect(mnuAct, &QAction::triggered, this, [this] { mnuAct_Click(); });

    // The balloons and the Fonts menu: every button, the company panel and
    // the panel around them.
    for (QPushButton* b : cmdMenu.controls())
        b->installEventFilter(this);
    panCO->installEventFilter(this);
    labCo->installEventFilter(this);
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("panButtons")))
        panel->installEventFilter(this);
    // The designed borders; the stored choice comes with the first resize.
    lm::Skip([this] { mnuAct->setChecked(shell::ReadButtonFont().activeBorders); });
    // Enabling is refreshed again at every pop-up; this sets the state for the first one.
    EnableMenuItems();
}

QAction* frmMain::MenuItem(const QString& name) const
{
    return findChild<QAction*>(name);
}

void frmMain::EnableMenuItems()
{
    for (const shell::MenuItemDef& item : shell::MenuItems()) {
        QAction* action = MenuItem(QString::fromLatin1(item.name));
        // Separators have an empty name, and findChild with an empty name matches any action.
        // Their empty screen is what skips them here. Items without a screen keep whatever state
        // they have.
        if (!action || !*item.screen)
            continue;
        action->setEnabled(shell::HasScreen(QString::fromLatin1(item.screen)));
    }
}

void frmMain::adjustUtilities()
{
    // This runs after EnableMenuItems, so its rules for mnuRemove override the plain screen check.
    // Each setting is wrapped in its own Trap.
    QAction* remove = MenuItem(QStringLiteral("mnuRemove"));
    lm::Trap([remove] {
        remove->setEnabled(shell::HasScreen(QStringLiteral("frmRemove")) && shell::Company().id.toInt() != 0);
    });
    lm::Trap([remove] { remove->setVisible(shell::GeneralPlaceScreen() != 0); });
    // Without a network address there is nobody to send a message to; the
    // item stays hidden for the life of this menu.
    lm::Trap([this] {
        // The address is empty when frmTcp is not loaded.
        const QString address = lm::IsLoaded<frmTcp>() ? lm::Form<frmTcp>()->LocalIP() : QString();
        if (address.isEmpty())
            MenuItem(QStringLiteral("mnuMessenger"))->setVisible(false);
    });
}

void frmMain::PopUpMenu(const QString& menuName)
{
    lm::ProcScope scope("MAIN.FRM", "cmdMenu_Click");
    QMenu* menu = findChild<QMenu*>(menuName);
    if (!menu)
        return;
    // Utilities gets its extra adjustments after the general enabling, so those adjustments win.
    EnableMenuItems();
    if (menu == mnuUtil)
        adjustUtilities();
    SetBalloonState(0);
    menu->popup(QCursor::pos());
}

void frmMain::MenuItem_Click(const QString& name)
{
    const shell::MenuItemDef* item = shell::FindMenuItem(name);
    if (!item)
        return;
    // The procedure name is built per item, for example "mnuRepair_Click".
    lm::ProcScope scope(QStringLiteral("MAIN.FRM"), name + QStringLiteral("_Click"));
    const QString screen = QString::fromLatin1(item->screen);
    // Nothing pretends to open: an item whose screen is not there does nothing.
    if (!screen.isEmpty() && !shell::HasScreen(screen))
        return;
    const bool skips = item->skipsErrors;
    // Access is checked only for items with a nonzero right position.
    if (item->right && !Chk_Access(rightOf(item->right)))
        return;
    // The toolbox edits every table and repairs the databases, past every
    // right the owner set.
    if (name == QLatin1String("mnuTech") && !Chk_OwnerAccess())
        return;

    // At most one branch runs. mnuGive and mnuDemo both open frmCD and differ only in ReturnCode,
    // 100 against 200.
    if (name == QLatin1String("mnuContents"))
        step(skips, [] { ContextIDs::Help_Contents(); });
    else if (name == QLatin1String("mnuSearch"))
        step(skips, [] { ContextIDs::Help_Search(); });
    else if (name == QLatin1String("mnuGlossary"))
        step(skips, [] { ContextIDs::Help_Glossary(); });
    else if (name == QLatin1String("mnuWeb") || name == QLatin1String("mnuInternet"))
        step(skips, [] { GoToWebSite(SupportWebSite()); });
    else if (name == QLatin1String("mnuNet"))
        CallerForm = QStringLiteral("frmMain");
    else if (name == QLatin1String("mnuGive"))
        ReturnCode = 100;
    else if (name == QLatin1String("mnuDemo"))
        ReturnCode = 200;
    else if (name == QLatin1String("mnuTech"))
        SetBalloonState(3);
    // If a non-skipping item's help topic fails, the click stops there. For mnuPhone, that means a
    // failed topic keeps the macro from running.
    if (item->helpTopic && !step(skips, [item] { ContextIDs::Help_Context(item->helpTopic); }))
        return;
    if (name == QLatin1String("mnuPhone") && !step(skips, [] { ContextIDs::Help_Macro(QString::fromLatin1(shell::SupportMacro)); }))
        return;

    // The balloon goes before the menu may unload itself.
    if (item->putsBalloonAway)
        SetBalloonState(3);
    // None ends here. Stay opens the screen over the menu. The other two unload the menu first and
    // open the screen only if the unload step reported success.
    switch (item->open) {
    case shell::ItemOpen::None:
        return;
    case shell::ItemOpen::Stay:
        step(skips, [screen] { shell::OpenScreen(screen); });
        return;
    case shell::ItemOpen::Hourglass:
    case shell::ItemOpen::Unload: {
        // The hourglass exists only while the menu unloads. Resetting it before the screen opens
        // ends it before the modal screen shows.
        std::optional<lm::Hourglass> busy;
        if (item->open == shell::ItemOpen::Hourglass)
            busy.emplace();
        // The open step captures only the screen name, because the menu may already be gone.
        const bool unloaded = step(skips, [this] { lm::Unload(this); });
        busy.reset();
        if (unloaded)
            step(skips, [screen] { shell::OpenScreen(screen); });
        return;
    }
    }
}

std::optional<QString> frmMain::blnTip_ShowPopup(const QString& control) const
{
    lm::ProcScope scope("MAIN.FRM", "blnTip_ShowPopup");
    std::optional<QString> text;
    // If BalloonText fails, text stays empty and no balloon shows.
    lm::Trap([&] { text = shell::BalloonText(control, OptButtonTips != 0, !cboCO->isHidden(), MyDistributor()); });
    return text;
}

void frmMain::SetBalloonState(int state)
{
    BalloonState = state;
    // Only state 3 hides the balloon that is showing; other states are just recorded.
    if (state == 3)
        QToolTip::hideText();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QWidget::eventFilter(watched, event);
    const bool isButton = widget->objectName().startsWith(QLatin1String("cmdMenu("));
    // Tooltip events on disabled buttons are not handled here and pass on to the default handling.
    if (event->type() == QEvent::ToolTip && (!isButton || widget->isEnabled())) {
        const std::optional<QString> text = blnTip_ShowPopup(widget->objectName());
        if (text)
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), *text, widget);
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A right-click on any menu button opens the Fonts menu at the pointer and consumes the
        // press.
        if (isButton && mouse->button() == Qt::RightButton) {
            lm::ProcScope scope("MAIN.FRM", "cmdMenu_MouseDown");
            mnuFonts->popup(mouse->globalPosition().toPoint());
            return true;
        }
        // A click on the panel around the buttons puts the balloon away and is still passed on.
        if (widget->objectName() == QLatin1String("panButtons"))
            SetBalloonState(3);
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::mnuChangeFont_Click()
{
    lm::ProcScope scope("MAIN.FRM", "mnuChangeFont_Click");
    // Button 0 stands for all the buttons, both as the dialog's preset and later when the font is
    // saved.
    const QFont preset = cmdMenu(0)->font();
    // A cancelled dialog gives back the preset, which is stored all the same.
    std::optional<QFont> chosen;
    if (!lm::Trap([&] { chosen = lm::FontDialog(preset); }))
        return;
    const QFont font = chosen.value_or(preset);
    // Only family, size, bold and italic are copied, so each button keeps its other font
    // attributes.
    for (QPushButton* b : cmdMenu.controls()) {
        QFont f = b->font();
        f.setFamily(font.family());
        f.setPointSizeF(font.pointSizeF());
        f.setBold(font.bold());
        f.setItalic(font.italic());
        b->setFont(f);
    }
    SetButtons();
}

void frmMain::mnuAct_Click()
{
    // Saving and then reading back applies the new border choice to the buttons at once.
    lm::ProcScope scope("MAIN.FRM", "mnuAct_Click");
    // The action has flipped its own check mark.
    SetButtons();
    GetButtons();
}

void frmMain::SetButtons()
{
    lm::ProcScope scope("MAIN.FRM", "SetButtons");
    lm::Trap([this] {
        const QFont f = cmdMenu(0)->font();
        shell::ButtonFont stored;
        stored.name = f.family();
        // The size is stored as number text, for example 10.5 becomes "10.5".
        stored.size = QString::number(f.pointSizeF());
        stored.bold = f.bold() ? QStringLiteral("True") : QStringLiteral("False");
        stored.italic = f.italic() ? QStringLiteral("True") : QStringLiteral("False");
        stored.activeBorders = mnuAct->isChecked();
        shell::SaveButtonFont(stored);
    });
}

void frmMain::GetButtons()
{
    lm::ProcScope scope("MAIN.FRM", "GetButtons");
    shell::ButtonFont stored;
    if (!lm::Trap([&] { stored = shell::ReadButtonFont(); }))
        return;
    const int border = shell::BorderStyle(stored.activeBorders);
    for (QPushButton* b : cmdMenu.controls()) {
        QFont f = b->font();
        if (!stored.name.isEmpty())
            f.setFamily(stored.name);
        // If the size is unreadable or not positive it falls back to 10; for example "" gives 0,
        // which gives 10. Bold and italic use the button's current value as the default, so
        // unreadable text leaves them as they are.
        const double size = stored.size.toDouble();
        f.setPointSizeF(size > 0 ? size : 10);
        if (!stored.bold.isEmpty())
            f.setBold(shell::SettingFlag(stored.bold, f.bold()));
        if (!stored.italic.isEmpty())
            f.setItalic(shell::SettingFlag(stored.italic, f.italic()));
        // setFont is called only when the font actually differs.
        if (b->font() != f)
            b->setFont(f);
        b->setProperty("BorderStyle", border);
        // Plain borders: the button lies flat on the panel until pressed.
        b->setFlat(border == 2);
    }
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // This runs on every resize, so the stored font and borders are applied again each time.
    GetButtons();
}
