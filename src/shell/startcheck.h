#pragma once
// The start's check of the data folder's databases, after the main database
// has been found: a damaged one gets the repair, then the way back to an
// earlier whole copy; the program never goes on to the main menu on a
// database that would only be damaged further.
#include "repair/repairengine.h"

#include <QList>
#include <QString>

namespace shell {

// The newest of this computer's daily archives (a.zip … f.zip in its own
// data folder) that holds a whole copy of <name>.mdb, extracted into
// `scratch`; none when no archive holds one. A repair::CopyFinder.
QList<repair::EarlierCopy> DailyArchiveCopies(const QString& name, const QString& scratch);

// The questions to put back an earlier copy asked in this run: the start
// does not offer again a copy the repair screen it opened has just offered.
void NoteAsked(const QString& question);
bool AskedBefore(const QString& question);

// The five databases at start (lotmark.mdb found already): a damaged one of
// the four the repair screen repairs gets the repair offer (No ends the
// program), unless the repair has had this very file before; then, for each
// that is still damaged or missing, an earlier whole copy is offered; what is
// left is told, and the program ends while lotmark.mdb, lotmark1.mdb,
// amort.mdb or credit.mdb is damaged, or lotmark1.mdb missing. A damaged
// features.mdb is named with the repair program, which repairs it; a missing
// database is named. No file is made.
void CheckDatabases();

// The start on a host folder whose main database is gone while copies of
// its set are there (`earlier`: the .bak copies, the daily archives, the
// databases left): names what is missing and offers each missing database
// back from its newest whole copy; while the main or the settings database
// is still missing the program ends, saying why. No new set is made.
void OfferMissingSet(const QString& folder, const QStringList& earlier);

// The start on a folder where a database name is a link that cannot be
// reached (its disk or share not mounted): names each link and where it
// points, and ends the program; nothing is made or moved in its place.
void EndOnUnreachableDatabases(const QString& folder);

// After the repair screen, at start-up or later, and when a damaged database
// is met while the program loads or runs: ends the program, saying why,
// while a database the screen repairs is still not whole (the repair has had
// it and could not mend it, or the start's check finds it damaged). A set
// damaged only by a file beside a sound database (a pipe planted as its
// journal while the program runs) is let through `beforeRepair`, when the
// damage is met and the repair, which names that file, is still to be offered.
void EndWhenStillDamaged(bool beforeRepair = false);

// Whether a database of `folder` is known damaged: the start's check finds
// it damaged, or it is the file a repair could not mend. A missing one is not.
bool HoldsDamagedDatabase(const QString& folder);

} // namespace shell
