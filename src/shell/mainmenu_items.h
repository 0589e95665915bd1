#pragma once
// What the main menu's pop-up menus hold and how each item opens its screen,
// the balloon texts of the menu's controls and the buttons' stored font.
// No widgets here: the menu builds its pop-ups from these tables.

#include <QList>
#include <QString>
#include <optional>

namespace shell {

// How an item reaches its screen.
enum class ItemOpen {
    None,      // the item acts by itself (help, web, submenu)
    Stay,      // the screen opens modal over the menu; the menu stays
    Unload,    // U: the menu unloads, then the screen opens modal
    Hourglass, // HU: hourglass, the menu unloads, then the screen opens modal
};

struct MenuItemDef {
    const char* menu;    // mnuHelp, mnuImportant, mnuUtil, mnuSupport; "" for a separator
    const char* name;    // the item's name
    const char* caption;
    const char* screen;  // the form it opens (or needs); "" when it needs none
    int right = 0;       // R(flag): the position of the right in the rights string; 0 none
    ItemOpen open = ItemOpen::None;
    bool putsBalloonAway = false; // B3
    long helpTopic = 0;           // H(n)
    bool skipsErrors = false;     // a failing step is passed over
};

// Every item of the Help (with its Important Topics submenu), Utilities and
// Support pop-ups in menu order; separators have an empty name.
const QList<MenuItemDef>& MenuItems();
const MenuItemDef* FindMenuItem(const QString& name);

// The support line's help macro.
inline constexpr const char* SupportMacro = "JumpContents(`support.hlp')";

// The balloon shown over a control of the menu (a name such as "cmdMenu(12)"
// or "panCO"), or nothing: no balloon with button tips off, over the company
// panel while the company list is hidden, or over anything else.
std::optional<QString> BalloonText(const QString& control, bool buttonTips, bool companyListVisible,
                                   const QString& distributor);

// The buttons' font as the settings keep it. An empty name, bold or italic
// was never stored and leaves that part of the font as designed.
struct ButtonFont {
    QString name;
    QString size = QStringLiteral("10");
    QString bold;
    QString italic;
    bool activeBorders = true;
};
ButtonFont ReadButtonFont();
void SaveButtonFont(const ButtonFont& font);
// The border style of the buttons: 3 active borders, 2 plain.
int BorderStyle(bool activeBorders);
// A stored flag ("True", "False", "-1", "0"); `def` when empty.
bool SettingFlag(const QString& text, bool def);

} // namespace shell
