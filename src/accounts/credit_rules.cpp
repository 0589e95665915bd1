/*
 * Describes every box of the credit application in one table and derives from each row what the
 * form needs: its element in a control array, its length limit, its key rule, and its option or
 * list contents. FindField looks a row up by control name, and ControlIndex and MaxLength treat
 * the Dependents box specially because it differs between buyer and co-buyer. TotalAnnual and
 * CalcRatio fill one applicant's totals labels from a TotalsBoxes. CalcRatio reads labTotIncome
 * back, so TotalAnnual has to run first whenever salary or other income changes, or the ratio is
 * built on the old total.
 */
#include "accounts/credit_rules.h"

#include "platform/basic.h"

namespace credit {

// Each row gives the control name, the bound field, whether it lives in the customer row or the
// application row, its kind, its page, its caption, its length and its rule flags; a few rows add
// a final false. Only the identity, phone and present-address boxes come from the customer row,
// while previous and prior addresses come from the application row. The Income flag marks the two
// boxes TotalAnnual adds, and the Ratio flag marks the twelve balance and payment boxes that
// CalcRatio sums.
const QList<FieldSpec>& Fields()
{
    // One line a box, in tab order: the order of this table is the order Enter walks.
    static const QList<FieldSpec> fields = {
        {"txtLast", "Last/CoName", Source::Customer, Kind::Text, Page::Identity, "Last/Company Name", 40, 0},
        {"txtFirst", "FirstName", Source::Customer, Kind::Text, Page::Identity, "First Name", 20, 0},
        {"txtMiddle", "MiddleName", Source::Customer, Kind::Text, Page::Identity, "M.I.", 1, 0},
        {"dteDOB", "DOB", Source::Customer, Kind::Date, Page::Identity, "Date of Birth", 0, 0},
        {"mskSocSec", "SocSec", Source::Customer, Kind::Masked, Page::Identity, "Soc. Sec #", 0, 0},
        {"mskHomePhone", "HPhone", Source::Customer, Kind::Masked, Page::Identity, "Home Phone #", 0, 0},
        {"txtFields", "Dependents", Source::Application, Kind::Text, Page::Identity, "Dependents", 2, Numeric},
        {"txtAddress1", "Address", Source::Customer, Kind::Text, Page::Addresses, "Present Address", 40, 0},
        {"txtCity1", "City", Source::Customer, Kind::Text, Page::Addresses, "City", 20, 0},
        {"txtState1", "State", Source::Customer, Kind::Text, Page::Addresses, "State", 2, 0},
        {"cboZip1", "ZipCode", Source::Customer, Kind::Zip, Page::Addresses, "Zip Code", 0, Numeric},
        {"txtYrs1", "LivedYrs1", Source::Application, Kind::Text, Page::Addresses, "Yrs", 3, Numeric | ZeroIfBlank},
        {"txtMos1", "LivedMos1", Source::Application, Kind::Text, Page::Addresses, "Mos", 3, Numeric | ZeroIfBlank},
        {"txtLandLord1", "LandLord", Source::Application, Kind::Text, Page::Addresses, "Landlord (if applicable)", 100, 0},
        {"mskLandLord1", "LandLordPhone", Source::Application, Kind::Masked, Page::Addresses, "Landlord Phone #", 0, 0},
        {"txtAddress2", "PrevAddress", Source::Application, Kind::Text, Page::Addresses, "Previous Address", 40, 0},
        {"txtCity2", "PrevCity", Source::Application, Kind::Text, Page::Addresses, "City", 20, 0},
        {"txtState2", "PrevState", Source::Application, Kind::Text, Page::Addresses, "State", 2, 0},
        {"cboZip2", "PrevZip", Source::Application, Kind::Zip, Page::Addresses, "Zip Code", 0, Numeric},
        {"txtYrs2", "PrevYrs", Source::Application, Kind::Text, Page::Addresses, "Yrs", 3, Numeric | ZeroIfBlank},
        {"txtMos2", "PrevMos", Source::Application, Kind::Text, Page::Addresses, "Mos", 3, Numeric | ZeroIfBlank},
        {"Text1", "PriorAddress", Source::Application, Kind::Text, Page::Addresses, "Prior To Previous Address", 40, 0},
        {"Text2", "PriorCity", Source::Application, Kind::Text, Page::Addresses, "City", 20, 0},
        {"Text3", "PriorState", Source::Application, Kind::Text, Page::Addresses, "State", 2, 0},
        {"Combo1", "PriorZip", Source::Application, Kind::Zip, Page::Addresses, "Zip Code", 0, Numeric},
        {"Text4", "PriorYrs", Source::Application, Kind::Text, Page::Addresses, "Yrs", 3, Numeric | ZeroIfBlank},
        {"Text5", "PriorMos", Source::Application, Kind::Text, Page::Addresses, "Mos", 3, Numeric | ZeroIfBlank},
        {"txtRef1", "Relative", Source::Application, Kind::Text, Page::PersonalRefs, "Nearest Relative (Not Living With You)", 100, 0},
        {"cboRelate1", "Relation", Source::Application, Kind::Relation, Page::PersonalRefs, "Relationship", 0, 0},
        {"txtRefAdd1", "RelAdd", Source::Application, Kind::Text, Page::PersonalRefs, "Address", 40, 0},
        {"txtRefCity1", "RelCity", Source::Application, Kind::Text, Page::PersonalRefs, "City", 20, 0},
        {"txtRefState1", "RelState", Source::Application, Kind::Text, Page::PersonalRefs, "State", 2, 0},
        {"cboRefZip1", "RelZip", Source::Application, Kind::Zip, Page::PersonalRefs, "Zip Code", 0, Numeric},
        {"mskRefPhone1", "RelPhone", Source::Application, Kind::Masked, Page::PersonalRefs, "Phone #", 0, 0},
        {"txtRef2", "Reference", Source::Application, Kind::Text, Page::PersonalRefs, "Other Personal Reference", 100, 0},
        {"cboRelate2", "RefRelation", Source::Application, Kind::Relation, Page::PersonalRefs, "Relationship", 0, 0},
        {"txtRefAdd2", "RefAdd", Source::Application, Kind::Text, Page::PersonalRefs, "Address", 40, 0},
        {"txtRefCity2", "RefCity", Source::Application, Kind::Text, Page::PersonalRefs, "City", 20, 0},
        {"txtRefState2", "RefState", Source::Application, Kind::Text, Page::PersonalRefs, "State", 2, 0},
        {"cboRefZip2", "RefZip", Source::Application, Kind::Zip, Page::PersonalRefs, "Zip Code", 0, Numeric},
        {"mskRefPhone2", "RefPhone", Source::Application, Kind::Masked, Page::PersonalRefs, "Phone #", 0, 0},
        {"txtSalary", "AnnualSalary", Source::Application, Kind::Text, Page::Employment, "Annual Salary", 20, Numeric | ZeroIfBlank | Income},
        {"txtOthIncome", "OtherIncome", Source::Application, Kind::Text, Page::Employment, "Other Income", 20, Numeric | ZeroIfBlank | Income},
        {"txtSource", "SourceOthIncome", Source::Application, Kind::Text, Page::Employment, "Source of Other Income", 200, 0},
        {"txtEmployer", "Employer", Source::Application, Kind::Text, Page::Employment, "Current Employer", 100, 0},
        {"txtOccupation", "Occupation", Source::Application, Kind::Text, Page::Employment, "Occupation", 30, 0},
        {"txtEmpYr", "EmpYrs", Source::Application, Kind::Text, Page::Employment, "Yrs", 3, ZeroIfBlank},
        {"txtEmpMo", "EmpMos", Source::Application, Kind::Text, Page::Employment, "Mos", 3, ZeroIfBlank},
        {"txtEmpAdd", "EmpAdd", Source::Application, Kind::Text, Page::Employment, "Address", 40, 0},
        {"txtEmpCity", "EmpCity", Source::Application, Kind::Text, Page::Employment, "City", 20, 0},
        {"txtEmpState", "EmpState", Source::Application, Kind::Text, Page::Employment, "State", 2, 0},
        {"cboEmpZip", "EmpZip", Source::Application, Kind::Zip, Page::Employment, "Zip Code", 0, Numeric},
        {"mskEmpPhone", "EmpPhone", Source::Application, Kind::Masked, Page::Employment, "Phone #", 0, 0},
        {"txtEmployer1", "PrevEmployer", Source::Application, Kind::Text, Page::Employment, "Previous Employer", 100, 0},
        {"txtOccupation1", "PrevOccupation", Source::Application, Kind::Text, Page::Employment, "Occupation", 30, 0},
        {"txtEmpYr1", "PrevEmpYrs", Source::Application, Kind::Text, Page::Employment, "Yrs", 3, ZeroIfBlank},
        {"txtEmpMo1", "PrevEmpMos", Source::Application, Kind::Text, Page::Employment, "Mos", 3, 0},
        {"txtEmpAdd1", "PrevEmpAdd", Source::Application, Kind::Text, Page::Employment, "Address", 40, 0},
        {"txtEmpCity1", "PrevEmpCity", Source::Application, Kind::Text, Page::Employment, "City", 20, 0},
        {"txtEmpState1", "PrevEmpState", Source::Application, Kind::Text, Page::Employment, "State", 2, 0},
        {"cboEmpZip1", "PrevEmpZip", Source::Application, Kind::Zip, Page::Employment, "Zip Code", 0, Numeric},
        {"mskEmpPhone1", "PrevEmpPhone", Source::Application, Kind::Masked, Page::Employment, "Phone #", 0, 0},
        {"txtBank1", "Bank1", Source::Application, Kind::Text, Page::Banking, "Checking Bank", 100, 0},
        {"mskBankPhone1", "Bank1Phone", Source::Application, Kind::Masked, Page::Banking, "Phone #", 0, 0},
        {"txtBankAcc1", "Bank1AC", Source::Application, Kind::Text, Page::Banking, "Account#", 50, 0},
        {"txtBankBal1", "Bank1Bal", Source::Application, Kind::Text, Page::Banking, "Balance", 40, Numeric | ZeroIfBlank},
        {"txtBank2", "Bank2", Source::Application, Kind::Text, Page::Banking, "Savings Bank", 100, 0},
        {"mskBankPhone2", "Bank2Phone", Source::Application, Kind::Masked, Page::Banking, "Phone #", 0, 0},
        {"txtBankAcc2", "Bank2AC", Source::Application, Kind::Text, Page::Banking, "Account#", 50, 0},
        {"txtBankBal2", "Bank2Bal", Source::Application, Kind::Text, Page::Banking, "Balance", 40, Numeric | ZeroIfBlank},
        {"txtBank3", "Bank3", Source::Application, Kind::Text, Page::Banking, "Other Bank", 100, 0},
        {"mskBankPhone3", "Bank3Phone", Source::Application, Kind::Masked, Page::Banking, "Phone #", 0, 0},
        {"txtBankAcc3", "Bank3AC", Source::Application, Kind::Text, Page::Banking, "Account#", 50, 0},
        {"txtBankBal3", "Bank3Bal", Source::Application, Kind::Text, Page::Banking, "Balance", 40, Numeric | ZeroIfBlank},
        {"txtCredit1", "Creditor1", Source::Application, Kind::Text, Page::Credit, "Creditor", 100, 0},
        {"mskCredPh1", "Creditor1Phone", Source::Application, Kind::Masked, Page::Credit, "Phone #", 0, 0},
        {"txtCredAcc1", "Creditor1AC", Source::Application, Kind::Text, Page::Credit, "Account#", 50, 0},
        {"txtIntial1", "Creditor1InitialBal", Source::Application, Kind::Text, Page::Credit, "Initial Bal.", 40, Numeric | ZeroIfBlank},
        {"txtCurrent1", "Creditor1CurBal", Source::Application, Kind::Text, Page::Credit, "Current Bal.", 40, Numeric | ZeroIfBlank | Ratio},
        {"txtMonthly1", "Creditor1Monthly", Source::Application, Kind::Text, Page::Credit, "Mo/Pmt.", 40, Numeric | ZeroIfBlank | Ratio},
        {"txtCredit2", "Creditor2", Source::Application, Kind::Text, Page::Credit, "Creditor", 100, 0},
        {"mskCredPh2", "Creditor2Phone", Source::Application, Kind::Masked, Page::Credit, "Phone #", 0, 0},
        {"txtCredAcc2", "Creditor2AC", Source::Application, Kind::Text, Page::Credit, "Account#", 50, 0},
        {"txtIntial2", "Creditor2InitialBal", Source::Application, Kind::Text, Page::Credit, "Initial Bal.", 40, Numeric | ZeroIfBlank},
        {"txtCurrent2", "Creditor2CurBal", Source::Application, Kind::Text, Page::Credit, "Current Bal.", 40, Numeric | ZeroIfBlank | Ratio},
        {"txtMonthly2", "Creditor2Monthly", Source::Application, Kind::Text, Page::Credit, "Mo/Pmt.", 40, Numeric | ZeroIfBlank | Ratio},
        {"txtCredit3", "Creditor3", Source::Application, Kind::Text, Page::Credit, "Creditor", 100, 0},
        {"mskCredPh3", "Creditor3Phone", Source::Application, Kind::Masked, Page::Credit, "Phone #", 0, 0},
        {"txtCredAcc3", "Creditor3AC", Source::Application, Kind::Text, Page::Credit, "Account#", 50, 0},
        {"txtIntial3", "Creditor3InitialBal", Source::Application, Kind::Text, Page::Credit, "Initial Bal.", 40, Numeric | ZeroIfBlank},
        {"txtCurrent3", "Creditor3CurBal", Source::Application, Kind::Text, Page::Credit, "Current Bal.", 40, Numeric | ZeroIfBlank | Ratio},
        {"txtMonthly3", "Creditor3Monthly", Source::Application, Kind::Text, Page::Credit, "Mo/Pmt.", 40, Numeric | ZeroIfBlank | Ratio},
        {"txtCredit4", "Creditor4", Source::Application, Kind::Text, Page::Credit, "Creditor", 100, 0},
        {"mskCredPh4", "Creditor4Phone", Source::Application, Kind::Masked, Page::Credit, "Phone #", 0, 0},
        {"txtCredAcc4", "Creditor4AC", Source::Application, Kind::Text, Page::Credit, "Account#", 50, 0},
        {"txtIntial4", "Creditor4InitialBal", Source::Application, Kind::Text, Page::Credit, "Initial Bal.", 40, Numeric | ZeroIfBlank},
        {"txtCurrent4", "Creditor4CurBal", Source::Application, Kind::Text, Page::Credit, "Current Bal.", 40, Numeric | ZeroIfBlank | Ratio},
        {"txtMonthly4", "Creditor4Monthly", Source::Application, Kind::Text, Page::Credit, "Mo/Pmt.", 40, Numeric | ZeroIfBlank | Ratio},
        {"txtCredit5", "Creditor5", Source::Application, Kind::Text, Page::Credit, "Creditor", 100, 0},
        {"mskCredPh5", "Creditor5Phone", Source::Application, Kind::Masked, Page::Credit, "Phone #", 0, 0},
        {"txtCredAcc5", "Creditor5AC", Source::Application, Kind::Text, Page::Credit, "Account#", 50, 0},
        {"txtIntial5", "Creditor5InitialBal", Source::Application, Kind::Text, Page::Credit, "Initial Bal.", 40, Numeric | ZeroIfBlank},
        {"txtCurrent5", "Creditor5CurBal", Source::Application, Kind::Text, Page::Credit, "Current Bal.", 40, Numeric | ZeroIfBlank | Ratio},
        {"txtMonthly5", "Creditor5Monthly", Source::Application, Kind::Text, Page::Credit, "Mo/Pmt.", 40, Numeric | ZeroIfBlank | Ratio},
        {"txtCurrent6", "OtherBalances", Source::Application, Kind::Text, Page::ApprovalStatus, "Total of Other Open Balances", 40, Numeric | ZeroIfBlank | Ratio},
        {"txtMonthly6", "OtherMonthly", Source::Application, Kind::Text, Page::ApprovalStatus, "Total of Other Monthly Pmts", 40, Numeric | ZeroIfBlank | Ratio},
        {"dbcLender", "Lend_ID", Source::Application, Kind::Lender, Page::ApprovalStatus, "Lender", 0, 0},
        {"txtOfficer", "LoanOfficer", Source::Application, Kind::MultiLine, Page::ApprovalStatus, "BY:", 50, OwnCapitals},
        {"txtAppNo", "Approval_Num", Source::Application, Kind::Text, Page::ApprovalStatus, "Approval#", 50, 0},
        {"dteApproval", "ApprovalDate", Source::Application, Kind::Date, Page::ApprovalStatus, "Approval Date", 0, 0},
        {"txtComments", "Conditions", Source::Application, Kind::MultiLine, Page::ApprovalStatus, "Comments or Conditions", 0, OwnCapitals},
        {"cboLoan1", "LoanType1", Source::Application, Kind::LoanType, Page::Credit, "Type", 0, PickOnly, false},
        {"cboLoan2", "LoanType2", Source::Application, Kind::LoanType, Page::Credit, "Type", 0, PickOnly, false},
        {"cboLoan3", "LoanType3", Source::Application, Kind::LoanType, Page::Credit, "Type", 0, PickOnly, false},
        {"cboLoan4", "LoanType4", Source::Application, Kind::LoanType, Page::Credit, "Type", 0, PickOnly, false},
        {"cboLoan5", "LoanType5", Source::Application, Kind::LoanType, Page::Credit, "Type", 0, PickOnly, false},
        {"optRent1", "Rent", Source::Application, Kind::RentOwn, Page::Addresses, "Status", 0, 0, false},
        {"optRent2", "PrevRent", Source::Application, Kind::RentOwn, Page::Addresses, "Status", 0, 0, false},
        {"optRent3", "PriorRent", Source::Application, Kind::RentOwn, Page::Addresses, "Status", 0, 0, false},
        {"optApproved", "Approved", Source::Application, Kind::Decision, Page::ApprovalStatus, "", 0, 0, false},
        {"SSCheck1", "Bankrupt", Source::Application, Kind::Check, Page::Identity, "Have You Ever Filed For Bankruptcy?", 0, 0, false},
        {"txtBkWhen", "WhenBankrupt", Source::Application, Kind::Text, Page::Identity, "When", 20, 0, false},
        {"SSCheck2", "Repo", Source::Application, Kind::Check, Page::Identity, "Have You Ever Had A Repossession?", 0, 0, false},
        {"Text6", "WhenRepo", Source::Application, Kind::Text, Page::Identity, "When", 20, 0, false},
    };
    // The list is built once, on the first call, and every caller gets that same list, so
    // FieldSpec addresses taken from it, such as those FindField returns, keep pointing at the
    // same rows.
    return fields;
}

// Scans the table in tab order with an exact, case-sensitive match. An unknown name gives nullptr,
// so callers must check the result before using it. The control names in the table are all
// distinct, so the first match is the only one.
const FieldSpec* FindField(const QString& control)
{
    for (const FieldSpec& f : Fields())
        if (control == QLatin1String(f.control))
            return &f;
    return nullptr;
}

namespace {
// The Dependents box is recognised by its control name alone, because no rule flag marks it.
bool isDependents(const FieldSpec& spec)
{
    return qstrcmp(spec.control, "txtFields") == 0;
}
} // namespace

// Gives the control-array element that holds this box for an applicant, 0 for the buyer and 1 for
// the co-buyer. Every box uses the applicant number directly except Dependents: the buyer's box is
// element 7 of txtFields and the co-buyer's is element 0. For Dependents, any applicant other than
// 0 is mapped to 0.
int ControlIndex(const FieldSpec& spec, int applicant)
{
    if (isDependents(spec))
        return applicant == 0 ? 7 : 0;
    return applicant;
}

// Returns the table's length, except for the co-buyer's Dependents box, which is held to one
// character. For example, MaxLength(Dependents, 1) is 1, while MaxLength(Dependents, 0) keeps the
// 2 from its row.
int MaxLength(const FieldSpec& spec, int applicant)
{
    if (isDependents(spec) && applicant == 1)
        return 1;
    return spec.length;
}

// Maps a row's rule flags to a single key rule. The flags are tested in the order Numeric,
// PickOnly, OwnCapitals, so a row carrying several would take the first one, though no row in the
// table combines them. Rows with only ZeroIfBlank, Income or Ratio, or with no flags, accept any
// key. For example, txtEmpYr (ZeroIfBlank alone) gets Any, while txtYrs1 gets Numeric.
lm::KeyRule KeyRuleOf(const FieldSpec& spec)
{
    if (spec.rules & Numeric)
        return lm::KeyRule::Numeric;
    // Only the five loan-type lists carry PickOnly, so typing is refused in those lists alone.
    if (spec.rules & PickOnly)
        return lm::KeyRule::NoTyping;
    // Only the loan officer and comment boxes carry this flag.
    if (spec.rules & OwnCapitals)
        return lm::KeyRule::Upper;
    return lm::KeyRule::Any;
}

// Returns the codes stored in the field, paired by position with OptionCaptions. For example, the
// second RentOwn button stands for "O" and the third Decision button for "R". Kinds without option
// buttons get an empty list.
QStringList OptionCodes(Kind kind)
{
    if (kind == Kind::RentOwn)
        return {QStringLiteral("R"), QStringLiteral("O")};
    if (kind == Kind::Decision)
        return {QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("R")};
    return {};
}

// Must keep the same order and count as OptionCodes for the same kind, because the two lists are
// paired by position; for example, "Approved" pairs with "A" and "Own" with "O".
QStringList OptionCaptions(Kind kind)
{
    if (kind == Kind::RentOwn)
        return {QStringLiteral("Rent"), QStringLiteral("Own")};
    if (kind == Kind::Decision)
        return {QStringLiteral("Pending"), QStringLiteral("Approved"), QStringLiteral("Rejected")};
    return {};
}

// Returns the fixed items of the relationship and loan-type lists, and none for other kinds. The
// relationship rows carry no PickOnly flag, so their key rule is Any and typed text is not refused
// there.
QStringList ListItems(Kind kind)
{
    if (kind == Kind::Relation)
        return {QStringLiteral("Mother"), QStringLiteral("Father"), QStringLiteral("Sister"),
                QStringLiteral("Brother"), QStringLiteral("Daughter"), QStringLiteral("Son")};
    if (kind == Kind::LoanType)
        return {QStringLiteral("Auto"), QStringLiteral("Revolving"), QStringLiteral("Personal"),
                QStringLiteral("Mortgage"), QStringLiteral("Other")};
    return {};
}

namespace {
// The money pattern shared by the four money labels that TotalAnnual and CalcRatio fill.
const QString kMoney = QStringLiteral("######0.00");
} // namespace

// Annual income is the sum of the two Income-flagged boxes, salary and other income, written as
// text into labTotIncome. For example, 30000 and 6000 give 36000.00. CalcRatio reads that label
// back, so this must run before it.
void TotalAnnual(TotalsBoxes& b)
{
    b.labTotIncome = lm::Format(lm::Val(b.txtSalary) + lm::Val(b.txtOthIncome), kMoney);
}

// Sums the six current-balance boxes into total debt and the six monthly-payment boxes into total
// obligations. It then derives monthly income from the annual total label, and the debt ratio from
// obligations over monthly income.
void CalcRatio(TotalsBoxes& b)
{
    double debt = 0;
    double monthly = 0;
    // The six slots are creditors 1 to 5 plus the sixth pair, the other open balances and other
    // monthly payments from the approval page.
    for (int k = 0; k < 6; ++k) {
        debt += lm::Val(b.txtCurrent[k]);
        monthly += lm::Val(b.txtMonthly[k]);
    }
    // The debt total is shown but plays no part in the ratio; only obligations and income do.
    b.labTotDebt = lm::Format(debt, kMoney);
    b.labTotOblig = lm::Format(monthly, kMoney);
    // Monthly income is the annual label as currently shown, divided by 12, and is not recomputed
    // from the salary boxes. A stale labTotIncome therefore gives a stale monthly figure.
    b.labMoIncome = lm::Format(lm::Val(b.labTotIncome) / 12, kMoney);
    // The ratio of the figures as shown, so it agrees with what the user reads.
    const double income = lm::Val(b.labMoIncome);
    // With no monthly income the ratio is set to 0 instead of dividing by zero. Example: an annual
    // 36000.00 gives a monthly 3000.00, and payments of 450 and 300 give obligations of 750.00, so
    // the ratio is 750 / 3000 = 0.25.
    const double ratio = income == 0 ? 0 : lm::Val(b.labTotOblig) / income;
    // The fraction, such as 0.25, is passed straight to a percent pattern and is not scaled here.
    b.labRatio = lm::Format(ratio, QStringLiteral("####0.00%"));
}

} // namespace credit
