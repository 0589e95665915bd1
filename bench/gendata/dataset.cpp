/*
 * Generates a reproducible, synthetic dealer data folder and fills its five database files with
 * related rows. GenerateDataFolder first creates empty files, then a Generator, seeded once from
 * the options, opens all five in one transaction each, writes companies, staff and vendors,
 * simulates the years of trading by pulling vehicle sales from a queue ordered by day, and then
 * writes the remaining customers, the vehicles, the deals with their in-house accounts, prospects,
 * credit applications and system rows. The steps must keep that order: the simulation settles
 * every sale before stock numbers are given, and deals can only be written once their vehicles
 * have stock numbers. Every random draw goes through the one Rng, so changing the number or order
 * of draws changes the whole set. A failure removes all the files; success ends with the program's
 * own account refresh.
 */
#include "dataset.h"

#include "names.h"
#include "tablewriter.h"

#include "core/newdata.h"
#include "core/schema.h"
#include "platform/basic.h"
#include "platform/errorkit.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <memory>
#include <queue>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace lmbench {

namespace {

using std::int64_t;

// Plain arithmetic over a standard engine, so one seed gives the same
// sequence with every compiler and library.
class Rng {
public:
    // The whole generator draws from this one engine; a seed gives the same set only while the
    // calls keep their order.
    explicit Rng(std::uint64_t seed) : g_(seed) {}
    std::uint64_t next() { return g_(); }
    // Keeps the top 53 bits and scales them by 2^-53, giving a value from 0 up to but never
    // reaching 1, so the log(1 - unit) in expo stays finite.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Both ends are included and hi must not be below lo; between(100, 9899) can give any of 9800
    // values.
    int between(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo + 1)); }
    bool chance(double p) { return unit() < p; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Inverse-transform draw of an exponential wait: expo(55.0) averages 55 and is never negative.
    double expo(double mean) { return -mean * std::log(1.0 - unit()); }
    template <class C>
    auto pick(const C& c) -> decltype(c[0])
    {
        // The container must not be empty, since the index is taken modulo its size; the element
        // comes back as the type of c[0], a reference for vectors and arrays.
        return c[next() % c.size()];
    }

private:
    std::mt19937_64 g_;
};

// Cents as the program rounds them (an exact half of a cent goes up), so
// the set holds what its screens would have stored.
double cents(double v) { return lm::RoundHalfAway(v, 2); }
// Year-month-day, the form every date column of the set is stored in.
std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }
// An invalid date becomes an empty Val rather than empty text, for columns such as TermDate or
// DelDate that have no date yet.
Val when(const QDate& d) { return d.isValid() ? Val(iso(d)) : Val(); }
std::string num(int64_t v) { return std::to_string(v); }
// The last four digits are zero-padded, so a draw of 42 gives "(417) 555-0042".
std::string phone(Rng& r) { return "(417) 555-" + QStringLiteral("%1").arg(r.between(0, 9999), 4, 10, QLatin1Char('0')).toStdString(); }

// A lease's own figures as the lease page prices them: the MSRP, the residual
// value at its percentage of it, and the money-factor payment on the
// capitalized cost (taxes in it) with the money factor of the rate.
constexpr double kLeaseResidualPct = 55.0;
// The MSRP is the price plus 8%: a 20000.00 price gives 21600.00.
double leaseMsrp(double price) { return cents(price * 1.08); }
// 55% of that MSRP: a 20000.00 price gives 11880.00.
double leaseResidual(double price) { return cents(leaseMsrp(price) * kLeaseResidualPct / 100.0); }
// A 6% rate gives a money factor of 0.0025.
double moneyFactor(double apr) { return apr / 2400.0; }

// Level payment that pays off amount over term months; term must be above zero.
double monthlyPayment(double amount, double apr, int term)
{
    const double r = apr / 1200.0;
    // A zero rate would divide by zero below, so the amount is split evenly instead.
    if (r <= 0)
        return cents(amount / term);
    // Annuity formula with r the monthly rate: 10000 at 12% over 12 months gives r = 0.01 and a
    // payment of 888.49.
    return cents(amount * r / (1.0 - std::pow(1.0 + r, -term)));
}

// Holds indexes into the names tables rather than text; names and addresses are rebuilt from them
// whenever a row is written, so a person can be looked up again in people_ by customer id.
struct Person {
    int last = 0, first = 0, street = 0, number = 0, town = 0;
    QDate dob;
    bool business = false;
};

// Job 1 holds a sales desk and is what rep() returns; the job 2 hire is kept in managers_. A term
// date that is not valid means still employed.
struct Employee {
    int id = 0, co = 0, job = 1;
    QDate start, term;
};

// How a deal is paid; it decides the down payment, rate and term, and whether an in-house account
// is planned.
enum class Kind { Cash, Bank, InHouse, Lease, Wholesale };

// One unit of stock, known by its index in vehicles_; its stock number is only given in
// writeVehicles, after the simulation.
struct Vehicle {
    int co = 1, model = 0, year = 0, color = 0, origMiles = 0, miles = 0;
    // sold stays invalid while the vehicle is unsold at the end; pendingDeal is the day of a deal
    // not yet delivered.
    QDate stk, sold, pendingDeal;
    double acv = 0, retail = 0, costAdjust = 0;
    int source = 0; // 0 bought, 1 trade-in, 2 repossessed
    int prevOwner = 0, purchFrom = 0, floorVendor = 0, soldTo = 0, rep = 0;
    // 1 on the lot, 2 delivered, 0 a trade-in that arrives only when its pending deal is
    // delivered; written as InventType.
    int status = 1;
    bool wholesale = false;
    std::string stock;
};

// How an in-house account runs: its schedule and what ends it.
struct AccountPlan {
    // amount is the sum financed, and payment the level installment that amortizes it at apr over
    // term months.
    double amount = 0, apr = 0, payment = 0;
    int term = 0;
    QDate firstDue;
    int endsAt = 0;   // installment at which the account ended early; 0 none
    int how = 0;      // 0 runs out, 1 write-off, 2 repossession, 3 paid off early
    // Index into vehicles_ of the repossessed unit; stays -1 unless the account is repossessed and
    // the vehicle comes back within the end.
    int repoVehicle = -1;
};

// A deal before its number is known: vehicle and trade are indexes into vehicles_, buyer and
// cobuyer customer ids, account an index into plans_, and pending is 0 delivered, -1 pending or -2
// a quote.
struct Deal {
    int co = 1, pending = 0, vehicle = -1, trade = -1, buyer = 0, cobuyer = 0, rep1 = 0, rep2 = 0;
    QDate date;
    Kind kind = Kind::Cash;
    int bank = 0, warranty = 0, lienholder = 0, memo = 0, batch = 0;
    double price = 0, allowance = 0, payoff = 0, cod = 0, admin = 0, title = 0, taxRate = 0, tax = 0;
    double apr = 0, buyRate = 0, payment = 0, reserve = 0, warrSell = 0, warrCost = 0;
    int term = 0, warrTerm = 0, warrMiles = 0;
    int notes = 0; // pick-up payment lines
    int account = -1;
    // Creation order, which breaks ties between deals of the same day so that their numbers are
    // repeatable.
    int seq = 0;
};

// A lease's capitalized cost: the price and what is financed with it, less
// the cash down and the net trade.
double leaseCap(const Deal& d)
{
    // Example: price 20000, admin 299, title 14.50, tax 1620 and 1000 down with no trade give a
    // capitalized cost of 20933.50; a payoff larger than the allowance raises it.
    return cents(d.price + d.warrSell + d.admin + d.title + d.tax - (d.cod + d.allowance - d.payoff));
}

// The payment a lease's own figures give: the depreciation plus the rent of
// the money factor, on the capitalized cost.
double leasePayment(const Deal& d)
{
    const double cap = leaseCap(d);
    const double residual = leaseResidual(d.price);
    // Continuing with 20933.50, a residual of 11880, 36 months and 6%: (20933.50 - 11880) / 36 is
    // 251.49 and (20933.50 + 11880) * 0.0025 is 82.03, a payment of 333.52.
    return cents((cap - residual) / d.term + (cap + residual) * moneyFactor(d.apr));
}

// Targets after scaling: customers is both a cap and a fill target, while the others shape the
// simulation's draws rather than fix exact counts.
struct Sizes {
    int vehicles, customers, accounts, payments, history;
};

// A negative given count means none was asked for: the ten-year figure is taken in proportion to
// the years, then multiplied by the scale and rounded, never below zero. For 5 years at scale 0.1,
// a ten-year 50000 gives 2500.
int scaled(int given, int tenYears, const DatasetOptions& o)
{
    const double base = given >= 0 ? given : tenYears * o.years / 10.0;
    return std::max(0, int(std::lround(base * o.scale)));
}

class Generator {
public:
    // A missing end means today; years below 1 count as 1, and the added day makes the span end on
    // end_ and cover exactly that many years.
    Generator(const QString& folder, const DatasetOptions& o)
        : folder_(folder), opt_(o), rng_(o.seed)
    {
        end_ = o.end.isValid() ? o.end : QDate::currentDate();
        start_ = end_.addYears(-std::max(1, o.years)).addDays(1);
        size_ = {scaled(o.vehicles, 50000, o), scaled(o.customers, 50000, o), scaled(o.accounts, 5000, o),
                 scaled(o.payments, 300000, o), scaled(o.history, 100000, o)};
    }
    // Closes all five handles, also after a failed run; closing a null handle does nothing, and
    // closing a connection inside an open transaction rolls that transaction back.
    ~Generator()
    {
        for (sqlite3* db : {main_, sys_, credit_, features_, amort_})
            sqlite3_close(db);
    }

