#pragma once
// The credit application without its widgets: which box shows which field,
// what each box lets through and how long it may grow, the order Enter walks,
// and the income and debt arithmetic of one applicant.
#include "platform/keyrule.h"

#include <QList>
#include <QString>
#include <array>

namespace credit {

// Where a box's field lives: the customer's own row or the application row.
enum class Source { Customer, Application };

// The kind of control a box is.
enum class Kind {
    Text,      // one-line text box
    Masked,    // masked box (phone, social-security number)
    Date,      // date box "MM/DD/YYYY"
    Zip,       // combo without a list (typed only)
    Relation,  // combo with the relations, typing allowed
    LoanType,  // combo with the loan types, picked only
    MultiLine, // multi-line text box
    Check,     // check box storing true/false
    RentOwn,   // option set "Rent" = "R", "Own" = "O"
    Decision,  // option set "Pending" = "P", "Approved" = "A", "Rejected" = "R"
    Lender,    // data combo of the lenders, storing Vend_ID
};

// The section tab a box sits on (Identity is above the section tabs).
enum class Page { Identity = -1, Addresses = 0, PersonalRefs, Employment, Banking, Credit, ApprovalStatus };

// Entry rules of a box (bits).
enum Rule : unsigned {
    Numeric = 1,    // only "-", ".", "/" and the digits are typed
    ZeroIfBlank = 2, // left empty it shows "0"
    Ratio = 4,      // a released key recomputes the totals and the ratio
    Income = 8,     // a change recomputes "Total Annual" (and so the ratio)
    PickOnly = 16,  // typed keys are dropped
    OwnCapitals = 32, // capitals by the box itself; Enter starts a new line
};

struct FieldSpec {
    const char* control; // the control's name (an array over the two applicants)
    const char* field;   // the table's field
    Source source;
    Kind kind;
    Page page;
    const char* caption;
    int length = 0;      // most characters; 0 for no limit
    unsigned rules = 0;
    bool enterStop = true; // false: after every Enter stop in the tab order
};

// Every box of one applicant, in tab order: the Enter stops first, then the
// option sets, check boxes and the boxes beside them.
const QList<FieldSpec>& Fields();
// The box of a control name; nullptr when there is none.
const FieldSpec* FindField(const QString& control);

// The element index of a box for applicant 0 (buyer) or 1 (co-buyer): the
// dependents box is element 7 for the buyer and 0 for the co-buyer.
int ControlIndex(const FieldSpec& spec, int applicant);
// Its length for that applicant (the co-buyer's dependents box takes one).
int MaxLength(const FieldSpec& spec, int applicant);
// The key rule a box applies after the screen's capitals.
lm::KeyRule KeyRuleOf(const FieldSpec& spec);

// Stored values of the option sets, in the order of their buttons.
QStringList OptionCodes(Kind kind);
QStringList OptionCaptions(Kind kind);
QStringList ListItems(Kind kind);

// The texts one applicant's totals are made from and shown in.
struct TotalsBoxes {
    QString txtSalary, txtOthIncome;
    std::array<QString, 6> txtCurrent;  // five creditors' current balances, then other open balances
    std::array<QString, 6> txtMonthly;  // five creditors' monthly payments, then other monthly payments
    QString labTotIncome, labTotDebt, labTotOblig, labMoIncome, labRatio;
};

// "Total Annual": salary + other income.
void TotalAnnual(TotalsBoxes& b);
// The debt, the monthly obligations and income, and the ratio of the shown
// two-decimal figures; with no monthly income the ratio shows "0.00%".
void CalcRatio(TotalsBoxes& b);

} // namespace credit
