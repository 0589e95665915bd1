// The backup screen, the daily backup at exit and the product CD screens,
// with folders standing in for the drives.
#include "maint_env.h"
#include "damagedfiles.h"

#include "core/serverlink.h"
#include "shell/backup.h"
#include "shell/cdemo.h"
#include "shell/copy.h"
#include "shell/mainmenu.h"
#include "shell/shareddata.h"
#include "shell/ziparchive.h"
#include "filedb.h"
#include "plantedpipes.h"
#include "platform/db/backup.h"
#include "platform/launcher.h"
#include "platform/settings.h"
#include "platform/volumes.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mainttest;

namespace {

// Stores a value under the program's "Options" section of the settings. The tests set Backup
// Drive, Backup Path and Clear Disks this way before they open or use the screens that read them.
void setOption(const char* key, const QString& value)
{
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Options"), QString::fromLatin1(key), value);
}

} // namespace

// Runs the drive screens against a fake mounter, volume list and launcher, so folders under the
// test's directory stand in for drives. The server link gets a fake channel only when a test calls
// workstations().
class DriveScreens : public MaintEnv {
protected:
    void SetUp() override
    {
        MaintEnv::SetUp();
        // The three fakes go in here and come out in the reverse order in TearDown. They must be
        // in place before any screen is loaded, since the screens resolve drives through them.
        lm::setMounter(&mounter);
        lm::setVolumeList(&volumes);
        lm::setLauncher(&launches);
    }
    void TearDown() override
    {
        // Unhooks the link first. Otherwise it would keep pointing at this fixture's `server`
        // channel, which dies with the fixture while the link lives on for later tests.
        lmbas::serverLink().setChannel(nullptr, lmbas::LinkMode::Tcp);
        lm::setLauncher(nullptr);
        lm::setVolumeList(nullptr);
        lm::setMounter(nullptr);
        MaintEnv::TearDown();
    }
    // Returns a folder under the test's directory and creates it if it is missing. Calling it
    // again with the same name gives the same path and keeps its contents.
    QString folder(const char* name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        return path;
    }
    // The server lists these workstations.
    void workstations(const QByteArray& list)
    {
        // Every request on the channel gets the same list back, whatever its bytes (the second
        // argument is ignored). Each address in the list ends with the '\xA7' byte, as in the
        // calls below.
        server.responder = [list](lmbas::FakeChannel& ch, const QByteArray&) { ch.arrive(list); };
        // The restore's count of workstations goes over the TCP mode of the link, so the fake is
        // attached in that mode.
        lmbas::serverLink().setChannel(&server, lmbas::LinkMode::Tcp);
    }

    lm::Mounter mounter;
    lm::FixedVolumeList volumes;
    lm::RecordingLauncher launches;
    lmbas::FakeChannel server;
};

