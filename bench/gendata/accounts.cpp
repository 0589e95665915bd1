// The in-house accounts' stored figures: made by the program's refresh of
// all accounts, and checked against its one-account computation.
#include "dataset.h"

#include "accounts/accountsave.h"
#include "core/schema.h"
#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"

#include <QDir>

namespace lmbench {

namespace {

lm::DatabasePtr openMain(const QString& folder)
{
    return lm::Database::open(QDir(folder).filePath(schema::fileName(schema::DbFile::Main)));
}

// The figures that are no arithmetic of the rows are left aside.
accounts::AccountRecord comparable(accounts::AccountRecord a)
{
    a.PayPeriods = 0;
    a.NewPrin = {};
    a.AccruedInt = {};
    return a;
}

QDate figuresDay(const QString& folder)
{
    // The day the figures were made for: the last day of the history.
    const QVariant last = openMain(folder)->scalar(QStringLiteral("Select Max([Modified]) From [Security]"));
    const QDate day = QDate::fromString(last.toString().left(10), Qt::ISODate);
    return day.isValid() ? day : QDate::currentDate();
}

} // namespace

void StoreAccountFigures(const QString& folder, const QDate& today)
{
    const lm::DatabasePtr db = openMain(folder);
    accounts::AccountRules rules;
    rules.today = today;
    accounts::AccountRecord last;
    accounts::SaveAllAccounts(db, std::nullopt, rules, {}, last);
    accounts::SaveRefreshDate(*db, today);
    db->close();
}

QStringList CheckAccountFigures(const QString& folder)
{
    QStringList broken;
    try {
        const lm::DatabasePtr db = openMain(folder);
        accounts::AccountRules rules;
        rules.today = figuresDay(folder);
        int differ = 0;
        QString first;
        // The refresh of all accounts and the routine of one account give
        // every account the same figures.
        for (const auto& [deal, all] : accounts::ComputeAllAccounts(db, std::nullopt, rules)) {
            accounts::DealTerms terms;
            accounts::ReadDealTerms(*db, deal, terms);
            const accounts::AccountRecord one = accounts::ComputeAccount(
                accounts::ReadAccountRows(db, deal, std::nullopt), terms.balloon,
                lm::Currency::fromDouble(lm::Val(terms.payment)), static_cast<int>(lm::Val(terms.term)), rules);
            if (comparable(one) != comparable(all)) {
                if (first.isEmpty())
                    first = QString::number(deal);
                ++differ;
            }
        }
        if (differ)
            broken << QStringLiteral("account figures of the refresh and of one account differ: %1 accounts (deal %2)")
                          .arg(differ)
                          .arg(first);
    } catch (const lm::RuntimeError& e) {
        broken << QStringLiteral("account figures: %1").arg(e.description());
    }
    return broken;
}

} // namespace lmbench
