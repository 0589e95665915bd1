#include "platform/db/boundwidgets.h"
#include "platform/db/dberror.h"
#include "platform/db/picklist.h"
#include "platform/db/recordset.h"
#include "platform/db/shownvalue.h"
#include "platform/db/storecheck.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/datetyping.h"
#include "platform/masktyping.h"
#include "platform/prompter.h"
#include <QCompleter>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace lm {

namespace {

// How a bound box shows a stored value of its field.
QString shownText(const QVariant& value, const BoundControl& box)
{
    const Recordset* rs = box.DataSource() ? box.DataSource()->recordset() : nullptr;
    return ShownValue(value, rs ? rs->fieldType(rs->fieldIndex(box.DataField())) : 0);
}

bool sameId(const QVariant& a, const QVariant& b)
{
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

const QString kNone = QStringLiteral("NONE");

// A headed drop-down list. Typing while it is down finds rows by the column
// the box shows, as the list of that column alone did: the row the mouse
// rests on may be current in another column, and with no row current the
// view would look in the first column.
class ListTable : public QTableView {
public:
    ListTable(int shown, QWidget* parent) : QTableView(parent), m_shown(shown) {}

    void keyboardSearch(const QString& search) override
    {
        QItemSelectionModel* selection = selectionModel();
        const QModelIndex current = currentIndex();
        if (!model() || !selection || model()->rowCount() == 0
            || (current.isValid() && current.column() == m_shown))
            return QTableView::keyboardSearch(search);
        // Moved quietly: neither scrolled to nor read on from.
        auto standOn = [selection](const QModelIndex& index) {
            const QSignalBlocker quiet(selection);
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        };
        // With no row current the search stands on the last, so that it
        // starts at the top, and is taken back when it finds nothing.
        standOn(current.isValid() ? current.siblingAtColumn(m_shown)
                                  : model()->index(model()->rowCount() - 1, m_shown));
        m_moved = false;
        QTableView::keyboardSearch(search);
        if (!current.isValid() && !m_moved && !selection->hasSelection())
            standOn(QModelIndex());
    }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        m_moved = true;
        QTableView::currentChanged(current, previous);
    }

private:
    int m_shown;
    bool m_moved = false;
};

} // namespace

// ---- text box ---------------------------------------------------------------

BoundTextBox::BoundTextBox(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (noteChange())
            emit Change();
    });
}

QVariant BoundTextBox::boundValue() const { return text(); }

void BoundTextBox::showValue(const QVariant& value)
{
    // A box whose length limit is too short for the cents shows the plain
    // number rather than losing its leading digits.
    const QString shown = shownText(value, *this);
    setText(shown.size() > maxLength() ? ShownValue(value, 0) : shown);
}

// ---- label ------------------------------------------------------------------

BoundLabel::BoundLabel(QWidget* parent) : QLabel(parent) {}

void BoundLabel::setText(const QString& text)
{
    if (text == QLabel::text())
        return;
    QLabel::setText(text);
    if (noteChange())
        emit Change();
}

QVariant BoundLabel::boundValue() const { return text(); }

void BoundLabel::showValue(const QVariant& value) { setText(shownText(value, *this)); }

// ---- check box --------------------------------------------------------------

BoundCheckBox::BoundCheckBox(QWidget* parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::toggled, this, [this] {
        if (noteChange())
            emit Click();
    });
}

QVariant BoundCheckBox::boundValue() const { return isChecked() ? -1 : 0; }

void BoundCheckBox::showValue(const QVariant& value) { setChecked(value.isValid() && value.toDouble() != 0); }

// ---- option set -------------------------------------------------------------

BoundOptionSet::BoundOptionSet(QWidget* parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    new QHBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && noteChange())
            emit Click(id);
    });
}

QAbstractButton* BoundOptionSet::addOption(const QString& caption)
{
    auto* button = new QRadioButton(caption, this);
    button->setObjectName(QStringLiteral("%1(%2)").arg(objectName()).arg(count()));
    m_group->addButton(button, count());
    layout()->addWidget(button);
    return button;
}

