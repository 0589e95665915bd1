#include "platform/db/boundwidgets.h"
#include "platform/db/dberror.h"
#include "platform/db/picklist.h"
#include "platform/db/recordset.h"
#include "platform/db/shownvalue.h"
#include <QCompleter>
#include <QStandardItemModel>
#include <QStringListModel>

#include <QHBoxLayout>
#include <QRadioButton>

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

BoundDateEdit::BoundDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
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
    return QDate::fromString(text(), QStringLiteral("MM/dd/yyyy"));
}

void BoundDateEdit::setDate(const QDate& date)
{
    if (date.isValid())
        setText(date.toString(QStringLiteral("MM/dd/yyyy")));
    else
        clear();
}

QVariant BoundDateEdit::boundValue() const
{
    const QVariant v = dateValue();
    if (v.isValid() && !v.toDate().isValid())
        throwDbError(dbErrConversion, QStringLiteral("Data type conversion error."));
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

// ---- masked box -------------------------------------------------------------

BoundMaskedEdit::BoundMaskedEdit(QWidget* parent) : QLineEdit(parent)
{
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
    setModelColumn(0);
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
