/*
 * Builds the Form & Report Options dialog. Each of four tabs holds a DataGrid over its own
 * DataControl query on the Forms table, filtered by Type. One OptionsDelegate edits every grid and
 * checks captions and margins with the formoptions rules. When the visible tab's current row
 * moves, rowChanged shows that row's last-modification line. Each showing of the dialog runs
 * Activate, which returns to the first tab. Edits on the first two tabs call Transaction_Snd.
 */
#include "records/fropts.h"

#include "core/contextids.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "records/auxilary.h"
#include "records/formoptions.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>

namespace {

// Used as the object name and in the IN and OUT usage log entries.
const QString kFormName = QStringLiteral("frmFROpts");

// The editors of the catalogue's cells: captions of 30 characters at most,
// margins as "##.###", the in-active flag and the report type picked from a
// list. A sample report's type cannot be changed, and no report becomes one.
class OptionsDelegate : public QStyledItemDelegate {
public:
    explicit OptionsDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString field = fieldOf(index);
        // The flag is stored as 0 or -1, and the picker holds those values as item data.
        if (field == QLatin1String("InActive")) {
            auto* c = new QComboBox(parent);
            c->addItem(QStringLiteral("No"), 0);
            c->addItem(QStringLiteral("Yes"), -1);
            lm::PickInCell(c);
            return c;
        }
        if (field == QLatin1String("TypeSub")) {
            if (index.data(Qt::EditRole).toInt() == 4)
                return nullptr;
            auto* c = new QComboBox(parent);
            for (const auto& [value, text] : records::ReportTypeChoices())
                c->addItem(text, value);
            lm::PickInCell(c);
            return c;
        }
        // Captions are limited to 30 characters while typing. Any other field gets the margin
        // pattern without surrounding spaces.
        auto* e = new QLineEdit(parent);
        if (field == QLatin1String("MenuCaption"))
            e->setMaxLength(30);
        else
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}(\\.\\d{0,3})?")), e));
        Q_UNUSED(option);
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            // A stored value that is not in the list, such as an InActive of 1, leaves the picker
            // with no selection.
            c->setCurrentIndex(c->findData(index.data(Qt::EditRole).toInt()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            // The item data (for example -1 for "Yes") is stored, not the shown word.
            model->setData(index, c->currentData(), Qt::EditRole);
            return;
        }
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            const QString field = fieldOf(index);
            // The rules are checked again on commit. A rejected text leaves the cell unchanged,
            // and an accepted one is stored trimmed.
            const bool ok = field == QLatin1String("MenuCaption") ? records::ValidMenuCaption(e->text()) : records::ValidMarginText(e->text());
            if (ok)
                model->setData(index, e->text().trimmed(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    // The flag and the report type are shown as words.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString field = fieldOf(index);
        const int value = index.data(Qt::EditRole).toInt();
        // Any nonzero flag shows "Yes".
        if (field == QLatin1String("InActive"))
            option->text = value ? QStringLiteral("Yes") : QStringLiteral("No");
        else if (field == QLatin1String("TypeSub"))
            for (const auto& [v, text] : records::ReportTypes())
                if (v == value)
                    option->text = text;
    }

private:
    static QString fieldOf(const QModelIndex& index)
    {
        // A model other than a RecordsetModel yields no field name, so such a cell gets the line
        // edit with the margin pattern.
        auto* m = qobject_cast<const lm::RecordsetModel*>(index.model());
        return m ? m->columnField(index.column()) : QString();
    }
};

} // namespace

frmFROpts::frmFROpts(QWidget* parent) : QDialog(parent)
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Form & Report Options"));
    LM_NEW(labHeader, QStringLiteral("This screen can be used to edit the menu caption and other settings for you reports and print "
                                     "forms.  You can also mark them 'In-Active' if you do not want them to appear  in other menus."),
           this)
        ->setWordWrap(true);
    LM_NEW(tabList, this);
    LM_NEW(Data1, this);
    LM_NEW(Data2, this);
    LM_NEW(Data3, this);
    LM_NEW(Data4, this);
    struct TabDef {
        const char* name;
        const char* caption;
        lm::DataGrid** grid;
        const char* gridName;
        const char* gridCaption;
        lm::DataControl* data;
        const char* source;
    };
    // Each row gives a tab, the member that receives its grid, the grid's caption, its data
    // control and its query. The tab order differs from the Type values: the third tab is Type 3
    // and the fourth is Type 2.
    const TabDef tabs[] = {
        {"tabReports", "&Reports", &dbgReports, "dbgReports", "Reports List", Data1,
         "Select * From [Forms]  Where [Type] = 0 Order By [TypeSub] asc"},
        {"tabPrintForms", "&Print Forms", &SSDBGrid1, "SSDBGrid1", "Print Forms List", Data2,
         "Select * From [Forms]  Where [Type] = 1 Order By [MenuCaption] asc"},
        {"tabCredit", "&Credit Applications", &SSDBGrid2, "SSDBGrid2", "Print Forms List", Data3,
         "Select * From [Forms]  Where [Type] = 3 Order By [MenuCaption] asc"},
        {"tabOthers", "&Others", &SSDBGrid3, "SSDBGrid3", "Other Reports", Data4,
         "Select * From [Forms]  Where [Type] = 2 Order By [MenuCaption] asc"},
    };
    // One delegate, owned by the dialog, serves all four grids.
    auto* delegate = new OptionsDelegate(this);
    for (int i = 0; i < 4; ++i) {
        const TabDef& t = tabs[i];
        QWidget* page = lm::AddPage(tabList, t.name, t.caption);
        auto* g = new lm::DataGrid(page);
        lm::Named(g, t.gridName);
        g->setToolTip(QString::fromLatin1(t.gridCaption));
        g->setItemDelegate(delegate);
        *t.grid = g;
        lm::VBox(page, {{new QLabel(QString::fromLatin1(t.gridCaption), page)}, {g, 1}});
        // The grid is bound after this block whether or not opening the query succeeded.
        lm::Trap([&] {
            t.data->setDatabaseName(lmbas::MainDBPath);
            t.data->setRecordSource(QString::fromLatin1(t.source));
            t.data->Refresh();
        });
        g->setDataSource(t.data);
        lm::RecordsetModel* m = g->recordsetModel();
        // In-Active appears on the first three tabs. Report Type, Right and Bottom appear only on
        // the reports tab.
        if (i < 3)
            m->addColumn(QStringLiteral("InActive"), QStringLiteral("In-Active"));
        if (i == 0)
            m->addColumn(QStringLiteral("TypeSub"), QStringLiteral("Report Type"));
        m->addColumn(QStringLiteral("MenuCaption"), QStringLiteral("MenuCaption"));
        m->addColumn(QStringLiteral("Left"), QStringLiteral("Left"));
        if (i == 0)
            m->addColumn(QStringLiteral("Right"), QStringLiteral("Right"));
        m->addColumn(QStringLiteral("Top"), QStringLiteral("Top"));
        if (i == 0)
            m->addColumn(QStringLiteral("Bottom"), QStringLiteral("Bottom"));
        m->addColumn(QStringLiteral("FileName"), QStringLiteral("FileName"), false);
        g->horizontalHeader()->setStretchLastSection(true);
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->columnField(c) == QLatin1String("MenuCaption"))
                g->setColumnWidth(c, 260);
            else if (QStringList{"Left", "Right", "Top", "Bottom", "InActive"}.contains(m->columnField(c)))
                g->setColumnWidth(c, 70);
        // Fires for every tab's control, and rowChanged ignores tabs that are not shown.
        connect(t.data, &lm::DataControl::Reposition, this, [this, i] { rowChanged(i); });
        // Header clicks sort the list; the credit applications keep their order.
        if (i != 2)
            connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
                    [g, d = t.data](int column) { lmbas::Record_Sort(g, column, d, 0); });
        // Only edits on the reports and print forms tabs send a transaction; i is captured by
        // value for each grid.
        connect(m, &QAbstractItemModel::dataChanged, this, [i] {
            if (i <= 1)
                lm::Skip([] { lmbas::Transaction_Snd(); });
        });
    }
    LM_NEW(panModified, this);
    LM_NEW(cmdPrint, QStringLiteral("&Print List"), this)->setToolTip(QStringLiteral("Prints a list of all your custom forms & reports."));
    LM_NEW(cmdHelp, QStringLiteral("Help"), this);
    LM_NEW(cmdDone, QStringLiteral("&Done"), this);
    lm::VBox(this, {labHeader, {tabList, 1}, panModified, lm::ButtonRow({cmdPrint, cmdHelp, cmdDone}, lm::Align::Right)});
    resize(860, 520);
    (new lm::EntryRules(this))->capitals();

    // A tab switch clears the line, moves to the tab's first row and then shows that row's line.
    connect(tabList, &QTabWidget::currentChanged, this, [this](int tab) {
        panModified->clear();
        lm::Skip([this, tab] { data(tab)->MoveFirst(); });
        rowChanged(tab);
    });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { lm::Skip([] { ContextIDs::Help_Context(140); }); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
}

