#include "shell/startcheck.h"

#include "core/dbcheck.h"
#include "core/folders.h"
#include "core/hooks.h"
#include "core/lmbas.h"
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

struct Trouble {
    QString name; // "lotmark1"
    QString path;
    QString fault;
    bool missing = false;
};

// What is wrong with each of the five databases, by the start's check: the
// header, the tables and the fields, so the start costs the same on any size
// of data. A file another program holds locked is no fault of its own.
QList<Trouble> troubles(const QString& folder)
{
    QList<Trouble> found;
    for (const QString& name : repair::RepairEngine::DatabaseNames()) {
        const QString path = lm::Database::resolvePath(folder + QLatin1Char('/') + name + QStringLiteral(".mdb"));
        QString fault;
        try {
            fault = DatabaseFault(path, name + QStringLiteral(".mdb"), DbCheck::Layout);
        } catch (const lm::RuntimeError&) {
            continue;
        }
        if (!fault.isEmpty())
            found.append({name, path, fault, !QFileInfo::exists(path)});
    }
    return found;
}

// Fatal for the start: a damaged database of the four, or no settings
// database; the program would only write into damage or fail everywhere.
bool fatal(const Trouble& t)
{
    return repairedByTheScreen(t.name) && (!t.missing || t.name == QLatin1String("lotmark1"));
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

// Each damaged or missing database of the four gets the offer of its newest
// whole earlier copy.
void offerEarlierCopies(const QString& folder, const QList<Trouble>& found)
{
    OfferView view;
    repair::RepairEngine engine(folder, view);
    engine.setCopyFinder(DailyArchiveCopies);
    for (const Trouble& t : found)
        if (repairedByTheScreen(t.name))
            lm::Trap([&] { engine.OfferEarlierCopy(t.name); });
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
            lines << QStringLiteral("The database %1 could not be repaired: %2.").arg(shown, t.fault);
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

void EndWhenStillDamaged()
{
    QList<Trouble> found;
    for (const Trouble& t : troubles(DataPath))
        if (fatal(t))
            found << t;
    tell(found);
}

} // namespace shell
