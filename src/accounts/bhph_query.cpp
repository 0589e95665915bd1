/*
 * Builds the in-house accounts list's one SELECT from the search controls, and supplies the
 * captions, status names, history query and print-menu entries the list screen uses. Each filter
 * appends its "?" text and its value together, so the bound values stay in placeholder order. The
 * company comes first because the base select ends with its placeholder; the status, pending, deal
 * number and prefix filters follow in that order. The sort text is checked against the list's own
 * column names and is applied outside the subquery.
 */
#include "accounts/bhph_query.h"

#include "inventory/invent_query.h"
#include "platform/db/database.h"
#include "platform/db/search.h"

#include <optional>

namespace accounts {

namespace {

// The deal, its lender and its account's first row (a deal without an account
// row is listed with an empty status). The list sorts by the account number,
// which is the deal number for every row, so deals without an account row sort
// among the others. Only deals of an in-house lender are listed, so the few
// such lenders lead and their deals are found on the lender index, instead of
// every deal of the company being read to look at its lender.
const char kSelect[] =
    "Select d.[Stock#], d.[Deal_Number], d.[Deal_Number] As [Deal#], d.[Buyer_ID], d.[CoBuyer_ID], d.[Buyer_LName], "
    "d.[DeliveryDate], d.[Payment], v.[Name], v.[VendType], v.[Vend_ID], d.[Lease], d.[Pending], a.[Account Status] "
    "From ([Vendors] v Cross Join [DealInfo] d On d.[Bank_ID] = v.[Vend_ID]) "
    "Left Join [BHPH_Accounts] a On a.rowid = "
    "(Select Min(x.rowid) From [BHPH_Accounts] x Where x.[Deal#] = d.[Deal_Number]) "
    "Where v.[VendType] = 5 And d.[Co_Link] = ?";

} // namespace

// Indexes are the Combo1 values read by AccountsQuery's switch: 0 adds no filter, 1 is Active, and
// 2 to 4 map to stored status Combo1 - 1.
QStringList AccountStatusCaptions()
{
    return {QStringLiteral("All Accounts"), QStringLiteral("Active"), QStringLiteral("Paid In Full"),
            QStringLiteral("Repossessions"), QStringLiteral("Write-Offs")};
}

QStringList DealTypeCaptions()
{
    return {QStringLiteral("View Pending Only"), QStringLiteral("View Sold Only"), QStringLiteral("View Pending & Sold")};
}

// Index equals the stored account status: Combo1 2 "Paid In Full" binds status 1, which is
// StatusNames()[1].
QStringList StatusNames()
{
    return {QStringLiteral("Active"), QStringLiteral("Paid In Full"), QStringLiteral("Repossession"),
            QStringLiteral("Write-Off")};
}

// These must be the output names of kSelect, aliases included, because the kept sort may only name
// these and is applied to the outer Select * over that subquery.
QStringList BHPHListColumns()
{
    return {QStringLiteral("Stock#"),     QStringLiteral("Deal_Number"), QStringLiteral("Deal#"),
            QStringLiteral("Buyer_ID"),   QStringLiteral("CoBuyer_ID"),  QStringLiteral("Buyer_LName"),
            QStringLiteral("DeliveryDate"), QStringLiteral("Payment"),   QStringLiteral("Name"),
            QStringLiteral("VendType"),   QStringLiteral("Vend_ID"),     QStringLiteral("Lease"),
            QStringLiteral("Pending"),    QStringLiteral("Account Status")};
}

QString CheckedBHPHSort(const QString& sorting)
{
    const QString checked = inventory::CheckedSort(sorting, BHPHListColumns());
    // An empty check result, such as a kept sort naming a column not in this list, falls back to
    // sorting by account number.
    return checked.isEmpty() ? kDefaultBHPHSorting : checked;
}

BHPHListQuery AccountsQuery(const QVariant& company, const BHPHSearch& s, const QString& sorting)
{
    BHPHListQuery q;
    // The base text ends with "d.[Co_Link] = ?", so the company must be the first bound value.
    QString where = QString::fromLatin1(kSelect);
    q.params << company;
    switch (s.Combo1) {
    // Active also lists deals with no account row: their left-joined status is null, which
    // Coalesce counts as 0.
    case 1: where += QStringLiteral(" And Coalesce(a.[Account Status], 0) = 0"); break;
    case 2:
    case 3:
    case 4:
        where += QStringLiteral(" And a.[Account Status] = ?");
        // Combo1 2, 3 and 4 bind status 1, 2 and 3; for example Write-Offs (4) binds 3. Deals
        // without an account row never match, since a null status equals nothing.
        q.params << s.Combo1 - 1;
        break;
    default: break;
    }
    // Combo2 2 (Pending & Sold), or any other value, adds no condition.
    if (s.Combo2 == 0 || s.Combo2 == 1) {
        where += QStringLiteral(" And d.[Pending] = ?");
        // Pending only binds -1 and Sold only binds 0.
        q.params << (s.Combo2 == 0 ? -1 : 0);
    }
    if (!s.txtDeal.isEmpty()) {
        // Text that is not a whole number, such as "12A", adds the always-false " And 0", so the
        // list comes back empty instead of ignoring the box.
        if (const auto n = lm::TypedWholeNumber(s.txtDeal)) {
            where += QStringLiteral(" And d.[Deal_Number] = ?");
            q.params << *n;
        } else {
            where += QStringLiteral(" And 0");
        }
    }
    // Pairs each prefix box with the column it filters; TypedSearch appends its own pattern values
    // to q.params, after those bound above.
    const std::pair<const QString*, const char*> prefixes[] = {{&s.txtName, "d.[Buyer_LName]"},
                                                               {&s.txtSStock, "d.[Stock#]"}};
    for (const auto& [text, column] : prefixes) {
        if (text->isEmpty())
            continue;
        where += QStringLiteral(" And ") + lm::TypedSearch(QLatin1String(column), *text, q.params);
    }
    // The outer Select * lets the sort name the subquery's output columns, including the [Deal#]
    // alias.
    q.sql = QStringLiteral("Select * From (") + where + QStringLiteral(")") + sorting;
    return q;
}

BHPHListQuery HistoryQuery(int deal)
{
    // One deal's payments, in payment number order.
    return {QStringLiteral("Select * From [BHPH_Payments] Where [Deal#] = ? Order By [Pmt#] Asc"), {deal}};
}

QString HistoryCaption(int rows, const QString& deal)
{
    if (rows == 0)
        return QStringLiteral("No payment history available yet for this account!");
    return QStringLiteral("Payment history for account# ") + u' ' + deal.trimmed();
}

QString RefreshQuestion(const QDate& lastRefresh, const QDate& today)
{
    // Any earlier last refresh, however old, gets the advice to run it. The same day or a later
    // one gets the "already run today" question.
    if (lastRefresh < today)
        return QStringLiteral("When running reports which display account balances you should first use this utility to "
                              "refresh the accounts.  This will insure the accuracy of the report.  Would you like to do "
                              "this now?");
    return QStringLiteral("This utility has already been run today so there is no need to run it again!  Would you like "
                          "to refresh the accounts anyway?");
}

QString DeleteAccountWarning()
{
    // Two carriage returns leave a blank line between the warning and the question.
    return QStringLiteral("WARNING! This action will permanently delete all of the In-House information related to this "
                          "deal, including any payment and adjustment records!  Also note that this action will not "
                          "delete the deal as deals can only be deleted from the Deal Records screen...")
         + QString(2, QChar(13)) + QStringLiteral("Delete this account?  Are you sure?");
}

const std::vector<ReportItem>& ReportItems()
{
    // Built once, on the first call, and kept for the program's life. Entries run through submenu
    // 0 first and then submenu 1. The amortization entry takes its file from kAmortFile, so code
    // comparing against that constant finds it.
    static const std::vector<ReportItem> items = {
        {0, "Accounts &Summary", "mnuSummary", "actsum.rep", "Accounts Summary"},
        {0, "Aging R&eport", "mnuAge1", "ageall.rep", "Aging Report (All Accounts)"},
        {0, "&Break Even Analysis", "mnuBreak", "break.rep", "Break Even Analysis"},
        {0, "&Collection Letters", "mnuCollect1", "colall.rep", "Collection Letters"},
        {0, "Customer &Invoices", "mnuInvoice", "invall.rep", "Customer Invoces"},
        {0, "Past &Due Accounts", "mnuPastDue", "pastdue.rep", "Past Due Accounts"},
        {0, "Recei&vables", "mnuReceive", "receive.rep", "In-House Receivables"},
        {0, "Other (1)", "mnuOth1a", "othall1.rep", "Inhouse Accounts Other (1)"},
        {0, "Other (2)", "mnuOth2a", "othall2.rep", "Inhouse Accounts Other (2)"},
        {1, "Acco&unt Details", "mnuDetail", "acctdet.rep", "Account Details"},
        {1, "Aging R&eport", "mnuAge", "ageone.rep", "Customer Account Aging"},
        {1, "&Amortization", "mnuAmort", kAmortFile, "Amortization Schedule"},
        {1, "&Collection Letter", "mnuCollect", "colone.rep", "Customer Collection Letter"},
        {1, "Coupon &Booklet", "mnuBook", "coupon.rep", "Payment Coupon Booklet"},
        {1, "Customer Invoice", "mnuInvoice1", "invone.rep", "Customer Invoice"},
        {1, "&Payment History", "mnuPmtHist", "pmthist.rep", "Payment History"},
        {1, "Payment &Receipt", "mnuReceipt", "pmtrct.rep", "Payment Receipt"},
        {1, "Other (1)", "mnuOth1b", "othone1.rep", "Inhouse Customer Other (1)"},
        {1, "Other (2)", "mnuOth2b", "othone2.rep", "Inhouse Customer Other (2)"},
    };
    return items;
}

} // namespace accounts
