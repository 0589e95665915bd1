/*
 * Creates and names form controls, arranges them with small layout helpers, and copies values
 * between widgets and plain structs through field tables. A control takes the name of the member
 * expression that holds it, and that is the name a field table looks up later. A copy first
 * gathers the form's named descendants once into Controls and checks that every entry has a
 * control, raising error 424 if one is absent. It then reads or writes each entry through its
 * member accessor. An option entry is the index of the checked element among controls named
 * "name(i)".
 */
#include "platform/formkit.h"

#include "platform/db/boundwidgets.h"
#include "platform/errorkit.h"
#include "platform/sharedkeys.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariant>

namespace lm {

namespace detail {

void nameControl(QObject* control, const char* expression)
{
    // The member's name is the last identifier of the expression.
    const QString text = QString::fromLatin1(expression).trimmed();
    // Scans back over letters, digits and underscores: "this->txtIP" stops at '>' and gives
    // "txtIP"; an expression ending in any other character gives an empty name.
    qsizetype start = text.size();
    while (start > 0 && (text.at(start - 1).isLetterOrNumber() || text.at(start - 1) == QLatin1Char('_')))
        --start;
    control->setObjectName(text.mid(start));
    // Every control a screen makes shares the keys of the kit: Tab moves on, a figure is typed over.
    GiveSharedKeys(control);
}

void setElementText(QObject* control, const QString& text)
{
    // A bound label's own setter marks its field changed, so the row stores it.
    if (auto* bound = qobject_cast<BoundLabel*>(control))
        bound->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(control))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(control))
        l->setText(text);
    else
        control->setProperty("text", text);
}

} // namespace detail

// ---------------------------------------------------------------------------

namespace {

// Items are placed in list order; an item with neither a widget nor a layout, and not a stretch,
// is skipped.
void fill(QBoxLayout* box, std::initializer_list<Item> items)
{
    for (const Item& item : items) {
        if (item.isStretch)
            box->addStretch(item.stretch);
        else if (item.widget)
            box->addWidget(item.widget, item.stretch, item.align);
        else if (item.layout)
            box->addLayout(item.layout, item.stretch);
    }
}

QHBoxLayout* buttonRow(const QList<QWidget*>& buttons, Align align)
{
    auto* row = new QHBoxLayout;
    // Right puts the stretch before the buttons and Left after them; Spread adds none, so the
    // buttons share the width.
    if (align == Align::Right)
        row->addStretch();
    for (QWidget* b : buttons)
        row->addWidget(b);
    if (align == Align::Left)
        row->addStretch();
    return row;
}

} // namespace

QVBoxLayout* VBox(QWidget* parent, std::initializer_list<Item> items)
{
    auto* box = new QVBoxLayout(parent);
    fill(box, items);
    return box;
}

QLabel* Sunken(QLabel* label, int minWidth)
{
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(minWidth);
    return label;
}

QLabel* Figure(QLabel* label, int minWidth)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return Sunken(label, minWidth);
}

QHBoxLayout* HBox(QWidget* parent, std::initializer_list<Item> items)
{
    auto* box = new QHBoxLayout(parent);
    fill(box, items);
    return box;
}

QFormLayout* LabelledRows(QWidget* parent, std::initializer_list<Row> rows)
{
    auto* form = new QFormLayout(parent);
    for (const Row& row : rows) {
        // Two widgets sit side by side, a left widget alone spans the row, and otherwise the
        // caption is the label for field.
        if (row.left && row.field)
            form->addRow(row.left, row.field);
        else if (row.left)
            form->addRow(row.left);
        else
            form->addRow(row.caption, row.field);
    }
    return form;
}

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons, Align align)
{
    return buttonRow(QList<QWidget*>(buttons), align);
}

QHBoxLayout* ButtonRow(const QList<QWidget*>& buttons, Align align)
{
    return buttonRow(buttons, align);
}

QVBoxLayout* ButtonColumn(std::initializer_list<QWidget*> buttons)
{
    auto* column = new QVBoxLayout;
    for (QWidget* b : buttons)
        column->addWidget(b);
    // The trailing stretch keeps the buttons at the top of the column.
    column->addStretch();
    return column;
}

QGridLayout* Grid(QWidget* parent, std::initializer_list<std::initializer_list<Cell>> rows)
{
    auto* grid = new QGridLayout(parent);
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        // The column moves on by span even for an empty cell: in the row {Cell("Gross", 2), w}, w
        // lands in column 2.
        for (const Cell& cell : row) {
            if (cell.widget)
                grid->addWidget(cell.widget, r, c, 1, cell.span);
            else if (cell.layout)
                grid->addLayout(cell.layout, r, c, 1, cell.span);
            else if (!cell.caption.isNull())
                grid->addWidget(new QLabel(cell.caption, parent), r, c, 1, cell.span);
            c += cell.span;
        }
        ++r;
    }
    return grid;
}

void Flow(QGridLayout* grid, const QList<QWidget*>& widgets, int columns, int firstRow)
{
    // Reading order from firstRow: with 3 columns and firstRow 1, widget 4 goes to row 1+4/3=2,
    // column 4%3=1.
    for (int i = 0; i < widgets.size(); ++i)
        grid->addWidget(widgets[i], firstRow + i / columns, i % columns);
}

QWidget* AddPage(QTabWidget* tabs, const QString& name, const QString& caption)
{
    auto* page = new QWidget(tabs);
    page->setObjectName(name);
    tabs->addTab(page, caption);
    return page;
}

// ---------------------------------------------------------------------------

