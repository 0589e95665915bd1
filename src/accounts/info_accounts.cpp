// The shared form's in-house account routines: the figures (accountdata.h),
// their saving (accountsave.h) and the schedule and look-ups (schedule.h), run
// on the form's main file under the error kit.
#include "accounts/accountdata.h"
#include "platform/db/damagetold.h"
#include "accounts/accountsave.h"
#include "accounts/schedule.h"
#include "core/info.h"
#include "core/info_steps.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"

#include <QDir>
#include <QProgressBar>
#include <climits>
#include <optional>

namespace {

// Passed with the routine's name to every ProcScope below.
const char kModule[] = "INFO.FRM";

std::optional<int> companyOf(const frmInfo& info)
{
    // A null company gives nullopt. Repo_Add, Change_StkDate, GetRepName and ExtractVehicleInfo
    // then skip their look-up, while the row readers and savers are handed it as it is.
    const QVariant c = info.companyValue();
    if (c.isNull())
        return std::nullopt;
    return int(c.toLongLong());
}

// The rules of the running program; a threshold that is no number is a
// failing step, and then no row counts as late.
accounts::AccountRules rulesReported()
{
    accounts::AccountRules rules;
    rules.today = lm::Today();
    // An OptRateBasis of zero or less falls back to a 365-day basis.
    rules.rateBasis = lmbas::OptRateBasis > 0 ? lmbas::OptRateBasis : 365;
    // read turns true only after ReadLateCaps returns, so any failure Trap catches leaves it false
    // and the caps at INT_MAX, which no count of days late reaches.
    bool read = false;
    lm::Trap([&] {
        rules.caps = accounts::ReadLateCaps();
        read = true;
    });
    if (!read)
        rules.caps = {INT_MAX, INT_MAX, INT_MAX};
    return rules;
}

int dealOrRaise(const QString& text)
{
    // The routines that skip a bad deal text do not call this. The routines that do call it raise
    // error 13 inside their Trap, so a bad text fails there as a trapped error.
    const auto n = accounts::DealNumber(text);
    if (!n)
        lm::Raise(13, QStringLiteral("Type mismatch"));
    return *n;
}

} // namespace

void frmInfo::Get_AccountData(const QString& dealNumber, lm::Currency, lm::Currency balloon, double payment, double term)
{
    lm::ProcScope scope(kModule, "Get_AccountData");
    // Computed into a local record from rows read first, with no event
    // processing in between, then copied out whole.
    const accounts::AccountRules rules = rulesReported();
    accounts::AccountRows rows;
    // With no deal number or a failed read, rows stays empty and ComputeAccount still runs on it.
    if (const auto deal = accounts::DealNumber(dealNumber))
        lm::Skip([&] { rows = accounts::ReadAccountRows(infosteps::Opened(main_), *deal, companyOf(*this)); });
    // The previous AccountData is passed in and the result replaces it whole; term is truncated to
    // int, so 36.9 becomes 36.
    accounts::AccountData = accounts::ComputeAccount(rows, balloon, lm::Currency::fromDouble(payment),
                                                     static_cast<int>(term), rules, accounts::AccountData);
}

void frmInfo::LatePmts(const QString& dealNumber)
{
    lm::ProcScope scope(kModule, "LatePmts");
    // Zeroed first, so a bad deal number or a failed read leaves 0 in all three counts rather than
    // the last account's counts.
    accounts::AccountData.LatesCat1 = accounts::AccountData.LatesCat2 = accounts::AccountData.LatesCat3 = 0;
    lm::Trap([&] {
        const accounts::AccountRules rules = accounts::CurrentRules();
        const accounts::AccountRows rows
            = accounts::ReadAccountRows(infosteps::Opened(main_), dealOrRaise(dealNumber), companyOf(*this));
        accounts::CountLates(rows.payments, rules, accounts::AccountData);
    });
}

