#pragma once
#include "deals/calc/profits.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

// Sales commissions of a deal and the list of reps to choose from.
namespace deals {

// The commission page: three slots (rep 1, rep 2, business manager), each with
// percentages on the five parts of the gross and a bonus in dollars.
struct CommissionBoxes {
    std::array<QString, 3> cboRep = {QStringLiteral("NONE"), QStringLiteral("NONE"), QStringLiteral("NONE")};
    std::array<QString, 3> txtGross, txtWarr, txtFin, txtLAH, txtGap, txtBonus;
    bool chkSplit = false;
    // Results
    std::array<QString, 3> labComm;
    QString labTComm, labNGross;
};

// Commissions from the profit labels; a slot whose combo reads "NONE" earns nothing;
// a split halves rep 1's commission and gives rep 2 the same half.
void GetComm(CommissionBoxes& boxes, const ProfitLabels& profits);

struct Employee {
    std::optional<QString> Emp_ID, FName, MName, LName;
    std::optional<QDate> TermDate;
};

// The active company's employees ordered by first name.
class EmployeeSource {
public:
    virtual ~EmployeeSource() = default;
    virtual QVector<Employee> employees() const = 0;
};

struct RepList {
    QStringList names; // the combo: "NONE" first
    QStringList ids;   // the parallel list: "0" first
};

// Current employees other than the two excluded numbers (blank counts as "0");
// those with a termination date or a blank name are left out.
RepList List_Reps(const QString& excluded1, const QString& excluded2, const EmployeeSource& source);

} // namespace deals