int BoundOptionSet::count() const { return int(m_group->buttons().size()); }

int BoundOptionSet::Value() const { return m_group->checkedId(); }

void BoundOptionSet::setValue(int index)
{
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // No such option: none is chosen.
    if (QAbstractButton* b = m_group->checkedButton()) {
        m_group->setExclusive(false);
        b->setChecked(false);
        m_group->setExclusive(true);
    }
}

QVariant BoundOptionSet::boundValue() const
{
    const int v = Value();
    return v < 0 ? QVariant() : QVariant(v);
}

void BoundOptionSet::showValue(const QVariant& value) { setValue(value.isValid() ? value.toInt() : -1); }

// ---- date box ---------------------------------------------------------------

namespace {

const QString kDateFormat = QStringLiteral("MM/dd/yyyy");

// The layout of `parent` (or one inside it) that holds `w`.
QLayout* layoutHolding(QLayout* layout, const QWidget* w)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(w) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* found = layoutHolding(layout->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

QString labelText(const QLayoutItem* item)
{
    const auto* label = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

// The caption a screen put beside the box: its label's buddy, the form row's
// label, the grid cell or the box item on its left.
QString captionBeside(const QWidget* box)
{
    QWidget* parent = box->parentWidget();
    if (!parent)
        return {};
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == box)
            return label->text();
    QLayout* layout = layoutHolding(parent->layout(), box);
    if (!layout)
        return {};
    const int index = layout->indexOf(box);
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        const auto* label = qobject_cast<const QLabel*>(form->labelForField(const_cast<QWidget*>(box)));
        return label ? label->text() : QString();
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        return column > 0 ? labelText(grid->itemAtPosition(row, column - 1)) : QString();
    }
    return index > 0 ? labelText(layout->itemAt(index - 1)) : QString();
}

// A small arrow, as a drop-down's, for the calendar button.
QIcon calendarArrow(const QPalette& palette)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.color(QPalette::ButtonText));
    p.drawPolygon(QPolygonF({QPointF(2, 4), QPointF(10, 4), QPointF(6, 9)}));
    return QIcon(pixmap);
}

} // namespace

BoundDateEdit::BoundDateEdit(QWidget* parent)
    : QLineEdit(parent), m_first(1800, 1, 1), m_last(9999, 12, 31)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    TypeWholeDates(this);
    AnswerStoreChecks(this, [this] { return checkDate(); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (noteChange())
            emit Change();
    });
}

bool BoundDateEdit::isBlank() const
{
    QString digits = text();
    digits.remove(QLatin1Char('/'));
    return digits.trimmed().isEmpty();
}

QVariant BoundDateEdit::dateValue() const
{
    if (isBlank())
        return {};
    return QDate::fromString(text(), kDateFormat);
}

void BoundDateEdit::setDate(const QDate& date)
{
    if (date.isValid())
        setText(date.toString(kDateFormat));
    else
        clear();
}

QVariant BoundDateEdit::boundValue() const
{
    const QVariant v = dateValue();
    if (v.isValid()) {
        const QDate date = v.toDate();
        if (!date.isValid() || date < m_first || date > m_last)
            throwDbError(dbErrConversion, QStringLiteral("Data type conversion error."));
    }
    return v;
}

void BoundDateEdit::showValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        clear();
    else if (value.metaType().id() == QMetaType::QDateTime)
        setDate(value.toDateTime().date());
    else if (value.metaType().id() == QMetaType::QDate)
        setDate(value.toDate());
    else
        setText(value.toString());
}

void BoundDateEdit::setDateRange(const QDate& first, const QDate& last)
{
    m_first = first;
    m_last = last;
}

QString CaptionBeside(const QWidget* box)
{
    QString caption = captionBeside(box);
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char(':')))
        caption = caption.chopped(1).trimmed();
    return caption;
}

QString BoundDateEdit::Caption() const
{
    QString caption = m_caption.isEmpty() ? captionBeside(this) : m_caption;
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char(':')))
        caption = caption.chopped(1).trimmed();
    return caption;
}

