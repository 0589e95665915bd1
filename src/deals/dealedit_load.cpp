// Loading a deal into the editor and the figures it shows: the data
// controls pointed at the deal's rows of the active company, the combos that
// are not bound, and the calculations run texts in, texts out.
#include "deals/dealedit.h"

#include "core/customerlist.h"
#include "platform/db/picklist.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "deals/calc/commission.h"
#include "deals/calc/coverage.h"
#include "deals/calc/dbsources.h"
#include "deals/calc/finance.h"
#include "deals/calc/frequency.h"
#include "deals/calc/profits.h"
#include "deals/calc/salestax.h"
#include "deals/deal_panels.h"
#include "deals/deal_status.h"
#include "deals/dealrecord.h"
#include "deals/quote.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/db/dberror.h"
#include "platform/db/dbsave.h"
#include "platform/db/ownercheck.h"
#include "platform/db/recordset.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/settings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The boxes of both finance pages the payment, lease and tax calculations read and write.
const lm::FieldTable<deals::DealFinanceBoxes>& financeFields()
{
    static const auto table = [] {
        lm::FieldTable<deals::DealFinanceBoxes> t;
        LM_FIELD(t, txtFI_Sell);
        LM_FIELD(t, txtFI_APR);
        LM_FIELD(t, txtFI_Term);
        LM_FIELD(t, txtFI_Allow);
        LM_FIELD(t, labTotDown);
        LM_FIELD(t, txtPO1);
        LM_FIELD(t, txtPO2);
        LM_FIELD(t, txtFI_Warranty);
        LM_FIELD(t, txtOth1);
        LM_FIELD(t, txtOth2);
        LM_FIELD(t, txtUCC);
        LM_FIELD(t, txtVSI);
        LM_FIELD(t, txtAdmin);
        LM_FIELD(t, txtTitle);
        LM_FIELD(t, txtFGapS);
        LM_FIELD(t, txtTaxFin);
        LM_FIELD(t, txtFI_LifePrem);
        LM_FIELD(t, txtFI_AHPrem);
        LM_FIELD(t, cboINS);
        LM_FIELD(t, txtBuyRate);
        LM_FIELD(t, txtResvPct);
        LM_FIELD(t, chkFlat);
        LM_FIELD(t, cboFreq);
        LM_FIELD(t, cboDaysTil);
        LM_FIELD(t, txtPmt1);
        LM_FIELD(t, txtBalloon);
        LM_FIELD(t, labStatus);
        LM_FIELD(t, labDealNum);
        LM_FIELD(t, txtAmtFin);
        LM_FIELD(t, txtFI_MonthlyPayment);
        LM_FIELD(t, labFin);
        t.text(QStringLiteral("lab(174)"), &deals::DealFinanceBoxes::lab174);
        LM_FIELD(t, txtAddOn);
        LM_FIELD(t, txtLastPmt);
        t.enabled(QStringLiteral("Command1"), &deals::DealFinanceBoxes::Command1Enabled);
        LM_FIELD(t, txtGCap);
        LM_FIELD(t, txtSetup);
        LM_FIELD(t, txtSoft);
        LM_FIELD(t, txtLWarr);
        LM_FIELD(t, txtHard);
        LM_FIELD(t, txtLGap);
        LM_FIELD(t, txtLAdmin);
        LM_FIELD(t, txtLTitle);
        LM_FIELD(t, chkTaxExclude);
        LM_FIELD(t, chkTaxPmt);
        LM_FIELD(t, txtLAllow);
        LM_FIELD(t, txtDown);
        LM_FIELD(t, txtSecDep);
        LM_FIELD(t, txtMSRP);
        LM_FIELD(t, txtResPct);
        LM_FIELD(t, txtLEV);
        LM_FIELD(t, txtXMiles);
        LM_FIELD(t, txtXMiChg);
        LM_FIELD(t, txtLTerm);
        LM_FIELD(t, txtMFact);
        LM_FIELD(t, chkFMCC);
        LM_FIELD(t, labLNetTrd);
        LM_FIELD(t, labCapRed);
        LM_FIELD(t, labNetCap);
        LM_FIELD(t, txtLPament);
        LM_FIELD(t, labCap);
        LM_FIELD(t, labDOD);
        return t;
    }();
    return table;
}

const lm::FieldTable<deals::CommissionBoxes>& commissionFields()
{
    static const auto table = [] {
        lm::FieldTable<deals::CommissionBoxes> t;
        LM_FIELD(t, cboRep);
        LM_FIELD(t, txtGross);
        LM_FIELD(t, txtWarr);
        LM_FIELD(t, txtFin);
        LM_FIELD(t, txtLAH);
        LM_FIELD(t, txtGap);
        LM_FIELD(t, txtBonus);
        LM_FIELD(t, chkSplit);
        LM_FIELD(t, labComm);
        LM_FIELD(t, labTComm);
        LM_FIELD(t, labNGross);
        return t;
    }();
    return table;
}

