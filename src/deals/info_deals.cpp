// Deal figures of the shared data form: the calculations of deals/calc run on
// the form's files, its General row and the active company, so every screen
// that prices or totals a deal gets the same answer.
#include "core/info.h"
#include "core/info_steps.h"
#include "core/lmbas.h"
#include "deals/calc/commission.h"
#include "deals/calc/coverage.h"
#include "deals/calc/dbsources.h"
#include "deals/calc/lahtables.h"
#include "deals/deal_delete.h"
#include "deals/deal_numbers.h"
#include "deals/deal_pnote.h"
#include "deals/deal_status.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <optional>

namespace {

const char kModule[] = "INFO.FRM";

// A label's, a box's or a combo's text. A list-only combo shows a text it
// does not list yet as a new entry (its list is filled when it drops down).
void setBoxText(QWidget* box, const QString& text)
{
    auto* combo = qobject_cast<QComboBox*>(box);
    if (!combo) {
        if (box)
            box->setProperty("text", text);
        return;
    }
    if (combo->isEditable()) {
        combo->setEditText(text);
        return;
    }
    int index = combo->findText(text);
    if (index < 0) {
        combo->addItem(text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

std::optional<int> companyNumber(const QVariant& company)
{
    if (company.isNull())
        return std::nullopt;
    return int(company.toLongLong());
}

} // namespace

void frmInfo::Get_InsRates(const QString& broker, double apr, const QString& term, int extraDays,
                           double& extraDayFactor, int wholeMonths, const QString& lifeCoverage,
                           const QString& disabilityCoverage, QString& lifePremium, QString& disabilityPremium)
{
    const deals::DbLAHRates rates(infosteps::Opened(main_));
    deals::InsuranceContext ctx;
    ctx.rates = &rates;
    ctx.mobMethod = chkMOB->isChecked();
    ctx.dealerState = txtDlrState->text();
    deals::InsurancePremiums(broker, apr, term, extraDays, extraDayFactor, wholeMonths, lifeCoverage,
                             disabilityCoverage, lifePremium, disabilityPremium, lmbas::Finance, ctx);
}

void frmInfo::Get_Profits(const QString& dealNumber, deals::ProfitLabels& labels)
{
    const deals::DbProfitSource source(infosteps::Opened(main_), companyNumber(companyValue()));
    deals::ProfitFigures(dealNumber, labels, source);
}

double frmInfo::PNote_Orig(const QString& dealNumber)
{
    double total = 0;
    lm::Skip([&] { total = deals::PNoteOrig(*infosteps::Opened(main_), companyValue(), dealNumber).toDouble(); });
    return total;
}

lm::Currency frmInfo::GetTax(const QString& customerId, const deals::TaxableAmounts& amounts)
{
    const deals::DbTaxSource source(infosteps::Opened(sys_), infosteps::Opened(main_));
    return deals::RetailTax(customerId, amounts, {&source, {txtDlrState->text(), txtDlrCounty->text()}});
}

QString frmInfo::GetTaxOnPmt(const QString& customerId, double payment, int term)
{
    const deals::DbTaxSource source(infosteps::Opened(sys_), infosteps::Opened(main_));
    return deals::PaymentTax(customerId, payment, term, {&source, {txtDlrState->text(), txtDlrCounty->text()}});
}

// ---------------------------------------------------------------------------
// Deals of the active company

static deals::DealLookups dealLookups(const frmInfo& info)
{
    return deals::DealLookups(infosteps::Opened(info.mainDb()), infosteps::Opened(info.sysDb()), info.companyValue());
}

static deals::DealRows dealRows(const frmInfo& info)
{
    return deals::DealRows(infosteps::Opened(info.mainDb()), infosteps::Opened(info.sysDb()), info.companyValue());
}

QString frmInfo::NewDeal(int status)
{
    lm::ProcScope scope(kModule, "NewDeal");
    QString number;
    lm::Trap([&] {
        deals::NewDealValues values;
        values.status = status;
        values.adminFee = lm::Currency::fromVal(txtAdmin->text());
        values.titleFee = lm::Currency::fromVal(txtTitle->text());
        values.conjunctive = lm::GetSetting(lmbas::AppName, QStringLiteral("DealInfo"), QStringLiteral("Conjunctive"),
                                            QStringLiteral("OR"));
        values.today = lm::Today();
        number = lm::Str(double(dealLookups(*this).NewDeal(values)));
    });
    lm::Skip([&] {
        if (Data7->recordset())
            Data7->Refresh();
    });
    return number;
}

int frmInfo::Deal_StatusChange(const QString& newStatus, const QString& dealNumber, const QVariant& deliveryDate,
                               std::optional<int> readPending, bool* changedElsewhere)
{
    lm::ProcScope scope(kModule, "Deal_StatusChange");
    deals::StatusChange result = deals::StatusChange::NoDeal;
    QString heldBy;
    lm::Trap([&] {
        deals::DealStatusFiles files(infosteps::Opened(main_), infosteps::Opened(sys_), companyValue());
        result = files.Change(newStatus, dealNumber, deliveryDate, readPending);
        heldBy = files.HeldBy();
    });
    if (changedElsewhere)
        *changedElsewhere = result == deals::StatusChange::ChangedElsewhere;
    else if (result == deals::StatusChange::ChangedElsewhere)
        lm::Trap([] { lm::throwDbError(lm::dbErrChangedElsewhere, deals::StatusChangedElsewhereText()); });
    if (const auto message = deals::RefusalMessage(result, heldBy))
        lm::MsgBox(message->text, message->information ? lm::vbInformation : lm::vbExclamation, QStringLiteral("Note"));
    for (lm::DataControl* d : {Data6, Data7, Data12}) {
        lm::Skip([&] {
            if (d->recordset())
                d->Refresh();
        });
    }
    return result == deals::StatusChange::Changed ? lm::vbTrue : lm::vbFalse;
}

bool frmInfo::Get_VehData(const QString& stock, QWidget* year, QWidget* make, QWidget* model, QWidget* vin,
                          QWidget* type, QWidget* color, QWidget* miles, QString& retail, bool inStockOnly)
{
    QWidget* const labels[] = {year, make, model, vin, type, color};
    for (QWidget* label : labels)
        setBoxText(label, QString());
    bool found = false;
    lm::Skip([&] {
        const auto v = dealLookups(*this).Get_VehData(stock, inStockOnly);
        if (!v)
            return;
        found = true;
        const QString texts[] = {v->Year, v->Make, v->Model, v->VIN, v->Type, v->Color};
        for (int i = 0; i < 6; ++i)
            setBoxText(labels[i], texts[i]);
        setBoxText(miles, v->Miles);
        retail = v->Retail;
    });
    return found;
}

int frmInfo::Get_NextDealNum()
{
    int result = 0;
    lm::Skip([&] { result = dealLookups(*this).Get_NextDealNum(); });
    return result;
}

QString frmInfo::Get_LastDealNum()
{
    lm::ProcScope scope(kModule, "Get_LastDealNum");
    QString result = QStringLiteral("0");
    lm::Trap([&] { result = dealLookups(*this).Get_LastDealNum(); });
    return result;
}

int frmInfo::Get_BatchID()
{
    int result = 1;
    lm::Skip([&] { result = dealLookups(*this).Get_BatchID(); });
    return result;
}

QString frmInfo::GetCustName(const QString& id)
{
    lm::ProcScope scope(kModule, "GetCustName");
    QString result;
    lm::Trap([&] { result = dealLookups(*this).GetCustName(id); });
    return result;
}

void frmInfo::Get_BuyerInfo(const QString& id, QWidget* address, QWidget* phones)
{
    setBoxText(address, QString());
    setBoxText(phones, QString());
    lm::Skip([&] {
        const deals::BuyerInfo info = dealLookups(*this).Get_BuyerInfo(id);
        setBoxText(address, info.address);
        // A label breaks its lines at a line feed only: one number a line.
        setBoxText(phones, qobject_cast<QLabel*>(phones) ? QString(info.phones).replace(QChar(13), u'\n') : info.phones);
    });
}

QString frmInfo::GetVendor_Name(const QString& id)
{
    lm::ProcScope scope(kModule, "GetVendor_Name");
    QString result = QStringLiteral("NONE");
    lm::Trap([&] { result = dealLookups(*this).GetVendor_Name(id); });
    return result;
}

QString frmInfo::Get_WarrMU(const QString& id)
{
    lm::ProcScope scope(kModule, "Get_WarrMU");
    QString result = QStringLiteral("0");
    lm::Trap([&] { result = dealLookups(*this).Get_WarrMU(id); });
    return result;
}

int frmInfo::IsBHPH(const QString& dealNumber)
{
    lm::ProcScope scope(kModule, "IsBHPH");
    int result = lm::vbFalse;
    lm::Trap([&] { result = dealLookups(*this).IsBHPH(dealNumber) ? lm::vbTrue : lm::vbFalse; });
    return result;
}

void frmInfo::Get_RepName(const QString& id, QWidget* combo)
{
    setBoxText(combo, QStringLiteral("NONE"));
    lm::Skip([&] { setBoxText(combo, dealLookups(*this).Get_RepName(id)); });
}

void frmInfo::Get_RepInfo(const QString& id, QWidget* gross, QWidget* warranty, QWidget* finance, QWidget* lah,
                          QWidget* gap)
{
    lm::ProcScope scope(kModule, "Get_RepInfo");
    lm::Trap([&] {
        const auto rates = dealLookups(*this).Get_RepInfo(id);
        if (!rates)
            return;
        QWidget* const boxes[] = {gross, warranty, finance, lah, gap};
        for (size_t i = 0; i < 5; ++i)
            setBoxText(boxes[i], (*rates)[i]);
    });
}

// The combo keeps the text it showed; entry i of the combo and item i of the
// list belong together.
static void fillPairedLists(QComboBox* combo, QListWidget* list, const QStringList& names, const QStringList& ids)
{
    const QString kept = combo->currentText();
    combo->clear();
    combo->addItems(names);
    if (combo->isEditable())
        combo->setEditText(kept);
    else
        combo->setCurrentIndex(combo->findText(kept));
    list->clear();
    list->addItems(ids);
}

void frmInfo::Get_VendList(int kind, QComboBox* combo, QListWidget* list)
{
    lm::Skip([&] {
        const deals::VendorList vendors = dealLookups(*this).Get_VendList(kind);
        fillPairedLists(combo, list, vendors.names, vendors.ids);
    });
}

void frmInfo::List_Reps(const QString& excluded1, const QString& excluded2, QComboBox* combo, QListWidget* list)
{
    lm::Skip([&] {
        const deals::DbEmployees employees(infosteps::Opened(main_), int(lm::Val(txtDlrNum->text())));
        const deals::RepList reps = deals::List_Reps(excluded1, excluded2, employees);
        fillPairedLists(combo, list, reps.names, reps.ids);
    });
}

void frmInfo::Fill_LAHCombos(QComboBox* combo, int kind)
{
    lm::ProcScope scope(kModule, "Fill_LAHCombos");
    lm::Trap([&] {
        const deals::CoverageSetup setup = deals::ReadCoverageSetup(*infosteps::Opened(sys_));
        combo->clear();
        combo->addItems(deals::Fill_LAHCombos(kind, setup.offers));
    });
}

void frmInfo::Get_Margins(QString& left, QString& top, const QString& fileName)
{
    lm::ProcScope scope(kModule, "Get_Margins");
    left = top = QStringLiteral("0");
    lm::Trap([&] {
        const deals::Margins m = dealLookups(*this).Get_Margins(fileName);
        left = m.left;
        top = m.top;
    });
}

void frmInfo::SaveNewDefault(const QString& vendorId, int which, const QString& value)
{
    lm::ProcScope scope(kModule, "SaveNewDefault");
    lm::Trap([&] { dealLookups(*this).SaveNewDefault(vendorId, which, value); });
}

QString frmInfo::Control_Num(const QString& stock)
{
    lm::ProcScope scope(kModule, "Control_Num");
    QString result;
    lm::Trap([&] { result = dealLookups(*this).Control_Num(stock); });
    return result;
}

void frmInfo::Update_Control(const QString& stock, const QString& controlNumber)
{
    lm::ProcScope scope(kModule, "Update_Control");
    lm::Trap([&] { dealLookups(*this).Update_Control(stock, controlNumber); });
    lm::Skip([&] {
        if (Data6->recordset())
            Data6->Refresh();
    });
}

bool frmInfo::Delete_Deal(const QString& dealNumber)
{
    lm::ProcScope scope(kModule, "Delete_Deal");
    const bool deleted = infosteps::Completed([&] { dealRows(*this).Delete_Deal(dealNumber); });
    lm::Skip([&] {
        if (Data7->recordset())
            Data7->Refresh();
    });
    return deleted;
}

void frmInfo::ChkForComm(const QString& dealNumber, const QString& stock)
{
    lm::ProcScope scope(kModule, "ChkForComm");
    lm::Trap([&] { dealRows(*this).ChkForComm(dealNumber, stock); });
}

void frmInfo::Change_Miles(const QString& stock, const QString& miles)
{
    lm::ProcScope scope(kModule, "Change_Miles");
    lm::Trap([&] { dealRows(*this).Change_Miles(stock, miles); });
    lm::Skip([&] {
        if (Data12->recordset())
            Data12->Refresh();
    });
}

bool frmInfo::Change_Miles(const QString& stock, const QString& miles, const QString& milesRead)
{
    lm::ProcScope scope(kModule, "Change_Miles");
    const bool kept = lm::TrapRefusable([&] { dealRows(*this).Change_Miles(stock, miles, milesRead); });
    lm::Skip([&] {
        if (Data12->recordset())
            Data12->Refresh();
    });
    return kept;
}

double frmInfo::PNote_Bal(const QString& dealNumber)
{
    double balance = 0;
    lm::Skip([&] { balance = deals::PNoteBal(*infosteps::Opened(main_), companyValue(), dealNumber).toDouble(); });
    return balance;
}

int frmInfo::LAH_Setup(const QString& brokerId)
{
    lm::ProcScope scope(kModule, "LAH_Setup");
    int result = lm::vbFalse;
    lm::Trap([&] { result = deals::LAH_Setup(*infosteps::Opened(main_), brokerId) ? lm::vbTrue : lm::vbFalse; });
    return result;
}

void frmInfo::Add_LAHTable(const QString& brokerId)
{
    lm::ProcScope scope(kModule, "Add_LAHTable");
    lm::Trap([&] { deals::Add_LAHTable(*infosteps::Opened(main_), brokerId); });
}
