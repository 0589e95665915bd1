#pragma once
// Whether a database file of the data folder is a whole one of ours: the one
// check the start-up, the repair, the compaction and the restore share
// (lmbas_datapath.cpp), and the question that offers the repair of one that
// is not (lmbas_errors.cpp).

#include <QString>
#include <QStringList>

namespace lmbas {

// How far DatabaseFault looks. Layout reads only the file's header and its
// list of tables and fields, so it costs the same on any size of file (the
// start-up); Quick and Full read every page as well (SQLite's quick check,
// or its whole integrity check with each index against its table).
enum class DbCheck { Layout, Quick, Full };

// Whether the file at `path` is a whole database of ours of the kind its
// `name` says ("lotmark.mdb", "lotmark1.mdb" ...): not missing, not empty,
// not cut short, a database, holding every table and field the schema
// upgrade cannot add, and (Quick, Full) passing SQLite's check. Rows are not
// asked for: a real file may hold no company. Empty when it is, else why
// not, in a few words ("the file is empty"). Raises what is no fault of the
// file (3356 when another program holds it locked).
QString DatabaseFault(const QString& path, const QString& name, DbCheck depth);

// The first few of `names` and how many more, as a message about a file
// names its tables: "A, B, C, D, E, F and 20 more".
QString FewNames(const QStringList& names);

// The damaged-database question "Repair Database?" (ReturnCode 3049) asked
// by a step of the program's own (the start, the daily archive); Yes closes
// every screen and opens the repair screen. False for No. A trapped error of
// an action the user began is answered by the error policy instead, which
// ends that action.
bool OfferRepair();
// Whether a repair offered in this run was declined: a database is known
// damaged then, though the start's check of its layout may pass it. The
// start of a run clears it.
bool RepairDeclined();
void SetRepairDeclined(bool declined);

// The program's own steps (the start up to the main menu, the end) answer
// a damaged database they meet as that step, through OfferRepair, however
// their events are delivered: they are no action of the user's to end.
class ProgramStep {
public:
    ProgramStep();
    ~ProgramStep();
    ProgramStep(const ProgramStep&) = delete;
    ProgramStep& operator=(const ProgramStep&) = delete;
};

// The program's own way back after an action (the frame showing the main
// menu again, the repair screen closing, a screen closed on the damage): a
// damaged database its skipped statements meet is passed over, and asked
// about at the user's next action rather than at once again. A click or key
// of the user's inside the step (a modal screen it shows) is an action of
// its own all the same.
class DamagePassedOver {
public:
    DamagePassedOver();
    ~DamagePassedOver();
    DamagePassedOver(const DamagePassedOver&) = delete;
    DamagePassedOver& operator=(const DamagePassedOver&) = delete;
};

} // namespace lmbas
