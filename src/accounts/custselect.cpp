#include "accounts/custselect.h"

#include "accounts/credit.h"
#include "core/customerlist.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/db/datacontrol.h"
#include "platform/db/picklist.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/hourglass.h"
#include "records/sysdata.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace lmbas;

namespace credit {

CustomerCombo::CustomerCombo(QWidget* parent) : QComboBox(parent)
{
}

void CustomerCombo::showPopup()
{
    m_open = true;
    QComboBox::showPopup();
    // With no customer chosen the list's current cell is its first, in the
    // ids' column, and the keys typed would be looked for among the ids:
    // they look for a name, as they do once a customer is chosen.
    const QModelIndex current = view()->currentIndex();
    if (count() > 0 && (!current.isValid() || current.column() != modelColumn()))
        view()->selectionModel()->setCurrentIndex(model()->index(qMax(0, current.row()), modelColumn()),
                                                  QItemSelectionModel::NoUpdate);
}

void CustomerCombo::hidePopup()
{
    QComboBox::hidePopup();
    m_open = false;
}

} // namespace credit

namespace {
const char* const kModule = "CUSTSELECT.FRM";
const char* const kFormName = "frmCustSelect";
const QString kNone = QStringLiteral("NONE");
} // namespace

frmCustSelect::frmCustSelect()
{
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("Joint Applicant?"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    LM_NEW(Data1, this);
    LM_NEW(LabInstruct, QStringLiteral("Choose a co-applicant if desired and click 'Ok'. (Leave blank if none)"), this);
    LabInstruct->setAlignment(Qt::AlignCenter);
    LabInstruct->setWordWrap(true);
    QFont big = LabInstruct->font();
    big.setPointSize(12);
    LabInstruct->setFont(big);
    LM_NEW(dbcCustomer, this);
    dbcCustomer->setEditable(true);
    dbcCustomer->setInsertPolicy(QComboBox::NoInsert);
    // Keys reach the open list only, so the line's completer would complete
    // nothing; given the list it would read every customer at once.
    dbcCustomer->setCompleter(nullptr);
    dbcCustomer->setMinimumWidth(420);
    // The box lists every customer: sized to its longest name, it would read them all.
    dbcCustomer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* view = new QTableView(dbcCustomer);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->setMinimumWidth(640);
    dbcCustomer->setView(view);
    dbcCustomer->installEventFilter(this);
    dbcCustomer->lineEdit()->installEventFilter(this);
    lm::AddElements(cmdAnswer, 0, {QStringLiteral("&Ok"), QStringLiteral("&Cancel")}, this);
    for (int i = 0; i <= 1; ++i) {
        cmdAnswer(i)->setAutoDefault(false);
        connect(cmdAnswer(i), &QPushButton::clicked, this, [this, i] { cmdAnswer_Click(i); });
    }
    lm::VBox(this, {LabInstruct, lm::LabelledRows(nullptr, {{"Customer Name", dbcCustomer}}),
                    lm::ButtonRow({cmdAnswer(0), cmdAnswer(1)}, lm::Align::Right)});

    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { LogUsage(QStringLiteral("IN"), QString::fromLatin1(kFormName)); });
    // The customer of the System Data screen's current row.
    lm::Trap([this] {
        if (!lm::IsLoaded<frmSysData>())
            return;
        lm::DataControl* list = lm::Form<frmSysData>()->Data1;
        if (list->hasCurrentRow())
            m_buyer = list->recordset()->value(QStringLiteral("Cust_ID")).toLongLong();
    });
    Data1->setDatabaseName(MainDBPath);
}

void frmCustSelect::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void frmCustSelect::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    lm::Trap([this] { Chk_ShutOffTips(this); });
    lm::Trap([this] {
        SQLText = QStringLiteral("Select [Cust_ID], ([Last/CoName] || ', ' || [FirstName]) as [Customer], [Address], "
                                 "[City], [State], [ZipCode] From [Customers] Order By [Last/CoName] asc");
        // The combo lists the customers itself, a page at a time: opening the
        // source here would read every customer's key.
        Data1->setRecordSource(SQLText);
        const qlonglong chosen = CoApplicant();
        lm::PickListModel* list = core::CustomerTable(); // read again only when the file changed
        if (dbcCustomer->model() != list) {
            dbcCustomer->setModel(list);
            dbcCustomer->setModelColumn(list->textColumn());
            // Widths set, not measured: measuring would read every customer.
            auto* table = static_cast<QTableView*>(dbcCustomer->view());
            int column = 0;
            for (const int width : {60, 230, 170, 120, 40})
                table->setColumnWidth(column++, width);
        }
        if (list->rowCount() == 0 && list->canFetchMore({}))
            list->fetchMore({});
        dbcCustomer->setCurrentIndex(-1);
        if (!(chosen && Choose(chosen)))
            dbcCustomer->setEditText(kNone);
    });
    dbcCustomer->setFocus();
    dbcCustomer->lineEdit()->selectAll();
}

qlonglong frmCustSelect::CoApplicant() const
{
    // Only a customer picked from the list counts; "NONE", a blank or any
    // other text stands for none.
    const int row = dbcCustomer->currentIndex();
    if (row < 0 || dbcCustomer->currentText() != dbcCustomer->itemText(row))
        return 0;
    return dbcCustomer->itemData(row).toLongLong();
}

bool frmCustSelect::Choose(qlonglong custId)
{
    auto* list = qobject_cast<lm::PickListModel*>(dbcCustomer->model());
    const int row = list ? list->readThrough(custId) : -1;
    if (row < 0)
        return false;
    dbcCustomer->setCurrentIndex(row);
    return true;
}

void frmCustSelect::blankToNone()
{
    if (dbcCustomer->currentText().trimmed().isEmpty()) {
        dbcCustomer->setCurrentIndex(-1);
        dbcCustomer->setEditText(kNone);
    }
}

bool frmCustSelect::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == dbcCustomer || watched == dbcCustomer->lineEdit()) {
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            const QString text = key->text();
            // A co-applicant is chosen from the open list only: typed keys
            // change nothing while it is closed.
            if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QChar(8)) && !dbcCustomer->ListOpen())
                return true;
        } else if (e->type() == QEvent::FocusOut && watched == dbcCustomer) {
            blankToNone();
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmCustSelect::cmdAnswer_Click(int index)
{
    lm::ProcScope scope(kModule, "cmdAnswer_Click");
    {
        lm::Hourglass busy;
        hide();
        if (index == 1) {
            lm::Unload(this);
            return;
        }
        blankToNone();
        // Number texts as the application expects them, with a leading blank.
        const QString buyer = QStringLiteral(" %1").arg(m_buyer);
        const QString other = QStringLiteral(" %1").arg(CoApplicant());
        if (!lm::Trap([&] { lm::Form<frmCredit>()->Set_DBs(buyer, other); }))
            return;
    }
    Go_SySDatToCredit();
}

void frmCustSelect::formUnload()
{
    lm::Trap([] { LogUsage(QStringLiteral("OUT"), QString::fromLatin1(kFormName)); });
}
