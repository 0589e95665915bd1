#pragma once
// A generated dealership: N years of companies, employees, vendors,
// customers, vehicles with their expenses, DMV book and stickers, deals of
// every kind with notes, commissions and trades, in-house accounts with
// their schedules, payments and adjustments, credit applications and
// prospects. The files are made as a new data folder is made (the schema
// code, then the rows every new set holds), then filled; the same options
// and seed give the same files.

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace lmbench {

struct DatasetOptions {
    int years = 10;
    std::uint64_t seed = 1;
    QDate end;        // the last day of the history; today when not set
    int companies = 2; // the first holds most of the business
    // Sizes over the whole span; negative means "10 years' worth scaled to
    // `years`" (50,000 vehicles, customers and deals, 5,000 in-house
    // accounts with 300,000 schedule rows, 100,000 expense rows).
    int vehicles = -1;
    int customers = -1;
    int accounts = -1;
    int payments = -1;
    int history = -1;
    double scale = 1.0; // multiplies every size above
};

struct DatasetCounts {
    qint64 companies = 0, employees = 0, vendors = 0, customers = 0;
    qint64 vehicles = 0, inStock = 0, incoming = 0, history = 0, dmv = 0, stickers = 0;
    qint64 deals = 0, quotes = 0, pending = 0, delivered = 0, wholesale = 0, leases = 0;
    qint64 notes = 0, commissions = 0, accounts = 0, payments = 0, adjustments = 0;
    qint64 creditApps = 0, bureaus = 0, prospects = 0;
};

// Fills `folder` (made when missing; it must hold no database files) and
// returns true; on failure no database file is left behind and `error`
// tells why.
bool GenerateDataFolder(const QString& folder, const DatasetOptions& options, DatasetCounts* counts = nullptr,
                        QString* error = nullptr);

// Checks the links between the tables of a generated folder (every deal's
// vehicle, buyer, lender and representatives exist; every payment and
// adjustment has its account; every account its deal; ...). Returns the
// broken links found, one line each; empty when all hold.
QStringList CheckLinks(const QString& folder);

// The generated set at `scale` of the ten-year set (0.25, 1, 4 ...), made
// once and kept: under $LM_BENCH_SETS/<scale> when that names a folder (a
// folder already holding a set is used as it is), else in a temporary folder
// for the run. $LM_BENCH_TENYEAR, when set, is the 1x set. Empty on failure,
// with `error` telling why.
QString ScaledSet(double scale, QString* error);
int LinkCheckCount();

// Stores every in-house account's figures as the program's refresh makes
// them on `today`; raises the data layer's errors.
void StoreAccountFigures(const QString& folder, const QDate& today);
// Each account's figures from the refresh of all accounts against those of
// the one-account routine; the accounts that differ, one line. Part of
// CheckLinks.
QStringList CheckAccountFigures(const QString& folder);

} // namespace lmbench