const lm::FieldTable<deals::ProfitLabels>& profitFields()
{
    static const auto table = [] {
        lm::FieldTable<deals::ProfitLabels> t;
        LM_FIELD(t, labFGross);
        LM_FIELD(t, labWarr);
        LM_FIELD(t, labLAH);
        LM_FIELD(t, labGap);
        LM_FIELD(t, labFin);
        LM_FIELD(t, labTGross);
        return t;
    }();
    return table;
}

QVariant activeCompany() { return lm::Form<frmInfo>()->companyValue(); }

// The vendor list of each slot: lenders for the lienholder and the trade
// payoffs, then agents, GAP brokers, warranty companies and LA&H brokers.
QString vendorQuery(int slot)
{
    static const char* const kinds[deals::kVendorSlots] = {"([VendType] = 2 OR [VendType] = 5)",
                                                           "([VendType] = 2 OR [VendType] = 5)",
                                                           "[VendType] = 6", "[VendType] = 7", "[VendType] = 3",
                                                           "[VendType] = 1"};
    return QStringLiteral("Select * From [Vendors] Where %1 and [Name] <> '' and [Active] = -1 Order By [Name] Asc")
        .arg(QLatin1String(kinds[slot]));
}

QString fieldText(lm::DataControl* data, const char* field)
{
    if (!data->hasCurrentRow())
        return {};
    return data->recordset()->value(QString::fromLatin1(field)).toString();
}

} // namespace

void frmDeals::Set_CurrentDeal(const QString& dealNumber)
{
    lm::ProcScope scope("DEALS.FRM", "Set_CurrentDeal");
    // A typed date the deal shown cannot take keeps it on the screen, told by
    // its box, before anything of the next deal is read.
    if (!Locked && !lm::BoundDateEdit::EditsAcceptable(Data1))
        return;
    loading_ = true;
    dealGone_ = false;
    milesWritten_ = dealWritten_ = false;
    // The shared form answers for the active company; it is loaded first so
    // its own start-up work is done before these queries are built.
    const QVariant company = activeCompany();
    lm::Trap([this] {
        // The buyer boxes share the one customer list, read as it is
        // scrolled: a deal opens as fast with 200,000 customers as with 20.
        Data2->setDatabaseName(lmbas::MainDBPath);
        lm::PickListModel* customers = core::BuyerTable();
        for (int i = 0; i < 3; ++i)
            dbcBuyers(i)->setPickList(customers);
    });
    lm::Trap([this] { SetVendorsCombos(); });
    lm::Trap([this] {
        Data5->setDatabaseName(lmbas::MainDBPath);
        Data5->setRecordSource(QStringLiteral("Select * From [InvoiceMemos] Order By [Title] Asc"));
        Data5->Refresh();
        dbcMemo->setRowSource(Data5->database(), Data5->RecordSource(), {}, QStringLiteral("Title"),
                              QStringLiteral("Memo_ID"));
    });
    lm::Trap([&] {
        Data1->setDatabaseName(lmbas::MainDBPath);
        Data1->setRecordSource(QStringLiteral("Select * From [DealInfo] Where [Co_Link] = ? and [Deal_Number] = ?"),
                               {company, qlonglong(lm::Val(dealNumber))});
        Data1->Refresh();
    });
    lm::Trap([this] {
        // The sold unit's list: the deal's own vehicles of this company.
        const deals::VehicleQuery q = deals::DealVehicles(activeCompany(), labStk->text(), labStkTrade(1)->text(),
                                                          labStkTrade(2)->text());
        dbcVehicles->setRowSource(Data1->database(), q.sql, q.params, QStringLiteral("StkNum"),
                                  QStringLiteral("StkNum"));
    });
    lm::Trap([this] { tabFinance->setCurrentIndex(int(lm::Val(labLease->text())) == 1 ? 1 : 0); });
    lm::Trap([this] {
        cboRetWhsl->setCurrentIndex(cboRetWhsl->findText(deals::DealTypeText(chkWhsl->isChecked())));
        cboRecourse->setCurrentIndex(cboRecourse->findText(deals::RecourseText(chkRecourse->isChecked())));
        const QString status = deals::StatusOfLabel(labPend->text());
        cboStatus->setCurrentIndex(status.isEmpty() ? -1 : cboStatus->findText(status));
    });
    for (int i = 0; i < 3; ++i)
        lm::Trap([this, i] { lm::Form<frmInfo>()->Get_RepName(txtRep(i)->text(), cboRep(i)); });
    lm::Trap([this] { Set_InsCombos(); });
    derivedTotals();
    GetPayment();
    lm::Trap([this] {
        Data3->setDatabaseName(lmbas::MainDBPath);
        const deals::VehicleQuery q = deals::DealVehicles(activeCompany(), labStk->text(), labStkTrade(1)->text(),
                                                          labStkTrade(2)->text());
        Data3->setRecordSource(q.sql, q.params);
        Data3->Refresh();
    });
    lm::Trap([this] {
        Data6->setDatabaseName(lmbas::MainDBPath);
        // The company filter keeps another company's notes of the same deal number out.
        Data6->setRecordSource(
            QStringLiteral("Select * From [PNotes] Where [Co_Link] = ? and [Deal_ID] = ? Order By [DueDate] asc"),
            {activeCompany(), qlonglong(lm::Val(labDealNum->text()))});
        Data6->Refresh();
    });
    lm::Trap([this] {
        Data7->setDatabaseName(lmbas::SysDBPath);
        Data7->setRecordSource(QStringLiteral("Select * From [Commissions] Where [Co_ID] = ? And [Deal_ID] = ?"),
                               {activeCompany(), qlonglong(lm::Val(labDealNum->text()))});
        Data7->Refresh();
        if (Data7->hasCurrentRow())
            return;
        Data7->AddNew();
        txtD_ID->setText(labDealNum->text().trimmed());
        txtCo_ID->setText(activeCompany().toString());
        txtStk->setText(dbcVehicles->BoundText().toString());
        lm::DB_Save(this, Data7, QStringLiteral("Commissions"));
        // Made only for a deal still in the file: the list it was opened
        // from may show one another workstation has deleted since.
        try {
            lm::WriteForOwner(*lm::Database::open(lmbas::MainDBPath), QStringLiteral("DealInfo"),
                              {QStringLiteral("Co_Link"), QStringLiteral("Deal_Number")},
                              {activeCompany(), qlonglong(lm::Val(labDealNum->text()))},
                              [this] { Data7->UpdateRecord(); });
        } catch (const lm::RuntimeError& e) {
            if (Data7->recordset()->EditMode() == lm::Recordset::dbEditAdd)
                Data7->recordset()->CancelUpdate();
            Data7->UpdateControls();
            if (e.number() == lm::dbErrDeletedElsewhere)
                dealGone_ = true;
            throw;
        }
        Data7->Refresh();
    });
    lm::Trap([this] { refreshProfits(); });
    PriorStatus = cboStatus->currentText();
    {
        const QSignalBlocker block(tabDeal);
        tabDeal->setCurrentIndex(deals::PageBuyers);
        currentTab_ = deals::PageBuyers;
    }
    GetComm();
    ChkBHPH();
    lm::Trap([this] { notesMode(); });
    loading_ = false;
    if (deals::LockedAtLoad(lmbas::CurrentUser.IsOwner != 0,
                            int(lm::Val(lm::GetSetting(lmbas::AppName, QStringLiteral("Options"),
                                                       QStringLiteral("Allow Edit"), QStringLiteral("0")))),
                            PriorStatus))
        LockIt();
}