void frmInfo::Get_DealInfo(const QString& dealNumber, lm::Currency& amountFinanced, lm::Currency& balloon,
                           QString& apr, QString& term, QString& payment, QDate& firstPayment, QString& frequency,
                           QDate& delivery, QString& stock)
{
    accounts::DealTerms t;
    // t starts from the caller's dates and stock, so a bad deal number or a failed read hands
    // those three back unchanged; the other outputs then take t's defaults.
    t.firstPayment = firstPayment;
    t.delivery = delivery;
    t.stock = stock;
    lm::Skip([&] {
        if (const auto deal = accounts::DealNumber(dealNumber))
            accounts::ReadDealTerms(*infosteps::Opened(main_), *deal, t);
    });
    amountFinanced = t.amountFinanced;
    balloon = t.balloon;
    apr = t.apr;
    term = t.term;
    payment = t.payment;
    frequency = t.frequency;
    firstPayment = t.firstPayment;
    delivery = t.delivery;
    stock = t.stock;
}

QString frmInfo::CalculatedPO(const QString& dealNumber, const QDate& payoffDate)
{
    lm::ProcScope scope(kModule, "CalculatedPO");
    // Stays empty when the deal number is bad or the payoff cannot be read.
    QString result;
    lm::Trap([&] {
        result = accounts::InstallmentPayoff(*infosteps::Opened(main_), dealOrRaise(dealNumber), payoffDate,
                                             accounts::AccountData);
    });
    return result;
}

double frmInfo::Get_Adjusts(const QString& dealNumber)
{
    lm::ProcScope scope(kModule, "Get_Adjusts");
    double result = 0;
    lm::Trap([&] {
        const QVariant sum = infosteps::Opened(main_)->scalar(
            QStringLiteral("Select Sum([Amount]) From [BHPH_Adjusts] Where [Deal#] = ?"), {dealOrRaise(dealNumber)});
        // Sum gives null when the deal has no adjustment rows; AdjustTot then keeps its previous
        // value and 0 is returned.
        if (!sum.isNull()) {
            accounts::AccountData.AdjustTot = lm::Currency::fromVariant(sum);
            result = accounts::AccountData.AdjustTot.toDouble();
        }
    });
    return result;
}

void frmInfo::Save_AccountData(const QString& dealNumber)
{
    lm::ProcScope scope(kModule, "Save_AccountData");
    const auto deal = accounts::DealNumber(dealNumber);
    // With no deal number, nothing is saved and no message is shown.
    if (!deal)
        return;
    const accounts::AccountRules rules = rulesReported();
    lm::Trap([&] { accounts::SaveAccount(infosteps::Opened(main_), *deal, companyOf(*this), rules, accounts::AccountData); });
}

