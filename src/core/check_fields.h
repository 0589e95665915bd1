#pragma once

// Brings a set of database files of an older release up to the current
// schema: adds the tables and fields that later releases introduced, widens
// Company.Dlr_Num and drops the obsolete BHPH table. Every step stands alone:
// a missing or locked file or table makes that step do nothing, and the next
// one runs. Rows are never lost; a widened field keeps its values.

#include <QString>

namespace schema {

// The upgrade on the files of `dataFolder`. On a workstation (`isHost` false)
// nothing happens. With `force` off the steps are skipped only when the
// marker field is present.
void CheckFieldsIn(const QString& dataFolder, bool isHost, bool force);

// How long the upgrade waits for a file that another user holds locked
// before it leaves that file's steps to the next run (tests shorten it).
extern int UpgradeLockWaitMs;

} // namespace schema

namespace lmbas {

// The upgrade on the host's data folder (`DataPath`); `force` is -1 (on) or 0.
// Called by the frame's Load and by the two maintenance buttons.
void Check_Fields(int force);

} // namespace lmbas
