/*
 * Holds the tables behind the main menu's pop-ups and balloons, and reads and writes the buttons'
 * font in the settings. The item table lists every row in menu order. frmMain walks it to build
 * its pop-ups and looks a row up by name when an item is clicked. BalloonText first checks its
 * fixed cases (tips off, the company panel, the forms-install button) and only then the static
 * balloon table. The font functions read and write keys in the shared "Settings" section, and
 * SettingFlag turns the stored flag text back into a bool.
 */
#include "shell/mainmenu_items.h"

#include "core/help.h"
#include "core/lmbas.h"
#include "platform/settings.h"
#include "platform/truthtext.h"

#include <QHash>

namespace shell {

namespace {

using O = ItemOpen;

// Right numbers are the positions in the rights string.
constexpr int RemindersRight = 8;
// These two positions must match the cases in rightOf in the menu code (8 and 11); any other
// position gets rightOf's fixed value 1.
constexpr int PreferencesRight = 11;

// Fields go in MenuItemDef order (menu, name, caption, screen, right, open, putsBalloonAway,
// helpTopic, skipsErrors), and missing ones take their defaults. A row with an empty name becomes
// a separator. The mnuImportant row must come before its submenu rows, because buildMenus creates
// that submenu only when it reaches the row, and later rows whose menu is not found are dropped.
// In Qt captions, "&&" shows a literal ampersand.
const QList<MenuItemDef> kItems = {
    // Help
    {"mnuHelp", "mnuContents", "Help &Contents", "", 0, O::None, true, 0, true},
    {"mnuHelp", "mnuSearch", "&Search For Help On...", "", 0, O::None, true, 0, true},
    {"mnuHelp", "mnuGlossary", "Help &Glossary", "", 0, O::None, true, 0, true},
    {"mnuHelp", "mnuTip", "&Tip Of The Day", "frmTip", 0, O::Stay},
    {"mnuHelp", "mnuWeb", "Help On The &Web", "", 0, O::None},
    {"mnuHelp", "mnuImportant", "&Important Topics", "", 0, O::None, true},
    {"mnuHelp", "", "-", ""},
    {"mnuHelp", "mnuDemo", "&View CD Demo", "frmCD", 0, O::Unload, true, 0, true},
    {"mnuHelp", "", "-", ""},
    {"mnuHelp", "mnuAbout", "&About LOTMARK", "frmAbout", 0, O::Unload, true, 0, true},
    // Help, Important Topics
    {"mnuImportant", "mnuStart", "Getting &Started", "", 0, O::None, true, help::GettingStarted, true},
    {"mnuImportant", "mnuQues", "&Common Questions", "", 0, O::None, true, help::CommonQuestions, true},
    {"mnuImportant", "mnuPSetup", "Se&tting Up Your Printer", "", 0, O::None, true, help::PrinterSetup, true},
    {"mnuImportant", "mnuAlign", "&Forms Alignment", "", 0, O::None, true, help::FormsAlignment, true},
    {"mnuImportant", "mnuOrder", "&Ordering Custom Forms && Reports", "", 0, O::None, true, help::OrderingForms, true},
    {"mnuImportant", "mnuRemoving", "&Removing Sample Data", "", 0, O::None, true, help::RemovingSampleData, true},
    {"mnuImportant", "mnuRequire", "S&ystem Requirements", "", 0, O::None, true, help::SystemRequirements, true},
    {"mnuImportant", "mnuStickers", "Creating Retail &Window Stickers", "", 0, O::None, true,
     help::WindowStickersHowTo, true},
    // Utilities
    {"mnuUtil", "mnuRemind", "Reminders", "frmReminder", RemindersRight, O::Hourglass},
    {"mnuUtil", "", "-", ""},
    {"mnuUtil", "mnuNet", "&Network Settings", "frmNet", 0, O::Hourglass},
    {"mnuUtil", "mnuMessenger", "LOTMARK Messenger", "frmMessenger", 0, O::Hourglass, false, 0, true},
    {"mnuUtil", "mnuGive", "&Give LOTMARK To A Friend", "frmCD", 0, O::Unload, true, 0, true},
    {"mnuUtil", "mnuRemove", "Remo&ve Sample Data", "frmRemove", 0, O::Unload, true, 0, true},
    {"mnuUtil", "mnuRepair", "Repair &Databases", "frmRepair", 0, O::Unload},
    {"mnuUtil", "mnuForms", "Forms && Reports O&ptions", "frmFROpts", 0, O::Unload, true, 0, true},
    {"mnuUtil", "mnuLAH", "&Edit LA&&H Rates", "frmLAHRates", 0, O::Hourglass},
    {"mnuUtil", "", "-", ""},
    {"mnuUtil", "mnuTech", "Tec&hnical Tools", "frmTech", 0, O::Hourglass, true, 0, true},
    {"mnuUtil", "mnuPref", "&Preferences", "frmPref", PreferencesRight, O::Hourglass},
    {"mnuUtil", "mnuSvrMsg", "Server &Messages", "frmSvrMsg", 0, O::Stay},
    // Support
    {"mnuSupport", "mnuEmail", "&Open Support Ticket", "frmEmail", 0, O::Unload, true},
    {"mnuSupport", "mnuInternet", "On &The Internet", "", 0, O::None, true},
    {"mnuSupport", "mnuPhone", "By T&elephone", "", 0, O::None, true, help::CommonQuestions},
    {"mnuSupport", "", "-", ""},
    // Asks the maker's version service first: off until that call exists.
    {"mnuSupport", "mnuDownload", "Check Internet For &Updates", "CheckUpdates", 0, O::Stay},
};

// Built once, on first use. Keys are control object names exactly as the event filter passes them.
// There is no cmdMenu(18) entry because BalloonText builds that text itself from the distributor's
// name.
const QHash<QString, QString>& balloons()
{
    static const QHash<QString, QString> texts = {
        {"cmdMenu(0)", "INVENTORY - Click this button to store all the data about your vehicles and track expenses, "
                       "floor plan, equipment etc."},
        {"cmdMenu(1)", "DEAL RECORDS - Click this button to store a new deal or quote and recall existing ones."},
        {"cmdMenu(2)", "SYSTEM DATA - Click this button to store company, employee, vendor and customer "
                       "information.  Here you can also adjust your Life & A&H rates."},
        {"cmdMenu(3)", "In-House - Click this button to access and manage your In-House finance accounts."},
        {"cmdMenu(4)", "MY WEBSITE - Click this button to access your own business Website."},
        {"cmdMenu(5)", "REPORTS MENU - Click this button to access all of your standard and custom reports."},
        {"cmdMenu(6)", "WINDOW STICKERS - Click this button to print your own retail window stickers."},
        {"cmdMenu(7)", "UTILITIES - Click this button to access your utilities menu."},
        {"cmdMenu(8)", "WHOLESALE WIZARD - Click this button for wholesale billing, which allows you to quickly "
                       "store multiple vehicles sold to a single customer."},
        {"cmdMenu(9)", "SUPPORT - Click this button for a menu of support options."},
        {"cmdMenu(10)", "HELP - Click this button to access your help menu."},
        {"cmdMenu(11)", "BILLING SCREEN - Click this button to access the Billing screen where you will print all "
                        "of your forms and contracts."},
        {"cmdMenu(12)", "MARK DELIVERIES - Click this button to mark deals as delivered once the customer has taken "
                        "possession of the vehicle."},
        {"cmdMenu(13)", "PROSPECTS - Click this button to track all of your Prospects."},
        {"cmdMenu(14)", "BACKUP / RESTORE - Click this button to perform daily backups or to restore data from a "
                        "previously created backup disk."},
        {"cmdMenu(15)", "EXIT LOTMARK"},
        {"cmdMenu(16)", "INTERNET SUPPORT - If you have access to the Internet, click this button to visit our web "
                        "site for 24 hour support and information.  You can also download the latest application "
                        "update."},
        {"cmdMenu(17)", "QUICK PAYMENTS - Click this button to calculate a quick finance payment."},
        {"cmdMenu(19)", "LOG ON AGAIN - Click this button to log on again with a different password."},
        {"cmdMenu(20)", "CREDIT BUREAUS - Click this button to request credit reports through Equifax, Experian and "
                        "Trans Union."},
    };
    return texts;
}

// Every button-font key lives in the one "Settings" section under the application's name.
QString setting(const char* key, const QString& def = {})
{
    return lm::GetSetting(lmbas::AppName, QStringLiteral("Settings"), QString::fromLatin1(key), def);
}

// Writes to the same section that setting reads, so whatever SaveButtonFont stores, ReadButtonFont
// reads back.
void store(const char* key, const QString& value)
{
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Settings"), QString::fromLatin1(key), value);
}

// Writes flags as "True"/"False", one of the forms SettingFlag accepts.
QString flagText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// Returns the static table by reference, so the row pointers FindMenuItem hands out stay valid for
// the whole run.
const QList<MenuItemDef>& MenuItems()
{
    return kItems;
}

const MenuItemDef* FindMenuItem(const QString& name)
{
    // A linear scan where the first match wins. The empty-name check stops FindMenuItem("") from
    // matching the first separator, so it returns nullptr instead.
    for (const MenuItemDef& item : kItems)
        if (!name.isEmpty() && name == QLatin1String(item.name))
            return &item;
    return nullptr;
}

// The checks run in a fixed order. Tips off hides every balloon. The company panel and label show
// one only while the company list is visible. For example, "cmdMenu(18)" with distributor D gives
// "...forms disk from D, click this button...". Any other name goes to the table, and an unknown
// name gives nothing.
std::optional<QString> BalloonText(const QString& control, bool buttonTips, bool companyListVisible,
                                   const QString& distributor)
{
    if (!buttonTips)
        return std::nullopt;
    if (control == QLatin1String("panCO") || control == QLatin1String("labCo")) {
        if (!companyListVisible)
            return std::nullopt;
        return QStringLiteral("If you have multiple companies set up, you can use this drop down list to switch "
                              "between active companies.");
    }
    if (control == QLatin1String("cmdMenu(18)"))
        return QStringLiteral("INSTALL FORMS/REPORTS - When you receive a forms disk from ") + distributor
               + QStringLiteral(", click this button to install and register them.");
    const auto it = balloons().constFind(control);
    if (it == balloons().constEnd())
        return std::nullopt;
    return *it;
}

// Blank or whitespace-only text gives def, and so does text TruthOfText cannot read. For example,
// "  " with def true gives true.
bool SettingFlag(const QString& text, bool def)
{
    if (text.trimmed().isEmpty())
        return def;
    return lm::TruthOfText(text).value_or(def);
}

// If a key was never stored, size comes back as "10", active borders as true, and name, bold and
// italic as empty. GetButtons treats empty as "keep the designed value".
ButtonFont ReadButtonFont()
{
    ButtonFont f;
    f.name = setting("FontName");
    f.size = setting("FontSize", QStringLiteral("10"));
    f.bold = setting("FontBold");
    f.italic = setting("FontItalic");
    f.activeBorders = SettingFlag(setting("Active Borders"), true);
    return f;
}

// Bold and italic are stored as the text the caller gives, while the border flag goes through
// flagText.
void SaveButtonFont(const ButtonFont& font)
{
    store("FontName", font.name);
    store("FontSize", font.size);
    store("FontBold", font.bold);
    store("FontItalic", font.italic);
    store("Active Borders", flagText(font.activeBorders));
}

// GetButtons makes the buttons flat when it gets 2.
int BorderStyle(bool activeBorders)
{
    return activeBorders ? 3 : 2;
}

} // namespace shell