bool frmInfo::Save_AllAccountData(bool showMessage, QProgressBar* bar)
{
    lm::ProcScope scope(kModule, "Save_AllAccountData");
    const accounts::AccountRules rules = rulesReported();
    // Loops again only after Retry; each pass saves every account again with the rules read once
    // before the loop.
    for (;;) {
        int count = 0;
        std::optional<lm::RuntimeError> failure;
        {
            lm::Hourglass busy;
            bool shown = false;
            // The bar appears at the first report. Example: 37 of 120 done gives 100.0 * 37 / 120
            // = 30.8, shown as 30; the value is set and painted only when the percent changes.
            const auto progress = [&](int done, int total) {
                if (!bar)
                    return;
                if (!shown) {
                    bar->setRange(0, 100);
                    bar->setVisible(true);
                    shown = true;
                }
                const int value = std::min(100, static_cast<int>(100.0 * done / total));
                if (value != bar->value()) {
                    bar->setValue(value);
                    // Painted at once: no other event may run while the figures are made.
                    bar->repaint();
                }
            };
            // A RuntimeError is kept as it is and any other std::exception is converted; the
            // braces end busy's scope before any message box below.
            try {
                count = accounts::SaveAllAccounts(infosteps::Opened(main_), companyOf(*this), rules, progress,
                                                  accounts::AccountData);
            } catch (const lm::RuntimeError& e) {
                failure = e;
            } catch (const std::exception& e) {
                failure = lm::ToRuntimeError(e);
            }
            // Hidden on success and on failure alike.
            if (bar)
                bar->setVisible(false);
        }
        // Said here, whatever the error: the error policy passes over a file
        // another workstation holds when no write met it, and the accounts
        // would then pass for refreshed.
        // A damaged file is the policy's to ask about, never retried here.
        if (failure && lm::DamageToldByPolicy(*failure))
            return false;
        if (failure) {
            if (lm::MsgBox(QStringLiteral("The In-House accounts could not be refreshed!") + QStringLiteral("\r\r")
                               + QStringLiteral("Error ") + QString::number(failure->number()) + QStringLiteral(": ")
                               + failure->description(),
                           lm::vbExclamation | lm::vbRetryCancel, QStringLiteral("Refresh Accounts"))
                == lm::vbRetry)
                continue;
            return false;
        }
        // With no account saved there is no message even when showMessage asks for one, yet true
        // is still returned.
        if (count > 0 && showMessage)
            lm::MsgBox(QStringLiteral("All In-House accounts have been refreshed!"), lm::vbInformation,
                       QStringLiteral("Done"));
        return true;
    }
}

void frmInfo::SaveBHPHRefresh()
{
    lm::ProcScope scope(kModule, "SaveBHPHRefresh");
    lm::Trap([&] { accounts::SaveRefreshDate(*infosteps::Opened(main_), lm::Today()); });
}

QDate frmInfo::LastBHPHRefresh()
{
    lm::ProcScope scope(kModule, "LastBHPHRefresh");
    // Yesterday when the stored date cannot be read.
    QDate result = lm::Today().addDays(-1);
    lm::Trap([&] { result = accounts::LastRefreshDate(*infosteps::Opened(main_), lm::Today()); });
    return result;
}

void frmInfo::CreatePmtSchedule(const QString& dealNumber)
{
    lm::ProcScope scope(kModule, "CreatePmtSchedule");
    lm::Trap([&] {
        // amort.mdb in DataPath is opened on each call and handed to CreateSchedule beside the
        // main file.
        const lm::DatabasePtr amort = lm::Database::open(QDir(lmbas::DataPath).filePath(QStringLiteral("amort.mdb")));
        accounts::CreateSchedule(*infosteps::Opened(main_), *amort, dealOrRaise(dealNumber));
    });
}

void frmInfo::Payment_Reg(const QString& dealNumber, const QString& installment, bool sound)
{
    lm::ProcScope scope(kModule, "Payment_Reg");
    lm::Trap([&] {
        const auto n = accounts::DealNumber(installment);
        // The installment text is parsed the same way as a deal number. A bad installment or a
        // false result beeps and skips the sound. Because !n is tested first, the deal text is not
        // checked in that case, while a bad deal text with a good installment raises error 13.
        if (!n || !accounts::RegisterScheduledPayment(*infosteps::Opened(main_), dealOrRaise(dealNumber), *n)) {
            lm::Beep();
            return;
        }
        if (sound)
            lmbas::Transaction_Snd();
    });
}

void frmInfo::Payment_Delete(const QString& dealNumber, const QString& installment, bool sound)
{
    lm::ProcScope scope(kModule, "Payment_Delete");
    lm::Trap([&] {
        const auto n = accounts::DealNumber(installment);
        // Same order as Payment_Reg, with ClearPayment in place of the register call.
        if (!n || !accounts::ClearPayment(*infosteps::Opened(main_), dealOrRaise(dealNumber), *n)) {
            lm::Beep();
            return;
        }
        if (sound)
            lmbas::Transaction_Snd();
    });
}