namespace {

// Each known widget type is read through its own getter, in this order; any other widget is read
// through its "text" property.
QString textOf(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    return w->property("text").toString();
}

void setTextOf(QWidget* w, const QString& text)
{
    // An equal text returns at once, so no setter runs and no change signal fires.
    if (textOf(w) == text)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* bound = qobject_cast<BoundLabel*>(w))
        bound->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An editable combo takes any text; a fixed one selects the matching item, and findText's
        // -1 for no match leaves nothing selected.
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentIndex(c->findText(text));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
    else
        w->setProperty("text", text);
}

// A widget that is not a button reads its "checked" property, which is false when the property is
// absent.
bool isChecked(const QWidget* w)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->isChecked();
    return w->property("checked").toBool();
}

void setChecked(QWidget* w, bool on)
{
    if (isChecked(w) == on)
        return;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setChecked(on);
    else
        w->setProperty("checked", on);
}

} // namespace

// The form's named descendants, found in one pass.
class FieldTableBase::Controls {
public:
    explicit Controls(const QWidget* form)
    {
        // Descendants at any depth are taken; the first widget found under a name keeps it, and a
        // later widget with the same name is ignored.
        for (QWidget* w : form->findChildren<QWidget*>()) {
            const QString name = w->objectName();
            if (!name.isEmpty() && !byName_.contains(name))
                byName_.insert(name, w);
        }
    }
    QWidget* find(const QString& name) const { return byName_.value(name); }
    // The elements "name(i)" of a control array, by index.
    QMap<int, QWidget*> elements(const QString& name) const
    {
        QMap<int, QWidget*> found;
        // "optKind(2)" yields index 2, while "optKind(x)" fails toInt and is skipped; the QMap
        // keeps the elements in index order.
        const QString prefix = name + QLatin1Char('(');
        for (auto it = byName_.cbegin(); it != byName_.cend(); ++it) {
            const QString& key = it.key();
            if (!key.startsWith(prefix) || !key.endsWith(QLatin1Char(')')))
                continue;
            bool ok = false;
            const int index = key.mid(prefix.size(), key.size() - prefix.size() - 1).toInt(&ok);
            if (ok)
                found.insert(index, it.value());
        }
        return found;
    }

private:
    QHash<QString, QWidget*> byName_;
};

namespace {

[[noreturn]] void missingControl(const QString& name)
{
    Raise(424, QStringLiteral("Object required: no control named '%1'").arg(name), QStringLiteral("FieldTable"));
}

bool present(const FieldTableBase::Controls& controls, const QString& name, FieldTableBase::Kind kind)
{
    // An option counts as present when any element "name(i)" exists; every other kind needs a
    // control with the exact name.
    return kind == FieldTableBase::Kind::Option ? !controls.elements(name).isEmpty() : controls.find(name) != nullptr;
}

} // namespace

void FieldTableBase::add(const QString& name, Kind kind, Ref ref)
{
    entries_.push_back(Entry{name, kind, std::move(ref)});
}

QStringList FieldTableBase::names() const
{
    QStringList list;
    for (const Entry& e : entries_)
        list << e.name;
    return list;
}

QStringList FieldTableBase::missing(const QWidget* form) const
{
    const Controls controls(form);
    QStringList list;
    for (const Entry& e : entries_)
        if (!present(controls, e.name, e.kind))
            list << e.name;
    return list;
}

void FieldTableBase::requireAll(const Controls& controls) const
{
    // Checked before anything moves, so a faulty table never half-copies.
    for (const Entry& e : entries_)
        if (!present(controls, e.name, e.kind))
            missingControl(e.name);
}

void FieldTableBase::copyInRaw(const QWidget* form, void* values) const
{
    const Controls controls(form);
    // One Controls snapshot serves both the check and the copy, so the names are looked up only
    // once.
    requireAll(controls);
    for (const Entry& e : entries_) {
        void* member = e.ref(values);
        if (e.kind == Kind::Option) {
            const auto elements = controls.elements(e.name);
            // No checked element stores -1; with several checked, the lowest index wins because
            // the map runs in index order.
            int index = -1;
            for (auto it = elements.cbegin(); it != elements.cend(); ++it)
                if (isChecked(it.value())) {
                    index = it.key();
                    break;
                }
            *static_cast<int*>(member) = index;
            continue;
        }
        const QWidget* w = controls.find(e.name);
        switch (e.kind) {
        case Kind::Text: *static_cast<QString*>(member) = textOf(w); break;
        case Kind::Checked: *static_cast<bool*>(member) = isChecked(w); break;
        case Kind::Enabled: *static_cast<bool*>(member) = w->isEnabled(); break;
        case Kind::Option: break;
        }
    }
}

void FieldTableBase::copyOutRaw(const void* values, QWidget* form) const
{
    const Controls controls(form);
    requireAll(controls);
    for (const Entry& e : entries_) {
        // ref takes a non-const pointer, so the const is cast away only to locate the member,
        // which is then only read.
        const void* member = e.ref(const_cast<void*>(values));
        if (e.kind == Kind::Option) {
            const auto elements = controls.elements(e.name);
            const int index = *static_cast<const int*>(member);
            for (auto it = elements.cbegin(); it != elements.cend(); ++it)
                setChecked(it.value(), it.key() == index);
            continue;
        }
        QWidget* w = controls.find(e.name);
        switch (e.kind) {
        case Kind::Text: setTextOf(w, *static_cast<const QString*>(member)); break;
        case Kind::Checked: setChecked(w, *static_cast<const bool*>(member)); break;
        case Kind::Enabled: w->setEnabled(*static_cast<const bool*>(member)); break;
        case Kind::Option: break;
        }
    }
}

} // namespace lm
