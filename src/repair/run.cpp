/*
 * Runs the repair in a fixed order: each listed database goes through FIX_DB and then the
 * earlier-copy offer, then the main database, only if it passes the layout check, gets the four
 * default groups and the null sweep, and finally any database left missing is put back from its
 * .bak. Every engine call goes through Steps, so a failure shows its message and the run goes on.
 * Progress comes from RunOptions first, then 25 to 40 and 100.
 */
#include "repair/run.h"

#include "core/dbcheck.h"
#include "core/lmbas.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "repair/repairengine.h"

#include <utility>

namespace repair {

QList<RunOptions::Database> ProgramDatabases()
{
    // The four screen databases plus features, whose progressAfter 0 leaves the progress where
    // lotmark's steps put it.
    QList<RunOptions::Database> databases = ScreenDatabases();
    databases.append({QStringLiteral("features"), 0, 0});
    return databases;
}

QList<RunOptions::Database> ScreenDatabases()
{
    // Progress 5 to 20 here leads into the 25 to 40 set by the default groups; only lotmark1
    // restarts CompactRuns.
    return {{QStringLiteral("lotmark"), 0, 5},
            {QStringLiteral("lotmark1"), -1, 10},
            {QStringLiteral("amort"), 0, 15},
            {QStringLiteral("credit"), 0, 20}};
}

namespace {

// One statement of the run under the run's error handler: the error is
// shown and the run goes on with the next statement.
class Steps {
public:
    Steps(RepairView& view, const RunOptions& options) : view_(view), options_(options) {}

    template <typename Statement>
    void operator()(Statement&& statement)
    {
        try {
            std::forward<Statement>(statement)();
        } catch (const lm::RuntimeError& e) {
            failed(e);
        } catch (const std::exception& e) {
            // Any other exception becomes a RuntimeError, so errorText only ever sees one type.
            failed(lm::RuntimeError(lm::dbErrSyntax, QString::fromLocal8Bit(e.what())));
        }
    }

private:
    void failed(const lm::RuntimeError& e)
    {
        // The arrow shows while the message box waits.
        view_.setBusy(false);
        const QString text = e.number() == lm::dbErrInUse
                                 ? QStringLiteral("To perform this operation, you must first have all other "
                                                  "networked users exit the application!")
                                 : options_.errorText(e);
        lm::MsgBox(text, lm::vbExclamation, QStringLiteral("NOTICE"));
        if (options_.busyAfterError)
            view_.setBusy(true);
    }

    RepairView& view_;
    const RunOptions& options_;
};

} // namespace

bool Run(RepairEngine& engine, RepairView& view, const RunOptions& options)
{
    if (options.checkFolder && !lmbas::FileExists(engine.GetFilePath(QStringLiteral("lotmark.mdb")))) {
        lm::MsgBox(QStringLiteral("The specified database path is not valid!  Please browse to your LOTMARK database "
                                  "(lotmark.mdb)."),
                   lm::vbCritical, QStringLiteral("Notice"));
        return false;
    }
    Steps step(view, options);
    view.setBusy(true);
    view.showProgress();

    for (const RunOptions::Database& d : options.databases) {
        step([&] { engine.FIX_DB(d.name, d.resetFlag); });
        // A separate step, because a refused repair throws 3049 out of FIX_DB and would skip the
        // offer if it shared that step.
        step([&] { engine.OfferEarlierCopy(); });
        if (d.progressAfter)
            view.setProgress(d.progressAfter);
    }

    view.setStatus(QStringLiteral("Restoring default values ..."));
    options.pause();
    lm::DatabasePtr main;
    // A main database the repair could not mend is left as it is: the
    // defaults and the sweep would write into it.
    bool mainWhole = false;
    lm::Skip([&] {
        mainWhole = lmbas::DatabaseFault(engine.GetFilePath(QStringLiteral("lotmark.mdb")), QStringLiteral("lotmark.mdb"),
                                         lmbas::DbCheck::Layout)
                        .isEmpty();
    });
    if (mainWhole)
        step([&] { main = engine.OpenDatabase(QStringLiteral("lotmark")); });
    const std::pair<void (RepairEngine::*)(lm::Database&), int> groups[] = {
        {&RepairEngine::Rebuild_Defaults, 25},
        {&RepairEngine::Rebuild_Defaults1, 30},
        {&RepairEngine::Rebuild_Defaults2, 35},
        {&RepairEngine::Rebuild_Defaults3, 40},
    };
    for (const auto& [restore, progressAfter] : groups) {
        if (main)
            step([&] { (engine.*restore)(*main); });
        // Progress moves on even when the main database could not be opened, so the bar still
        // reaches 40.
        view.setProgress(progressAfter);
    }
    if (main)
        step([&] { engine.Null_Sweep(*main); });
    view.setProgress(100);
    if (main)
        main->close();
    // The handle on lotmark.mdb is closed before missing files are restored.
    main.reset();

    view.setStatus(QStringLiteral("Repairing operation complete!"));
    options.pause();
    view.setBusy(false);

    // No database may be missing when the program goes on.
    QStringList restored;
    lm::Skip([&] { restored = engine.RestoreMissingFromBak(); });
    // A database put back means the run had left it missing; the run still counts as done and
    // returns true.
    if (!restored.isEmpty())
        lm::MsgBox(QStringLiteral("There was a problem with the repair operation!  Please try again!"), lm::vbOKOnly,
                   QStringLiteral("Repair Error"));
    return true;
}

} // namespace repair
