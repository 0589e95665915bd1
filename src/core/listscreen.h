#pragma once
// What the list screens (the inventory list, the in-house accounts list) do
// alike: their read-only grid and how its columns show, the settings they
// keep in a section of their own (splitter, kept choices, last row), their
// caption, standing on a row again, and their print menu's items.
#include <QString>

#include <QVariant>

#include <cstddef>
#include <functional>
#include <initializer_list>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QWidget;

namespace lm {
class DataControl;
class DataGrid;
} // namespace lm

namespace core {

// How a list column shows its values: as stored, a mark the user ticks or
// clears with a click (the one cell a list changes), mm/dd/yyyy, an amount
// with two decimals, or in the currency format.
enum class Look { Text, Mark, Date, Money, Currency };

struct ListColumn {
    const char* caption;
    const char* field;
    Look look;
    int width; // in average characters: a big list is never measured row by row
    // The widest value the field can hold, when the average would cut it
    // (a stock number of ten wide capitals); the column is at least as wide.
    const char* fits = nullptr;
};

// Sets the grid up on `data` with the columns, widths kept on every reload,
// whole rows selected one at a time. The column `lookupColumn` shows the
// stored numbers by the names of the `lookup` drop-down (its items' data).
void SetUpListGrid(lm::DataGrid* grid, lm::DataControl* data, const ListColumn* columns, std::size_t count,
                   int lookupColumn = -1, const QComboBox* lookup = nullptr);

template <std::size_t N>
void SetUpListGrid(lm::DataGrid* grid, lm::DataControl* data, const ListColumn (&columns)[N], int lookupColumn = -1,
                   const QComboBox* lookup = nullptr)
{
    SetUpListGrid(grid, data, columns, N, lookupColumn, lookup);
}

// The settings a list screen keeps in its own section of the program's settings.
class ListSettings {
public:
    explicit ListSettings(QString section) : section_(std::move(section)) {}

    QString get(const char* key, const QString& def) const;
    void save(const char* key, const QString& value) const;
    // A kept position in a drop-down: the kept one when the list has it, else `fallback`.
    int index(const char* key, const QString& def, int count, int fallback) const;
    // The last row the screen stood on ("0" when none was kept).
    QString last(const char* key) const;
    // "Splitter Visible" (on unless kept off) and the grid's three fixed columns with it.
    void showSplitter(QCheckBox* box, lm::DataGrid* grid) const;
    void keepSplitter(const QCheckBox* box) const;

private:
    QString section_;
};

// The fixed columns of a list grid while its splitter box is ticked.
inline constexpr int kListSplit = 3;

// The caption of a list screen: its title, the active company's name and, for
// a user who may only read, the read-only mark.
QString ListCaption(const QString& title, bool mayChange);

// Stands the list on the row whose `field` holds `value` (telling the screen
// it moved), or on the first row when none does.
void FindListRow(lm::DataControl* data, const QString& field, const QVariant& value);

// Whether the row a list command is about is still stored: `countSql`
// counts it in the file, found again by what names it (its company and its
// stock or deal number). When it is gone the deleted notice is given, as
// every screen gives it, and `reread` reads the list again: false then, and
// the command goes on with neither that row nor the one the list then shows.
bool ListRowHere(const QString& countSql, const QVariantList& params, const std::function<void()>& reread);

// Whether a command that changes the current row may run: a user who may only
// read the list gets the no-access notice, an empty list a beep.
bool ChangeAllowed(bool mayChange, bool listEmpty);

// A button of a list screen's command row, named as the tests and the help
// know it. None is the dialog's default: Enter moves between the search boxes.
struct ListButton {
    QPushButton** button;
    const char* name;
    const char* caption;
    const char* tip;
};
void AddListButtons(QWidget* parent, std::initializer_list<ListButton> buttons);

// The item of a print menu (an action or a submenu) by its name.
QAction* MenuItem(const QMenu* menu, const QString& name);
// Hides the item while its report file is missing from the forms folder.
void HideWhenMissing(QAction* item, const QString& reportFile);

} // namespace core
