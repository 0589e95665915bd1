// A fresh set of files read back from the files themselves, against the
// tables as the data model gives them: every table, its fields in order,
// kinds, the sizes the model fixes, and defaults.

#include "core/schema.h"
#include "filedb.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "datafolder.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace schema;

namespace {

// One field a token: "Name:KIND" (default not checked), "Name:KIND:=" (no
// default), "Name:KIND:value" ("Name:T:" is an empty-text default).
// KIND: Y yes/no, I integer, L long, C counter, M currency, S single,
// F double, D date, X memo, T text of any size, T25 text of 25.
// "{1-5}" in a name repeats the token for each number.
struct Expected {
    // The file of the set that must hold this table.
    DbFile file;
    // Also used as the test instance name, so it must be made only of letters, digits and
    // underscores, as gtest requires of parameter names.
    const char* table;
    // Field tokens joined by '|', in the exact order the file must list the fields; expand() turns
    // them into one Want per field.
    const char* fields;
};

// One entry per non-legacy table of the model. The index test compares its size with the model's
// table count, so a table added to the model needs an entry here. A token with no kind, such as
// Amort's "TotPmts", checks only the name.
const Expected kTables[] = {
    {DbFile::Main, "DealInfo",
     "Co_Link:L:0|Deal_Number:C|Pending:I:-1|DeliveryDate:D:=|Wholesale:Y:0|Lease:I:=|AsIs:Y:-1|Recourse:Y:0|"
     "Long1:L:0|Buyer_ID:L:0|CoBuyer_ID:L:0|CoBuyer2_ID:L:0|Buyer_LName:T:|Stock#:T:0|Stock#T1:T:0|Stock#T2:T:0|"
     "Bank_ID:L:0|Warranty_ID:L:0|LAH_ID:L:0|Trade1Lien_ID:L:0|Trade2Lien_ID:L:0|VendOthr_ID:L:0|"
     "Rep{1-3}_ID:L:0|Memo_ID:L:0|SellingPrice:M:0|Allowance:M:0|PayOff{1-2}:M:0|"
     "POGoodTil1:T:|POGoodTil2:T:|POVer1:T20:|POVer2:T20:|COD:M:0|Deposit:M:0|PNoteOrig:M:0|PNoteBal:M:0|"
     "AdminFees:M:0|TitleFee:M:0|UCC:M:=|VSI:M:0|OtherFin{1-2}:M:0|TaxRate:F:0|TaxRate1:F:0|TaxRate2:M:0|"
     "TaxRate3:F:0|TaxRate4:M:0|TaxFin:M:0|APR:F:0|Term:I:0|Payment:M:0|PmtFrequency:T:Monthly|DaysTil1:I:30|"
     "BuyRate:F:0|Reserve:M:0|Reserve%:F:100|FlatResv:Y:0|LifePrem:M:0|AHPrem:M:0|LifeComm%:F:0|AHComm%:F:0|"
     "LAHCoverage:T:NO INSURANCE|Conjunctive:T:AND|WarrantySell:M:0|WarrantyCost:M:0|WarrantyDed:M:0|"
     "WarrantyTerm:I:0|WarrantyMiles:L:0|WarrantyCode:T10:|WarrantyPlan:T25:|MSRP:M:0|OrigFee:M:0|MFactor:F:0|"
     "Residual%:F:0|ResidualValue:M:0|HardAdds:M:0|SoftAdds:M:0|CentsPerMi:M:0|GapIns:M:0|SetUpFee:M:0|"
     "ActivityDate:D:=|FollowDate:D:=|LastLook:T:|Comments:T250:|StrInfo:T:|Txt1:T10:|Txt2:T10:|Txt3:T:|"
     "Int1:I:0|Int2:I:0|Int3:I:0|BHPH_Grace:I:0|BHPH_LateFee:T:5%|BHPH_Bal:M:0"},
    {DbFile::Main, "PNotes", "Co_Link:L:0|Deal_ID:L:0|DueDate:D|Amount:M:0|AmtDue:M:0"},
    {DbFile::Main, "LAHIns",
     "Co_Link:L:0|TermMos:I:1|SL{1-5}:S:0|JL{1-5}:S:0|AH{1-6}:S:0|JAH{1-8}:S:0|AH7:S:0|AH8:S:0"},
    {DbFile::Main, "Inventory",
     "Co_Link:L:0|StkNum:T10:|OrigMiles:L:0|Miles:L:10|InventType:I:0|StkDate:D:=|Pack:M:0|Year:I:=|"
     "Make:T15:|Model:T15:|Type:T15:|Color:T15:|TMU:Y:0|ExcessMiles:Y:0|Doors:I:4|Cylinders:I:6|VIN:T17:|"
     "DOM:T5:|PrevTitle:T20:|TitleState:T2:|PrevOwner:T:|ACV:M:0|CostAdjust:M:0|Retail:M:0|Retail1:M:0|"
     "Options:T50:|Fuel:T:GAS|Pass:I:5|Trans:T:AUTO|CarTrk:T:CAR|N/U:T:USED|Txt1:T:|Txt2:T:|Amt{1-3}:M:0|"
     "Int1:I:0|Ret/Wsl:T:RETAIL|Salvage:Y:0|FlrVend_ID:L:0|OrgFloor:M:0|FloorBal:M:0|FloorDate:D:=|DueDate:D:=|"
     "AC:Y:0|IS:Y:0|AW:Y:0|ST:Y:0|AB:Y:0|4W:Y:0|EX:Y:0|CD:Y:0|CT:Y:0|OA:Y:0|DA:Y:0|HS:Y:0|LA:Y:0|PA:Y:0|"
     "PB:Y:0|PL:Y:0|PT:Y:0|PS:Y:0|PW:Y:0|SP:Y:0|SR:Y:0|OB:Y:0|TG:Y:0|TC:Y:0|TT:Y:0|TU:Y:0|4S:Y:0|RS:Y:0|"
     "OC:Y:0|OD:Y:0|OE:Y:0|OF:Y:0|OG:Y:0|DelDate:D:=|RX:I:0|DetailImage:T100:|ImageSent:I:0"},
    {DbFile::Main, "VehicleHistory",
     "Co_Link:L:0|StkNum:T:|Date:D:=|RefNum:T:|Description:T:|Amount:M:0|VendorID:L:0|Amt1:M:0|txt1:T:"},
    {DbFile::Main, "Company",
     "Co_ID:C|Name:T:|Address:T:|City:T:|State:T:|ZipCode:T:|Phone:T:|Fax:T:|Dlr_Num:T25:|FedTax_ID:T:|"
     "AdminFees:M:0|Pack:M:0|Exp1:T:|Exp2:T:|Int1:I:0|ActiveCo:I:0|County:T30:|FrontText:X:=|Directions:X:=|"
     "WebURL:T250:=|WebRoot:T250:=|HostName:T250:=|WebUN:T75:=|WebPW:T75:=|EMail:T100:=|Marquee{1-8}:T50:="},
    {DbFile::Main, "Customers",
     "Cust_ID:C|Co_Link:L:0|Last/CoName:T:|FirstName:T:|MiddleName:T:|Address:T:|City:T:|State:T:|ZipCode:T:|"
     "County:T:|LegalAddress:T:|LegalCity:T:|HPhone:T:|WPhone:T:|SocSec:T:|LicenseNum:T:|DOB:D|Txt1:T:|Txt2:T:|"
     "Int1:Y:0|Amt1:M:0|Email:T100:="},
    {DbFile::Main, "Employees",
     "Emp_ID:C|Co_Link:L:0|LName:T:|FName:T:|MName:T:|Address:T:|City:T:|State:T:|ZipCode:T:|HPhone:T:|SocSec:T:|"
     "DOB:D|Job:I:1|Active:Y:-1|StartDate:D|TermDate:D|CommRate:F:25|FinComm%:F:0|WarrComm%:F:0|LAHComm%:F:0|"
     "Cur1:M:0|Cur2:M:0"},
    {DbFile::Main, "Vendors",
     "Vend_ID:C|Co_Link:L:0|VendType:I:3|Name:T:|Address:T:|City:T:|State:T:|ZipCode:T:|Phone:T:|Fax:T:|"
     "AcctNo:T:|GovCode:T:|Active:Y:-1|Comment:T:|BnkReserve:F:0|BnkVSI:M:0|InsLife:F:40|InsAH:F:40|InsOth:M:0|"
     "FloorLimit:M:0|FloorDays:I:120|FloorInt:F:0|MarkUp:M:0|ClaimCount:I:0|CliamTot:M:0|Cur1:M:0|Text1:T:"},
    {DbFile::Main, "InvoiceMemos", "Memo_ID:C|Co_Link:L:0|Title:T:|Line{0-9}:T:"},
    {DbFile::Main, "Security", "Modified:D|ScreenSaver:T"},
    {DbFile::Main, "Forms",
     "Form_ID:C|FileName:T:|MenuCaption:T:|Type:I:0|TypeSub:I:0|InActive:I:0|Top:T:0.00|Bottom:T:0.00|"
     "Left:T:0.00|Right:T:0.00|Height:S:11|Width:S:8.5|Cur1:M:0|Cur2:M:0|Int1:I:0|Int2:I:0|Long1:L:0|Co_Link:L:0"},
    {DbFile::Main, "Queries", "Co_Link:L:0|RptName:T:|Field:T:|Operator:T:|Value:T:"},
    {DbFile::Main, "QSort", "Co_Link:L:0|RptName:T:|Sort:T|Order:T:Desc"},
    {DbFile::Main, "BHPH_Accounts",
     "Deal#:L:0|Buyer {1-3} ID:L:0|Account Status:I:0|Rep {1-3} ID:L:0|Memo:X:=|BLType:I:0|BLDate:D:=|"
     "BLStk#:T10:0|Balance:M:0|AdjustTot:M:0|AdjustPaid:M:0|AdjustOwed:M:0|LatesTot:M:0|LatesPaid:M:0|"
     "LatesOwed:M:0|PrinTot:M:0|PrinPaid:M:0|PrinOwed:M:0|InterestTot:M:0|InterestPaid:M:0|InterestOwed:M:0|"
     "NextDueDate:D:=|LastPmtDate:D:=|OddDays:I:0|DailyInt:M:0|CurrentPO:M:0|CurrentPrinDue:M:0|"
     "CurrentPmtNo:I:0|PastDue:M:0|CurrentInterestDue:M:0|PayPeriods:I:0|LatesCat{1-3}:I:0|TotPaid:M:0|"
     "PmtsMissed:I:0|PmtsMade:I:0|PmtsLeft:I:0|GrossOrig:M:0|GrossStanding:M:0|LateCap{1-3}:I:0"},
    {DbFile::Main, "BHPH_Adjusts", "Deal#:L:0|Type:I:0|Date:D:=|Amount:M:0|Description:T100:="},
    {DbFile::Main, "BHPH_Payments",
     "Deal#:L:0|Pmt#:I:0|Received:D:=|Due Date:D:=|Principal Due:M:0|Interest Due:M:0|Total Amount:M:0|"
     "Principal:M:0|Late Fees:M:0|Interest:M:0|Prev Principal:M:0|Prev Interest:M:0|Adjustments:M:0"},
    {DbFile::Main, "Reports", "ID#:L:0|DateFrom:D:=|DateTo:D:=|Desc:T100:="},
    {DbFile::Main, "CreditLink", "Co_ID:L:0|BuyerID:L:0|CoBuyerID:L:0|DealID:L:0"},
    {DbFile::Main, "KPX_Server",
     "CorpID:T50:0|UserName:T100:=|Address:T150:=|City:T50:=|State:T5:=|Zip Code:T15:=|Phone:T15:=|Fax:T15:=|"
     "Contact:T200:="},
    {DbFile::Main, "CreditReport", "CO_ID:L:0|CRF:X:="},
    {DbFile::Main, "Prospects",
     "ID:C|DealID:L:0|CustID:L:0|RepID:L:0|Date:D:=|Last/CoName:T40:=|FirstName:T20:=|MiddleName:T1:=|"
     "HPhone:T14:=|WPhone:T14:=|CashDown:M:0|Payments:M:0|Year:I:0|Make:T15:=|Model:T15:=|PriceLow:M:0|"
     "PriceHigh:M:0|VehicleNotes:X:=|TradeYR:I:0|TradeMK:T15:=|TradeMO:T15:=|Appraisal:M:0|TradeNotes:X:="},
    {DbFile::System, "General",
     "Tasks:I|ProgRuns:I|CompactRuns:I|PlaceScreen:I|Option5:Y|Option6:Y|Label1:T15:Doc Fees|"
     "Label2:T15:Title Fees|Label3:T15:UCC Chrg|Label4:T15:Other Fin 1|Label5:T15:Other Fin 2|"
     "Label6:T15:VSI Prem|Label7:T15:Soft Adds|Label8:T15:Hard Adds|Label9:T15:Sec Deposit|"
     "Label10:T15:Title Fees|Label11:T15:Admin Fees|Label12:T15:Setup Fee|SL{1-5}:I:-1|JL{1-5}:I:-1|"
     "AH{1-8}:I:-1|JAH{1-8}:I:-1"},
    {DbFile::System, "Taxes",
     "State:T|StateID:T|SellRate:F|LahRate:F|WarrRate:F|AdminRate:F|TitleRate:F|UCCRate:F|VSIRate:F|"
     "OtherRate:F|Rate1:F|GapRate:F|FlatRate:F|Rate2:F|Text1:T|Sell:Y|Lah:Y|Warr:Y|Admin:Y|Title:Y|UCC:Y|"
     "VSI:Y|Other:Y|Gap:Y|Flat:Y|Allow:Y|County:T50:="},
    {DbFile::System, "DMVRecord",
     "Co_ID:L|Stock#:T|Control #:T30|PrevOwner:L|PurchFrom:L|SoldTo:L|Emp_ID:L"},
    {DbFile::System, "WSticker",
     "Co_ID:L|StkNum:T|Price:T|NoPrice:T|ShowPrice:Y|Comment:T|HwyMPG:T|CityMPG:T|Std{0-9}:T|Opt{0-9}:T|"
     "AK:Y|DQ:Y|AP:Y|BM:Y|CF:Y|CI:Y|CV:Y|CH:Y|CS:Y|DN:Y|WC:Y|DM:Y|CC:Y|FI:Y|fs:Y|HH:Y|HB:Y|IE:Y|IH:Y|IW:Y|"
     "LG:Y|MP:Y|PM:Y|RD:Y|rs:Y|RT:Y|TA:Y|VM:Y"},
    {DbFile::System, "WSOpt", "Co_ID:L|Stock#:T|Feature:T"},
    {DbFile::System, "WSStd", "Co_ID:L|Stock#:T|Feature:T"},
    {DbFile::System, "Commissions",
     "Co_ID:L|Deal_ID:L|Stock#:T|Rep_ID{1-3}:L|Gross%{1-3}:F|Warr%{1-3}:F|Fin%{1-3}:F|LAH%{1-3}:F|"
     "Gap%{1-3}:F|Bonus${1-3}:M|Split:Y|NetProfit:M"},
    {DbFile::System, "QQuote",
     "Deal_Number:L|Co_Link:L|SellingPrice:M|Allowance:M|PayOff1:M|COD:M|OtherFin1:M|TaxFin:M|TaxRate2:M|"
     "LifePrem:M|AHPrem:M|LAHCoverage:T|WarrantySell:M|APR:F|Term:I|DaysTil1:I|PmtFrequency:T|BuyRate:F|"
     "Payment:M|LAH_ID:L"},
    {DbFile::System, "PCA_Fields",
     "Deal#:L:0|TransID:L:0|BLast Name:T50:=|BState:T5:=|CarStock#:T10:=|CarCost:M:0|CarYear:I:0|"
     "CarMake:T25:=|CarModel:T25:=|CarVIN:T25:=|CarOdometer:L:0|SellingPrice:M:0|WarrantyStart:D:=|"
     "WarrantyVendor:T200:=|WarrantyExpire:D:=|WarrantySell:M:0|WarrantyCost:M:0|WarrantyDed:M:0|"
     "WarrantyTerm:I:0|WarrantyMiles:L:0|CancellationDate:D:=|Cancelled:Y:0|CancelReason:T200:=|"
     "AmtFinanced:M:0|APR:M:0|Term:I:0|DeliveryDate:D:="},
    {DbFile::Credit, "CreditInfo",
     "Cust_ID:L|Rent:T|LivedYrs1:I|LivedMos1:I|LandLordPhone:T|LandLord:T|PrevAddress:T|PrevCity:T|"
     "PrevState:T|PrevZip:T|PrevYrs:I|PrevMos:I|PrevRent:T|PriorAddress:T|PriorCity:T|PriorState:T|"
     "PriorZip:T|PriorYrs:I|PriorMos:I|PriorRent:T|Employer:T|EmpAdd:T|EmpCity:T|EmpState:T|EmpZip:T|"
     "EmpPhone:T|EmpYrs:I|EmpMos:I|Occupation:T|PrevEmployer:T|PrevEmpAdd:T|PrevEmpCity:T|PrevEmpState:T|"
     "PrevEmpZip:T|PrevEmpPhone:T|PrevEmpYrs:I|PrevEmpMos:I|PrevOccupation:T|AnnualSalary:M|OtherIncome:M|"
     "SourceOthIncome:T|Dependents:I|Relative:T|Relation:T|RelAdd:T|RelCity:T|RelState:T|RelZip:T|"
     "RelPhone:T|Reference:T|RefRelation:T|RefAdd:T|RefCity:T|RefState:T|RefZip:T|RefPhone:T|Bank{1-3}:T|"
     "Bank{1-3}AC:T|Bank{1-3}Phone:T|Bank{1-3}Bal:M|Creditor{1-5}:T|Creditor{1-5}AC:T|Creditor{1-5}Phone:T|"
     "Creditor{1-5}InitialBal:M|Creditor{1-5}CurBal:M|Creditor{1-5}Monthly:M|OtherBalances:M|OtherMonthly:M|"
     "Bankrupt:Y|Approved:T|ApprovalDate:D|Lend_ID:L|Approval_Num:T|LoanOfficer:T|Conditions:T|"
     "Repo:I:0|WhenRepo:T20:|WhenBankrupt:T20:|Alimony:I:0|AlimonyAmt:M:0|LoanType{1-5}:T25:"},
    {DbFile::Credit, "Bureaus",
     "Profile#:L:0|BureauType:I:0|EFX:I:-1|XPN:I:-1|TUC:I:-1|AppFirst:T20:=|AppLast:T40:=|AppMiddle:T1:=|"
     "AppSSN:T25:=|SpouseFirst:T20:=|SpouseLast:T40:=|SpouseMiddle:T1:=|SpouseSSN:T25:=|StNo:T20:=|"
     "StName:T40:=|City:T20:=|State:T2:=|Zip:T10:=|Notes:T100:=|LastRequest:D:=|AppGen:T10:=|SpouseGen:T10:=|"
     "StType:T10:=|StDir:T10:=|AptNo:T10:=|Control_Key:T100:="},
    {DbFile::Features, "MasterEquipList", "ID:C|Type:I|Item:T|Abrev:T|Selected:I|Link:T50:"},
    {DbFile::Features, "Descriptions", "Stock#:T10:0|DescLong:X:=|DescShort:X:="},
    {DbFile::Amort, "Amort", "Deal_ID:L|PmtNo:I|DueDate:D|Interest:M|Principal:M|Balance:M|TotPmts"},
};

// gtest calls PrintTo when it prints a parameter in a failure message; printing the table name
// alone replaces a byte dump of the struct.
void PrintTo(const Expected& e, std::ostream* os) { *os << e.table; }

// One field the file must hold, after any "{a-b}" range in its token has been expanded.
struct Want {
    QString name;
    // Spec letter such as "L" or "T25"; empty when the token gives no kind, which skips the kind
    // check.
    QString kind;
    // True when the token had a third part, even an empty one.
    bool checkDefault = false;
    // Expected default; left empty while checkDefault is true, it means the field must have no
    // default at all.
    std::optional<QString> def;
};

// For "Rep{1-3}_ID:L:0" the range captures 1 and 3, so the loop yields Rep1_ID, Rep2_ID and
// Rep3_ID, each of kind L with default "0". A token without a range gets from = to = 0, so the
// loop runs once and keeps the name unchanged.
QList<Want> expand(const char* spec)
{
    QList<Want> out;
    // Static, so the pattern is compiled once and reused by every call.
    static const QRegularExpression range(QStringLiteral("\\{(\\d+)-(\\d+)\\}"));
    for (const QString& token : QString::fromUtf8(spec).split(QLatin1Char('|'))) {
        // Only the first three parts are read, so a default written here must not contain ':'.
        const QStringList p = token.split(QLatin1Char(':'));
        const auto m = range.match(p[0]);
        const int from = m.hasMatch() ? m.captured(1).toInt() : 0;
        const int to = m.hasMatch() ? m.captured(2).toInt() : 0;
        for (int i = from; i <= to; ++i) {
            Want w;
            // The whole matched text is replaced, spaces around it kept: "Buyer {1-3} ID" gives
            // "Buyer 1 ID" through "Buyer 3 ID".
            w.name = m.hasMatch() ? QString(p[0]).replace(m.captured(0), QString::number(i)) : p[0];
            // value() returns an empty string when the token has no second part.
            w.kind = p.value(1);
            // "Name:T:" splits into three parts with an empty third, so it checks for a default of
            // "" rather than for no default.
            w.checkDefault = p.size() > 2;
            // The "=" marker leaves def empty, which sameDefault reads as no default expected.
            if (w.checkDefault && p[2] != u"=")
                w.def = p[2];
            out << w;
        }
    }
    return out;
}

// Maps a field as the data layer reads it back onto the spec letters, so it can be compared with a
// token's kind.
QString kindOf(const lm::FieldDef& c)
{
    // Checked before the type, so an auto-numbered field reads "C" whatever its stored type.
    if (c.counter)
        return QStringLiteral("C");
    switch (c.type) {
    case lm::dbBoolean: return QStringLiteral("Y");
    case lm::dbInteger: return QStringLiteral("I");
    case lm::dbLong: return QStringLiteral("L");
    case lm::dbCurrency: return QStringLiteral("M");
    case lm::dbSingle: return QStringLiteral("S");
    case lm::dbDouble: return QStringLiteral("F");
    case lm::dbDate: return QStringLiteral("D");
    case lm::dbMemo: return QStringLiteral("X");
    // Text carries its size, so a field of size 25 gives "T25"; a bare "T" in a spec checks only
    // the leading letter.
    case lm::dbText: return QStringLiteral("T%1").arg(c.size);
    }
    // Any other type gives "?" plus the declared type, which never equals a spec letter, so the
    // mismatch message shows what the file declared.
    return QStringLiteral("?") + c.declaredType;
}

// The stored default as a plain value: text without its quotes.
std::optional<QString> storedDefault(const lm::FieldDef& c)
{
    // An empty default text means the field has none, returned as nullopt.
    if (c.defaultText.isEmpty())
        return std::nullopt;
    QString d = c.defaultText;
    // Strips the outer quotes of a quoted text default and turns doubled quotes back into single
    // ones: 'NO INSURANCE' gives NO INSURANCE, and '' gives an empty string to match "Name:T:".
    // The size check keeps a lone quote from counting as quoted.
    if (d.size() >= 2 && d.startsWith(u'\'') && d.endsWith(u'\''))
        d = d.mid(1, d.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return d;
}

// Compares a stored default with the expected one under the field's kind.
bool sameDefault(const std::optional<QString>& got, const std::optional<QString>& want, const QString& kind)
{
    // Presence must agree: a stored default where the spec says "=", or none where it gives a
    // value, fails.
    if (got.has_value() != want.has_value())
        return false;
    // Both absent counts as equal.
    if (!got)
        return true;
    // Text and memo compare exactly, so "0.00" and "0" differ for a text field such as Forms.Top.
    if (kind.startsWith(u'T') || kind == u"X")
        return *got == *want;
    // Numbers compare as values, so a stored "100.0" matches a spec "100" and "-1" matches "-1".
    return got->toDouble() == want->toDouble();
}

} // namespace

// Every parameter instance reads one shared folder: SetUpTestSuite builds it once before the first
// table and TearDownTestSuite deletes it after the last, so the folder is made once rather than
// once per table.
class FreshLayout : public ::testing::TestWithParam<Expected> {
protected:
    static void SetUpTestSuite() { folder_ = new lmtest::DataFolder(); }
    static void TearDownTestSuite() { delete folder_; }
    // Owned by the suite, and null outside its setup and teardown.
    static lmtest::DataFolder* folder_;
};
lmtest::DataFolder* FreshLayout::folder_ = nullptr;

TEST_P(FreshLayout, TableHoldsItsFieldsInOrderWithKindSizeAndDefault)
{
    // A folder that failed to build makes every instance stop here with the folder's own error
    // text.
    ASSERT_TRUE(folder_->ok()) << folder_->error().toStdString();
    const Expected& e = GetParam();
    const lm::DatabasePtr db = lm::Database::open(folder_->file(e.file));
    // Stops this instance when the table is missing, so the field checks never run against an
    // absent definition.
    ASSERT_TRUE(db->tableExists(QString::fromLatin1(e.table))) << e.table;
    const std::vector<lm::FieldDef>& cols = db->tableDef(QString::fromLatin1(e.table))->fields;
    const QList<Want> want = expand(e.fields);
    // The counts must agree first; this keeps cols[i] below in range for every i of want.
    ASSERT_EQ(int(cols.size()), want.size()) << e.table;
    for (int i = 0; i < want.size(); ++i) {
        const lm::FieldDef& c = cols[size_t(i)];
        const Want& w = want[i];
        // Every failure below is labelled Table.Field, since one instance checks many fields.
        SCOPED_TRACE(std::string(e.table) + "." + w.name.toStdString());
        EXPECT_EQ(c.name.toStdString(), w.name.toStdString());
        const QString kind = kindOf(c);
        // A bare "T" accepts text of any size; a sized kind such as "T25" must match exactly in
        // the branch below.
        if (w.kind == u"T") {
            EXPECT_TRUE(kind.startsWith(u'T')) << kind.toStdString();
        } else if (!w.kind.isEmpty()) {
            EXPECT_EQ(kind.toStdString(), w.kind.toStdString());
        }
        // The default is compared only when the token had a third part.
        if (w.checkDefault) {
            EXPECT_TRUE(sameDefault(storedDefault(c), w.def, kind))
                << "stored " << storedDefault(c).value_or("(none)").toStdString();
        }
    }
}

// Runs the layout test once for each kTables entry and names each run after its table.
INSTANTIATE_TEST_SUITE_P(AllTables, FreshLayout, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<Expected>& info) {
                             return std::string(info.param.table);
                         });

