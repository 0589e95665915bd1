#pragma once
// Removal of the sample company and the sample entries of the shared lists,
// without widgets. Each database's deletes run in one transaction: a missing
// table is passed over, any other failure rolls that database back.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace maint {

struct SampleStep {
    const char* sql;
    bool systemDb; // false: the main database
    const char* status;
    int progress;
};

// The deletes in the order they run, with the status text and progress shown after each.
const QList<SampleStep>& SampleSteps();

struct RemovalResult {
    // The databases whose deletes failed and were rolled back ("lotmark.mdb").
    QStringList failed;
    // Each failure's description, for the message.
    QStringList errors;
    // A file met damaged (3049): the program's policy asks about it, not the
    // removal's own message.
    bool damaged = false;
    bool ok() const { return failed.isEmpty(); }
};

// Runs every step on the two files; `afterStep` is called after each.
RemovalResult RemoveSampleData(const QString& mainDb, const QString& sysDb,
                               const std::function<void(const SampleStep&)>& afterStep = {});

} // namespace maint