    // The order of the steps matters: employees and vendors must exist before simulate draws
    // representatives and lenders, simulate settles every sale before writeVehicles numbers the
    // stock, and writeDeals needs those stock numbers.
    void run()
    {
        main_ = open(schema::DbFile::Main);
        sys_ = open(schema::DbFile::System);
        credit_ = open(schema::DbFile::Credit);
        features_ = open(schema::DbFile::Features);
        amort_ = open(schema::DbFile::Amort);
        for (sqlite3* db : {main_, sys_, credit_, features_, amort_})
            Exec(db, "BEGIN");
        // Customers are written the moment they are first drawn, during simulate and afterwards,
        // so this writer must live across the whole run.
        customersW_ = std::make_unique<TableWriter>(
            main_, "Customers",
            QStringList{"Cust_ID", "Co_Link", "Last/CoName", "FirstName", "MiddleName", "Address", "City", "State",
                        "ZipCode", "County", "LegalAddress", "LegalCity", "HPhone", "WPhone", "SocSec", "LicenseNum",
                        "DOB", "Txt1", "Txt2", "Int1", "Amt1", "Email"});
        companies();
        employees();
        vendors();
        simulate();
        // Tops the customers up to the target once the deals have drawn theirs.
        fillCustomers();
        writeVehicles();
        writeDeals();
        prospects();
        creditApplications();
        systemRows();
        for (sqlite3* db : {main_, sys_, credit_, features_, amort_})
            Exec(db, "COMMIT");
    }