TEST_F(DriveScreens, BackupToTheBackupDriveAndRestoreFromIt)
{
    // The drive is stored as lower-case "e:" with a backslash path. The screen echoes it as
    // stored, while the success message gives the real mapped folder with forward slashes.
    const QString stick = folder("stick");
    mounter.map(QStringLiteral("E:"), stick);
    setOption("Backup Drive", QStringLiteral("e:"));
    setOption("Backup Path", QStringLiteral("\\lotmark"));
    // The row digests are taken before the backup, so the final restore must bring back exactly
    // these rows.
    const QMap<QString, QString> before = rowsOf(data.path());

    frmBackup* screen = lm::Form<frmBackup>();
    // Joins the drive, the path and LOTMARK.ZIP with backslashes, keeping the setting's case.
    EXPECT_EQ(screen->ArchiveText(), QStringLiteral("e:\\lotmark\\LOTMARK.ZIP"));
    // The database choice shows in backup mode. It is hidden once Combo1 switches to the restore
    // entry, as checked below.
    EXPECT_FALSE(screen->chkDBs->isHidden());
    prompts.answer(lm::vbOK);
    screen->SSCommand1->click();
    // The real path in its own case.
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("Backup Operation Successful!\r\rFiles were backed up to ") + stick
                  + QStringLiteral("/lotmark/LOTMARK.ZIP"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Done!"));
    // The archive just written is expected to pass TestZip with a result of 0.
    EXPECT_EQ(maint::TestZip(stick + QStringLiteral("/lotmark/LOTMARK.ZIP")), 0);
    // After the backup the progress bar and the frame title are back at their idle values.
    EXPECT_EQ(screen->ProgressBar->value(), 0);
    EXPECT_EQ(screen->SSFrame1->title(), QStringLiteral("Status"));

    {
        // The braces drop this handle before the restore replaces the file it opened.
        const lm::DatabasePtr main = lm::Database::open(data.mainDb());
        main->execute(QStringLiteral("Delete From [Customers]"));
    }
    // Index 1 is the restore entry. Combo1_Click is run after it, and only then is the effect on
    // chkDBs checked.
    screen->Combo1->setCurrentIndex(1);
    screen->Combo1_Click();
    EXPECT_TRUE(screen->chkDBs->isHidden());

    // Another workstation is on: nothing is restored.
    workstations("10.0.0.1\xA7" "10.0.0.2\xA7");
    // Two answers are queued: one for the confirmation question and one for the result box. The
    // confirmation is the second-to-last prompt shown.
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    screen->SSCommand1->click();
    EXPECT_EQ(prompts.shown().at(prompts.shown().size() - 2).title, QStringLiteral("Confirmation Required"));
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Error #3356... Restore Operation Unsuccessful!")));
    // The refused restore put none of the deleted customers back.
    EXPECT_EQ(count(data.mainDb(), QStringLiteral("Select count(*) From [Customers]")), 0);

    // Cancel at the question writes nothing either.
    workstations("10.0.0.1\xA7");
    // With only one workstation listed, the confirmation is asked. Cancel there ends the run after
    // that single prompt, and still no rows come back.
    prompts.answer(lm::vbCancel);
    screen->SSCommand1->click();
    EXPECT_EQ(count(data.mainDb(), QStringLiteral("Select count(*) From [Customers]")), 0);

    // Still alone on the server: OK to the question and OK to the result. The data must then match
    // the digests taken before the backup.
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    screen->SSCommand1->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Restore Operation Successful!"));
    EXPECT_EQ(rowsOf(data.path()), before);
}

// A database file of an older release: the tables and fields every release
// had, without those the upgrade adds, and one company.
QByteArray olderReleaseFile(const QString& folder, schema::DbFile kind)
{
    // Builds the database file of `kind` in `folder`, under the name the release gives it. It
    // makes only the tables whose step is 0, each with only its step-0 fields, and returns the
    // file's bytes.
    const QString path = QDir(folder).filePath(schema::fileName(kind));
    {
        lmtest::FileDb db(path, true);
        for (const schema::TableDef* t : schema::tablesOf(kind)) {
            // A table or field with a step other than 0 is left out. This leaves the upgrade's
            // later steps something to add.
            if (t->step != 0)
                continue;
            QList<schema::FieldDef> base;
            for (const schema::FieldDef& f : t->fields)
                if (f.step == 0)
                    base << f;
            EXPECT_TRUE(db.exec(schema::createTableSql(*t, base))) << db.lastError().toStdString();
        }
        // Only the main file gets a row: one company, whose name shows after the restore.
        if (kind == schema::DbFile::Main) {
            EXPECT_TRUE(db.exec("INSERT INTO Company (Co_ID, Name) VALUES (0, 'OLDER MOTORS')"));
        }
    }
    // The file is read after the inner block has closed the FileDb. If the open fails, readAll
    // gives empty bytes.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The backup screen pointed at a stick whose archive a test writes.
class RestoreFromStick : public DriveScreens {
protected:
    // Points the screen at a stick mapped as E: and puts it in restore mode. It learns the archive
    // path from the screen and creates the archive's folder, so the tests only have to write the
    // zip.
    void SetUp() override
    {
        DriveScreens::SetUp();
        mounter.map(QStringLiteral("E:"), folder("stick"));
        setOption("Backup Drive", QStringLiteral("E:"));
        screen = lm::Form<frmBackup>();
        screen->Combo1->setCurrentIndex(1);
        screen->Combo1_Click();
        // Read after the switch to restore mode, so this is the path the restore reads from.
        archive = screen->ArchivePath();
        QDir().mkpath(QFileInfo(archive).path());
        parts = folder("parts");
        // A list holding one address lets the restore pass the workstation check, as in the drive
        // test above.
        workstations("10.0.0.1\xA7"); // this workstation alone
    }

    // A consistent copy of one of the live files.
    QByteArray snapshot(const QString& live)
    {
        // Copies the live database into `parts` under its own name plus ".copy", removing any
        // earlier copy first. It then returns the copy's bytes for use as an archive entry.
        const QString copy = QDir(parts).filePath(QFileInfo(live).fileName() + QStringLiteral(".copy"));
        QFile::remove(copy);
        lm::BackupDatabaseFile(live, copy);
        return readFile(copy);
    }
    // Writes each entry as a loose file in `parts`, then zips them all under their entry names
    // into a fresh archive. Callers wrap it in ASSERT_NO_FATAL_FAILURE because it asserts inside.
    void writeArchive(const QList<std::pair<QString, QByteArray>>& entries)
    {
        QList<maint::ZipSource> files;
        for (const auto& [name, bytes] : entries) {
            const QString path = QDir(parts).filePath(name);
            writeFile(path, bytes);
            files.append({name, path});
        }
        QFile::remove(archive);
        ASSERT_EQ(maint::WriteZip(archive, files), 0);
    }
    // Queues OK for the confirmation and OK for the result box, then presses the screen's main
    // button.
    void restore()
    {
        prompts.answer(lm::vbOK).answer(lm::vbOK);
        screen->SSCommand1->click();
    }

    frmBackup* screen = nullptr;
    QString archive, parts;
};

TEST_F(RestoreFromStick, RefusesWhatIsNoLotmarkDatabaseAndKeepsEveryRow)
{
    // The good system copy goes in nearly every case, so only the main entry is at fault. The last
    // case holds the main entry alone.
    const QByteArray goodMain = snapshot(data.mainDb());
    const QByteArray goodSys = snapshot(data.sysDb());
    const QString foreignPath = QDir(parts).filePath(QStringLiteral("foreign.db"));
    {
        lmtest::FileDb db(foreignPath, true);
        ASSERT_TRUE(db.exec("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Body TEXT); INSERT INTO Notes (Body) VALUES ('x')"));
    }
    const QByteArray foreign = readFile(foreignPath);
    const QByteArray namesOnly = lmtest::DamagedBytes(lmtest::Damage::NamesOnly, schema::DbFile::Main, goodMain, parts);
    // The copy of the last compaction.
    writeFile(data.path() + QStringLiteral("/lotmark.bak"), goodMain);

    const QMap<QString, QString> before = rowsOf(data.path());
    // Each case gives a label, the archive's entries and the expected start of the message's last
    // paragraph.
    const struct {
        const char* what;
        QList<std::pair<QString, QByteArray>> entries;
        QString why;
    } hostile[] = {
        {"empty main database", {{"lotmark.mdb", QByteArray()}, {"lotmark1.mdb", goodSys}},
         "lotmark.mdb: the file is empty."},
        {"foreign SQLite file", {{"lotmark.mdb", foreign}, {"lotmark1.mdb", goodSys}},
         "lotmark.mdb: it is not a LOTMARK database (tables "},
        {"no main database", {{"lotmark1.mdb", goodSys}, {"credit.mdb", readFile(data.creditDb())}},
         "lotmark.mdb: the archive does not hold it."},
        {"our table names without our fields, and a company", {{"lotmark.mdb", namesOnly}, {"lotmark1.mdb", goodSys}},
         "lotmark.mdb: it is not a LOTMARK database (fields "},
        {"foreign system database", {{"lotmark.mdb", goodMain}, {"lotmark1.mdb", foreign}},
         "lotmark1.mdb: it is not a LOTMARK database (tables "},
        {"main database cut to half", {{"lotmark.mdb", goodMain.left(goodMain.size() / 2)}},
         "lotmark.mdb: the file "},
    };
    // Each case rewrites the archive and restores. Every refusal must leave the tables' rows, the
    // .bak copy and the absence of a .restore-old folder exactly as they were.
    for (const auto& c : hostile) {
        ASSERT_NO_FATAL_FAILURE(writeArchive(c.entries));
        restore();
        const lm::PromptRecord& box = prompts.last();
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Error #204... Restore Operation Unsuccessful!\r\r"))) << c.what;
        // Section -1 takes the text after the last "\r\r". For example, "Error #204... Restore
        // Operation Unsuccessful!\r\rlotmark.mdb: the file is empty." gives "lotmark.mdb: the file
        // is empty."
        const QString lastLine = box.text.section(QStringLiteral("\r\r"), -1);
        EXPECT_TRUE(lastLine.startsWith(c.why)) << c.what << ": " << lastLine.toStdString();
        EXPECT_EQ(box.title, QStringLiteral("WARNING"));
        EXPECT_EQ(box.icon(), lm::vbCritical);
        EXPECT_EQ(rowsOf(data.path()), before) << c.what;
        EXPECT_EQ(readFile(data.path() + QStringLiteral("/lotmark.bak")), goodMain) << c.what;
        EXPECT_FALSE(QDir(data.path() + QStringLiteral("/.restore-old")).exists()) << c.what;
    }
}

// An older release's set restores, and the upgrade brings it up to date
// before anything opens it.
TEST_F(RestoreFromStick, BringsAnOlderReleaseUpToDate)
{
    // The older files are built outside the data folder, so the live data stays untouched until
    // the restore.
    const QString older = folder("older");
    const QByteArray olderMain = olderReleaseFile(older, schema::DbFile::Main);
    const QByteArray olderSys = olderReleaseFile(older, schema::DbFile::System);
    const QMap<QString, QString> before = rowsOf(data.path());

    // The archive holds only the main and system files. credit.mdb is therefore not restored,
    // which the last check relies on.
    ASSERT_NO_FATAL_FAILURE(writeArchive({{"lotmark.mdb", olderMain}, {"lotmark1.mdb", olderSys}}));
    restore();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Restore Operation Successful!"));
    lmtest::FileDb main(data.mainDb(), false);
    // The company comes from the older file, which shows it was restored. The table and field
    // checked next are expected to exist after the upgrade, even though olderReleaseFile made no
    // table or field with a step other than 0.
    EXPECT_EQ(main.column("SELECT Name FROM Company"), QStringList{"OLDER MOTORS"});
    EXPECT_TRUE(main.hasTable("Prospects"));
    // Set to true if any column of Company is named County.
    bool county = false;
    for (const lm::FieldDef& f : main.columns("Company"))
        county = county || f.name == u"County";
    EXPECT_TRUE(county);
    lmtest::FileDb sys(data.sysDb(), false);
    EXPECT_TRUE(sys.hasTable("PCA_Fields"));
    // The files the archive did not hold stay as they were.
    EXPECT_EQ(rowsOf(data.path()).value("credit.mdb/CreditInfo"), before.value("credit.mdb/CreditInfo"));
}

namespace {

// Another workstation restoring: a child process holding the restore's lock
// in the data folder until it is let go.
class RestoreElsewhere {
public:
    // Creates a pipe, forks, and waits for one byte from the child. The child sends that byte only
    // after it holds an exclusive flock on .restore.lck. If pipe or fork fails, or the child dies
    // first, holding() stays false.
    explicit RestoreElsewhere(const QString& dataFolder)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            // Nothing of the parent's stays open here: its databases' locks
            // would count as this program's.
            ::dup2(ready[1], 3);
            ::close_range(4, ~0U, 0);
            ready[1] = 3;
            // flock with LOCK_EX blocks until the lock is granted. The parent's read below
            // therefore returns only once the lock is held or the child has exited.
            const int fd = ::open(QFile::encodeName(dataFolder + QStringLiteral("/.restore.lck")).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            // After the byte is sent, the child sleeps forever, and the lock lasts as long as the
            // process does.
            if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(ready[1], "1", 1) == 1)
                for (;;)
                    ::pause();
            // _exit skips the atexit handlers and static destructors that the child copied from
            // the test process.
            _exit(1);
        }
        ::close(ready[1]);
        char c = 0;
        // The parent has closed its own write end, so a child that exits early makes read see end
        // of file and return 0, not 1.
        holding_ = child_ > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~RestoreElsewhere() { letGo(); }
    bool holding() const { return holding_; }
    // SIGKILL ends the child, and the kernel then drops its flock. waitpid reaps it, and setting
    // child_ to -1 makes later calls, such as the destructor's, do nothing.
    void letGo()
    {
        if (child_ <= 0)
            return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    bool holding_ = false;
};

// Every entry of a folder with a plain file's bytes.
QMap<QString, QByteArray> entriesOf(const QString& folder)
{
    // Maps each entry of the folder, hidden and system ones included, to a plain file's bytes.
    // Folders, and files that cannot be opened, map to "(folder)". Comparing two maps shows any
    // file added, removed or changed.
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile f(dir.filePath(name));
        out.insert(name, QFileInfo(f).isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(folder)"));
    }
    return out;
}

} // namespace

// While another workstation restores, a restore here is refused at once
// with a message saying so, and nothing in the data folder is touched; once
// the other restore is over, it runs.
TEST_F(RestoreFromStick, WhileAnotherWorkstationRestoresItIsRefusedAndRunsOnceThatIsDone)
{
    // The archive takes the current data, and the customers are then deleted. A restore that runs
    // must therefore change the rows, which ASSERT_NE guarantees.
    const QByteArray main = snapshot(data.mainDb());
    const QByteArray sys = snapshot(data.sysDb());
    ASSERT_NO_FATAL_FAILURE(writeArchive({{"lotmark.mdb", main}, {"lotmark1.mdb", sys}}));
    const QMap<QString, QString> archived = rowsOf(data.path());
    lm::Database::open(data.mainDb())->execute(QStringLiteral("Delete From [Customers]"));
    const QMap<QString, QString> live = rowsOf(data.path());
    ASSERT_NE(live, archived);

    RestoreElsewhere other(data.path());
    ASSERT_TRUE(other.holding());
    const QMap<QString, QByteArray> folderBefore = entriesOf(data.path());
    // The elapsed time comes from the base fixture's clock, which counts what the restore spent
    // waiting. Allowing at most 3000 ms shows the lock was tried briefly, without blocking.
    const std::int64_t sleptBefore = clock.sleptMs();
    restore();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Error #208... Restore Operation Unsuccessful!\r\rAnother workstation is "
                                                  "restoring the data right now; nothing was restored.  Restore again once "
                                                  "it has finished."));
    EXPECT_EQ(prompts.last().title, QStringLiteral("WARNING"));
    EXPECT_LE(clock.sleptMs() - sleptBefore, 3000); // a short wait, no freeze
    // The whole folder must be byte for byte as before: no lock file left behind and no database
    // moved.
    EXPECT_EQ(entriesOf(data.path()), folderBefore);
    EXPECT_EQ(rowsOf(data.path()), live);

    other.letGo();
    restore();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Restore Operation Successful!"));
    EXPECT_EQ(rowsOf(data.path()), archived);
    // A restore that finishes removes its lock file.
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/.restore.lck")));
}