QString BoundDateEdit::refusal() const
{
    // What the row holds passes as it is; only what was typed is checked.
    if (!DataChanged() || isBlank())
        return {};
    const QDate date = dateValue().toDate();
    if (date.isValid() && date >= m_first && date <= m_last)
        return {};
    const QString caption = Caption();
    return (caption.isEmpty() ? QStringLiteral("The date") : caption) + QStringLiteral(" must be a date from ")
        + m_first.toString(kDateFormat) + QStringLiteral(" to ") + m_last.toString(kDateFormat) + u'.';
}

bool BoundDateEdit::checkDate()
{
    const QString why = refusal();
    if (why.isEmpty())
        return true;
    // Asked again while its message is up: refused, told once.
    if (m_telling)
        return false;
    m_telling = true;
    BringIntoView(this);
    Beep();
    MsgBox(why, vbExclamation, QStringLiteral("Notice"));
    setFocus();
    selectAll();
    m_telling = false;
    return false;
}

bool BoundDateEdit::EditsAcceptable(const DataControl* source)
{
    if (!source)
        return true;
    // A plain box given HoldDates answers as a date box does.
    for (BoundControl* c : source->boundControls())
        if (c->DataChanged() && !MayStore(dynamic_cast<QObject*>(c)))
            return false;
    return true;
}

void BoundDateEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Another window, a pop-up or a shortcut takes the focus for a moment:
    // the user has not left the box.
    switch (e->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::OtherFocusReason: break;
    default: return;
    }
    if (m_telling || refusal().isEmpty())
        return;
    // Told once the focus has moved, so the click that took it away (on OK,
    // say) is not carried out behind the message.
    QTimer::singleShot(0, this, [this] {
        if (!hasFocus() && !m_telling && window()->isVisible())
            checkDate();
    });
}

void BoundDateEdit::keyPressEvent(QKeyEvent* e)
{
    const bool opens = e->key() == Qt::Key_F4 || (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier));
    if (opens && calendarPopup()) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void BoundDateEdit::setCalendarPopup(bool on)
{
    if (on && !m_calendarButton) {
        m_calendarButton = addAction(calendarArrow(palette()), QLineEdit::TrailingPosition);
        connect(m_calendarButton, &QAction::triggered, this, &BoundDateEdit::showCalendar);
    }
    if (m_calendarButton)
        m_calendarButton->setVisible(on);
}

bool BoundDateEdit::calendarPopup() const { return m_calendarButton && m_calendarButton->isVisible(); }

void BoundDateEdit::showCalendar()
{
    if (!isEnabled() || isReadOnly())
        return;
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setObjectName(objectName() + QStringLiteral("Calendar"));
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        connect(m_calendar, &QCalendarWidget::clicked, this, &BoundDateEdit::pick);
        connect(m_calendar, &QCalendarWidget::activated, this, &BoundDateEdit::pick);
    }
    m_calendar->setDateRange(m_first, m_last);
    // It opens on the box's date, else on today.
    const QDate shown = dateValue().toDate();
    m_calendar->setSelectedDate(shown.isValid() ? shown : Today());
    m_calendar->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + m_calendar->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_calendar->height());
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - m_calendar->width())));
    }
    m_calendar->move(at);
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void BoundDateEdit::pick(const QDate& date)
{
    if (m_calendar)
        m_calendar->hide();
    setDate(date);
    setFocus(Qt::PopupFocusReason);
    emit CloseUp();
}

// ---- masked box -------------------------------------------------------------

BoundMaskedEdit::BoundMaskedEdit(QWidget* parent) : QLineEdit(parent)
{
    TypeFromFirstOpen(this);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (noteChange())
            emit Change();
    });
}