void frmDeals::SetVendorsCombos()
{
    for (int i = 0; i < deals::kVendorSlots; ++i) {
        Data4(i)->setDatabaseName(lmbas::MainDBPath);
        Data4(i)->setRecordSource(vendorQuery(i));
        Data4(i)->Refresh();
        dbcVendors(i)->setRowSource(Data4(i)->database(), vendorQuery(i), {}, QStringLiteral("Name"),
                                    QStringLiteral("Vend_ID"));
    }
}

void frmDeals::Set_InsCombos()
{
    lm::Skip([this] {
        const deals::CoverageTexts texts = deals::Set_InsCombos(labCoverage->text());
        cboINS(0)->setEditText(texts.life);
        cboINS(1)->setEditText(texts.disability);
    });
}

void frmDeals::GetPayment()
{
    lm::ProcScope scope("DEALS.FRM", "GetPayment");
    lm::Skip([this] {
        const lm::DatabasePtr main = lm::Database::open(lmbas::MainDBPath);
        const lm::DatabasePtr sys = lm::Database::open(lmbas::SysDBPath);
        const deals::DbLAHRates rates(main);
        const deals::DbPickUps pickUps(main);
        deals::DealFinanceContext ctx;
        ctx.hasCurrentRow = Data1->hasCurrentRow();
        ctx.financePage = tabFinance->currentIndex();
        ctx.rateBasis = lmbas::OptRateBasis;
        ctx.pickUps = &pickUps;
        ctx.broker = dbcVendors(deals::kBrokerSlot)->BoundText().toString();
        ctx.insurance.rates = &rates;
        ctx.insurance.mobMethod = deals::ReadCoverageSetup(*sys).mobMethod;
        ctx.insurance.dealerState = lm::Form<frmInfo>()->txtDlrState->text();
        ctx.savedBuyRate = lm::Val(fieldText(Data1, "BuyRate"));
        ctx.savedReservePct = lm::Val(fieldText(Data1, "Reserve%"));
        ctx.residualMode = LevFocus;

        deals::DealFinanceBoxes b;
        financeFields().copyIn(this, b);
        b.SSDBOptSet1 = SSDBOptSet1->Value() < 0 ? 0 : SSDBOptSet1->Value();
        b.buyPeriodRate = buyPeriodRate_;
        b.buyPayment = buyPayment_;
        deals::GetPayment(b, lmbas::Finance, ctx);
        financeFields().copyOut(b, this);
        buyPeriodRate_ = b.buyPeriodRate;
        buyPayment_ = b.buyPayment;
    });
}