// Whatever stands under the restore's lock name in the data folder: a pipe
// or an empty folder goes and the restore runs. A folder someone keeps files
// in cannot go; as a restore without the lock could run beside another
// workstation's, every restore is refused, naming it, the folder and the
// data as they were, until it is removed.
TEST_F(RestoreFromStick, WhatStandsUnderTheRestoresLockNameGoesOrHoldsEveryRestoreBack)
{
    // Each case plants something under the lock name and restores. A pipe or an empty folder is
    // expected to be cleared and the restore to run. A folder with a file in it must refuse the
    // restore until the test removes it.
    const QByteArray main = snapshot(data.mainDb());
    const QByteArray sys = snapshot(data.sysDb());
    ASSERT_NO_FATAL_FAILURE(writeArchive({{"lotmark.mdb", main}, {"lotmark1.mdb", sys}}));
    const QMap<QString, QString> archived = rowsOf(data.path());
    const QString lock = data.path() + QStringLiteral("/.restore.lck");
    enum class Plant { Pipe, EmptyFolder, FolderInUse };
    const struct {
        const char* name;
        Plant plant;
        bool runs;
    } cases[] = {
        {"a pipe", Plant::Pipe, true},
        {"an empty folder", Plant::EmptyFolder, true},
        {"a folder holding a file", Plant::FolderInUse, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The PlantedPipes object lives for one case only.
        lmtest::PlantedPipes pipes;
        // The customers are deleted again in every case, because an earlier case may have restored
        // them. ASSERT_NE keeps each restore meaningful.
        lm::Database::open(data.mainDb())->execute(QStringLiteral("Delete From [Customers]"));
        const QMap<QString, QString> live = rowsOf(data.path());
        ASSERT_NE(live, archived);
        switch (c.plant) {
        case Plant::Pipe: ASSERT_TRUE(pipes.plant(lock)); break;
        case Plant::EmptyFolder: ASSERT_TRUE(QDir().mkpath(lock)); break;
        case Plant::FolderInUse:
            ASSERT_TRUE(QDir().mkpath(lock));
            writeFile(lock + QStringLiteral("/kept"), "someone's");
            break;
        }
        restore();
        if (c.runs) {
            EXPECT_EQ(prompts.last().text, QStringLiteral("Restore Operation Successful!"));
            EXPECT_EQ(rowsOf(data.path()), archived);
            EXPECT_FALSE(QFileInfo::exists(lock));
        } else {
            // The refusal names the full lock path, and the folder's file survives it.
            EXPECT_EQ(prompts.last().text,
                      QStringLiteral("Error #209... Restore Operation Unsuccessful!\r\rWhether another workstation is "
                                     "restoring the data right now cannot be told; nothing was restored.\r\rThe lock "
                                     "file %1 of the restores into this data folder is a folder, which could not be taken "
                                     "away.  Remove it and restore again.")
                          .arg(lock));
            EXPECT_EQ(prompts.last().title, QStringLiteral("WARNING"));
            EXPECT_EQ(rowsOf(data.path()), live);
            EXPECT_EQ(readFile(lock + QStringLiteral("/kept")), QByteArray("someone's"));
            // Once the folder is gone, the same restore runs. The refusal lasts only while the
            // folder stands.
            ASSERT_TRUE(QDir(lock).removeRecursively());
            restore();
            EXPECT_EQ(prompts.last().text, QStringLiteral("Restore Operation Successful!"));
            EXPECT_EQ(rowsOf(data.path()), archived);
        }
        EXPECT_FALSE(pipes.waited());
    }
}

// A backup that cannot take every database whole says that it was not
// made and why, and that the older archive was kept, which stays as it was:
// databases that cannot be read, a damaged page the program has not read
// (the root page of Inventory, as a bad sector leaves it), and a pipe
// planted as the main database's journal.
TEST_F(DriveScreens, AFailedBackupSaysWhyAndKeepsTheOldArchive)
{
    // A good backup comes first, so an older archive exists. Every failed backup afterwards must
    // leave it byte for byte the same.
    const QString stick = folder("stick");
    mounter.map(QStringLiteral("E:"), stick);
    setOption("Backup Drive", QStringLiteral("E:"));
    const QString archive = stick + QStringLiteral("/LOTMARK.ZIP");
    prompts.answer(lm::vbOK);
    lm::Form<frmBackup>()->SSCommand1->click();
    ASSERT_TRUE(prompts.last().text.startsWith(QStringLiteral("Backup Operation Successful!")));
    // Unloaded so each case below opens a fresh screen with lm::Form.
    lm::Unload<frmBackup>();
    const QByteArray older = readFile(archive);
    const QString main = data.mainDb();
    // The expected messages name the main file in two forms: the damaged-page case uses native
    // separators, the other two the path as stored.
    const QString shownMain = QDir::toNativeSeparators(main);
    const QByteArray whole = readFile(main);

    lmtest::PlantedPipes pipes;
    const struct {
        const char* what;
        std::function<void()> damage;
        QString why;
    } cases[] = {
        {"no database",
         [&] {
             // Every backup database is overwritten with 4096 'z' bytes, so none of them reads as
             // a database.
             for (const QString& name : maint::BackupDatabases())
                 writeFile(QDir(data.path()).filePath(name), QByteArray(4096, 'z'));
         },
         QStringLiteral("Unrecognized database format '%1'. The file may be damaged.").arg(main)},
        {"a damaged page",
         [&] {
             // Reads the page size and Inventory's root page number, then fills that page with
             // 0xff. Pages count from 1, so root 5 with 4096-byte pages starts at offset
             // (5-1)*4096 = 16384.
             int pageSize = 0, root = 0;
             {
                 lmtest::FileDb db(main, false);
                 pageSize = db.column(QStringLiteral("PRAGMA page_size")).value(0).toInt();
                 root = db.column(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Inventory'"))
                            .value(0)
                            .toInt();
             }
             // The root must lie past page 1, which the overwrite would otherwise hit instead.
             ASSERT_GT(root, 1);
             QByteArray bytes = whole;
             writeFile(main, bytes.replace(qsizetype(root - 1) * pageSize, pageSize, QByteArray(pageSize, '\xff')));
         },
         QStringLiteral("The database %1 is not whole: the file is damaged.").arg(shownMain)},
        {"a pipe as the journal",
         [&] { ASSERT_TRUE(pipes.plant(main + QStringLiteral("-journal"))); },
         QStringLiteral("The database '%1' cannot be opened: the file lotmark.mdb-journal beside it is not a plain "
                        "file.")
             .arg(main)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bytes of every backup database are saved before each damage and written back after
        // it, so each case starts from whole files.
        const QMap<QString, QByteArray> before = [this] {
            QMap<QString, QByteArray> files;
            for (const QString& name : maint::BackupDatabases())
                files.insert(name, readFile(QDir(data.path()).filePath(name)));
            return files;
        }();
        ASSERT_NO_FATAL_FAILURE(c.damage());
        // Clearing the prompts first makes the count of one refer to this backup's box alone.
        prompts.clear();
        prompts.answer(lm::vbOK);
        lm::Form<frmBackup>()->SSCommand1->click();
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().text, QStringLiteral("Error #3049... Backup Operation Unsuccessful!\r\rThe backup "
                                                      "was not made.  %1\r\rThe older backup %2 was kept as it was.")
                                           .arg(c.why, QDir::toNativeSeparators(archive)));
        EXPECT_EQ(prompts.last().title, QStringLiteral("WARNING"));
        EXPECT_EQ(readFile(archive), older);
        lm::Unload<frmBackup>();
        // The planted journal is removed before the files are rewritten, so the next case does not
        // meet it.
        QFile::remove(main + QStringLiteral("-journal"));
        for (auto it = before.begin(); it != before.end(); ++it)
            writeFile(QDir(data.path()).filePath(it.key()), it.value());
    }
}

TEST_F(DriveScreens, ABackupIntoTheDataFolderOrToAnUnmappedDriveIsRefusedNamingIt)
{
    // E: is mapped inside the program's own folder. The expected message shows that folder as own
    // plus "/inside".
    mounter.map(QStringLiteral("E:"), folder("program/inside"));
    const QString own = programFolder();
    // The three refusals: an unmapped drive, a data-folder path given as the drive, and a drive
    // mapped inside the program's folder.
    const struct {
        QString drive, path, message;
    } cases[] = {
        {QStringLiteral("a:"), QString(),
         QStringLiteral("The backup drive A: is not mapped to a folder on this computer.  Map it to a folder outside "
                        "the data folder, or choose another backup drive in Preferences.")},
        {data.path(), QStringLiteral("/backups"),
         QStringLiteral("The backup folder ") + data.path() + QStringLiteral("/backups lies inside the data folder ")
             + data.path()
             + QStringLiteral(".  A backup kept with the data is lost with it: choose a backup drive outside the data "
                              "folder in Preferences.")},
        {QStringLiteral("e:"), QString(),
         QStringLiteral("The backup folder ") + own + QStringLiteral("/inside lies inside the data folder ") + own
             + QStringLiteral(".  A backup kept with the data is lost with it: choose a backup drive outside the data "
                              "folder in Preferences.")},
    };
    for (const auto& c : cases) {
        setOption("Backup Drive", c.drive);
        setOption("Backup Path", c.path);
        frmBackup* screen = lm::Form<frmBackup>();
        // The data folder's listing before the click must match the one after, so a refused backup
        // writes nothing there.
        const QStringList before = QDir(data.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        prompts.answer(lm::vbOK);
        screen->SSCommand1->click();
        EXPECT_EQ(prompts.last().text, c.message) << c.drive.toStdString();
        EXPECT_EQ(prompts.last().title, QStringLiteral("WARNING"));
        EXPECT_EQ(QDir(data.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_FALSE(QFile::exists(own + QStringLiteral("/inside/LOTMARK.ZIP")));
        lm::Unload<frmBackup>();
    }
}

// The menu's button unloads the menu, the screen the shared form; Done opens
// the files again, and the menu that comes back names the active company.
TEST_F(DriveScreens, TheMainMenuShowsTheActiveCompanyAfterBackupRestore)
{
    // frmInfo is loaded so the active company can be read. The menu and then frmInfo are unloaded,
    // as the menu's button and the screen do.
    lm::Form<frmInfo>();
    const QString active = shell::Company().name;
    ASSERT_FALSE(active.isEmpty());
    lm::Unload<frmMain>();
    frmBackup* screen = lm::Form<frmBackup>();
    screen->show();
    lm::Unload<frmInfo>();
    // Deferred deletes are flushed so the unloaded forms are really gone before Done is pressed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // SSCommand2 is Done: it unloads the screen, and the menu shown afterwards must name the same
    // company.
    screen->SSCommand2->click();
    EXPECT_FALSE(lm::IsLoaded<frmBackup>());
    frmMain::ShowMenu();
    EXPECT_EQ(lm::Form<frmMain>()->panCO->text(), active);
    lm::Unload<frmMain>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DriveScreens, ClosingTheBackupScreenFromItsFrameTakesTheDonePath)
{
    // Both ways of closing, reject for Escape and close for the frame, must unload the screen and
    // load frmInfo again.
    for (bool escape : {false, true}) {
        frmBackup* screen = lm::Form<frmBackup>();
        screen->show();
        lm::Unload<frmInfo>(); // the screen's activation closes every other form
        if (escape)
            screen->reject();
        else
            screen->close();
        EXPECT_FALSE(lm::IsLoaded<frmBackup>()) << escape;
        EXPECT_TRUE(lm::IsLoaded<frmInfo>()) << escape; // the databases are open again
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DriveScreens, DisksAreErasedOnlyOnARemovableDriveWhenAsked)
{
    const QString stick = folder("stick");
    const QString disk = folder("disk");
    // E: is removable and C: is fixed. Erasing is expected only for E: with Clear Disks set to
    // "1".
    volumes.setVolumes({{QStringLiteral("E:"), stick, {}, lm::DriveRemovable},
                        {QStringLiteral("C:"), disk, {}, lm::DriveFixed}});
    const struct {
        const char* drive;
        const char* clear;
        bool erase;
    } cases[] = {{"E:", "1", true}, {"E:", "0", false}, {"C:", "1", false}};
    for (const auto& c : cases) {
        setOption("Backup Drive", QString::fromLatin1(c.drive));
        setOption("Clear Disks", QString::fromLatin1(c.clear));
        EXPECT_EQ(lm::Form<frmBackup>()->EraseRemovableDisks(), c.erase) << c.drive << c.clear;
        lm::Unload<frmBackup>();
    }
}

TEST_F(DriveScreens, TheDailyBackupAtExitRunsOnceADay)
{
    // The first run writes a.zip into the program folder. A second run the same day must write no
    // b.zip and leave frmAutBU unloaded.
    maint::AutoBackUp();
    EXPECT_TRUE(QFile::exists(programFolder() + QStringLiteral("/a.zip")));
    maint::AutoBackUp();
    EXPECT_FALSE(QFile::exists(programFolder() + QStringLiteral("/b.zip")));
    EXPECT_FALSE(lm::IsLoaded<frmAutBU>());
}

TEST_F(DriveScreens, TheCdIsTheFirstDriveThatPassesTheModesTest)
{
    // The empty floppy, then a CD drive holding only two setup files, then one holding three setup
    // files and demo.exe. The chosen drive is F:, and the floppy count given is 3.
    const QString floppy = folder("floppy");
    const QString twoSetups = folder("cd1");
    const QString cd = folder("cd2");
    for (const char* f : {"setup.1", "setup.2"})
        writeFile(twoSetups + QLatin1Char('/') + QLatin1String(f), "x");
    for (const char* f : {"setup.1", "setup.2", "setup.3", "demo.exe"})
        writeFile(cd + QLatin1Char('/') + QLatin1String(f), f);
    volumes.setVolumes({{QStringLiteral("A:"), floppy, {}, lm::DriveRemovable},
                        {QStringLiteral("D:"), twoSetups, {}, lm::DriveCdRom},
                        {QStringLiteral("F:"), cd, {}, lm::DriveCdRom}});

    // With ReturnCode 100, activation picks F: and asks for three floppies. With 200, OK starts
    // demo.exe from F:'s folder and unloads the screen.
    lmbas::ReturnCode = 100;
    frmCD* screen = lm::Form<frmCD>();
    EXPECT_TRUE(screen->Form_Activate());
    EXPECT_EQ(lmbas::TempPath, QStringLiteral("F:"));
    EXPECT_TRUE(screen->panInstruct->text().contains(QLatin1String("You will need 3 blank floppies")));
    lm::Unload(screen);

    lmbas::ReturnCode = 200;
    screen = lm::Form<frmCD>();
    EXPECT_TRUE(screen->Form_Activate());
    screen->cmdOk_Click();
    ASSERT_EQ(launches.starts().size(), 1);
    EXPECT_EQ(launches.starts().front().program, cd + QStringLiteral("/demo.exe"));
    EXPECT_FALSE(lm::IsLoaded<frmCD>());
}

TEST_F(DriveScreens, NoCdAndCancelStartsNothing)
{
    // Only a floppy is present, so activation asks for the CD: Retry asks again, and Cancel gives
    // up. That makes two prompts, ReturnCode reset to 0, and nothing started.
    volumes.setVolumes({{QStringLiteral("A:"), folder("floppy"), {}, lm::DriveRemovable}});
    lmbas::ReturnCode = 200;
    prompts.answer(lm::vbRetry).answer(lm::vbCancel);
    EXPECT_FALSE(lm::Form<frmCD>()->Form_Activate());
    EXPECT_EQ(prompts.last().text, QStringLiteral("Please Insert The LOTMARK CD In Your CD-ROM Drive!"));
    EXPECT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(lmbas::ReturnCode, 0);
    EXPECT_FALSE(lm::IsLoaded<frmCD>());
    EXPECT_TRUE(launches.starts().isEmpty());
}

TEST_F(DriveScreens, TheDiskSetPutsOneFileOnEachFloppyAsSetupExe)
{
    const QString cd = folder("cd");
    for (const char* f : {"setup.1", "setup.2", "setup.3"})
        writeFile(cd + QLatin1Char('/') + QLatin1String(f), f);
    // No disk can be had in A:, so the copies go to B:.
    const QString b = folder("floppyB");
    // B: is mapped to a folder, and the copies are expected there.
    mounter.map(QStringLiteral("B:"), b);
    // Four answers: one for each of the three floppy prompts and one for the final box.
    prompts.answer(lm::vbOK).answer(lm::vbOK).answer(lm::vbOK).answer(lm::vbOK);
    frmCopy* copy = lm::Form<frmCopy>();
    // Each prompt for the next floppy is the moment the last one comes out.
    EXPECT_EQ(copy->Copy_Disks(cd), 3);
    EXPECT_EQ(readFile(b + QStringLiteral("/setup.exe")), QByteArray("setup.3"));
    EXPECT_EQ(prompts.shown().at(0).text,
              QStringLiteral("Insert blank floppy# (1) into your floppy drive and click 'Ok' to continue."));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Congratulations"));
    EXPECT_EQ(copy->panHeader->text(), QStringLiteral("Operation successful!  LOTMARK disk set created."));

    // Cancel at the last floppy: the set was not made.
    prompts.answer(lm::vbOK).answer(lm::vbOK).answer(lm::vbCancel).answer(lm::vbOK);
    // Cancel at the third floppy prompt stops after two copies, and the run reports failure.
    EXPECT_EQ(copy->Copy_Disks(cd), 2);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Operation Was Unsuccessful!  LOTMARK Disk Set Was Not Created!"));
}

TEST_F(DriveScreens, BackupRestoreScreenshot)
{
    // The status text, the progress value and the frame title are set by hand, so the shot shows a
    // backup in progress without running one.
    mounter.map(QStringLiteral("A:"), folder("floppy"));
    frmBackup* screen = lm::Form<frmBackup>();
    screen->labStat->setText(QStringLiteral("Archiving ... lotmark.mdb ... to ... (A:\\LOTMARK.ZIP)"));
    screen->ProgressBar->setValue(40);
    screen->SSFrame1->setTitle(QStringLiteral("Backing Up Data ..."));
    lm::test::SaveScreenshot(screen, QStringLiteral("backup-restore"));
}