void BoundMaskedEdit::setMask(const QString& mask)
{
    m_mask = mask;
    // Our placeholders in the line edit's own mask language; its special
    // letters among our literals are escaped.
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\;");
    QString qt;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        case '#': qt += QLatin1Char('9'); break;
        case '9': qt += QLatin1Char('0'); break;
        case '?': qt += QLatin1Char('A'); break;
        case 'A': qt += QLatin1Char('N'); break;
        case 'a': qt += QLatin1Char('n'); break;
        case '&': qt += QLatin1Char('X'); break;
        case 'C': qt += QLatin1Char('x'); break;
        case '>': qt += QLatin1Char('>'); break;
        case '<': qt += QLatin1Char('<'); break;
        case '\\':
            if (i + 1 < mask.size()) {
                const QChar lit = mask.at(++i);
                if (qtSpecial.contains(lit))
                    qt += QLatin1Char('\\');
                qt += lit;
            }
            break;
        default:
            if (qtSpecial.contains(c))
                qt += QLatin1Char('\\');
            qt += c;
        }
    }
    setInputMask(mask.isEmpty() ? QString() : qt + QStringLiteral(";_"));
}

QString BoundMaskedEdit::ClipText() const
{
    if (m_mask.isEmpty())
        return text();
    // Keep the characters typed at placeholder positions.
    static const QString placeholders = QStringLiteral("#9?Aa&C");
    const QString shown = displayText();
    QString clip;
    int pos = 0;
    for (int i = 0; i < m_mask.size() && pos < shown.size(); ++i) {
        const QChar c = m_mask.at(i);
        if (c == QLatin1Char('>') || c == QLatin1Char('<'))
            continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            ++pos;
            continue;
        }
        if (placeholders.contains(c) && shown.at(pos) != QLatin1Char('_'))
            clip += shown.at(pos);
        ++pos;
    }
    return clip;
}

QVariant BoundMaskedEdit::boundValue() const
{
    if (ClipText().trimmed().isEmpty())
        return QString();
    return m_mask.isEmpty() ? text() : displayText().replace(QLatin1Char('_'), QLatin1Char(' '));
}

void BoundMaskedEdit::showValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        clear();
    else
        setText(shownText(value, *this));
}

// ---- combo box --------------------------------------------------------------

BoundComboBox::BoundComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    connect(this, &QComboBox::currentTextChanged, this, [this] {
        if (noteChange())
            emit Change();
    });
    connect(this, &QComboBox::activated, this, [this] {
        if (DataSource() == nullptr || noteChange())
            emit Click();
    });
}

QVariant BoundComboBox::boundValue() const { return currentText(); }

void BoundComboBox::showValue(const QVariant& value) { setBoxText(shownText(value, *this)); }

void BoundComboBox::setBoxText(const QString& text)
{
    const int i = findText(text, Qt::MatchFixedString);
    if (i >= 0)
        setCurrentIndex(i);
    setEditText(text);
}

// ---- data combo -------------------------------------------------------------

DataCombo::DataCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!m_internal)
            textEdited(text);
    });
    connect(this, &QComboBox::activated, this, [this] {
        if (DataSource() == nullptr || noteChange())
            emit Click();
    });
}

void DataCombo::setRowSource(const DatabasePtr& db, const QString& sql, const QVariantList& params,
                             const QString& listField, const QString& boundColumn)
{
    const QueryResult r = db->query(sql, params);
    const int textCol = r.columnIndex(listField), idCol = r.columnIndex(boundColumn);
    if (textCol < 0 || idCol < 0)
        throwDbError(dbErrItemNotFound, QStringLiteral("Item not found in this collection."));
    if (!m_columns.isEmpty()) {
        fillTable(r, idCol);
        return;
    }
    QList<QPair<QString, QVariant>> items;
    for (const auto& row : r.rows)
        items.append({row.at(textCol).toString(), row.at(idCol)});
    setList(items);
}

void DataCombo::setList(const QList<QPair<QString, QVariant>>& items)
{
    m_internal = true;
    if (m_pick) {
        disconnect(m_pick, nullptr, this, nullptr);
        m_pick = nullptr;
        setModel(new QStandardItemModel(0, 1, this));
        setCompleter(new QCompleter(model(), this));
    }
    clear();
    for (const auto& item : items)
        addItem(item.first, item.second);
    m_internal = false;
    showId(m_id);
}