bool frmInfo::Repo_Add(const QString& oldStock, const QString& newStock, const QDate& stockDate,
                       const QString& customer, const QString& buyer, const QString& dealNumber)
{
    lm::ProcScope scope(kModule, "Repo_Add");
    bool added = false;
    // Without a company nothing is added and false comes back, but Data12 is refreshed and
    // UpdateDMV still runs with the new stock.
    if (const auto company = companyOf(*this))
        lm::Skip([&] {
            added = accounts::AddRepossessed(*infosteps::Opened(main_), *company, oldStock, newStock, stockDate, buyer,
                                             dealNumber);
        });
    lm::Skip([&] { Data12->Refresh(); });
    UpdateDMV(newStock, QStringLiteral("*"), customer, QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"));
    return added;
}

void frmInfo::Change_StkDate(const QString& stock, const QDate& date)
{
    lm::ProcScope scope(kModule, "Change_StkDate");
    lm::Trap([&] {
        if (const auto company = companyOf(*this))
            accounts::ChangeStockDate(*infosteps::Opened(main_), *company, stock, date);
    });
}

QString frmInfo::GetDealRep(const QString& dealNumber, int n)
{
    lm::ProcScope scope(kModule, "GetDealRep");
    // "0" stays when the deal number is bad or the look-up fails; GetDealBuyer starts the same
    // way.
    QString result = QStringLiteral("0");
    lm::Trap([&] { result = accounts::DealRep(*infosteps::Opened(main_), dealOrRaise(dealNumber), n); });
    return result;
}

QString frmInfo::GetDealBuyer(const QString& dealNumber, int n)
{
    lm::ProcScope scope(kModule, "GetDealBuyer");
    QString result = QStringLiteral("0");
    lm::Trap([&] { result = accounts::DealBuyer(*infosteps::Opened(main_), dealOrRaise(dealNumber), n); });
    return result;
}

QString frmInfo::GetRepName(const QString& employee)
{
    // "N/A" stays when there is no company or the look-up fails; no ProcScope is opened here.
    QString result = QStringLiteral("N/A");
    lm::Skip([&] {
        if (const auto company = companyOf(*this))
            result = accounts::RepName(*infosteps::Opened(main_), *company, employee);
    });
    return result;
}

QString frmInfo::ExtractVehicleInfo(const QString& stock, int item)
{
    lm::ProcScope scope(kModule, "ExtractVehicleInfo");
    // Items 0 to 4 read these columns, so item 3 gives the VIN. Item 5 adds Get_Expense to the
    // ACV, so 4000.00 + 350.00 gives 4350.00 as text. Any other item gives an empty text.
    static const char* const kFields[] = {"Year", "Make", "Model", "VIN", "Miles"};
    QString result;
    lm::Trap([&] {
        const auto company = companyOf(*this);
        if (!company || item < 0 || item > 5)
            return;
        // When rows in the company share a stock number, the first one written is read.
        const lm::QueryResult r = infosteps::Opened(main_)->query(
            QStringLiteral("Select * From [Inventory] Where [Co_Link] = ? And [StkNum] = ? Order By rowid Limit 1"),
            {*company, stock});
        if (r.isEmpty())
            return;
        if (item < 5) {
            // Trimmed, so padding stored in the column does not reach the caller.
            result = r.value(0, QLatin1String(kFields[item])).toString().trimmed();
            return;
        }
        result = (lm::Currency::fromVariant(r.value(0, QStringLiteral("ACV"))) + Get_Expense(stock)).toText();
    });
    return result;
}

QString frmInfo::ExtractCustomerInfo(const QString& customer, int item)
{
    lm::ProcScope scope(kModule, "ExtractCustomerInfo");
    QString result;
    // Stays empty when CustomerItem fails.
    lm::Trap([&] { result = accounts::CustomerItem(*infosteps::Opened(main_), customer, item); });
    return result;
}