// Checks that indexes are named after their table and field, and that kTables covers every table
// of the model.
TEST(FreshLayout, IndexesAreNamedTableUnderscoreField)
{
    lmtest::DataFolder df;
    ASSERT_TRUE(df.ok());
    lmtest::FileDb db(df.mainDb(), false);
    // Rows with a null sql are the indexes SQLite builds by itself for key constraints; excluding
    // them leaves only the declared indexes.
    const QStringList names = db.column(
        "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='BHPH_Accounts' AND sql IS NOT NULL ORDER BY name");
    EXPECT_EQ(names, (QStringList{"BHPH_Accounts_Buyer 1 ID", "BHPH_Accounts_Buyer 2 ID", "BHPH_Accounts_Buyer 3 ID",
                                  "BHPH_Accounts_Deal#", "BHPH_Accounts_Rep 1 ID", "BHPH_Accounts_Rep 2 ID",
                                  "BHPH_Accounts_Rep 3 ID"}));
    // Every table of the description is covered by the layout table above.
    int covered = 0;
    // Legacy tables are left out because a fresh file never holds them. Only the totals are
    // compared, so a table added to the model without a kTables entry makes the check fail.
    for (const TableDef& t : tables())
        if (!t.legacy)
            ++covered;
    EXPECT_EQ(covered, int(std::size(kTables)));
}