void DataCombo::setPickList(PickListModel* list)
{
    if (m_pick == list) {
        showId(m_id);
        return;
    }
    m_internal = true;
    if (m_pick)
        disconnect(m_pick, nullptr, this, nullptr);
    m_pick = list;
    // Measuring every row for the width would read the whole list.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(24);
    // The box's own completer would take the shared list as its model and read
    // every row of it; typed starts are completed from the table instead.
    QCompleter* starts = findChild<QCompleter*>(QStringLiteral("typedStarts"), Qt::FindDirectChildrenOnly);
    if (QCompleter* own = lineEdit() ? lineEdit()->completer() : nullptr) {
        if (own != starts)
            own->setModel(nullptr);
        lineEdit()->setCompleter(nullptr);
    }
    setModel(list);
    setModelColumn(list->textColumn());
    fitTable();
    // A combo opens no list while its model has no rows: the first page is read.
    if (list->rowCount() == 0 && list->canFetchMore({}))
        list->fetchMore({});
    // A shared list read again keeps what this box shows.
    connect(list, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_internal = true; });
    connect(list, &QAbstractItemModel::modelReset, this, [this] { showId(m_id); });
    // Rows read as another box scrolls would make this one take the first.
    connect(list, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { m_internal = true; });
    connect(list, &QAbstractItemModel::rowsInserted, this, [this] { showId(m_id); });
    if (!m_starts) {
        m_starts = new QStringListModel(this);
        connect(lineEdit(), &QLineEdit::textEdited, m_starts, [this](const QString& text) {
            if (!m_pick)
                return;
            // Keys typed into a box that shows "NONE" start a name; they are not added to it.
            if (property("lmShowsNone").toBool()) {
                setProperty("lmShowsNone", false);
                if (text.size() > kNone.size() && text.startsWith(kNone, Qt::CaseInsensitive)) {
                    lineEdit()->setText(text.mid(kNone.size()));
                    textEdited(lineEdit()->text());
                }
            }
            // The whole name of the first customer starting with the typed text is
            // offered inline, its rest selected, as the box did with every name loaded;
            // a shortened text (Backspace) is left as typed.
            const QString typed = lineEdit()->text();
            const QStringList starts = m_pick->startingWith(typed, 32);
            m_starts->setStringList(starts);
            const bool shorter = typed.size() <= property("lmTyped").toString().size();
            setProperty("lmTyped", typed);
            if (shorter || typed.isEmpty() || starts.isEmpty())
                return;
            const QString whole = starts.first();
            if (whole.size() > typed.size() && whole.startsWith(typed, Qt::CaseInsensitive)) {
                lineEdit()->setText(typed + whole.mid(typed.size()));
                lineEdit()->setSelection(typed.size(), whole.size() - typed.size());
                textEdited(lineEdit()->text());
            }
        });
    }
    if (!starts) {
        starts = new QCompleter(m_starts, this);
        starts->setObjectName(QStringLiteral("typedStarts"));
        starts->setCaseSensitivity(Qt::CaseInsensitive);
        starts->setCompletionMode(QCompleter::InlineCompletion);
    }
    starts->setModel(m_starts);
    starts->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    setCompleter(nullptr);
    m_internal = false;
    showId(m_id);
}

void DataCombo::setListColumns(const QList<ListColumn>& columns, int shown)
{
    m_columns = columns;
    m_shown = shown;
    fitTable();
}

void DataCombo::makeTable()
{
    auto* table = new ListTable(m_shown, this);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(false);
    table->setShowGrid(false);
    table->horizontalHeader()->setHighlightSections(false);
    setView(table);
    fitTable();
}

void DataCombo::showPopup()
{
    if (!m_columns.isEmpty() && !qobject_cast<QTableView*>(view()))
        makeTable();
    // The rows of a long list are read through the choice, which the box
    // then stands on (as the list's new rows are announced).
    // A choice found among rows already announced announces nothing: the box
    // is put on it here.
    if (m_pick && m_id.isValid() && !m_id.isNull() && !sameId(m_id, 0)) {
        const int row = m_pick->readThrough(m_id);
        if (row >= 0 && row != currentIndex())
            showId(m_id);
    }
    QComboBox::showPopup();
}

