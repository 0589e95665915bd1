#pragma once
// The screen kit: how every form makes its controls, lays them out and moves
// its texts to and from the UI-free calculations.
//
//   LM_NEW(txtIP, frame);                          // txtIP = new QLineEdit(frame), named "txtIP"
//   LM_NEW(cmdOK, QStringLiteral("OK"), this);     // the arguments are the constructor's
//   LM_CONTROL_ARRAY(QLabel, labGross);            // member declaration, elements "labGross(i)"
//   lm::AddElements(labGross, 0, 5, this);
//   lm::VBox(this, {LabelledRows(...), ButtonRow({cmdOK, cmdCancel})});
//
//   FieldTable<DealFinanceBoxes> fields;           // once per screen class
//   LM_FIELD(fields, txtFI_Sell);                  // member and control share the name
//   fields.copyIn(this, boxes); GetPayment(boxes, ...); fields.copyOut(boxes, this);
//
// The header stays light: widgets other than the layouts are only forward
// declared, and the field table's work is done out of line, not in templates.
#include "platform/forms.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

class QLabel;
class QTabWidget;

namespace lm {

namespace detail {
void nameControl(QObject* control, const char* expression);
void setElementText(QObject* control, const QString& text);
} // namespace detail

// Names a control after the member expression it is stored in ("txtIP",
// "this->txtIP" and "ui.txtIP" all give "txtIP") and returns it.
template <class W>
W* Named(W* control, const char* expression)
{
    detail::nameControl(control, expression);
    return control;
}

// Creates the elements first..last of a control array; returned in index order.
template <class W>
QList<W*> AddElements(ControlArray<W>& array, int first, int last, QWidget* parent)
{
    QList<W*> made;
    for (int i = first; i <= last; ++i)
        made << array.add(i, parent);
    return made;
}

// Creates one element a caption from first on (buttons, check boxes, option
// buttons, labels); returned in index order.
template <class W>
QList<W*> AddElements(ControlArray<W>& array, int first, const QStringList& captions, QWidget* parent)
{
    QList<W*> made;
    int i = first;
    for (const QString& caption : captions) {
        W* w = array.add(i++, parent);
        detail::setElementText(w, caption);
        made << w;
    }
    return made;
}

// The elements of a control array as plain widgets, in index order (for layouts).
template <class W>
QList<QWidget*> Widgets(const ControlArray<W>& array)
{
    QList<QWidget*> list;
    for (W* w : array.controls())
        list << w;
    return list;
}

// ---------------------------------------------------------------------------
// Layouts. Each takes the widget it lays out, or nullptr for a layout that
// goes inside another.

// One entry of a box: a widget, a nested layout, or stretch.
struct Item {
    Item(QWidget* w, int stretch = 0, Qt::Alignment align = {}) : widget(w), stretch(stretch), align(align) {}
    Item(QLayout* l, int stretch = 0) : layout(l), stretch(stretch) {}
    static Item Stretch(int factor = 0)
    {
        Item item(static_cast<QWidget*>(nullptr), factor);
        item.isStretch = true;
        return item;
    }
    QWidget* widget = nullptr;
    QLayout* layout = nullptr;
    int stretch = 0;
    Qt::Alignment align;
    bool isStretch = false;
};

QVBoxLayout* VBox(QWidget* parent, std::initializer_list<Item> items);
QHBoxLayout* HBox(QWidget* parent, std::initializer_list<Item> items);

// One labelled row: a caption and its field, or two widgets side by side
// (a check box and a button), or one widget across the row.
struct Row {
    Row(const QString& caption, QWidget* field) : caption(caption), field(field) {}
    Row(const char* caption, QWidget* field) : caption(QString::fromUtf8(caption)), field(field) {}
    Row(QWidget* left, QWidget* right = nullptr) : left(left), field(right) {}
    QString caption;
    QWidget* left = nullptr;
    QWidget* field = nullptr;
};
QFormLayout* LabelledRows(QWidget* parent, std::initializer_list<Row> rows);

// A label drawn sunken like a read-only box, at least `minWidth` wide; a
// figure is one that shows an amount, aligned right.
QLabel* Sunken(QLabel* label, int minWidth);
QLabel* Figure(QLabel* label, int minWidth);

// A row of buttons: pushed to the right (the dialogs' OK/Cancel), kept at the
// left, or sharing the width.
enum class Align { Right, Left, Spread };
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons, Align align = Align::Spread);
QHBoxLayout* ButtonRow(const QList<QWidget*>& buttons, Align align = Align::Spread);
// A column of buttons at the top of its place (Retry over Cancel).
QVBoxLayout* ButtonColumn(std::initializer_list<QWidget*> buttons);

