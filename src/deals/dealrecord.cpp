#include "deals/dealrecord.h"

#include "core/help.h"
#include "deals/deal_status.h"
#include "platform/basic.h"
#include "platform/db/boundcontrol.h"
#include "platform/db/datacontrol.h"
#include "platform/db/dberror.h"
#include "platform/db/dbvalue.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"

#include <array>

namespace deals {

const QVector<BoundField>& DealFields()
{
    static const QVector<BoundField> fields = {
        // header and status
        {"Deal_Number", "labDealNum"},
        {"Pending", "labPend"},
        {"DeliveryDate", "labDelDate"},
        {"DeliveryDate", "txtDelDate(0)"},
        {"DeliveryDate", "txtDelDate(1)"},
        {"Buyer_LName", "labLName"},
        // buyers
        {"Buyer_ID", "dbcBuyers(0)"},
        {"Buyer_ID", "labBID(0)"},
        {"CoBuyer_ID", "dbcBuyers(1)"},
        {"CoBuyer_ID", "labBID(1)"},
        {"CoBuyer2_ID", "dbcBuyers(2)"},
        {"CoBuyer2_ID", "labBID(2)"},
        {"Conjunctive", "cboConjunctive"},
        // vehicles
        {"Stock#", "dbcVehicles"},
        {"Stock#", "labStk"},
        {"Stock#T1", "labStkTrade(1)"},
        {"Stock#T2", "labStkTrade(2)"},
        // vendor links and their details
        {"Bank_ID", "dbcVendors(0)"},
        {"Trade1Lien_ID", "dbcVendors(1)"},
        {"Trade2Lien_ID", "dbcVendors(2)"},
        {"VendOthr_ID", "dbcVendors(3)"},
        {"Warranty_ID", "dbcVendors(4)"},
        {"LAH_ID", "dbcVendors(5)"},
        {"Memo_ID", "dbcMemo"},
        {"BuyRate", "txtBuyRate"},
        {"VSI", "txtVSI(0)"},
        {"VSI", "txtVSI(1)"},
        {"Reserve%", "txtResvPct"},
        {"FlatResv", "chkFlat"},
        {"PayOff1", "txtPO1"},
        {"PayOff2", "txtPO2"},
        {"POVer1", "txtVerified1"},
        {"POGoodTil1", "txtGoodTil1"},
        {"POVer2", "txtVerified2"},
        {"TaxRate4", "txtFGapC"},
        {"WarrantyCode", "txtWarrCode"},
        {"WarrantyPlan", "txtWarrPlan"},
        {"WarrantyMiles", "txtWarrMiles"},
        {"WarrantyTerm", "txtWarrMos"},
        {"WarrantyCost", "txtWarrCost"},
        {"WarrantyDed", "txtWarrDed"},
        {"LastLook", "dteWarExp"},
        {"AHComm%", "txtAH"},
        {"LifeComm%", "txtLife"},
        // finance: Buy page
        {"SellingPrice", "txtFI_Sell"},
        {"APR", "txtFI_APR"},
        {"Term", "txtFI_Term"},
        {"Payment", "txtFI_MonthlyPayment"},
        {"PmtFrequency", "cboFreq"},
        {"DaysTil1", "cboDaysTil"},
        {"Allowance", "txtFI_Allow"},
        {"LifePrem", "txtFI_LifePrem"},
        {"AHPrem", "txtFI_AHPrem"},
        {"WarrantySell", "txtFI_Warranty"},
        {"AdminFees", "txtAdmin"},
        {"TitleFee", "txtTitle"},
        {"UCC", "txtUCC"},
        {"OtherFin1", "txtOth1"},
        {"OtherFin2", "txtOth2"},
        {"Deposit", "txtFI_CashDeposit"},
        {"COD", "txtFI_COD"},
        {"GapIns", "txtFGapS"},
        {"TaxFin", "txtTaxFin(0)"},
        {"TaxRate2", "txtBalloon"},
        // finance: Lease page
        {"SellingPrice", "txtGCap"},
        {"Term", "txtLTerm"},
        {"Payment", "txtLPament"},
        {"Allowance", "txtLAllow"},
        {"WarrantySell", "txtLWarr"},
        {"AdminFees", "txtLAdmin"},
        {"TitleFee", "txtLTitle"},
        {"COD", "txtDown"},
        {"GapIns", "txtLGap"},
        {"TaxFin", "txtTaxFin(1)"},
        {"TaxRate3", "txtXMiles"},
        {"OrigFee", "txtSecDep"},
        {"MSRP", "txtMSRP"},
        {"SetUpFee", "txtSetup"},
        {"SoftAdds", "txtSoft"},
        {"HardAdds", "txtHard"},
        {"MFactor", "txtMFact"},
        {"Residual%", "txtResPct"},
        {"ResidualValue", "txtLEV"},
        {"CentsPerMi", "txtXMiChg"},
        {"Int2", "chkFMCC"},
        // hidden helpers written by the calculations and panels
        {"Lease", "labLease"},
        {"LAHCoverage", "labCoverage"},
        {"Reserve", "labFin"},
        {"Rep1_ID", "txtRep(0)"},
        {"Rep2_ID", "txtRep(1)"},
        {"Rep3_ID", "txtRep(2)"},
        {"Txt2", "txtAddOn"},
        {"Txt3", "txtLastPmt"},
        // pick-ups
        {"PNoteOrig", "labOrigAmt"},
        {"PNoteBal", "labBalance"},
        {"TaxRate1", "SSDBOptSet1"},
        // misc
        {"Txt1", "txtTag"},
        {"POGoodTil2", "txtGoodTil2"},
        {"ActivityDate", "txtActivity"},
        {"FollowDate", "txtFollow"},
        {"Comments", "txtComment"},
        {"AsIs", "chkASIS"},
        {"Recourse", "chkRecourse"},
        {"Wholesale", "chkWhsl"},
    };
    return fields;
}

const QVector<BoundField>& CommissionFields()
{
    static const QVector<BoundField> fields = [] {
        QVector<BoundField> f;
        const std::array<std::pair<const char*, const char*>, 7> perRep = {{{"Rep_ID", "txtCRep"},
                                                                            {"Gross%", "txtGross"},
                                                                            {"Warr%", "txtWarr"},
                                                                            {"Fin%", "txtFin"},
                                                                            {"LAH%", "txtLAH"},
                                                                            {"Gap%", "txtGap"},
                                                                            {"Bonus$", "txtBonus"}}};
        for (const auto& [field, control] : perRep)
            for (int i = 0; i < 3; ++i)
                f.append({QStringLiteral("%1%2").arg(QLatin1String(field)).arg(i + 1),
                          QStringLiteral("%1(%2)").arg(QLatin1String(control)).arg(i)});
        f.append(BoundField{"NetProfit", "labNGross"});
        f.append(BoundField{"Split", "chkSplit"});
        f.append(BoundField{"Deal_ID", "txtD_ID"});
        f.append(BoundField{"Co_ID", "txtCo_ID"});
        f.append(BoundField{"Stock#", "txtStk"});
        return f;
    }();
    return fields;
}

const QStringList& DealFieldsNotShown()
{
    static const QStringList fields = {"Co_Link", "Long1",   "Int3",       "TaxRate",      "StrInfo",
                                       "Int1",    "BHPH_Grace", "BHPH_LateFee", "BHPH_Bal"};
    return fields;
}

QString StatusOfLabel(const QString& pendingText)
{
    const QString t = pendingText.trimmed();
    if (t.isEmpty() || !lm::IsNumeric(t))
        return {};
    return StatusText(int(lm::Val(t)));
}

QString DealTypeText(bool wholesale) { return wholesale ? QStringLiteral("Wholesale") : QStringLiteral("Retail"); }
QString RecourseText(bool recourse) { return recourse ? QStringLiteral("Yes") : QStringLiteral("No"); }
bool WholesaleFromType(int listIndex) { return listIndex != 0; }
bool RecourseFromChoice(int listIndex) { return listIndex != 0; }

namespace {

// The fields Enter visits on each page, in order; tab positions number them
// from the first page on, so each page holds one run of positions. The
// vendor details show one slot at a time: Enter passes over the hidden ones.
const QVector<QStringList>& pageFields()
{
    static const QVector<QStringList> pages = [] {
        QVector<QStringList> p(PageCount + 1);
        p[PageBuyers] = {"dbcBuyers(0)", "dbcBuyers(1)", "dbcBuyers(2)", "cboConjunctive"};
        p[PageVehicles] = {"dbcVehicles", "txtMiles(0)"};
        p[PageVendors] = {"dbcVendors(0)", "txtBuyRate",   "txtVSI(0)",    "txtResvPct",  "dbcVendors(1)",
                          "txtPO1",        "txtPO2",       "txtVerified1", "txtGoodTil1", "dbcVendors(2)",
                          "txtVerified2",  "dbcVendors(3)", "txtFGapC",    "dbcVendors(4)", "txtWarrCode",
                          "txtWarrPlan",   "txtWarrMiles", "txtWarrMos",   "txtWarrCost", "txtWarrDed",
                          "dteWarExp",     "dbcVendors(5)", "txtLife",     "txtAH"};
        p[PageFinance] = {"txtFI_Sell",     "txtFI_Allow",    "txtFI_CashDeposit", "txtFI_COD",    "txtFI_Warranty",
                          "txtAdmin",       "txtTitle",       "txtUCC",            "txtOth1",      "txtOth2",
                          "txtVSI(1)",      "txtFGapS",       "txtTaxFin(0)",      "txtFI_LifePrem", "txtFI_AHPrem",
                          "txtFI_APR",      "txtFI_Term",     "txtBalloon",        "txtDelDate(0)", "cboDaysTil",
                          "cboFreq",        "txtFI_MonthlyPayment"};
        p[PagePickUps] = {"dbgPmts"};
        for (int i = 0; i < 3; ++i)
            for (const char* box : {"cboRep", "txtGross", "txtWarr", "txtFin", "txtLAH", "txtGap", "txtBonus"})
                p[PageSalesReps] << QStringLiteral("%1(%2)").arg(QLatin1String(box)).arg(i);
        p[PageMisc] = {"cboStatus", "txtTag", "txtGoodTil2", "cboRecourse", "cboRetWhsl", "txtDays", "txtFollow",
                       "txtComment"};
        // The lease page follows the Buy page's run, after the last page.
        p[PageCount] = {"txtMSRP",   "txtGCap",   "txtSetup",  "txtSoft",    "txtHard",      "txtLWarr",
                        "txtLGap",   "txtLAdmin", "txtLTitle", "txtTaxFin(1)", "txtLAllow",  "txtDown",
                        "txtSecDep", "txtMFact",  "txtResPct", "txtLEV",     "txtXMiles",    "txtXMiChg",
                        "txtLTerm",  "txtDelDate(1)", "txtLPament"};
        return p;
    }();
    return pages;
}

int listIndex(int page, int financePage)
{
    if (page < 0 || page >= PageCount)
        return -1;
    return page == PageFinance && financePage == FinanceLease ? int(PageCount) : page;
}

} // namespace

const QStringList& PageFields(int page, int financePage)
{
    static const QStringList none;
    const int i = listIndex(page, financePage);
    return i < 0 ? none : pageFields().at(i);
}

QList<QPair<int, QString>> TabPositions()
{
    QList<QPair<int, QString>> positions;
    int position = 0;
    // Buy page then lease page, so both finance runs sit between Vendors and Pick-Ups.
    const int order[] = {PageBuyers, PageVehicles, PageVendors, PageFinance, PageCount, PagePickUps, PageSalesReps,
                         PageMisc};
    for (int i : order)
        for (const QString& name : pageFields().at(i))
            positions.append({position++, name});
    return positions;
}

EnterRange PageRange(int page, int financePage)
{
    const QStringList& fields = PageFields(page, financePage);
    if (fields.isEmpty())
        return {0, 0};
    int first = -1, last = -1;
    for (const auto& [position, name] : TabPositions()) {
        if (name == fields.front())
            first = position;
        if (name == fields.back())
            last = position;
    }
    return {first, last};
}

int NextPosition(int position, int page, int financePage)
{
    const EnterRange r = PageRange(page, financePage);
    const int target = position + 1;
    return target > r.last || target < r.first ? r.first : target;
}

QString FirstControl(int page, int financePage)
{
    const QStringList& fields = PageFields(page, financePage);
    return fields.isEmpty() ? QString() : fields.front();
}

long HelpTopic(int page, int financePage)
{
    if (page < 0 || page >= PageCount)
        return 0;
    if (page == PageFinance && financePage == FinanceLease)
        return help::DealsLease;
    return help::DealsPages[page];
}

QString DefaultCaption(int index)
{
    static const char* const captions[] = {"Doc Fees",      "Title Fees", "U.C.C. Chrg", "Other Fin (1)",
                                           "Other Fin (2)", "V.S.I. Prem", "Soft Adds",  "Hard Adds",
                                           "Sec Deposit",   "Title Fees", "Admin Fees",  "Setup Fee"};
    if (index < kFirstFeeCaption || index > kLastFeeCaption)
        return {};
    return QString::fromLatin1(captions[index - kFirstFeeCaption]);
}

QString ReminderText(int code)
{
    static const char* const texts[] = {"Don't forget to update the mileage!",
                                        "Enter your buy rate and reserve%!",
                                        "Enter any payoff information!",
                                        "Enter the insurance policy number!",
                                        "Enter the GAP insurance cost!",
                                        "Enter any additional warranty details!",
                                        "Are the commission percentages correct?"};
    if (code < 1 || code > 7)
        return {};
    return QString::fromLatin1(texts[code - 1]);
}

QString VendorCaption(int slot)
{
    static const char* const captions[kVendorSlots] = {"Lienholder",          "Trade Payoffs",
                                                       "Auto Insurance Agent", "GAP Insurance Broker",
                                                       "Warranty Company",    "Life/Accident & Health"};
    return slot >= 0 && slot < kVendorSlots ? QString::fromLatin1(captions[slot]) : QString();
}

QString VendorFocusControl(int slot)
{
    static const char* const boxes[kVendorSlots] = {"txtBuyRate", "txtPO1",     "txtVerified2",
                                                    "txtFGapC",   "txtWarrCost", "txtLife"};
    return slot >= 0 && slot < kVendorSlots ? QString::fromLatin1(boxes[slot]) : QString();
}

QString MissingRatesMessage(const QString& brokerName)
{
    return QStringLiteral("The insurance rates have not been entered for (") + brokerName + QStringLiteral(").")
           + QStringLiteral("\r\r")
           + QStringLiteral("You must either select a different LA&H Broker or enter the current rates for this "
                            "vendor by clicking 'Utilities' then 'Edit LA&H Rates' from the main menu!");
}

QString BuyerLastName(lm::Database& main, const QVariant& customerId)
{
    const qlonglong id = lm::CLng(customerId.toString());
    if (id == 0)
        return {};
    const lm::QueryResult r
        = main.query(QStringLiteral("Select [Last/CoName] From [Customers] Where [Cust_ID] = ?"), {id});
    if (r.isEmpty())
        return {};
    return r.rows.front().value(0).toString();
}

VehicleQuery DealVehicles(const QVariant& company, const QString& stock, const QString& trade1,
                          const QString& trade2)
{
    return {QStringLiteral("Select * From [Inventory] Where [Co_Link] = ? And ([StkNum] = ? Or [StkNum] = ? Or "
                           "[StkNum] = ?)"),
            {company, stock, trade1, trade2}};
}

void WriteChangedRow(lm::Database& via, const QString& schema, lm::DataControl& data, const QString& table,
                     const QStringList& keys)
{
    lm::Recordset* rs = data.recordset();
    if (!rs || !rs->hasCurrentRow())
        lm::throwDbError(lm::dbErrNoCurrentRecord, QStringLiteral("No current record."));
    const std::shared_ptr<const lm::TableDef> def = data.database()->tableDef(table);
    QStringList sets;
    QVariantList params;
    for (lm::BoundControl* c : data.boundControls()) {
        if (!c->DataChanged() || c->DataField().isEmpty())
            continue;
        const lm::FieldDef* f = def ? def->field(c->DataField()) : nullptr;
        if (!f)
            continue;
        sets << lm::Database::quoteName(f->name) + QStringLiteral(" = ?");
        params << (f->type ? lm::toStorage(c->boundValue(), f->type) : c->boundValue());
    }
    if (sets.isEmpty())
        return;
    QStringList where;
    for (const QString& key : keys) {
        where << lm::Database::quoteName(key) + QStringLiteral(" = ?");
        params << rs->value(key);
    }
    const int changed = via.execute(QStringLiteral("Update %1.%2 Set %3 Where %4")
                                        .arg(schema, lm::Database::quoteName(table), sets.join(QStringLiteral(", ")),
                                             where.join(QStringLiteral(" And "))),
                                    params);
    if (changed == 0)
        lm::throwDeletedElsewhere();
}

} // namespace deals