void DataCombo::fillTable(const QueryResult& r, int idCol)
{
    m_internal = true;
    if (m_pick) {
        disconnect(m_pick, nullptr, this, nullptr);
        m_pick = nullptr;
    }
    // The rows are replaced in the box's own model, which the open list
    // already shows; a new model costs every view and completer of the box
    // its connections again.
    auto* table = qobject_cast<QStandardItemModel*>(model());
    if (!table || table->QObject::parent() != this) {
        table = new QStandardItemModel(0, int(m_columns.size()), this);
        setModel(table);
    }
    table->setRowCount(0);
    table->setColumnCount(int(m_columns.size()));
    QStringList headers;
    for (const ListColumn& c : std::as_const(m_columns))
        headers << c.header;
    table->setHorizontalHeaderLabels(headers);
    QList<int> fields;
    for (const ListColumn& c : std::as_const(m_columns))
        fields << r.columnIndex(c.field);
    for (const auto& row : r.rows) {
        QList<QStandardItem*> items;
        for (int c = 0; c < m_columns.size(); ++c) {
            const QString value = fields.at(c) < 0 ? QString() : row.at(fields.at(c)).toString();
            auto* item = new QStandardItem(FormatText(value, m_columns.at(c).format));
            if (c == m_shown)
                item->setData(row.at(idCol), Qt::UserRole);
            items << item;
        }
        table->appendRow(items);
    }
    setModelColumn(m_shown);
    if (completer())
        completer()->setCompletionColumn(m_shown);
    fitTable();
    m_internal = false;
    showId(m_id);
}

void DataCombo::fitTable()
{
    auto* table = qobject_cast<QTableView*>(view());
    if (!table || m_columns.isEmpty())
        return;
    // Widths set, not measured: a long pick list would be read whole to measure it.
    int width = 0;
    for (int c = 0; c < m_columns.size(); ++c) {
        table->setColumnWidth(c, m_columns.at(c).width);
        width += m_columns.at(c).width;
    }
    const int scroll = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    table->setMinimumWidth(width + scroll + 2 * table->frameWidth());
}

void DataCombo::showId(const QVariant& id)
{
    m_internal = true;
    QString text = kNone;
    int index = -1;
    if (m_pick) {
        if (id.isValid() && !id.isNull() && !sameId(id, 0)) {
            text = m_pick->textOf(id);
            index = m_pick->rowOf(id);
        }
    } else if (id.isValid() && !id.isNull() && !sameId(id, 0)) {
        text.clear();
        for (int i = 0; i < count(); ++i) {
            if (sameId(itemData(i), id)) {
                index = i;
                text = itemText(i);
                break;
            }
        }
    }
    setCurrentIndex(index);
    setEditText(text);
    setProperty("lmShowsNone", text == kNone);
    m_internal = false;
}

void DataCombo::setBoundText(const QVariant& id)
{
    m_id = id.isValid() && !id.isNull() ? id : QVariant(0);
    showId(m_id);
    if (noteChange())
        emit Change();
}

void DataCombo::showValue(const QVariant& value)
{
    m_id = value.isValid() && !value.isNull() ? value : QVariant(0);
    showId(m_id);
    if (noteChange())
        emit Change();
}

void DataCombo::setBoxText(const QString& text) { setEditText(text); }

void DataCombo::textEdited(const QString& text)
{
    // The box may have completed the typed text since the signal carried it.
    const QString t = (lineEdit() ? lineEdit()->text() : text).trimmed();
    QVariant id = 0;
    if (!t.isEmpty() && t.compare(kNone, Qt::CaseInsensitive) != 0) {
        if (m_pick) {
            // The row chosen from the list, else the first of that name.
            const int cur = currentIndex();
            if (cur >= 0 && itemText(cur).compare(t, Qt::CaseInsensitive) == 0)
                id = itemData(cur, Qt::UserRole);
            else if (const QVariant found = m_pick->idOf(t); found.isValid())
                id = found;
        } else {
            const int i = findText(t, Qt::MatchFixedString);
            if (i >= 0)
                id = itemData(i);
        }
    }
    m_id = id;
    if (noteChange())
        emit Change();
}

} // namespace lm