// The data layer's catalogue, which every screen and the repair program read,
// sees each field of a fresh file as the description gives it.
TEST(FreshLayout, CatalogueReadsEveryFieldAsDescribed)
{
    lmtest::DataFolder df;
    ASSERT_TRUE(df.ok());
    for (DbFile f : allFiles()) {
        // Opens the file through the data layer rather than through raw SQL, so the check covers
        // what the screens are given.
        lm::DatabasePtr db = lm::Database::open(df.file(f));
        for (const TableDef* t : tablesOf(f)) {
            const auto def = db->tableDef(t->name);
            ASSERT_TRUE(def);
            // The counts must agree first, keeping the indexed reads below in range.
            ASSERT_EQ(def->fields.size(), size_t(t->fields.size())) << t->name.toStdString();
            for (int i = 0; i < t->fields.size(); ++i) {
                const FieldDef& want = t->fields[i];
                const lm::FieldDef& got = def->fields[size_t(i)];
                SCOPED_TRACE((t->name + '.' + want.name).toStdString());
                EXPECT_EQ(got.name.toStdString(), want.name.toStdString());
                EXPECT_EQ(got.type, want.type);
                EXPECT_EQ(got.counter, want.counter);
                EXPECT_EQ(got.required, want.required);
                // Size is compared only for text, the one type whose size the description fixes.
                if (want.type == lm::dbText) {
                    EXPECT_EQ(got.size, want.size);
                }
                // Zero-length permission is compared only for text and memo fields.
                if (want.type == lm::dbText || want.type == lm::dbMemo) {
                    EXPECT_EQ(got.allowZeroLength, want.allowZeroLength);
                }
                // The file keeps the default as the description writes it,
                // and a field without one reads Null.
                EXPECT_EQ(got.defaultText.toStdString(), want.defaultText.toStdString());
                // The read default is null exactly when the description gives no default text.
                EXPECT_EQ(got.defaultValue.isNull(), want.defaultText.isEmpty());
            }
        }
    }
}