lm::DataControl* frmFROpts::data(int tab) const
{
    // Any index other than 0, 1 or 2, including -1, gives Data4.
    return tab == 0 ? Data1 : tab == 1 ? Data2 : tab == 2 ? Data3 : Data4;
}

lm::DataGrid* frmFROpts::grid(int tab) const
{
    return tab == 0 ? dbgReports : tab == 1 ? SSDBGrid1 : tab == 2 ? SSDBGrid2 : SSDBGrid3;
}

void frmFROpts::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Activate();
}

void frmFROpts::Activate()
{
    lmbas::Chk_ShutOffTips(this);
    setWindowTitle(QStringLiteral("Form & Report Options  (") + lm::Form<frmInfo>()->txtDlrName->text() + u')');
    // setCurrentIndex emits no signal when tab 0 is already current, so the line is refreshed
    // explicitly.
    tabList->setCurrentIndex(0);
    rowChanged(0);
    // Printing needs forms.rep, the same file cmdPrint_Click passes to Print_Report.
    cmdPrint->setVisible(lmbas::FileExists(lmbas::GetFilePath(QStringLiteral("\\forms.rep"))));
}

void frmFROpts::rowChanged(int tab)
{
    // Repositions of hidden tabs must not overwrite the shown line.
    if (tab != tabList->currentIndex())
        return;
    lm::DataControl* d = data(tab);
    panModified->clear();
    lm::Recordset* rs = d->recordset();
    // With no recordset or no current row, the line stays empty.
    if (!rs || !d->hasCurrentRow())
        return;
    lm::Skip([&] {
        // LastModificationLine gives an empty line when FileName is missing or not a plain file
        // name.
        panModified->setText(records::LastModificationLine(rs->value(QStringLiteral("MenuCaption")).toString(), lmbas::DataPath,
                                                           rs->value(QStringLiteral("FileName")).toString()));
    });
}

void frmFROpts::cmdPrint_Click()
{
    lm::Form<frmAux>()->Print_Report(lmbas::GetFilePath(QStringLiteral("\\forms.rep")), QStringLiteral("Forms & Report Listing"), QString(),
                                     QString(), QStringLiteral("0"), QStringLiteral("0.25"), QString(), QStringLiteral("0.25"), QString());
}

void frmFROpts::formUnload()
{
    // Closes the usage entry that the constructor opened with "IN".
    lmbas::LogUsage(QStringLiteral("OUT"), kFormName);
}
