#pragma once
// Storing the figures of in-house accounts into their BHPH_Accounts rows, and
// the date of the last refresh of all of them (table Security).
#include "accounts/accountdata.h"

#include <functional>

namespace accounts {

// Recomputes one account and stores its figures into the account's first row.
// False (nothing written, `out` unchanged) when the deal has no account row.
bool SaveAccount(const lm::DatabasePtr& db, int deal, std::optional<int> company, const AccountRules& rules,
                 AccountRecord& out);

// Progress of the refresh of all accounts: the account reached and the count.
using RefreshProgress = std::function<void(int done, int count)>;

// Recomputes and stores every account. The rows are read in a few passes over
// the tables and the figures made by the same arithmetic as SaveAccount; the
// rows are written in batches of one transaction each, so a failure keeps the
// batches already written. `last` receives the figures of the last account in
// deal-number order.
// Returns the number of accounts.
int SaveAllAccounts(const lm::DatabasePtr& db, std::optional<int> company, const AccountRules& rules,
                    const RefreshProgress& progress, AccountRecord& last);

// The figures of every account as SaveAllAccounts makes them, keyed by deal
// number, without writing them.
std::vector<std::pair<int, AccountRecord>> ComputeAllAccounts(const lm::DatabasePtr& db, std::optional<int> company,
                                                             const AccountRules& rules);

// Security.Modified := `day` (a row added when the table is empty).
void SaveRefreshDate(lm::Database& db, const QDate& day);
// The day of the last refresh: the day before `today` when none is stored
// (an empty table receives a row holding that day).
QDate LastRefreshDate(lm::Database& db, const QDate& today);

} // namespace accounts
