/*
 * Sets up and supports the list screens. SetUpListGrid binds a data grid to a data control, adds
 * each column (one column may show names from a combo box's items instead of stored codes), draws
 * columns by their look through a delegate, and sizes them from the font, both at once and after
 * each model reset. ListSettings reads and keeps values under its own section, such as remembered
 * indexes and whether the splitter is shown. The free helpers build captions, make buttons, check
 * that a row still exists, gate changes, find rows and hide menu items whose report file is
 * absent.
 */
#include "core/listscreen.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/formkit.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>

namespace core {
namespace {

// Shows each column by its look; the grid is read-only but for the marks.
class ListDelegate : public QStyledItemDelegate {
public:
    // Only the pointer to the column array is kept, so that array must stay alive as long as the
    // grid.
    ListDelegate(const ListColumn* columns, std::size_t count, QObject* parent)
        : QStyledItemDelegate(parent), columns_(columns), count_(int(count))
    {
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant v = index.data(Qt::EditRole);
        // A mark shows a check box for any nonzero value and hides the raw number. A date uses
        // only the first ten characters as an ISO date, so text with a time part still reads as a
        // date. A date that cannot be read shows blank.
        switch (look(index)) {
        case Look::Mark:
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = v.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
            option->text.clear();
            break;
        case Look::Date: {
            // Rows of a join bring their dates as text.
            const QDate d = v.typeId() == QMetaType::QDate ? v.toDate()
                                                           : QDate::fromString(v.toString().left(10), Qt::ISODate);
            option->text = d.isValid() ? lm::Format(d, QStringLiteral("mm/dd/yyyy")) : QString();
            break;
        }
        case Look::Money:
            // Null shows empty rather than 0.00, and 12.5 shows as "12.50".
            option->text = v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        case Look::Currency:
            option->text = v.isNull() ? QString() : lm::Format(v.toDouble(), QStringLiteral("Currency"));
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        case Look::Text: break;
        }
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // A mouse release on a mark toggles it: any nonzero value becomes 0 and 0 becomes -1.
        // Returning true consumes the event. Every other event goes to the base class.
        if (look(index) == Look::Mark && event->type() == QEvent::MouseButtonRelease) {
            // A mark refused because another workstation deleted or changed
            // the row is told by the grid's model, which reads a gone row's
            // list again.
            model->setData(index, index.data(Qt::EditRole).toInt() != 0 ? 0 : -1, Qt::EditRole);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    // No editor is ever made, so clicks on marks are the only way the grid changes data.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

private:
    Look look(const QModelIndex& index) const
    {
        const int col = index.column();
        // A column beyond the given array falls back to Text, so the array is never read out of
        // range.
        return col >= 0 && col < count_ ? columns_[col].look : Look::Text;
    }

    const ListColumn* columns_;
    int count_;
};

} // namespace

void SetUpListGrid(lm::DataGrid* grid, lm::DataControl* data, const ListColumn* columns, std::size_t count,
                   int lookupColumn, const QComboBox* lookup)
{
    grid->setDataSource(data);
    lm::RecordsetModel* model = grid->recordsetModel();
    for (int c = 0; c < int(count); ++c) {
        const ListColumn& column = columns[c];
        if (lookup && c == lookupColumn) {
            QHash<QString, QString> names;
            // Each item's data, the stored code, maps to the item's text. This happens only when a
            // combo box is given.
            for (int i = 0; i < lookup->count(); ++i)
                names.insert(lookup->itemData(i).toString(), lookup->itemText(i));
            model->addLookupColumn(QLatin1String(column.field), QLatin1String(column.caption), names);
        } else {
            model->addColumn(QLatin1String(column.field), QLatin1String(column.caption), column.look == Look::Mark);
        }
    }
    grid->setItemDelegate(new ListDelegate(columns, count, grid));
    const auto widths = [grid, columns, count] {
        const QFontMetrics metrics = grid->fontMetrics();
        for (int c = 0; c < int(count); ++c) {
            // Width is the average character width times the column's width in characters, widened
            // to fit the sample text when there is one, plus 12. For example, an average of 7 with
            // a width of 10 gives 70, then 82.
            int chars = metrics.averageCharWidth() * columns[c].width;
            if (columns[c].fits)
                chars = std::max(chars, metrics.horizontalAdvance(QLatin1String(columns[c].fits)));
            grid->setColumnWidth(c, chars + 12);
        }
    };
    widths();
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, widths);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    // Rows are one line of text plus 6 pixels tall.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
}

QString ListSettings::get(const char* key, const QString& def) const
{
    return lm::GetSetting(lmbas::AppName, section_, QString::fromLatin1(key), def);
}

void ListSettings::save(const char* key, const QString& value) const
{
    lm::SaveSetting(lmbas::AppName, section_, QString::fromLatin1(key), value);
}

int ListSettings::index(const char* key, const QString& def, int count, int fallback) const
{
    const int kept = int(lm::Val(get(key, def)));
    // A kept index outside 0 to count-1 gives the fallback. For example, 5 with a count of 3 gives
    // the fallback.
    return kept >= 0 && kept < count ? kept : fallback;
}

QString ListSettings::last(const char* key) const
{
    const QString kept = get(key, QStringLiteral("0"));
    // A blank kept value is read as "0".
    return kept.trimmed().isEmpty() ? QStringLiteral("0") : kept;
}

void ListSettings::showSplitter(QCheckBox* box, lm::DataGrid* grid) const
{
    // The default of "1" shows the splitter unless it was saved off. A split of 0 hides it.
    box->setChecked(lm::Val(get("Splitter Visible", QStringLiteral("1"))) != 0);
    grid->setSplit(box->isChecked() ? kListSplit : 0);
}

void ListSettings::keepSplitter(const QCheckBox* box) const
{
    save("Splitter Visible", box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

QString ListCaption(const QString& title, bool mayChange)
{
    // For a title "Vendors", the result is the title, two spaces, then the txtDlrName text in
    // parentheses. A read-only screen also gets the suffix.
    QString caption = title + QStringLiteral("  (") + lm::Form<frmInfo>()->txtDlrName->text() + u')';
    if (!mayChange)
        caption += QStringLiteral("   [READ ONLY]");
    return caption;
}

void AddListButtons(QWidget* parent, std::initializer_list<ListButton> buttons)
{
    for (const ListButton& b : buttons) {
        *b.button = lm::Named(new QPushButton(QString::fromUtf8(b.caption), parent), b.name);
        (*b.button)->setAutoDefault(false);
        (*b.button)->setToolTip(QString::fromUtf8(b.tip));
    }
}

bool ListRowHere(const QString& countSql, const QVariantList& params, const std::function<void()>& reread)
{
    // here starts true, so a count query that fails treats the row as present and lets the change
    // go on. Only a count of 0 raises the deleted-elsewhere error inside the trap, rereads the
    // list and returns false.
    bool here = true;
    lm::Trap([&] { here = lm::Database::open(lmbas::MainDBPath)->scalar(countSql, params).toInt() > 0; });
    if (here)
        return true;
    lm::Trap([] { lm::throwDeletedElsewhere(); });
    reread();
    return false;
}

bool ChangeAllowed(bool mayChange, bool listEmpty)
{
    // The no-access message comes first, so a read-only user is told even when the list is empty.
    if (!mayChange) {
        lmbas::No_AccessMsg();
        return false;
    }
    if (listEmpty) {
        lm::Beep();
        return false;
    }
    return true;
}

void FindListRow(lm::DataControl* data, const QString& field, const QVariant& value)
{
    lm::Recordset* rs = data->recordset();
    if (!rs || rs->RecordCount() == 0)
        return;
    // When no row matches, the control moves to the first row. When one matches, Reposition is
    // emitted so bound views follow the recordset's new position.
    if (!rs->FindFirst({{field, value}}))
        data->MoveFirst();
    else
        emit data->Reposition();
}

QAction* MenuItem(const QMenu* menu, const QString& name)
{
    // Actions are searched first, then submenus. A submenu that matches is returned as its menu
    // action, and nullptr is returned when nothing matches.
    for (QAction* a : menu->findChildren<QAction*>())
        if (a->objectName() == name)
            return a;
    for (QMenu* m : menu->findChildren<QMenu*>())
        if (m->objectName() == name)
            return m->menuAction();
    return nullptr;
}

void HideWhenMissing(QAction* item, const QString& reportFile)
{
    // A null item is passed over. The path is built from a backslash plus the report file name.
    if (item && !lmbas::FileExists(lmbas::GetFilePath(QStringLiteral("\\") + reportFile)))
        item->setVisible(false);
}

} // namespace core
