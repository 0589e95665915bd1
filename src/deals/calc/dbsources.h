#pragma once
#include "deals/calc/amortization.h"
#include "deals/calc/commission.h"
#include "deals/calc/finance.h"
#include "deals/calc/insurance.h"
#include "deals/calc/profits.h"
#include "deals/calc/salestax.h"

#include "platform/db/database.h"

#include <optional>

// The database behind the calculations' sources. Every value is a bound
// parameter; the screens hand in the open files.
namespace deals {

// A broker's LAHIns rows (main file). Its MOB rates live on its lowest term.
class DbLAHRates : public LAHRateSource {
public:
    explicit DbLAHRates(lm::DatabasePtr mainDb) : db_(std::move(mainDb)) {}
    std::optional<LAHInsRow> findTerm(const QString& broker, int termMos) const override;
    std::optional<LAHInsRow> firstRow(const QString& broker) const override;

private:
    std::optional<LAHInsRow> one(const QString& sql, const QVariantList& params) const;
    lm::DatabasePtr db_;
};

// The deal's pick-ups: the amounts due of its PNotes rows.
class DbPickUps : public PickUpSource {
public:
    explicit DbPickUps(lm::DatabasePtr mainDb) : db_(std::move(mainDb)) {}
    double totalDue(const QString& dealNumber) const override;

private:
    lm::DatabasePtr db_;
};

// Tax lines of the system file in table order; customers of the main file.
class DbTaxSource : public TaxSource {
public:
    DbTaxSource(lm::DatabasePtr sysDb, lm::DatabasePtr mainDb) : sys_(std::move(sysDb)), main_(std::move(mainDb)) {}
    QVector<TaxLine> taxLines() const override;
    std::optional<TaxLocation> customerLocation(int custId) const override;

private:
    lm::DatabasePtr sys_, main_;
};

// The profit fields of row `row` of a DealInfo query (Select * or the fields by name).
DealRow DealRowOf(const lm::QueryResult& r, std::size_t row);
// The statement's column as a number, as its value() then QVariant::toDouble
// give it, without making the QVariant when the row holds a number: none when
// Null or not a number.
std::optional<double> NumberAt(const lm::Statement& s, int col);

// The DealInfo fields DealRowAt reads, as a select list: "[Stock#], [Stock#T1], ...".
QString DealRowFields();
// The profit fields of the statement's row, selected from column `first` on as
// DealRowFields() lists them.
DealRow DealRowAt(const lm::Statement& s, int first);

// Deals and vehicles of one company (any company's deal when none is given).
// Vehicles are looked up among all the company's vehicles, whatever their status,
// so a sold vehicle still brings its cost and pack.
class DbProfitSource : public ProfitSource {
public:
    DbProfitSource(lm::DatabasePtr mainDb, std::optional<int> company) : db_(std::move(mainDb)), company_(company) {}
    std::optional<DealRow> deal(const QString& dealNumber) const override;
    std::optional<VehicleRow> vehicle(const QString& stockNumber) const override;
    std::optional<double> pickUpTotal(const QString& dealNumber) const override;

private:
    lm::DatabasePtr db_;
    std::optional<int> company_;
};

// The company's employees ordered by first name.
class DbEmployees : public EmployeeSource {
public:
    DbEmployees(lm::DatabasePtr mainDb, int company) : db_(std::move(mainDb)), company_(company) {}
    QVector<Employee> employees() const override;

private:
    lm::DatabasePtr db_;
    int company_;
};

// Amort of the amortization file: a deal's schedule replaces that deal's rows only,
// in one transaction.
class DbAmortStore : public AmortStore {
public:
    explicit DbAmortStore(lm::DatabasePtr amortDb) : db_(std::move(amortDb)) {}
    void replaceSchedule(int dealId, const QVector<AmortRow>& rows) override;

private:
    lm::DatabasePtr db_;
};

// The dealer's coverage set-up on the General row of the system file: the offer
// flags (a Null flag reads as its default, offered) and the premium method
// (Option5 -1: life premiums on the monthly outstanding balance).
struct CoverageSetup {
    CoverageOffers offers;
    bool mobMethod = false;
};
CoverageSetup ReadCoverageSetup(lm::Database& sysDb);

} // namespace deals
