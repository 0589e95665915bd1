#pragma once
#include "core/lmbas_finance.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

// Payment-by-payment schedule of a financed deal, simple interest on the actual
// days between due dates.
namespace deals {

struct AmortRow {
    int Deal_ID = 0;
    int PmtNo = 0;      // 1 to the term; the balloon line is term + 1
    QDate DueDate;
    double Interest = 0;
    double Principal = 0;
    std::optional<double> Balance; // none on the balloon line
    double TotPmts = 0;
};

// Where schedules are kept. Each deal's schedule replaces only that deal's rows,
// so workstations building schedules of different deals never erase each other's.
class AmortStore {
public:
    virtual ~AmortStore() = default;
    virtual void replaceSchedule(int dealId, const QVector<AmortRow>& rows) = 0;
};

// The progress window's input boxes; CalcAmort rewrites them formatted.
struct AmortBoxes {
    QString txtDeal, txtA_AmtFin, txtA_APR, txtA_Term, txtPayment, txtPmt1, txtDelDate, txtFreq, txtBalloon;
    QString txtEstBal; // estimated balance today
    int panProgress = 0;
};

struct AmortContext {
    AmortStore* store = nullptr;
    int rateBasis = 365;
    QDate today;
    std::function<void(int)> progress; // 0 to 100, optional
};

// Builds the deal's schedule into the store and sets the estimated balance and the
// shared finance values. A payment below 1 leaves the deal without a schedule.
void CalcAmort(AmortBoxes& boxes, lmbas::FinanceValues& fv, const AmortContext& ctx);

} // namespace deals