    // Filled by the steps as they write; GenerateDataFolder copies it out after run returns.
    DatasetCounts counts;

private:
    // Opens read-write without creating, so the file must already exist; a failure throws
    // GenError, which leads GenerateDataFolder to remove the files.
    sqlite3* open(schema::DbFile f)
    {
        sqlite3* db = nullptr;
        const QByteArray path = QFile::encodeName(QDir(folder_).filePath(schema::fileName(f)));
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            throw GenError("cannot open " + path.toStdString());
        }
        // A fresh file that is removed when anything fails: no journal needed.
        Exec(db, "PRAGMA journal_mode=OFF");
        Exec(db, "PRAGMA synchronous=OFF");
        return db;
    }

    // ---- people --------------------------------------------------------

    Person person(bool business = false)
    {
        // Indexes are drawn within the sizes of the names tables; the birth date falls 19 to 80
        // years, plus up to 364 days, before the end.
        Person p;
        p.last = int(rng_.next() % names::kLast.size());
        p.first = int(rng_.next() % names::kFirst.size());
        p.street = int(rng_.next() % names::kStreets.size());
        p.number = rng_.between(100, 9899);
        p.town = int(rng_.next() % names::kTowns.size());
        p.dob = end_.addYears(-rng_.between(19, 80)).addDays(-rng_.between(0, 364));
        p.business = business;
        return p;
    }

    std::string lastName(const Person& p) const
    {
        return p.business ? std::string(names::kLast[p.last]) + " AUTO SALES" : names::kLast[p.last];
    }
    std::string address(const Person& p) const
    {
        return num(p.number) + " " + names::kStreets[p.street];
    }

    // A new customer while the set has room for one, else one already known.
    int customer(int co, bool business = false)
    {
        // Once the target is reached, an existing customer is reused and no row is written; the
        // people_ check still lets a zero target create the first one. Ids run from kFirstCustomer
        // in creation order, so id - kFirstCustomer indexes people_.
        if (int(people_.size()) >= size_.customers && !people_.empty())
            return kFirstCustomer + int(rng_.next() % people_.size());
        const Person p = person(business);
        const int id = kFirstCustomer + int(people_.size());
        people_.push_back(p);
        const names::Town& t = names::kTowns[p.town];
        const std::string last = lastName(p);
        const std::string first = p.business ? "" : names::kFirst[p.first];
        // Business customers get no first or middle name, social security number, license or birth
        // date. The number is built from the id's digits: id 12345 gives "945-23-2345".
        customersW_->row({id, co, last, first, p.business ? "" : std::string(1, char('A' + id % 26)), address(p),
                          t.city, "MO", t.zip, t.county, "", "", phone(rng_), phone(rng_),
                          p.business ? std::string() : QStringLiteral("9%1-%2-%3").arg(id % 100, 2, 10, QLatin1Char('0'))
                                                               .arg(id / 100 % 100, 2, 10, QLatin1Char('0'))
                                                               .arg(id % 10000, 4, 10, QLatin1Char('0')).toStdString(),
                          p.business ? std::string() : "M" + num(100000000 + id), p.business ? Val() : when(p.dob),
                          "", "", -1, 0.0,
                          rng_.chance(0.35) && !p.business
                              ? Val(QString::fromLatin1(names::kFirst[p.first]).toLower().toStdString() + "."
                                    + QString::fromLatin1(names::kLast[p.last]).toLower().toStdString() + num(id)
                                    + "@example.com")
                              : Val()});
        ++counts.customers;
        return id;
    }

    void fillCustomers()
    {
        // Nine in ten of the extra customers belong to company 1.
        while (int(people_.size()) < size_.customers)
            customer(rng_.chance(0.9) ? 1 : rng_.between(1, opt_.companies));
    }

    // ---- companies, employees, vendors ---------------------------------

    void companies()
    {
        // One row per company from 1 to opt_.companies; the same 350 pack is also kept in packs_,
        // indexed by company - 1, for the vehicles and for each deal's profit.
        TableWriter w(main_, "Company",
                      {"Co_ID", "Name", "Address", "City", "State", "ZipCode", "Phone", "Fax", "Dlr_Num", "FedTax_ID",
                       "AdminFees", "Pack", "Exp1", "Exp2", "Int1", "ActiveCo", "County", "EMail"});
        static const char* const kNames[] = {"PREMIER AUTO SALES", "OZARK MOTOR COMPANY", "VALLEY CAR CENTER",
                                             "HILLTOP AUTO MART"};
        for (int co = 1; co <= opt_.companies; ++co) {
            const names::Town& t = names::kTowns[std::size_t(co - 1) % names::kTowns.size()];
            // The first four companies take the fixed names; any further company is numbered.
            const std::string name = co <= 4 ? kNames[co - 1] : "AUTO SALES LOT " + num(co);
            w.row({co, name, num(1000 + 37 * co) + " S Glenstone Ave", t.city, "MO", t.zip, phone(rng_), phone(rng_),
                   "D-" + num(20000 + co), "43-" + num(1000000 + co), 299.0, 350.0, "", "14.50", 0, co == 1 ? -1 : 0,
                   t.county, "sales" + num(co) + "@dealer.example"});
            packs_.push_back(350.0);
        }
        counts.companies = w.count();
    }

    // Each company keeps a number of sales desks, each held by one
    // salesperson after another; a manager and a finance manager serve the
    // whole span.
    void employees()
    {
        TableWriter w(main_, "Employees",
                      {"Emp_ID", "Co_Link", "LName", "FName", "MName", "Address", "City", "State", "ZipCode", "HPhone",
                       "SocSec", "DOB", "Job", "Active", "StartDate", "TermDate", "CommRate", "FinComm%", "WarrComm%",
                       "LAHComm%", "Cur1", "Cur2"});
        int id = 0;
        // Ids are handed out from 1 in push order, so staff_[id - 1] is that employee in rep().
        auto add = [&](int co, int job, const QDate& from, const QDate& to) {
            Employee e{++id, co, job, from, to};
            const Person p = person();
            const names::Town& t = names::kTowns[p.town];
            const double comm = job == 1 ? 25 : job == 2 ? 20 : 0;
            w.row({e.id, co, names::kLast[p.last], names::kFirst[p.first], "", address(p), t.city, "MO", t.zip,
                   phone(rng_), "900-55-" + num(2000 + e.id), when(p.dob), job, to.isValid() ? 0 : -1, when(from),
                   when(to), comm, job == 3 ? 10.0 : 0.0, job == 3 ? 10.0 : 0.0, job == 3 ? 10.0 : 0.0, 0.0, 0.0});
            staff_.push_back(e);
            return e.id;
        };
        // Sized one above the company count so that company numbers, which start at 1, index them
        // directly; slot 0 stays empty.
        desks_.assign(std::size_t(opt_.companies) + 1, {});
        managers_.assign(std::size_t(opt_.companies) + 1, 0);
        for (int co = 1; co <= opt_.companies; ++co) {
            // Opening before the set's start means every desk already has a holder on the first
            // day.
            const QDate opened = start_.addDays(-rng_.between(30, 400));
            add(co, 4, opened, {});
            managers_[co] = add(co, 2, opened, {});
            add(co, 3, opened, {});
            const int desks = co == 1 ? 6 : 3;
            for (int d = 0; d < desks; ++d) {
                std::vector<int> holders;
                QDate from = opened;
                // Each holder stays 300 to 1800 days and the next starts the day after, so the
                // desk is covered without gaps; the holder whose span reaches past the end gets no
                // term date and stays active.
                while (from <= end_) {
                    const QDate to = from.addDays(rng_.between(300, 1800));
                    holders.push_back(add(co, 1, from, to > end_ ? QDate() : to));
                    from = to.addDays(1);
                }
                desks_[co].push_back(holders);
            }
        }
        counts.employees = w.count();
    }

    // The salesperson at one of the company's desks on a day.
    int rep(int co, const QDate& day)
    {
        // Takes a random desk, then the holder on duty that day; if none covers the day, the
        // desk's last holder is used.
        const auto& holders = desks_[co][rng_.next() % desks_[co].size()];
        for (int id : holders) {
            const Employee& e = staff_[std::size_t(id - 1)];
            if (e.start <= day && (!e.term.isValid() || day <= e.term))
                return id;
        }
        return holders.back();
    }

    void vendors()
    {
        TableWriter w(main_, "Vendors",
                      {"Vend_ID", "Co_Link", "VendType", "Name", "Address", "City", "State", "ZipCode", "Phone", "Fax",
                       "AcctNo", "GovCode", "Active", "Comment", "BnkReserve", "BnkVSI", "InsLife", "InsAH",
                       "FloorLimit", "FloorDays", "FloorInt", "MarkUp"});
        // Vendor type, how many to make, the name suffix, and the list that keeps their ids for
        // later picks.
        struct Group {
            int type, count;
            const char* suffix;
            std::vector<int>* ids;
        };
        // Ids are consecutive from kFirstVendor in this order, so the 12 banks are 50 to 61, the
        // floor plans 62 to 64 and so on, 63 vendors in all.
        const Group groups[] = {{2, 12, "BANK", &lenders_},          {0, 3, "FLOOR PLAN", &floorPlans_},
                                {1, 2, "CREDIT INSURANCE", &brokers_}, {3, 6, "WARRANTY", &warranties_},
                                {4, 25, "AUTO SERVICE", &services_},  {4, 4, "AUTO AUCTION", &auctions_},
                                {6, 8, "INSURANCE AGENCY", &agents_}, {7, 3, "GAP PROTECTION", &gaps_}};
        int id = kFirstVendor;
        for (const Group& g : groups) {
            for (int k = 0; k < g.count; ++k, ++id) {
                const names::Town& t = names::kTowns[rng_.next() % names::kTowns.size()];
                // Names cycle through the vendor words by id; a number is added once k passes the
                // word count, and names are cut to 50 characters.
                const std::string name = std::string(names::kVendorWords[std::size_t(id) % names::kVendorWords.size()])
                    + " " + g.suffix + (k >= int(names::kVendorWords.size()) ? " " + num(k) : "");
                w.row({id, 0, g.type, name.substr(0, 50), num(rng_.between(10, 9999)) + " Commerce Pkwy", t.city, "MO",
                       t.zip, phone(rng_), phone(rng_), "ACCT-" + num(id), "", -1, "", g.type == 2 ? 2.0 : 0.0,
                       g.type == 2 ? 15.0 : 0.0, 40.0, 40.0, g.type == 0 ? 500000.0 : 0.0, 120,
                       g.type == 0 ? 6.5 : 0.0, g.type == 3 ? 400.0 : 0.0});
                g.ids->push_back(id);
            }
        }
        // The shipped broker is added after the rows, so it gets no vendor row here, and it is
        // skipped below when rates are written.
        brokers_.push_back(kBroker);
        counts.vendors = w.count();
        // Every broker has its rates for each term up to seven years.
        QStringList cols{"Co_Link", "TermMos"};
        // SL1 to SL5 and JL1 to JL5, then AH1 to AH8 and JAH1 to JAH8: 26 rate columns, the count
        // the row loop fills.
        for (const char* p : {"SL", "JL"})
            for (int i = 1; i <= 5; ++i)
                cols << QStringLiteral("%1%2").arg(QLatin1String(p)).arg(i);
        for (const char* p : {"AH", "JAH"})
            for (int i = 1; i <= 8; ++i)
                cols << QStringLiteral("%1%2").arg(QLatin1String(p)).arg(i);
        TableWriter rates(main_, "LAHIns", cols);
        for (int broker : brokers_) {
            if (broker == kBroker)
                continue; // the new set's broker keeps the rates it ships with
            for (int term = 1; term <= 84; ++term) {
                std::vector<Val> row{broker, term};
                for (int k = 0; k < 26; ++k)
                    row.emplace_back(std::round((0.4 + term * 0.02 + k * 0.05) * 10000.0) / 10000.0);
                rates.row(row);
            }
        }
    }

    // ---- the business, day by day --------------------------------------

    int newVehicle(int co, const QDate& stk, int source)
    {
        // Age is exponential with a mean of 4 years, capped at 15. The value falls 14% a year and
        // with mileage, the mileage factor not below 0.35; ACV is 72-85% of it in steps of 25, and
        // retail 105-118% rounded to hundreds less 5 (12300 becomes 12295), at least 1995.
        Vehicle v;
        v.co = co;
        v.stk = stk;
        v.source = source;
        v.model = int(rng_.next() % names::kModels.size());
        const int age = std::min(15, int(rng_.expo(4.0)));
        v.year = stk.year() - age;
        v.color = int(rng_.next() % names::kColors.size());
        v.origMiles = std::max(50, int(age * rng_.uniform(8000, 16000) + rng_.between(0, 3000)));
        const double value = names::kModels[std::size_t(v.model)].newPrice * std::pow(0.86, age)
            * std::max(0.35, 1.0 - v.origMiles / 400000.0);
        v.acv = std::round(value * rng_.uniform(0.72, 0.85) / 25.0) * 25.0;
        v.retail = std::max(1995.0, std::round(value * rng_.uniform(1.05, 1.18) / 100.0) * 100.0 - 5.0);
        // Only bought vehicles have a seller: 70% an auction, otherwise a service vendor, and 30%
        // of them are floor-planned.
        if (source == 0) {
            v.purchFrom = rng_.chance(0.7) ? rng_.pick(auctions_) : rng_.pick(services_);
            if (rng_.chance(0.3))
                v.floorVendor = rng_.pick(floorPlans_);
        }
        vehicles_.push_back(v);
        // The returned index stays valid, but the push may move the vector, so references into
        // vehicles_ taken before this call must not be used after it.
        return int(vehicles_.size()) - 1;
    }

    struct SaleEvent {
        int julian, seq, vehicle;
        // Earlier day first, then earlier scheduling, so the order in which sales are handled does
        // not depend on how the heap treats ties.
        bool operator>(const SaleEvent& o) const { return julian != o.julian ? julian > o.julian : seq > o.seq; }
    };

    void scheduleSale(int v, double meanDays)
    {
        Vehicle& veh = vehicles_[std::size_t(v)];
        // Sold at least 3 days after stocking; a date beyond the end leaves the vehicle unsold,
        // and nothing is queued.
        veh.sold = veh.stk.addDays(3 + int(rng_.expo(meanDays)));
        if (veh.sold <= end_)
            sales_.push({int(veh.sold.toJulianDay()), eventSeq_++, v});
        else
            veh.sold = QDate();
    }

    int companyOf()
    {
        if (opt_.companies <= 1)
            return 1;
        // With several companies, 85% of the draws go to company 1.
        return rng_.chance(0.85) ? 1 : rng_.between(2, opt_.companies);
    }

    void simulate()
    {
        // Trade-ins and repossessions add to the vehicles bought.
        const int bought = std::max(1, int(size_.vehicles / 1.37));
        // In-house deals are drawn with a chance of accounts / expectedRetail_, so this estimates
        // how many retail deals the vehicles make.
        expectedRetail_ = std::max(1.0, size_.vehicles * 0.87);
        // Days in the span, both ends included.
        const int span = int(start_.daysTo(end_)) + 1;
        vehicles_.reserve(std::size_t(bought) * 2 + 16);
        std::vector<std::pair<int, int>> arrivals; // (day, company)
        for (int i = 0; i < bought; ++i)
            arrivals.push_back({rng_.between(0, span - 1), companyOf()});
        // Sorting by day makes the bought vehicles enter vehicles_ in arrival order.
        std::sort(arrivals.begin(), arrivals.end());
        for (const auto& [day, co] : arrivals)
            scheduleSale(newVehicle(co, start_.addDays(day), 0), 55.0);
        // Each sale can queue more (a trade-in sold 45 days later on average, a repossession 20),
        // always later than the current day, so the loop handles every sale in date order until
        // none is left within the end.
        while (!sales_.empty()) {
            const SaleEvent e = sales_.top();
            sales_.pop();
            sell(e.vehicle, QDate::fromJulianDay(e.julian), 0);
        }
        // What is still on the lot; some of it is promised in a deal not yet delivered.
        for (int v = 0, n = int(vehicles_.size()); v < n; ++v) {
            Vehicle& veh = vehicles_[std::size_t(v)];
            if (veh.sold.isValid())
                continue;
            veh.status = 1;
            ++counts.inStock;
            if (rng_.chance(0.06)) {
                // A pending deal falls within the last 20 days, but never before the vehicle was
                // stocked.
                const QDate day = std::max(veh.stk, end_.addDays(-rng_.between(0, 20)));
                sell(v, day, -1);
            }
        }
        // Quotes need every vehicle's final sale date and status, so they are made after all
        // sales.
        quotes();
        // A deal's number is its position after this sort plus 1, so date, then creation order,
        // fixes the numbering that writeDeals and prospects use.
        std::sort(deals_.begin(), deals_.end(), [](const Deal& a, const Deal& b) {
            return a.date != b.date ? a.date < b.date : a.seq < b.seq;
        });
        // Each vehicle is delivered at most once, so SoldTo is the buyer of that one deal.
        for (std::size_t i = 0; i < deals_.size(); ++i) {
            const Deal& d = deals_[i];
            if (d.pending == 0)
                vehicles_[std::size_t(d.vehicle)].soldTo = d.buyer;
        }
    }

    // A deal on vehicle `v`: delivered (0), pending (-1) or a quote (-2).
    void sell(int v, const QDate& day, int pending)
    {
        Deal d;
        d.co = vehicles_[std::size_t(v)].co;
        d.date = day;
        d.pending = pending;
        d.vehicle = v;
        d.seq = dealSeq_++;
        // Representatives are drawn from the desks of the vehicle's company on the deal day.
        d.rep1 = rep(d.co, day);
        if (rng_.chance(0.15))
            d.rep2 = rep(d.co, day);
        if (d.rep2 == d.rep1)
            d.rep2 = 0;
        d.admin = 299;
        d.title = 14.5;
        d.taxRate = 8.1;
        // New vehicles (trade-ins, repossessions) grow the list: look the sold
        // one up again after each.
        auto veh = [this, v]() -> Vehicle& { return vehicles_[std::size_t(v)]; };
        const double u = rng_.unit();
        // The in-house share is accounts over expected retail deals, at most a half: 5000 over
        // 43500 gives about 11.5%.
        const double inHouse = std::min(0.5, size_.accounts / expectedRetail_);
        // Delivered repossessions go wholesale 70% of the time and other delivered deals 7%;
        // otherwise u below 0.11 gives a lease, so pending deals under 0.07 also become leases.
        if ((veh().source == 2 && pending == 0 && rng_.chance(0.7)) || (pending == 0 && u < 0.07))
            d.kind = Kind::Wholesale;
        else if (u < 0.11)
            d.kind = Kind::Lease;
        else if (pending == 0 && rng_.chance(inHouse))
            d.kind = Kind::InHouse;
        else
            d.kind = rng_.chance(0.3) ? Kind::Cash : Kind::Bank;
        if (d.kind == Kind::Wholesale) {
            // Up to 40 business buyers are made for wholesale; after that they are reused.
            if (wholesaleBuyers_.size() < 40)
                wholesaleBuyers_.push_back(customer(d.co, true));
            d.buyer = rng_.pick(wholesaleBuyers_);
            // Deals of the same day share a batch, with a 20% chance of starting a new one;
            // lastBatchDay_ starts invalid, so the first wholesale deal opens batch 1.
            if (day != lastBatchDay_ || rng_.chance(0.2))
                ++batch_;
            lastBatchDay_ = day;
            d.batch = batch_;
            d.price = std::round(veh().acv * rng_.uniform(0.95, 1.15) / 25.0) * 25.0;
            d.admin = 0;
            d.title = 0;
            d.taxRate = 0;
            veh().wholesale = true;
        } else {
            // Most buyers are new; some come back for their next vehicle.
            d.buyer = rng_.chance(0.85) || people_.empty() ? customer(d.co)
                                                           : kFirstCustomer + int(rng_.next() % people_.size());
            if (rng_.chance(0.22))
                d.cobuyer = customer(d.co);
            d.price = std::round(veh().retail * rng_.uniform(0.9, 1.0) / 5.0) * 5.0;
            if (rng_.chance(0.3)) {
                // The buyer's own vehicle comes in on the deal.
                const int t = newVehicle(d.co, day, 1);
                Vehicle& trade = vehicles_[std::size_t(t)];
                trade.prevOwner = d.buyer;
                d.trade = t;
                d.allowance = std::round(trade.acv * rng_.uniform(1.0, 1.15) / 25.0) * 25.0;
                if (rng_.chance(0.35)) {
                    // The payoff is 30% to 110% of the allowance, so it can exceed the allowance.
                    d.payoff = std::round(d.allowance * rng_.uniform(0.3, 1.1));
                    d.lienholder = rng_.pick(lenders_);
                }
                // A delivered deal's trade goes on sale; a pending deal's trade waits as incoming,
                // with no sale date.
                if (pending == 0)
                    scheduleSale(t, 45.0);
                else if (pending == -1) {
                    trade.status = 0; // comes in when the deal is delivered
                    trade.sold = QDate();
                    ++counts.incoming;
                }
            }
            // Warranties go only on deals other than cash, at a mark-up of 300 to 1200 over cost;
            // the term in months gives the miles, 24000 for 24 months.
            if (d.kind != Kind::Cash && rng_.chance(0.35)) {
                d.warranty = rng_.pick(warranties_);
                d.warrCost = std::round(rng_.uniform(400, 1200));
                d.warrSell = d.warrCost + std::round(rng_.uniform(300, 1200));
                d.warrTerm = rng_.pick(std::array{12, 24, 36, 48});
                d.warrMiles = d.warrTerm * 1000;
            }
        }
        // Tax is on the price less the allowance: 15000 with a 4000 allowance at 8.1% gives
        // 891.00.
        const double taxable = std::max(0.0, d.price - d.allowance);
        d.tax = cents(taxable * d.taxRate / 100.0);
        // What the buyer owes in all; the cash down and the financed part are split from it below.
        const double due = d.price + d.tax + d.admin + d.title + d.warrSell - d.allowance + d.payoff;
        switch (d.kind) {
        case Kind::Cash:
        case Kind::Wholesale: d.cod = cents(due); break;
        case Kind::Bank: {
            d.bank = rng_.pick(lenders_);
            // The down payment is 500 to 4000 in hundreds, at most half of what is due.
            d.cod = cents(std::min(due * 0.5, std::round(rng_.uniform(500, 4000) / 100.0) * 100.0));
            d.apr = std::round(rng_.uniform(3.9, 16.9) * 100.0) / 100.0;
            d.buyRate = std::max(1.0, d.apr - rng_.uniform(0.5, 2.5));
            d.term = rng_.pick(std::array{36, 48, 60, 66, 72});
            d.payment = monthlyPayment(due - d.cod, d.apr, d.term);
            // The reserve is 75% of the spread between rate and buy rate on the financed amount:
            // 20000 at 10% with a buy rate of 8% gives 300.00.
            d.reserve = cents((due - d.cod) * (d.apr - d.buyRate) / 100.0 * 0.75);
            break;
        }
        case Kind::InHouse: {
            d.bank = kInHouse;
            // A trade worth about the sale leaves too little to finance: the
            // dealer then takes no down payment and allows that much less
            // for the trade, so at least $500 is financed.
            d.cod = cents(std::max(0.0, std::min(due * 0.4, std::round(rng_.uniform(800, 3000) / 100.0) * 100.0)));
            double dueNow = due;
            // For example, with 200 due, the allowance drops by 300, which raises the taxable
            // amount, so what is due comes to at least 500.
            if (dueNow - d.cod < 500) {
                d.cod = 0;
                d.allowance = std::max(0.0, d.allowance - (500 - dueNow));
                d.tax = cents(std::max(0.0, d.price - d.allowance) * d.taxRate / 100.0);
                dueNow = d.price + d.tax + d.admin + d.title + d.warrSell - d.allowance + d.payoff;
            }
            const double owed = cents(dueNow - d.cod);
            d.apr = rng_.pick(std::array{18.0, 21.0, 24.0, 24.99, 29.9});
            // The term centres on payments per account, at least 12: 300000 payments over 5000
            // accounts gives 48, 60 or 72 months.
            const int avg = size_.accounts > 0 ? std::max(12, size_.payments / size_.accounts) : 36;
            d.term = std::max(6, avg + rng_.pick(std::array{-12, 0, 12}));
            d.payment = monthlyPayment(owed, d.apr, d.term);
            AccountPlan a;
            a.amount = cents(owed);
            a.apr = d.apr;
            a.term = d.term;
            a.payment = d.payment;
            // The first installment is due 30 days after the sale.
            a.firstDue = day.addDays(30);
            // About 8% of accounts end in repossession, 4% in a write-off and 18% in an early
            // payoff; the rest run their term.
            const double w = rng_.unit();
            if (w < 0.08)
                a.how = 2, a.endsAt = rng_.between(3, std::max(3, d.term * 6 / 10));
            else if (w < 0.12)
                a.how = 1, a.endsAt = rng_.between(2, std::max(2, d.term / 2));
            else if (w < 0.3)
                a.how = 3, a.endsAt = rng_.between(6, std::max(6, d.term - 1));
            if (a.how == 2) {
                // The vehicle comes back 45 days after the installment at which the account ended;
                // only when that day is within the end is a vehicle made.
                const QDate back = a.firstDue.addMonths(a.endsAt - 1).addDays(45);
                if (back <= end_) {
                    // The vehicle comes back and is sold again, mostly at the auction.
                    const int r = newVehicle(d.co, back, 2);
                    Vehicle& repo = vehicles_[std::size_t(r)];
                    repo.model = veh().model;
                    repo.year = veh().year;
                    // It keeps the sold vehicle's model and year, gains 1200 miles per
                    // installment, and is valued at 60% of the sold vehicle's ACV.
                    repo.origMiles = veh().origMiles + 1200 * a.endsAt;
                    repo.acv = std::round(veh().acv * 0.6 / 25.0) * 25.0;
                    a.repoVehicle = r;
                    scheduleSale(r, 20.0);
                }
            }
            // The account is tied to the deal by index; writeDeals writes it under the deal's
            // number.
            d.account = int(plans_.size());
            plans_.push_back(a);
            break;
        }
        case Kind::Lease:
            d.bank = rng_.pick(lenders_);
            d.term = 36;
            d.apr = std::round(rng_.uniform(3.0, 9.0) * 100.0) / 100.0;
            d.cod = std::round(rng_.uniform(0, 2000) / 100.0) * 100.0;
            // Enough cash down to lower the payment, never so much that the
            // capitalized cost falls below the residual value.
            d.cod = std::min(d.cod, std::round(d.price * 0.1 / 100.0) * 100.0);
            // Nor does a trade worth more than the car's use over the lease:
            // no cash down then, and the dealer allows that much less for
            // the trade, so a tenth of the price is always to be paid off.
            if (const double least = leaseResidual(d.price) + d.price * 0.1; leaseCap(d) < least) {
                d.cod = 0;
                if (const double missing = least - leaseCap(d); missing > 0) {
                    // Whole dollars are taken off the allowance, and the tax is recomputed on the
                    // larger taxable amount.
                    d.allowance = std::max(0.0, std::floor(d.allowance - missing));
                    d.tax = cents(std::max(0.0, d.price - d.allowance) * d.taxRate / 100.0);
                }
            }
            // Priced after any change above, so the payment follows from the figures stored for
            // the lease.
            d.payment = leasePayment(d);
            break;
        }
        // Only delivered cash deals take pick-up notes, 40% of them.
        if (d.kind == Kind::Cash && pending == 0 && rng_.chance(0.4))
            d.notes = rng_.between(1, 4); // part of the cash down comes later
        if (pending == 0) {
            veh().status = 2;
            veh().sold = day;
            // Delivered miles are the stocked miles plus 5 to 300.
            veh().miles = veh().origMiles + rng_.between(5, 300);
            veh().rep = d.rep1;
        } else if (pending == -1) {
            veh().pendingDeal = day;
        }
        deals_.push_back(d);
    }

    void quotes()
    {
        // Quotes number 4% of the deals; draws that are skipped make none, so fewer may result.
        const int n = int(deals_.size() * 0.04);
        for (int i = 0; i < n; ++i) {
            const int v = int(rng_.next() % vehicles_.size());
            const Vehicle& veh = vehicles_[std::size_t(v)];
            // A quote falls between stocking and the day before the sale, or the end for vehicles
            // still unsold; incoming trade-ins and vehicles sold on their stocking day get none.
            const QDate last = veh.sold.isValid() ? veh.sold.addDays(-1) : end_;
            if (last < veh.stk || veh.status == 0)
                continue;
            const QDate day = veh.stk.addDays(rng_.between(0, int(veh.stk.daysTo(last))));
            Deal d;
            d.co = veh.co;
            d.date = day;
            d.pending = -2;
            d.vehicle = v;
            d.seq = dealSeq_++;
            d.rep1 = rep(d.co, day);
            d.buyer = customer(d.co);
            d.kind = rng_.chance(0.5) ? Kind::Cash : Kind::Bank;
            d.price = veh.retail;
            d.admin = 299;
            d.title = 14.5;
            d.taxRate = 8.1;
            d.tax = cents(d.price * d.taxRate / 100.0);
            // Bank quotes use fixed terms: 1000 down, 9.9% over 60 months.
            if (d.kind == Kind::Bank) {
                d.bank = rng_.pick(lenders_);
                d.apr = 9.9;
                d.term = 60;
                d.cod = 1000;
                d.payment = monthlyPayment(d.price + d.tax + d.admin + d.title - d.cod, d.apr, d.term);
            }
            deals_.push_back(d);
        }
    }

    // ---- writing -----------------------------------------------------------

    void writeVehicles()
    {
        // Stock numbers follow the order vehicles came in, per company.
        std::vector<int> order(vehicles_.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        // stable_sort keeps creation order among vehicles stocked the same day, so the numbering
        // is repeatable; each company counts from 1001.
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return vehicles_[std::size_t(a)].stk < vehicles_[std::size_t(b)].stk; });
        std::vector<int> next(std::size_t(opt_.companies) + 1, 1001);
        for (int i : order) {
            Vehicle& v = vehicles_[std::size_t(i)];
            v.stock = num(next[std::size_t(v.co)]++);
        }
        // The company's last stock number given.
        for (int co = 1; co <= opt_.companies; ++co) {
            // Exp1 gets the last number given: 250 vehicles give "1250".
            const std::string sql = "UPDATE [Company] SET [Exp1] = '" + num(next[std::size_t(co)] - 1)
                + "' WHERE [Co_ID] = " + num(co);
            Exec(main_, sql.c_str());
        }

        QStringList cols{"Co_Link", "StkNum", "OrigMiles", "Miles", "InventType", "StkDate", "Pack", "Year", "Make",
                         "Model", "Type", "Color", "TMU", "ExcessMiles", "Doors", "Cylinders", "VIN", "DOM",
                         "PrevTitle", "TitleState", "PrevOwner", "ACV", "CostAdjust", "Retail", "Retail1", "Options",
                         "Fuel", "Pass", "Trans", "CarTrk", "N/U", "Txt1", "Txt2", "Amt1", "Amt2", "Amt3", "Int1",
                         "Ret/Wsl", "Salvage", "FlrVend_ID", "OrgFloor", "FloorBal", "FloorDate", "DueDate", "RS",
                         "RX", "DetailImage", "ImageSent", "DelDate"};
        // One column per option after the fixed ones; each row appends one flag per option in the
        // same order, so both loops over kOptions must stay aligned.
        for (const auto& o : names::kOptions)
            cols << QString::fromLatin1(o.slot);
        TableWriter inv(main_, "Inventory", cols);
        TableWriter hist(main_, "VehicleHistory",
                         {"Co_Link", "StkNum", "Date", "RefNum", "Description", "Amount", "VendorID", "Amt1", "txt1"});
        TableWriter dmv(sys_, "DMVRecord",
                        {"Co_ID", "Stock#", "Control #", "PrevOwner", "PurchFrom", "SoldTo", "Emp_ID"});
        QStringList stickerCols{"Co_ID", "StkNum", "Price", "Comment", "HwyMPG", "CityMPG", "Std0", "Std1", "Std2",
                                "Opt0", "Opt1", "AK", "AP", "CF", "CI", "PM"};
        TableWriter sticker(sys_, "WSticker", stickerCols);
        TableWriter desc(features_, "Descriptions", {"Stock#", "DescLong", "DescShort"});
        // The VIN alphabet leaves out I, O and Q; sizeof minus 1 skips the terminating null.
        static const char kVinChars[] = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";
        // Average expense rows per vehicle; the fraction becomes the chance of one more, so 2.3
        // gives 2 rows and a 30% chance of a third.
        const double perVehicle = vehicles_.empty() ? 0 : double(size_.history) / double(vehicles_.size());
        int64_t control = 0;
        for (int i : order) {
            Vehicle& v = vehicles_[std::size_t(i)];
            const names::Model& m = names::kModels[std::size_t(v.model)];
            // Expenses between arrival and sale, summed into the cost adjustments.
            const int expenses = int(perVehicle) + (rng_.chance(perVehicle - int(perVehicle)) ? 1 : 0);
            const QDate last = v.sold.isValid() ? v.sold : end_;
            double costAdjust = 0;
            for (int k = 0; k < expenses; ++k) {
                const names::Expense& e = names::kExpenses[rng_.next() % names::kExpenses.size()];
                const double amount = cents(rng_.uniform(e.low, e.high));
                costAdjust += amount;
                // Each expense is dated between stocking and sale, or the end; RefNum uses the
                // running row count, so it is unique.
                hist.row({v.co, v.stock, iso(v.stk.addDays(rng_.between(0, int(v.stk.daysTo(last))))),
                          "RO" + num(100000 + hist.count()), e.description, amount, rng_.pick(services_), 0.0, ""});
            }
            // CostAdjust is the rounded sum of the rows just written, which the cost-adjustment
            // check compares within about a cent.
            v.costAdjust = cents(costAdjust);
            std::string vin;
            for (int k = 0; k < 17; ++k)
                vin += kVinChars[rng_.next() % (sizeof(kVinChars) - 1)];
            // A trade-in names its previous owner; otherwise the text says repossession or auction
            // purchase, or stays empty.
            const std::string prevOwner = v.prevOwner ? lastName(people_[std::size_t(v.prevOwner - kFirstCustomer)])
                                                      : v.source == 2 ? "REPOSSESSION"
                                                      : v.purchFrom   ? "AUCTION PURCHASE"
                                                                      : "";
            const bool floored = v.floorVendor != 0;
            // Miles are shown only once delivered; a floored vehicle starts with its ACV as the
            // floored amount, due 120 days after stocking, and its floor balance drops to zero
            // once it is delivered.
            std::vector<Val> row{v.co, v.stock, v.origMiles, v.status == 2 ? v.miles : 0, v.status, iso(v.stk),
                                 packs_[std::size_t(v.co - 1)], v.year, m.make, m.model, m.type,
                                 names::kColors[std::size_t(v.color)], 0, 0, m.doors, m.cylinders, vin, "",
                                 "T" + num(10000000 + i), "MO", prevOwner.substr(0, 40), v.acv, v.costAdjust,
                                 v.retail, v.retail, "", "GAS", m.passengers, "AUTO", m.carTrk, "USED", "", "", 0.0,
                                 0.0, 0.0, v.status == 1 ? -1 : 0, v.wholesale ? "WHOLESALE" : "RETAIL", 0,
                                 v.floorVendor, floored ? v.acv : 0.0, floored && v.status != 2 ? v.acv : 0.0,
                                 floored ? when(v.stk) : Val(), floored ? when(v.stk.addDays(120)) : Val(),
                                 rng_.chance(0.8) ? -1 : 0, 0, "", 0, v.status == 2 ? when(v.sold) : Val()};
            std::string longText, shortText;
            for (const auto& o : names::kOptions) {
                const bool has = rng_.chance(o.share);
                row.emplace_back(has ? -1 : 0);
                if (has) {
                    longText += (longText.empty() ? "" : ", ") + std::string(o.item);
                    shortText += (shortText.empty() ? "" : ", ") + std::string(o.slot);
                }
            }
            inv.row(row);
            // Each vehicle gets one DMV row, with a control number counting up from 500001.
            dmv.row({v.co, v.stock, "C" + num(500000 + ++control), v.prevOwner, v.purchFrom, v.soldTo,
                     v.status == 2 ? v.rep : 0});
            // Window stickers for every vehicle not delivered and for 10% of the delivered ones.
            if (v.status != 2 || rng_.chance(0.1)) {
                sticker.row({v.co, v.stock, QString::number(v.retail, 'f', 2), "", num(m.hwyMpg), num(m.cityMpg),
                             "AUTOMATIC TRANSMISSION", num(m.cylinders) + " CYLINDER ENGINE", "", "", "", -1, -1,
                             0, -1, 0});
            }
            // Descriptions only for vehicles not delivered, as the description check requires.
            if (v.status != 2)
                desc.row({v.stock, longText, shortText});
        }
        counts.vehicles = inv.count();
        counts.history = hist.count();
        counts.dmv = dmv.count();
        counts.stickers = sticker.count();
    }

    void writeDeals()
    {
        TableWriter deal(
            main_, "DealInfo",
            {"Co_Link", "Deal_Number", "Pending", "DeliveryDate", "Wholesale", "Lease", "AsIs", "Recourse", "Long1",
             "Buyer_ID", "CoBuyer_ID", "CoBuyer2_ID", "Buyer_LName", "Stock#", "Stock#T1", "Stock#T2", "Bank_ID",
             "Warranty_ID", "LAH_ID", "Trade1Lien_ID", "Trade2Lien_ID", "VendOthr_ID", "Rep1_ID", "Rep2_ID",
             "Rep3_ID", "Memo_ID", "SellingPrice", "Allowance", "PayOff1", "PayOff2", "COD", "Deposit",
             "PNoteOrig", "PNoteBal", "AdminFees", "TitleFee", "UCC", "VSI", "OtherFin1", "OtherFin2", "TaxRate",
             "TaxRate1", "TaxRate2", "TaxRate3", "TaxRate4", "TaxFin", "APR", "Term", "Payment", "PmtFrequency",
             "DaysTil1", "BuyRate", "Reserve", "Reserve%", "FlatResv", "LifePrem", "AHPrem", "LifeComm%", "AHComm%",
             "LAHCoverage", "Conjunctive", "WarrantySell", "WarrantyCost", "WarrantyDed", "WarrantyTerm",
             "WarrantyMiles", "MSRP", "OrigFee", "MFactor", "Residual%", "ResidualValue", "ActivityDate",
             "FollowDate", "LastLook", "Comments", "BHPH_Grace", "BHPH_LateFee", "BHPH_Bal"});
        TableWriter notes(main_, "PNotes", {"Co_Link", "Deal_ID", "DueDate", "AmtDue", "Amount"});
        TableWriter comm(sys_, "Commissions",
                         {"Co_ID", "Deal_ID", "Stock#", "Rep_ID1", "Rep_ID2", "Rep_ID3", "Gross%1", "Gross%2",
                          "Fin%1", "Warr%1", "Split", "NetProfit"});
        TableWriter memos(main_, "InvoiceMemos", {"Memo_ID", "Co_Link", "Title", "Line0", "Line1", "Line2"});
        // Company 1's memos are written first and so hold ids 1 to 3; only they are drawn for
        // deals.
        std::vector<int> memoIds;
        for (int co = 1; co <= opt_.companies; ++co) {
            for (const char* title : {"AS IS - NO WARRANTY", "30 DAY POWERTRAIN", "WE OWE"}) {
                const int id = int(memos.count()) + 1;
                memos.row({id, co, title, "THANK YOU FOR YOUR BUSINESS", "", ""});
                if (co == 1)
                    memoIds.push_back(id);
            }
        }
        AccountWriter accounts(main_);
        // writeVehicles has already given stock numbers, so the repossessed unit's number can be
        // looked up when its account is written.
        accounts.repoStock = [this](const AccountPlan& a) { return vehicles_[std::size_t(a.repoVehicle)].stock; };
        for (std::size_t i = 0; i < deals_.size(); ++i) {
            Deal& d = deals_[i];
            // Deals were sorted in simulate, so this number follows date order.
            const int number = int(i) + 1;
            const Vehicle& v = vehicles_[std::size_t(d.vehicle)];
            const Person& buyer = people_[std::size_t(d.buyer - kFirstCustomer)];
            const std::string trade = d.trade >= 0 ? vehicles_[std::size_t(d.trade)].stock : "0";
            double noteTotal = 0, notePaid = 0;
            if (d.notes > 0) {
                // The notes share at most half the cash down, capped at 1500, one due every 14
                // days: 5000 down over 3 notes gives 500 each, and the COD column then holds only
                // the rest of the cash down.
                const double each = std::round(std::min(d.cod * 0.5, 1500.0) / d.notes);
                for (int k = 1; k <= d.notes; ++k) {
                    const QDate due = d.date.addDays(14 * k);
                    // A note due by the end is paid 93% of the time; PNoteBal keeps the unpaid
                    // part.
                    const double paid = due <= end_ && rng_.chance(0.93) ? each : 0.0;
                    notes.row({d.co, number, iso(due), each, paid});
                    noteTotal += each;
                    notePaid += paid;
                }
                counts.notes += d.notes;
            }
            double balance = 0;
            if (d.account >= 0) {
                // Writes the schedule, the payments and the account, and returns the balance
                // stored as BHPH_Bal.
                balance = accounts.write(number, d, plans_[std::size_t(d.account)], end_, rng_);
                ++counts.accounts;
            }
            const bool lease = d.kind == Kind::Lease;
            const bool financed = d.kind == Kind::Bank || d.kind == Kind::InHouse || lease;
            const double residual = lease ? leaseResidual(d.price) : 0.0;
            deal.row({d.co, number, d.pending, iso(d.date), d.kind == Kind::Wholesale ? -1 : 0, lease ? -1 : 0,
                      d.warranty ? 0 : -1, 0, d.batch, d.buyer, d.cobuyer, 0, lastName(buyer).substr(0, 40),
                      v.stock, trade, "0", d.bank, d.warranty, 0, d.lienholder,
                      financed && rng_.chance(0.6) ? rng_.pick(agents_) : 0,
                      financed && rng_.chance(0.1) ? rng_.pick(gaps_) : 0, d.rep1, d.rep2, 0,
                      d.kind == Kind::Wholesale || memoIds.empty() ? 0 : rng_.pick(memoIds), d.price, d.allowance,
                      d.payoff, 0.0, d.cod - noteTotal, 0.0, noteTotal, cents(noteTotal - notePaid), d.admin, d.title,
                      0.0, 0.0, 0.0, 0.0, d.taxRate, d.notes > 0 ? 1.0 : 0.0, 0.0, 0.0, 0.0, d.tax, d.apr, d.term, d.payment, "Monthly",
                      30, d.buyRate, d.reserve, 100.0, 0, 0.0, 0.0, 0.0, 0.0, "NO INSURANCE",
                      d.cobuyer ? "AND" : "BUYER ONLY", d.warrSell, d.warrCost, d.warranty ? 100.0 : 0.0,
                      d.warrTerm, d.warrMiles, lease ? leaseMsrp(d.price) : 0.0, 0.0,
                      lease ? moneyFactor(d.apr) : 0.0, lease ? kLeaseResidualPct : 0.0, residual, iso(d.date),
                      d.pending == 0 ? Val() : when(d.date.addDays(3)), "", "",
                      d.account >= 0 ? 10 : 0, "5%", balance});
            // Net profit is the price less the ACV, the expenses and the company's pack.
            const double net = cents(d.price - v.acv - v.costAdjust - packs_[std::size_t(d.co - 1)]);
            comm.row({d.co, number, v.stock, d.rep1, d.rep2, 0, d.rep2 ? 50.0 : 100.0, d.rep2 ? 50.0 : 0.0,
                      d.bank ? 100.0 : 0.0, d.warranty ? 100.0 : 0.0, d.rep2 ? -1 : 0, net});
            switch (d.pending) {
            case -2: ++counts.quotes; break;
            case -1: ++counts.pending; break;
            default: ++counts.delivered; break;
            }
            counts.wholesale += d.kind == Kind::Wholesale;
            counts.leases += lease;
        }
        counts.deals = deal.count();
        counts.commissions = comm.count();
        counts.payments = accounts.payments.count();
        counts.adjustments = accounts.adjusts.count();
        // Only the schedule of the last account written goes to the Amort file.
        accounts.writeLastSchedule(amort_);
    }

    // The schedule, the payments posted against it and the account's stored totals.
    struct AccountWriter {
        explicit AccountWriter(sqlite3* db)
            : account(db, "BHPH_Accounts",
                      {"Deal#", "Buyer 1 ID", "Buyer 2 ID", "Buyer 3 ID", "Account Status", "Rep 1 ID", "Rep 2 ID",
                       "Rep 3 ID", "Memo", "BLType", "BLDate", "BLStk#", "Balance", "AdjustTot", "AdjustPaid",
                       "AdjustOwed", "LatesTot", "LatesPaid", "LatesOwed", "PrinTot", "PrinPaid", "PrinOwed",
                       "InterestTot", "InterestPaid", "InterestOwed", "NextDueDate", "LastPmtDate", "OddDays",
                       "DailyInt", "CurrentPO", "CurrentPrinDue", "CurrentPmtNo", "PastDue", "CurrentInterestDue",
                       "PayPeriods", "LatesCat1", "LatesCat2", "LatesCat3", "TotPaid", "PmtsMissed", "PmtsMade",
                       "PmtsLeft", "GrossOrig", "GrossStanding", "LateCap1", "LateCap2", "LateCap3"}),
              payments(db, "BHPH_Payments",
                       {"Deal#", "Pmt#", "Received", "Due Date", "Principal Due", "Interest Due", "Total Amount",
                        "Principal", "Late Fees", "Interest", "Prev Principal", "Prev Interest", "Adjustments"}),
              adjusts(db, "BHPH_Adjusts", {"Deal#", "Type", "Date", "Amount", "Description"})
        {
        }

        // Walks every installment of the plan once, writing a schedule row, the payment if one was
        // made and any late-fee adjustment, while summing the paid, owed and late totals that the
        // account row stores.
        double write(int number, const Deal& d, const AccountPlan& a, const QDate& end, Rng& rng)
        {
            double bal = a.amount, prinPaid = 0, intPaid = 0, intTot = 0, latesTot = 0, latesPaid = 0, totPaid = 0;
            int made = 0, missed = 0, cat[3] = {0, 0, 0}, blType = 0;
            QDate lastPaid, nextDue, blDate;
            last.clear();
            lastDeal = number;
            // The schedule amortizes the amount financed whatever is paid, as
            // the program's schedule does: each row's interest is on the
            // scheduled balance, and the last row takes the cents left.
            double sched = a.amount;
            for (int k = 1; k <= a.term; ++k) {
                const QDate due = a.firstDue.addMonths(k - 1);
                // Interest is on the scheduled balance: 10000 at 24% gives 200.00, and the
                // principal is the payment less that.
                const double interest = cents(sched * a.apr / 1200.0);
                const double principal = k == a.term ? cents(sched) : cents(std::min(sched, a.payment - interest));
                sched = cents(sched - principal);
                intTot += interest;
                last.push_back({k, due, interest, principal, sched});
                // From endsAt on, a repossessed or written-off account receives nothing more,
                // while an early payoff is paid at endsAt and not after.
                const bool ended = a.endsAt && k >= a.endsAt;
                const bool paid = due <= end && !(ended && a.how != 3);
                // The account closes 45 days after the first installment left unpaid because of
                // its end, if that day is within the end; blType is then 1 or 2.
                if (ended && a.how != 3 && !blDate.isValid() && due.addDays(45) <= end) {
                    blType = a.how;
                    blDate = due.addDays(45);
                }
                if (paid && !(a.how == 3 && k > a.endsAt)) {
                    // 80% of payments come between 3 days early and 5 late, the rest 6 to 30 days
                    // late; only more than 10 days late costs a fee of 5% of the payment.
                    const int late = rng.chance(0.8) ? rng.between(-3, 5) : rng.between(6, 30);
                    const double fee = late > 10 ? cents(a.payment * 0.05) : 0.0;
                    const bool payoff = a.how == 3 && k == a.endsAt;
                    // An early payoff pays the whole balance left at endsAt.
                    const double prin = payoff ? cents(bal) : principal;
                    // Principal Due is the scheduled figure and Principal what was paid; Prev
                    // Principal is the balance before this payment.
                    payments.row({number, k, iso(due.addDays(late)), iso(due), principal, interest,
                                  cents(prin + interest + fee), prin, fee, interest, cents(bal), 0.0, 0.0});
                    // A late fee paid was charged first.
                    if (fee > 0)
                        adjusts.row({number, 1, iso(due.addDays(10)), fee, "LATE CHARGE"});
                    bal = cents(bal - prin);
                    prinPaid += prin;
                    intPaid += interest;
                    latesTot += fee;
                    latesPaid += fee;
                    totPaid += prin + interest + fee;
                    lastPaid = due.addDays(late);
                    ++made;
                    // Lateness is counted past 7, 14 and 21 days, the limits stored as LateCap1 to
                    // LateCap3.
                    if (late > 21)
                        ++cat[2];
                    else if (late > 14)
                        ++cat[1];
                    else if (late > 7)
                        ++cat[0];
                } else {
                    payments.row({number, k, Val(), iso(due), principal, interest, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
                    // The next due date is the first unpaid installment while the account is
                    // neither closed nor paid off.
                    if (!nextDue.isValid() && !blDate.isValid() && bal > 0)
                        nextDue = due;
                    // Installments after an early payoff are not counted as missed.
                    if (due <= end && !(a.how == 3 && k > a.endsAt))
                        ++missed;
                }
            }
            double adjustTot = 0;
            const int adjustments = rng.chance(0.5) ? rng.between(1, 3) : 0;
            for (int k = 0; k < adjustments; ++k) {
                // Adjustments fall between the first due date and the end; when the first due date
                // is itself past the end, the day lands after the end and none is written.
                const QDate day = a.firstDue.addDays(rng.between(0, std::max(0, int(a.firstDue.daysTo(end)))));
                if (day > end)
                    break;
                const bool service = rng.chance(0.5);
                const double amount = service ? cents(rng.uniform(40, 400)) : cents(rng.uniform(10, 35));
                // A service bill is an adjustment (type 0), a late charge type 1.
                adjusts.row({number, service ? 0 : 1, iso(day), amount, service ? "SERVICE BILL" : "LATE CHARGE"});
                adjustTot += amount;
            }
            // An account is closed once repossessed, written off or paid down to under half a
            // cent; a closed account owes nothing.
            const bool closed = blType != 0 || bal <= 0.005;
            const double owed = closed ? 0.0 : cents(bal);
            const double adjustOwed = closed ? 0.0 : cents(adjustTot);
            // Status 2 repossessed, 3 written off, 1 paid off, 0 open.
            const int status = blType == 2 ? 2 : blType == 1 ? 3 : owed <= 0 ? 1 : 0;
            const double gross = cents(a.payment * a.term);
            // Past due is one payment per missed installment: 3 missed at 300.00 give 900.00.
            const double pastDue = closed ? 0.0 : cents(missed * a.payment);
            const std::string stock = blType == 2 && a.repoVehicle >= 0 ? repoStock(a) : "0";
            // Daily interest is the owed balance times the rate over 36500: 36500 owed at 10%
            // gives 10.00 a day.
            account.row({number, d.buyer, d.cobuyer, 0, status, d.rep1, d.rep2, 0, "", blType, when(blDate), stock,
                         cents(owed + adjustOwed), cents(adjustTot), closed ? cents(adjustTot) : 0.0, adjustOwed,
                         cents(latesTot), cents(latesPaid), 0.0, a.amount, cents(prinPaid), owed, cents(intTot),
                         cents(intPaid), closed ? 0.0 : cents(intTot - intPaid), closed ? Val() : when(nextDue),
                         when(lastPaid), 0, cents(owed * a.apr / 36500.0), owed, closed ? 0.0 : cents(missed ? a.payment : 0.0),
                         closed ? 0 : made + 1, pastDue, 0.0, a.term, cat[0], cat[1], cat[2], cents(totPaid), missed,
                         made, closed ? 0 : a.term - made, gross, closed ? 0.0 : cents(gross - totPaid), 7, 14, 21});
            // The same total as the account's Balance column.
            return cents(owed + adjustOwed);
        }

        // write clears last each time, so only the final account's schedule remains to be written
        // here.
        void writeLastSchedule(sqlite3* db)
        {
            TableWriter amort(db, "Amort", {"Deal_ID", "PmtNo", "DueDate", "Interest", "Principal", "Balance", "TotPmts"});
            for (const Line& l : last)
                amort.row({lastDeal, l.no, iso(l.due), l.interest, l.principal,
                           cents(l.balance), int(last.size())});
        }

        // Must be set before write is called for a repossessed account whose vehicle came back.
        std::function<std::string(const AccountPlan&)> repoStock;
        struct Line {
            int no;
            QDate due;
            double interest, principal, balance;
        };
        std::vector<Line> last;
        int lastDeal = 0;
        TableWriter account, payments, adjusts;
    };

    void prospects()
    {
        TableWriter w(main_, "Prospects",
                      {"DealID", "CustID", "RepID", "Date", "Last/CoName", "FirstName", "MiddleName", "HPhone",
                       "WPhone", "CashDown", "Payments", "Year", "Make", "Model", "PriceLow", "PriceHigh",
                       "VehicleNotes", "TradeYR", "TradeMK", "TradeMO", "Appraisal", "TradeNotes"});
        // A fifth of the deal count, at least one.
        const int n = std::max(1, int(deals_.size() / 5));
        const int span = int(start_.daysTo(end_));
        for (int i = 0; i < n; ++i) {
            const QDate day = start_.addDays(rng_.between(0, span));
            int deal = 0, cust = 0;
            // A quarter of the prospects refer to a deal and its buyer, 30% of the rest to an
            // existing customer, and the others to a person drawn but not stored, with customer id
            // 0.
            if (rng_.chance(0.25) && !deals_.empty()) {
                deal = int(rng_.next() % deals_.size());
                cust = deals_[std::size_t(deal)].buyer;
                ++deal; // deal numbers follow the sorted order
            } else if (rng_.chance(0.3) && !people_.empty()) {
                cust = kFirstCustomer + int(rng_.next() % people_.size());
            }
            const Person p = cust ? people_[std::size_t(cust - kFirstCustomer)] : person();
            const names::Model& m = names::kModels[rng_.next() % names::kModels.size()];
            // The price range starts at 30-60% of the model's new price, rounded down to a
            // multiple of 500, and spans 3000.
            const int low = int(m.newPrice * rng_.uniform(0.3, 0.6)) / 500 * 500;
            const bool trade = rng_.chance(0.4);
            const names::Model& t = names::kModels[rng_.next() % names::kModels.size()];
            // The representative comes from a randomly drawn company's desks on that day.
            w.row({deal, cust, rep(companyOf(), day), iso(day), lastName(p).substr(0, 40),
                   p.business ? "" : names::kFirst[p.first], "", phone(rng_), "", double(rng_.between(0, 30) * 100),
                   double(rng_.between(15, 60) * 10), day.year() - rng_.between(0, 8), m.make, m.model,
                   double(low), double(low + 3000), "", trade ? day.year() - rng_.between(5, 15) : 0,
                   trade ? t.make : "", trade ? t.model : "", trade ? double(rng_.between(5, 60) * 100) : 0.0, ""});
        }
        counts.prospects = w.count();
    }

    // A credit application for each buyer and co-buyer of a financed deal;
    // a bureau profile for each in-house buyer.
    void creditApplications()
    {
        TableWriter app(credit_, "CreditInfo",
                        {"Cust_ID", "Rent", "LivedYrs1", "LivedMos1", "Employer", "EmpCity", "EmpState", "EmpPhone",
                         "EmpYrs", "EmpMos", "Occupation", "AnnualSalary", "OtherIncome", "Dependents", "Relative",
                         "Relation", "RelPhone", "Bank1", "Bank1Bal", "Repo", "Bankrupt", "Approved",
                         "ApprovalDate", "Lend_ID", "Approval_Num", "LoanOfficer", "Conditions"});
        TableWriter bureau(credit_, "Bureaus",
                           {"Profile#", "BureauType", "EFX", "XPN", "TUC", "AppFirst", "AppLast", "AppSSN", "StNo",
                            "StName", "City", "State", "Zip", "Notes", "LastRequest"});
        // seen keeps each customer to one application, from the first financed deal in date order,
        // as the duplicate-application check requires; profiled does the same for bureau rows.
        std::vector<bool> seen(people_.size(), false), profiled(people_.size(), false);
        static const char* const kJobs[] = {"CLERK", "DRIVER", "NURSE", "TEACHER", "MECHANIC", "LABORER",
                                            "MANAGER", "COOK", "TECHNICIAN", "SALES"};
        auto apply = [&](int cust, const Deal& d) {
            const std::size_t k = std::size_t(cust - kFirstCustomer);
            if (seen[k])
                return;
            seen[k] = true;
            const Person& p = people_[k];
            const names::Town& t = names::kTowns[p.town];
            // Quotes are not approved and carry no approval date.
            app.row({cust, rng_.chance(0.5) ? -1 : 0, rng_.between(0, 20), rng_.between(0, 11),
                     std::string(names::kLast[(p.last + 7) % int(names::kLast.size())]) + " INDUSTRIES", t.city, "MO",
                     phone(rng_), rng_.between(0, 25), rng_.between(0, 11), kJobs[rng_.next() % 10],
                     double(rng_.between(18, 90) * 1000), 0.0, rng_.between(0, 4), names::kFirst[p.first], "PARENT",
                     phone(rng_), "FIRST BANK", double(rng_.between(0, 5000)), 0, 0, d.pending == -2 ? 0 : 1,
                     d.pending == -2 ? Val() : when(d.date), d.bank, "A" + num(700000 + cust), "", ""});
            // Bureau profiles only for in-house buyers and co-buyers, once each.
            if (d.kind == Kind::InHouse && !profiled[k]) {
                profiled[k] = true;
                bureau.row({cust, d.cobuyer ? 1 : 0, -1, -1, 0, names::kFirst[p.first], names::kLast[p.last],
                            "900-00-" + num(1000 + cust % 9000), num(p.number), names::kStreets[p.street], t.city,
                            "MO", t.zip, "", iso(d.date)});
            }
        };
        for (const Deal& d : deals_) {
            // Cash and wholesale deals get no credit application.
            if (d.kind != Kind::Bank && d.kind != Kind::InHouse && d.kind != Kind::Lease)
                continue;
            apply(d.buyer, d);
            if (d.cobuyer)
                apply(d.cobuyer, d);
        }
        counts.creditApps = app.count();
        counts.bureaus = bureau.count();
    }

    void systemRows()
    {
        TableWriter taxes(sys_, "Taxes", {"State", "StateID", "County", "SellRate", "TitleRate", "Sell", "Allow"});
        // Four counties at the 8.1% rate the retail deals use.
        for (const char* county : {"GREENE", "CHRISTIAN", "WEBSTER", "POLK"})
            taxes.row({"MO", "MO", county, 8.1, 0.0, -1, -1});
        // A set that has run for years: its one-time tasks done, many starts
        // counted, the sample company long gone.
        const std::string runs = "UPDATE [General] SET [ProgRuns] = " + num(opt_.years * 250)
            + ", [CompactRuns] = 0, [PlaceScreen] = 0";
        Exec(sys_, runs.c_str());
        // The Modified value is the end day; the account check takes Max(Modified) from Security
        // as the day its figures were made for. The row is only added when the table is empty.
        Exec(main_, ("INSERT INTO [Security] ([Modified], [ScreenSaver]) SELECT '" + iso(end_)
                     + "', '' WHERE NOT EXISTS (SELECT 1 FROM [Security])")
                        .c_str());
    }

    static constexpr int kFirstCustomer = 19; // above the sample company's customers
    static constexpr int kFirstVendor = 50;   // above the sample and shipped vendors
    static constexpr int kBroker = 3;         // the shipped credit insurance broker
    static constexpr int kInHouse = 20;       // the shipped in-house finance vendor

    QString folder_;
    DatasetOptions opt_;
    Rng rng_;
    QDate start_, end_;
    Sizes size_{};
    // Opened in run and closed by the destructor.
    sqlite3 *main_ = nullptr, *sys_ = nullptr, *credit_ = nullptr, *features_ = nullptr, *amort_ = nullptr;
    std::unique_ptr<TableWriter> customersW_;
    std::vector<Person> people_;
    std::vector<Employee> staff_;
    // Per company, per desk, the desk's holders in time order.
    std::vector<std::vector<std::vector<int>>> desks_;
    std::vector<int> managers_;
    std::vector<double> packs_;
    std::vector<int> lenders_, floorPlans_, brokers_, warranties_, services_, auctions_, agents_, gaps_;
    std::vector<int> wholesaleBuyers_;
    std::vector<Vehicle> vehicles_;
    std::vector<Deal> deals_;
    std::vector<AccountPlan> plans_;
    // Min-heap on SaleEvent, so top() is the earliest sale.
    std::priority_queue<SaleEvent, std::vector<SaleEvent>, std::greater<SaleEvent>> sales_;
    double expectedRetail_ = 1;
    // eventSeq_ and dealSeq_ order ties in the sales queue and among deals; batch_ is the last
    // wholesale batch number given.
    int eventSeq_ = 0, dealSeq_ = 0, batch_ = 0;
    QDate lastBatchDay_;
};

} // namespace

