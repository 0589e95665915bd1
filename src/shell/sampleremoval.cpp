/*
 * Removes the sample rows from two database files by walking a fixed list of delete statements,
 * each marked for the main or the system file. One FileRun per file opens its database on the
 * first step aimed at it and begins a transaction there. After any failure other than a missing
 * table, it rolls that file back and passes over the file's later steps. RemoveSampleData commits
 * each file after the last step and gathers each failed file's name, message and damage flag into
 * one result.
 */
#include "shell/sampleremoval.h"

#include "platform/db/database.h"
#include "platform/db/dberror.h"

#include <QFileInfo>
#include <optional>

namespace maint {

const QList<SampleStep>& SampleSteps()
{
    // Built once on first call and shared by every caller. Progress never falls, from 10 up to
    // 100, with both equipment steps at 95, and the Company delete runs last.
    static const QList<SampleStep> steps = {
        {"Delete From [DealInfo] Where [Co_Link] = 0", false, "Deleting ...   Sample Deal Records", 10},
        {"Delete From [Employees] Where [Co_Link] = 0", false, "Deleting ...   Sample Employee Records", 10},
        {"Delete From [Inventory] Where [Co_Link] = 0", false, "Deleting ...   Sample Inventory Records", 20},
        {"Delete From [PNotes] Where [Co_Link] = 0", false, "Deleting ...   Sample P-Note Records", 30},
        {"Delete From [VehicleHistory] Where [Co_Link] = 0", false, "Deleting ...   Vehicle History Records", 40},
        {"Delete From [Vendors] Where [Vend_ID] Between 0 and 2 or [Vend_ID] Between 4 and 19 or [Vend_ID] Between "
         "21 and 49",
         false, "Deleting ...   Sample Vendor Records", 50},
        {"Delete From [Customers] Where [Cust_ID] < 19", false, "Deleting ...   Sample Customer Records", 60},
        {"Delete From [Commissions] Where [Co_ID] = 0", true, "Deleting ...   Sample Commission Records", 70},
        {"Delete From [DMVRecord] Where [Co_ID] = 0", true, "Deleting ...   Sample DMV Records", 80},
        {"Delete From [WSticker] Where [Co_ID] = 0", true, "Deleting ...   Sample Window Sticker Records", 90},
        {"Delete From [WSStd] Where [Co_ID] = 0", true, "Deleting ...   Sample Vehicle Std. Equip. Records", 95},
        {"Delete From [WSOpt] Where [Co_ID] = 0", true, "Deleting ...   Sample Vehicle Opt. Equip. Records", 95},
        {"Delete From [Company] Where [Co_ID] = 0", false, "Deleting ...   Sample Company Records", 100},
    };
    return steps;
}

namespace {

// One file's deletes, in one transaction from its first step to the end.
struct FileRun {
    // db stays null until the first step for this file runs.
    explicit FileRun(QString file) : path(std::move(file)) {}
    QString path;
    lm::DatabasePtr db;
    bool failed = false;
    bool damaged = false;
    QString error;

    void fail(const lm::RuntimeError& e)
    {
        // Only the error number sets damaged; the description overload leaves the flag as it was.
        damaged = e.number() == lm::dbErrDamaged;
        fail(e.description());
    }
    void fail(const QString& description)
    {
        failed = true;
        // For example, a path ending in lotmark.mdb gives "lotmark.mdb: " followed by the
        // description.
        error = QFileInfo(path).fileName() + QStringLiteral(": ") + description;
        if (db && db->inTransaction()) {
            // A failing rollback is swallowed so the first failure's message is the one kept.
            try {
                db->rollback();
            } catch (const lm::RuntimeError&) {
            }
        }
    }

    void run(const char* sql)
    {
        // Once failed, later steps do nothing, so no delete runs outside the rolled-back
        // transaction.
        if (failed)
            return;
        try {
            if (!db) {
                db = lm::Database::open(path);
                // Begun right after opening, so every delete of this file commits or rolls back
                // together.
                db->begin();
            }
            db->execute(QString::fromLatin1(sql));
        } catch (const lm::RuntimeError& e) {
            // A table this file does not have holds no sample rows.
            if (e.number() == lm::dbErrNoSuchTable)
                return;
            // An open or begin failure also lands here with db still null, so fail skips the
            // rollback.
            fail(e);
        }
    }

    void finish()
    {
        // A failed file was already rolled back, and a file no step reached has nothing to commit.
        if (failed || !db)
            return;
        try {
            db->commit();
        } catch (const lm::RuntimeError& e) {
            fail(e);
        }
    }
};

} // namespace

RemovalResult RemoveSampleData(const QString& mainDb, const QString& sysDb,
                               const std::function<void(const SampleStep&)>& afterStep)
{
    FileRun main(mainDb);
    FileRun sys(sysDb);
    for (const SampleStep& step : SampleSteps()) {
        (step.systemDb ? sys : main).run(step.sql);
        if (afterStep)
            afterStep(step);
    }
    // The main file commits before the system file, so a system commit failure leaves the main
    // deletes in place.
    main.finish();
    sys.finish();
    RemovalResult result;
    for (const FileRun* f : {&main, &sys}) {
        if (f->failed) {
            result.failed.append(QFileInfo(f->path).fileName());
            result.errors.append(f->error);
            // True when either file met the damaged error.
            result.damaged = result.damaged || f->damaged;
        }
    }
    return result;
}

} // namespace maint
