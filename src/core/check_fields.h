#pragma once

// Brings a set of database files of an older release up to the current
// schema: adds the tables and fields that later releases introduced, widens
// Company.Dlr_Num and drops the obsolete BHPH table. Every step stands alone:
// a missing or locked file or table makes that step do nothing, and the next
// one runs. Rows are never lost; a widened field keeps its values.

#include <QString>
#include <QStringList>

namespace schema {

// What an upgrade could not do: nothing on a workstation, and the files it
// had to leave alone (missing, or held locked by another user).
struct UpgradeOutcome {
    QString folder;
    bool notHost = false;
    QStringList missing;
    QStringList locked;
};

// The upgrade on the files of `dataFolder`. On a workstation (`isHost` false)
// nothing happens. With `force` off the steps are skipped only when the
// marker field is present.
UpgradeOutcome CheckFieldsIn(const QString& dataFolder, bool isHost, bool force);

// The verify buttons' notice for an upgrade that could not run whole, naming
// the files; empty when it ran on every file.
QString UpgradeNotice(const UpgradeOutcome& outcome);

// How long the upgrade waits for a file that another user holds locked
// before it leaves that file's steps to the next run (tests shorten it).
extern int UpgradeLockWaitMs;

} // namespace schema

namespace lmbas {

// The upgrade on the host's data folder (`DataPath`); `force` is -1 (on) or 0.
// Called by the frame's Load and by the two maintenance buttons.
schema::UpgradeOutcome Check_Fields(int force);

// The two verify buttons' answer to a forced upgrade: "Databases are now up
// to date!" or, when it could not run whole, a notice naming why.
void TellVerifyResult(const schema::UpgradeOutcome& outcome);

} // namespace lmbas