// Returns false, with error set when it is given, if the files cannot be created or generation
// throws; counts is filled only on success.
bool GenerateDataFolder(const QString& folder, const DatasetOptions& options, DatasetCounts* counts, QString* error)
{
    QString why;
    // Creates the empty database files without the sample company; Generator::open needs them,
    // since it does not create files.
    if (!newdata::CreateDataFolder(folder, /*withSample=*/false, &why)) {
        if (error)
            *error = why;
        return false;
    }
    try {
        {
            // The generator lives in its own scope, so its destructor closes all five handles
            // before the account refresh reopens the main file, and before the files are removed
            // on failure.
            Generator g(folder, options);
            g.run();
            if (counts)
                *counts = g.counts;
        }
        // The accounts' stored figures are those the program's refresh makes.
        StoreAccountFigures(folder, options.end.isValid() ? options.end : QDate::currentDate());
        return true;
    } catch (const GenError& e) {
        why = QString::fromStdString(e.what());
    } catch (const lm::RuntimeError& e) {
        why = e.description();
    }
    // On failure every database file is removed, taking any half-written set with it.
    for (schema::DbFile f : schema::allFiles())
        QFile::remove(QDir(folder).filePath(schema::fileName(f)));
    if (error)
        *error = why;
    return false;
}

} // namespace lmbench
