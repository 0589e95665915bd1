#include "shell/startcheck.h"

#include "core/dbcheck.h"
#include "core/folders.h"
#include "core/hooks.h"
#include "core/lmbas.h"
#include "core/newdata.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "repair/run.h"
#include "shell/backupengine.h"
#include "shell/ziparchive.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

using namespace lmbas;

namespace shell {

namespace {

QSet<QString>& askedQuestions()
{
    static QSet<QString> asked;
    return asked;
}

// The databases the repair screen repairs; features.mdb only the repair
// program does.
bool repairedByTheScreen(const QString& name)
{
    for (const repair::RunOptions::Database& d : repair::ScreenDatabases())
        if (d.name == name)
            return true;
    return false;
}

// The offers of an earlier copy, as message boxes.
class OfferView : public repair::RepairView {
public:
    void setStatus(const QString&) override {}
    int progress() const override { return 0; }
    void setProgress(int) override {}
    void notice(const QString& text) override { lm::MsgBox(text, lm::vbExclamation, QStringLiteral("NOTICE")); }
    bool confirm(const QString& text) override
    {
        if (AskedBefore(text))
            return false;
        NoteAsked(text);
        return repair::RepairView::confirm(text);
    }
};

// What the start offers earlier copies with: the daily archives count among
// them, and each question is asked once a start.
struct CopyOffers {
    explicit CopyOffers(const QString& folder) : engine(folder, view) { engine.setCopyFinder(DailyArchiveCopies); }
    OfferView view;
    repair::RepairEngine engine;
};

// The file of the database `name` ("lotmark1") in `folder`, as it is found there.
QString databaseFile(const QString& folder, const QString& name)
{
    return lm::Database::resolvePath(folder + QLatin1Char('/') + name + QStringLiteral(".mdb"));
}

struct Trouble {
    QString name; // "lotmark1"
    QString path;
    QString fault;
    bool missing = false;
    bool beside = false; // a file beside a sound database is no plain file
};

// What is wrong with each of the five databases, by the start's check: the
// header, the tables and the fields, so the start costs the same on any size
// of data. A file the repair has had and could not mend (its bytes are kept
// as they stand) stays damaged whatever those show: its damage may lie in
// any page. A file another program holds locked is no fault of its own.
QList<Trouble> troubles(const QString& folder)
{
    QList<Trouble> found;
    OfferView quiet;
    const repair::RepairEngine engine(folder, quiet);
    for (const QString& name : repair::RepairEngine::DatabaseNames()) {
        const QString path = databaseFile(folder, name);
        QString fault;
        try {
            fault = DatabaseFault(path, name + QStringLiteral(".mdb"), DbCheck::Layout);
            if (fault.isEmpty() && engine.AlreadyKept(name))
                fault = QStringLiteral("it is still the damaged file the repair left as it was");
        } catch (const lm::RuntimeError&) {
            continue;
        }
        if (!fault.isEmpty())
            found.append({name, path, fault, !QFileInfo::exists(path), !lm::Database::companionFault(path).isEmpty()});
    }
    return found;
}

// Fatal for the start: a damaged database of the four, or no settings
// database; the program would only write into damage or fail everywhere.
bool fatal(const Trouble& t)
{
    return repairedByTheScreen(t.name) && (!t.missing || t.name == QLatin1String("lotmark1"));
}

// Each damaged or missing database of the four gets the offer of its newest
// whole earlier copy.
void offerEarlierCopies(const QString& folder, const QList<Trouble>& found)
{
    CopyOffers offers(folder);
    // A sound database is not put back from a copy for what lies beside it.
    for (const Trouble& t : found)
        if (repairedByTheScreen(t.name) && !t.beside)
            lm::Trap([&] { offers.engine.OfferEarlierCopy(t.name); });
}

// Where the dealer's data can come back from: the newest whole earlier copy
// the start found, with its date and time, so he knows what a restore gives.
QString wayBack(const Trouble& t)
{
    if (t.beside)
        return {};
    const CopyOffers offers(QFileInfo(t.path).absolutePath());
    QString copy;
    lm::Skip([&] { copy = offers.engine.EarlierCopyText(t.name); });
    if (copy.isEmpty())
        return QStringLiteral("  No whole earlier copy of it was found.");
    return QStringLiteral("  The newest whole earlier copy is %1: restoring it gives back the data as it was then.")
        .arg(copy);
}

// Tells what is still wrong; ends the program when it cannot go on.
void tell(const QList<Trouble>& found)
{
    if (found.isEmpty())
        return;
    QStringList lines;
    bool stop = false;
    for (const Trouble& t : found) {
        const QString shown = QDir::toNativeSeparators(t.path);
        if (t.missing)
            lines << QStringLiteral("The database %1 was not found.").arg(shown);
        else if (repairedByTheScreen(t.name))
            lines << QStringLiteral("The database %1 could not be repaired: %2.").arg(shown, t.fault) + wayBack(t);
        else
            lines << QStringLiteral("The database %1 is damaged: %2.  The repair screen does not repair it: close "
                                    "LOTMARK and run the repair program (repair) to repair it.")
                         .arg(shown, t.fault);
        stop = stop || fatal(t);
    }
    if (stop)
        lines << QStringLiteral("LOTMARK cannot start until it is whole again: further work would only damage the "
                                "data more.  Restore it from a backup, or call your authorized support agent.");
    lm::MsgBox(lines.join(QStringLiteral("\r\r")), stop ? lm::vbCritical : lm::vbExclamation, QStringLiteral("Notice"));
    if (stop) {
        CloseAllForms(QString());
        EndProgram();
    }
}

} // namespace

QList<repair::EarlierCopy> DailyArchiveCopies(const QString& name, const QString& scratch)
{
    const QString entry = name + QStringLiteral(".mdb");
    QDir own(OwnDataFolder());
    // The newest first: the first whole copy is the one to offer.
    const QFileInfoList archives =
        own.entryInfoList({QStringLiteral("[a-f].zip")}, QDir::Files, QDir::Time);
    for (const QFileInfo& archive : archives) {
        const QString folder = QDir(scratch).filePath(archive.completeBaseName());
        if (!QDir().mkpath(folder))
            continue;
        QString written;
        if (maint::ExtractOneEntry(archive.absoluteFilePath(), folder, entry, maint::ArchivePassword(), &written)
            != maint::ZipOk)
            continue;
        const QString copy = QDir(folder).filePath(written);
        if (maint::NotLotmarkDatabase(copy, entry).isEmpty())
            return {{copy, QStringLiteral("the daily archive ") + archive.fileName(), archive.lastModified()}};
    }
    return {};
}

void NoteAsked(const QString& question)
{
    askedQuestions().insert(question);
}

bool AskedBefore(const QString& question)
{
    return askedQuestions().contains(question);
}

void CheckDatabases()
{
    lm::ProcScope scope("LAUNCH.FRM", "CheckDatabases");
    askedQuestions().clear(); // a start of its own
    const QString folder = DataPath;
    QList<Trouble> found = troubles(folder);
    // A file the repair has already had (its bytes are kept from that run)
    // goes straight to the earlier copies: offering the repair again would
    // only send the user round between the two programs.
    QList<Trouble> damaged;
    for (const Trouble& t : found)
        if (!t.missing && repairedByTheScreen(t.name))
            damaged << t;
    if (!damaged.isEmpty()) {
        OfferView view;
        const repair::RepairEngine engine(folder, view);
        const bool tried = std::all_of(damaged.begin(), damaged.end(),
                                       [&engine](const Trouble& t) { return engine.AlreadyKept(t.name); });
        if (!tried) {
            if (!OfferRepair()) {
                CloseAllForms(QString());
                EndProgram();
            }
            found = troubles(folder);
        }
    }
    if (found.isEmpty())
        return;
    offerEarlierCopies(folder, found);
    tell(troubles(folder));
}

void OfferMissingSet(const QString& folder, const QStringList& earlier)
{
    lm::ProcScope scope("LAUNCH.FRM", "OfferMissingSet");
    const auto missing = [&folder] {
        QStringList names;
        for (const QString& name : repair::RepairEngine::DatabaseNames())
            if (!QFileInfo::exists(databaseFile(folder, name)))
                names << name + QStringLiteral(".mdb");
        return names;
    };
    askedQuestions().clear(); // a start of its own
    const auto databases = [](const QStringList& names) {
        return (names.size() == 1 ? QStringLiteral("The database ") : QStringLiteral("The databases "))
               + names.join(QStringLiteral(", "));
    };
    const QString shown = QDir::toNativeSeparators(folder);
    const QStringList lost = missing();
    lm::MsgBox(databases(lost)
                   + QStringLiteral(" %1 not found in %2, which still holds %3 of your data.  LOTMARK makes no new set "
                                    "of databases there.")
                         .arg(lost.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"), shown,
                              earlier.join(QStringLiteral(", "))),
               lm::vbExclamation, QStringLiteral("Notice"));
    CopyOffers offers(folder);
    for (const QString& name : missing())
        lm::Trap([&] { offers.engine.OfferEarlierCopy(QFileInfo(name).completeBaseName()); });
    const QStringList left = missing();
    if (!left.contains(QStringLiteral("lotmark.mdb")) && !left.contains(QStringLiteral("lotmark1.mdb")))
        return;
    lm::MsgBox(databases(left)
                   + QStringLiteral(" %1 still missing from %2.  LOTMARK cannot start without %3: start it again to "
                                    "put %3 back from the copies, or call your authorized support agent.")
                         .arg(left.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"), shown,
                              left.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")),
               lm::vbCritical, QStringLiteral("Notice"));
    CloseAllForms(QString());
    EndProgram();
}

void EndOnUnreachableDatabases(const QString& folder)
{
    const QList<newdata::DatabaseLink> links = newdata::UnreachableDatabaseLinks(folder);
    if (links.isEmpty())
        return;
    lm::ProcScope scope("LAUNCH.FRM", "EndOnUnreachableDatabases");
    QStringList lines;
    for (const newdata::DatabaseLink& l : links)
        lines << QStringLiteral("The database %1 is a link to %2, which cannot be reached.")
                     .arg(QDir::toNativeSeparators(l.link), QDir::toNativeSeparators(l.target));
    lines << QStringLiteral("LOTMARK makes nothing in its place.  Connect the disk or the share that holds it and "
                            "start LOTMARK again, or call your authorized support agent.");
    lm::MsgBox(lines.join(QStringLiteral("\r\r")), lm::vbCritical, QStringLiteral("Notice"));
    CloseAllForms(QString());
    EndProgram();
}

bool HoldsDamagedDatabase(const QString& folder)
{
    const QList<Trouble> found = troubles(folder);
    return std::any_of(found.begin(), found.end(), [](const Trouble& t) { return !t.missing; });
}

void EndWhenStillDamaged(bool beforeRepair)
{
    QList<Trouble> found;
    for (const Trouble& t : troubles(DataPath))
        if (fatal(t) && !(beforeRepair && t.beside))
            found << t;
    tell(found);
}

} // namespace shell