// A grid given row by row. A cell is a widget, a caption (which becomes a
// label), or nothing (nullptr / {}); span widens a cell over the next columns.
struct Cell {
    Cell(std::nullptr_t = nullptr) {}
    Cell(QWidget* w, int span = 1) : widget(w), span(span) {}
    Cell(QLayout* l, int span = 1) : layout(l), span(span) {}
    Cell(const QString& caption, int span = 1) : caption(caption), span(span) {}
    Cell(const char* caption, int span = 1) : caption(QString::fromUtf8(caption)), span(span) {}
    QWidget* widget = nullptr;
    QLayout* layout = nullptr;
    QString caption;
    int span = 1;
};
// parent: the widget laid out, and the parent of the caption labels.
QGridLayout* Grid(QWidget* parent, std::initializer_list<std::initializer_list<Cell>> rows);
// Places widgets in reading order, columns to a row, from firstRow on.
void Flow(QGridLayout* grid, const QList<QWidget*>& widgets, int columns, int firstRow = 0);

// A named page of a tab control; the page is returned for its layout.
QWidget* AddPage(QTabWidget* tabs, const QString& name, const QString& caption);

// Fixed placement in twips (15 to a pixel), as the position tables give it.
constexpr QRect Twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// ---------------------------------------------------------------------------
// Field table: binds the members of a struct of box texts to the form's
// controls by name and copies the values both ways. copyIn reads the
// controls into the struct, copyOut writes the struct to the controls, only
// where the control shows something else, so a box left alone keeps its
// cursor and its change handler does not run.
//
// Controls: a text is a line edit's, label's, plain/rich text box's or combo
// box's text (any other widget: its "text" property); a check is a button's
// checked state; an enabled flag is the control's; an option is the index of
// the checked element of a control array. Arrays bind "name(0)", "name(1)" ...
// A control the table names that the form lacks raises RuntimeError 424
// naming it; missing() lists them all.
class FieldTableBase {
public:
    enum class Kind { Text, Checked, Enabled, Option };

    // The bound names the form has no control for (options: no element at all).
    QStringList missing(const QWidget* form) const;
    QStringList names() const;
    int size() const { return int(entries_.size()); }

    class Controls;

protected:
    using Ref = std::function<void*(void*)>;
    void add(const QString& name, Kind kind, Ref ref);
    void copyInRaw(const QWidget* form, void* values) const;
    void copyOutRaw(const void* values, QWidget* form) const;
    void requireAll(const Controls& controls) const;

private:
    struct Entry {
        QString name;
        Kind kind;
        Ref ref; // the member inside a struct
    };
    std::vector<Entry> entries_;
};

template <class S>
class FieldTable : public FieldTableBase {
public:
    using Struct = S;

    FieldTable& text(const QString& name, QString S::*m) { return addMember(name, Kind::Text, m); }
    FieldTable& checked(const QString& name, bool S::*m) { return addMember(name, Kind::Checked, m); }
    FieldTable& enabled(const QString& name, bool S::*m) { return addMember(name, Kind::Enabled, m); }
    FieldTable& option(const QString& name, int S::*m) { return addMember(name, Kind::Option, m); }
    template <std::size_t N>
    FieldTable& text(const QString& name, std::array<QString, N> S::*m) { return addArray(name, Kind::Text, m); }
    template <std::size_t N>
    FieldTable& checked(const QString& name, std::array<bool, N> S::*m) { return addArray(name, Kind::Checked, m); }
    template <std::size_t N>
    FieldTable& enabled(const QString& name, std::array<bool, N> S::*m) { return addArray(name, Kind::Enabled, m); }

    // The usual kind of a member's type: texts for QString, checks for bool,
    // options for int.
    FieldTable& bind(const QString& name, QString S::*m) { return text(name, m); }
    FieldTable& bind(const QString& name, bool S::*m) { return checked(name, m); }
    FieldTable& bind(const QString& name, int S::*m) { return option(name, m); }
    template <std::size_t N>
    FieldTable& bind(const QString& name, std::array<QString, N> S::*m) { return text(name, m); }
    template <std::size_t N>
    FieldTable& bind(const QString& name, std::array<bool, N> S::*m) { return checked(name, m); }

    void copyIn(const QWidget* form, S& values) const { copyInRaw(form, &values); }
    void copyOut(const S& values, QWidget* form) const { copyOutRaw(&values, form); }

private:
    template <class T>
    FieldTable& addMember(const QString& name, Kind kind, T S::*m)
    {
        add(name, kind, [m](void* s) -> void* { return &(static_cast<S*>(s)->*m); });
        return *this;
    }
    template <class T, std::size_t N>
    FieldTable& addArray(const QString& name, Kind kind, std::array<T, N> S::*m)
    {
        for (std::size_t i = 0; i < N; ++i)
            add(QStringLiteral("%1(%2)").arg(name).arg(i), kind,
                [m, i](void* s) -> void* { return &(static_cast<S*>(s)->*m)[i]; });
        return *this;
    }
};

} // namespace lm

// Creates the control held in `member` with the given constructor arguments,
// names it after the member and returns it.
#define LM_NEW(member, ...) \
    (member = ::lm::Named(new std::remove_pointer_t<std::remove_reference_t<decltype(member)>>(__VA_ARGS__), #member))

// Declares a control array member whose elements are named after it.
#define LM_CONTROL_ARRAY(Widget, member) ::lm::ControlArray<Widget> member { QStringLiteral(#member) }

// Binds the struct member of the same name as the control, by its type.
#define LM_FIELD(table, member) \
    (table).bind(QStringLiteral(#member), &std::remove_reference_t<decltype(table)>::Struct::member)