void frmDeals::derivedTotals()
{
    // The payment reads the cash and trade totals and the first payment
    // date, so they are worked out from the boxes before it.
    lm::Skip([this] { labTotDown->setText(deals::totalDown(txtFI_COD->text(), txtFI_CashDeposit->text())); });
    lm::Skip([this] { labNetTrd->setText(deals::netTrade(txtFI_Allow->text(), txtPO1->text(), txtPO2->text())); });
    lm::Skip([this] {
        if (const auto first = deals::firstPaymentDate(txtDelDate(0)->text(), cboDaysTil->currentText()))
            txtPmt1->setText(*first);
    });
}

void frmDeals::CalcTax(int page)
{
    lm::ProcScope scope("DEALS.FRM", "CalcTax");
    if (!ChecksPass())
        return;
    lm::Trap([&] {
        SaveDeal();
        const lm::DatabasePtr main = lm::Database::open(lmbas::MainDBPath);
        const deals::DbTaxSource taxes(lm::Database::open(lmbas::SysDBPath), main);
        deals::TaxContext ctx;
        ctx.source = &taxes;
        ctx.company = {lm::Form<frmInfo>()->txtDlrState->text(), lm::Form<frmInfo>()->txtDlrCounty->text()};
        deals::DealFinanceBoxes b;
        financeFields().copyIn(this, b);
        deals::CalcTax(page, b, dbcBuyers(0)->BoundText().toString(), ctx);
        txtTaxFin(page == 0 ? 0 : 1)->setText(b.txtTaxFin[page == 0 ? 0 : 1]);
        deals::TellMissingTax(dbcBuyers(0)->BoundText().toString(), ctx);
    });
}

void frmDeals::Command1_Click(int index)
{
    CalcTax(index);
    GetPayment();
    Command1(index)->setEnabled(false);
}

void frmDeals::refreshProfits()
{
    deals::ProfitLabels labels;
    profitFields().copyIn(this, labels);
    lm::Form<frmInfo>()->Get_Profits(labDealNum->text(), labels);
    profitFields().copyOut(labels, this);
}

void frmDeals::GetComm()
{
    lm::ProcScope scope("DEALS.FRM", "GetComm");
    const lm::Hourglass busy;
    lm::Trap([this] {
        deals::ProfitLabels profits;
        profitFields().copyIn(this, profits);
        deals::CommissionBoxes b;
        commissionFields().copyIn(this, b);
        deals::GetComm(b, profits);
        commissionFields().copyOut(b, this);
    });
}

void frmDeals::showVehicleSlot(int slot, const QString& stock)
{
    if (slot == 0)
        milesRead_.reset();
    lm::Skip([&] {
        QString retail = VehRetail;
        const bool found = lm::Form<frmInfo>()->Get_VehData(stock, labYear(slot), labMake(slot), labModel(slot),
                                                            labVIN(slot), labType(slot), labColor(slot),
                                                            txtMiles(slot), retail, slot == 0 && InStockOnly);
        if (slot == 0) {
            VehRetail = retail;
            soldVehicleRead(found);
        }
    });
}

void frmDeals::soldVehicleRead(bool found)
{
    milesRead_.reset();
    if (found)
        milesRead_ = txtMiles(0)->text();
}

void frmDeals::statusShown()
{
    const QString text = deals::StatusOfLabel(labPend->text());
    if (!text.isEmpty())
        labStatus->setText(text);
    // The sold unit of a delivered deal cannot be exchanged.
    dbcVehicles->setEnabled(labStatus->text() != QLatin1String("Delivered") && !Locked);
}

QStringList frmDeals::missingControls() const
{
    QStringList missing = financeFields().missing(this) + commissionFields().missing(this) + profitFields().missing(this);
    for (const auto* fields : {&deals::DealFields(), &deals::CommissionFields()})
        for (const deals::BoundField& f : *fields)
            if (!findChild<QWidget*>(f.control))
                missing << f.control;
    return missing;
}
