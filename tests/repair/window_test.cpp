// The repair window: a whole run over a data folder, its messages, and the
// start of the main program.
#include "core/folders.h"
#include "repair_env.h"
#include "damagedfiles.h"
#include "idleprogram.h"
#include "plantedpipes.h"

#include "platform/errorkit.h"
#include "platform/forms.h"
#include "repair/repair.h"
#include "core/browse.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <optional>

using namespace repairtest;

namespace {

// The window with its status lines and progress values kept in order.
class RecordingRepair : public repair::frmRepair {
public:
    void setStatus(const QString& text) override
    {
        statuses << text;
        frmRepair::setStatus(text);
    }
    void setProgress(int percent) override
    {
        steps << percent;
        frmRepair::setProgress(percent);
    }
    QStringList statuses;
    QList<int> steps;
};

class RepairWindow : public RepairEnv {
protected:
    void SetUp() override
    {
        RepairEnv::SetUp();
        mainProgram = makeProgram(program.path());
    }
    void TearDown() override
    {
        lm::Unload<RecordingRepair>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RepairEnv::TearDown();
    }
    static QString makeProgram(const QString& folder)
    {
        const QString path = QDir(folder).filePath("Lotmark");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return QFileInfo(path).absoluteFilePath();
    }
    RecordingRepair* window() { return lm::Form<RecordingRepair>(); }
    bool mainProgramStarted() const
    {
        return launcher.starts().size() == 1 && launcher.starts().first().program == mainProgram
               && launcher.starts().first().workDir == data.path();
    }

    QString mainProgram;
};

TEST_F(RepairWindow, RunRepairsEveryDatabaseRestoresDefaultsAndStartsMainProgram)
{
    {
        OtherUser sys(file("lotmark1.mdb"));
        ASSERT_TRUE(sys.exec("UPDATE [General] SET [CompactRuns] = 17"));
        OtherUser db(file("lotmark.mdb"));
        ASSERT_TRUE(db.exec("INSERT INTO [DealInfo] ([Deal_Number], [AsIs]) VALUES (9001, NULL)"));
        ASSERT_TRUE(db.exec("INSERT INTO [Inventory] ([StkNum], [Doors]) VALUES ('N1', NULL)"));
        ASSERT_TRUE(db.exec("INSERT INTO [Customers] ([Cust_ID], [SocSec]) VALUES (9001, NULL)"));
    }
    RecordingRepair* w = window();
    EXPECT_EQ(w->txtPath->text(), data.path());
    EXPECT_EQ(w->labStatus->text(), "Click 'Continue' to begin...");
    EXPECT_FALSE(w->panGauge->isVisibleTo(w));

    w->cmdContinue_Click();

    QStringList statuses;
    for (const char* name : {"LOTMARK", "LOTMARK1", "AMORT", "CREDIT", "FEATURES"})
        statuses << QString("Repairing %1.MDB ...").arg(name) << QString("Compacting %1.MDB ...").arg(name);
    statuses << "Restoring default values ..." << "Repairing operation complete!";
    EXPECT_EQ(w->statuses, statuses);
    ASSERT_GE(w->steps.size(), 10);
    EXPECT_EQ(w->steps.mid(0, 8), QList<int>({5, 10, 15, 20, 25, 30, 35, 40}));
    EXPECT_EQ(w->steps.last(), 100);
    for (int i = 8; i < w->steps.size(); ++i)
        EXPECT_GE(w->steps[i], w->steps[i - 1]);
    EXPECT_EQ(clock.sleptMs(), 2000);
    EXPECT_TRUE(prompts.shown().isEmpty());

    for (const char* bak : {"lotmark.bak", "lotmark1.bak", "amort.bak", "credit.bak", "features.bak"})
        EXPECT_TRUE(exists(bak)) << bak;
    EXPECT_FALSE(exists("temp.mdb"));
    EXPECT_EQ(OtherUser(file("lotmark1.mdb")).value("SELECT [CompactRuns] FROM [General]"), "0");
    OtherUser db(file("lotmark.mdb"));
    EXPECT_EQ(db.value("SELECT [AsIs] FROM [DealInfo] WHERE [Deal_Number] = 9001"), "-1");
    EXPECT_EQ(db.value("SELECT [Doors] FROM [Inventory] WHERE [StkNum] = 'N1'"), "4");
    EXPECT_EQ(db.value("SELECT quote([SocSec]) FROM [Customers] WHERE [Cust_ID] = 9001"), "''");

    EXPECT_TRUE(mainProgramStarted());
    EXPECT_FALSE(lm::IsLoaded<RecordingRepair>());
}

TEST_F(RepairWindow, FolderWithoutMainDatabaseIsRefusedAndNothingIsTouched)
{
    ASSERT_TRUE(QFile::remove(file("lotmark.mdb")));
    prompts.answer(lm::vbOK);
    window()->cmdContinue_Click();

    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().text,
              "The specified database path is not valid!  Please browse to your LOTMARK database (lotmark.mdb).");
    EXPECT_EQ(prompts.last().icon(), lm::vbCritical);
    EXPECT_EQ(prompts.last().title, "Notice");
    EXPECT_FALSE(exists("lotmark1.bak"));
    EXPECT_TRUE(lm::IsLoaded<RecordingRepair>());
    EXPECT_TRUE(launcher.starts().isEmpty());
}

TEST_F(RepairWindow, CancelEndsWithoutStartingMainProgram)
{
    window()->cmdCancel_Click();
    EXPECT_FALSE(lm::IsLoaded<RecordingRepair>());
    EXPECT_TRUE(launcher.starts().isEmpty());
}

TEST_F(RepairWindow, ClosingFromTheWindowFrameStartsNothing)
{
    RecordingRepair* w = window();
    w->show();
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(lm::IsLoaded<RecordingRepair>());
    EXPECT_TRUE(launcher.starts().isEmpty());
}

TEST_F(RepairWindow, ProgramEndsWithItsWindowAndOnlyAFinishedRunStartsTheMainProgram)
{
    const struct {
        const char* how;
        void (*end)(repair::frmRepair*);
        int starts;
    } cases[] = {
        {"Cancel", [](repair::frmRepair* w) { w->cmdCancel_Click(); }, 0},
        {"the window frame", [](repair::frmRepair* w) { w->close(); }, 0},
        {"a finished run", [](repair::frmRepair* w) { w->cmdContinue_Click(); }, 1},
    };
    for (const auto& c : cases) {
        const auto end = c.end;
        QTimer::singleShot(0, [end] { end(lm::Form<repair::frmRepair>()); });
        // Fires only when the program would never end.
        bool hung = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            hung = true;
            QCoreApplication::exit(1);
        });
        guard.start(30000);
        EXPECT_EQ(repair::RunProgram(), 0) << c.how;
        EXPECT_FALSE(hung) << c.how;
        EXPECT_FALSE(lm::IsLoaded<repair::frmRepair>()) << c.how;
        EXPECT_EQ(launcher.starts().size(), c.starts) << c.how;
    }
    EXPECT_TRUE(mainProgramStarted());
}

TEST_F(RepairWindow, DatabaseInUseIsReportedAndTheRunGoesOn)
{
    for (const bool idle : {false, true}) {
        SCOPED_TRACE(idle ? "another program idle with the file open" : "another program writing");
        OtherUser other(file("credit.mdb"));
        std::optional<lmtest::IdleProgram> idleProgram;
        if (idle)
            idleProgram.emplace(file("credit.mdb"));
        else
            ASSERT_TRUE(other.exec("BEGIN IMMEDIATE; UPDATE [Bureaus] SET [Profile#] = [Profile#]"));
        prompts.answer(lm::vbOK);
        window()->cmdContinue_Click();

        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().text,
                  "To perform this operation, you must first have all other networked users exit the application!");
        EXPECT_EQ(prompts.last().icon(), lm::vbExclamation);
        EXPECT_EQ(prompts.last().title, "NOTICE");
        EXPECT_FALSE(exists("credit.bak"));
        EXPECT_TRUE(exists("features.bak"));
        ASSERT_EQ(launcher.starts().size(), idle ? 2 : 1);
        EXPECT_EQ(launcher.starts().last().program, mainProgram);
        other.exec("ROLLBACK");
        prompts.clear();
        lm::Unload<RecordingRepair>();
    }
}

// Planted beside the databases: links to nowhere under two lock files and a
// pipe under a third. The run waits on nothing, makes nothing where the
// links point, repairs the databases beside the links and names the pipe.
TEST_F(RepairWindow, LinksAndAPipeUnderTheLockFilesHoldNothingAndMakeNothing)
{
    QTemporaryDir elsewhere;
    for (const char* name : {".lotmark.mdb.lck", ".lotmark1.mdb.lck"})
        ASSERT_TRUE(QFile::link(elsewhere.filePath(QString::fromLatin1(name)), file(name)));
    lmtest::PlantedPipes pipes;
    ASSERT_TRUE(pipes.plant(file(".credit.mdb.lck")));
    prompts.answer(lm::vbOK);
    window()->cmdContinue_Click();

    EXPECT_FALSE(pipes.waited());
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("Error# : 3049 (The lock file '%1' is not a plain file.)").arg(file(".credit.mdb.lck")));
    EXPECT_TRUE(exists("lotmark.bak"));
    EXPECT_TRUE(exists("lotmark1.bak"));
    EXPECT_FALSE(exists("credit.bak"));
    EXPECT_TRUE(mainProgramStarted());
}

// A pipe planted as the journal of a sound main database: the run names it,
// as the start does, waits on nothing, and leaves that database and its
// folder as they were (no copy of it, no scratch); the others are repaired.
TEST_F(RepairWindow, APipeAsTheJournalOfASoundDatabaseIsNamedAndTheDatabaseLeftAsItWas)
{
    const QByteArray whole = lmtest::ReadBytes(file("lotmark.mdb"));
    lmtest::PlantedPipes pipes;
    ASSERT_TRUE(pipes.plant(file("lotmark.mdb-journal")));
    prompts.answer(lm::vbOK);
    window()->cmdContinue_Click();

    EXPECT_FALSE(pipes.waited());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Error# : 3049 (LOTMARK.MDB could not be repaired: the file "
                                                  "lotmark.mdb-journal beside it is not a plain file.  The database "
                                                  "was left as it is.)"));
    EXPECT_EQ(lmtest::ReadBytes(file("lotmark.mdb")), whole);
    EXPECT_EQ(QDir(data.path()).entryList({QStringLiteral("lotmark.*"), QStringLiteral("temp.*")},
                                          QDir::AllEntries | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("lotmark.mdb"), QStringLiteral("lotmark.mdb-journal")}));
    EXPECT_TRUE(exists("lotmark1.bak"));
    EXPECT_TRUE(mainProgramStarted());
}

TEST_F(RepairWindow, MissingDatabaseIsReportedAndPutBackFromItsBak)
{
    ASSERT_TRUE(QFile::copy(file("amort.mdb"), file("amort.bak")));
    ASSERT_TRUE(QFile::remove(file("amort.mdb")));
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    window()->cmdContinue_Click();

    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_TRUE(prompts.shown()[0].text.startsWith("Error# : 3024 (")) << prompts.shown()[0].text;
    EXPECT_EQ(prompts.shown()[0].title, "NOTICE");
    EXPECT_EQ(prompts.shown()[1].text, "There was a problem with the repair operation!  Please try again!");
    EXPECT_EQ(prompts.shown()[1].title, "Repair Error");
    EXPECT_EQ(prompts.shown()[1].buttons(), lm::vbOKOnly);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // the arrow again after the error and the run
    EXPECT_EQ(OtherUser(file("amort.mdb")).value("PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(mainProgramStarted());
}

TEST_F(RepairWindow, DamagedDatabaseIsReportedAndRebuilt)
{
    {
        // The page of its index is damaged; every row can still be read.
        int root = 0, pageSize = 0;
        {
            OtherUser db(file("amort.mdb"));
            root = db.value("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Amort'").toInt();
            pageSize = db.value("PRAGMA page_size").toInt();
        }
        ASSERT_GT(root, 1);
        QFile f(file("amort.mdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(qint64(root - 1) * pageSize);
        f.write(QByteArray(pageSize, 'x'));
    }
    prompts.answer(lm::vbOK);
    window()->cmdContinue_Click();

    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.last().text.startsWith("AMORT.MDB was damaged")) << prompts.last().text;
    EXPECT_EQ(OtherUser(file("amort.mdb")).value("PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(mainProgramStarted());
}

// A main database emptied, replaced or cut to half: the repair says it could
// not mend it, never writes over its good copy or into the damaged file, and
// keeps the damaged bytes apart; Yes to the offer puts the copy back.
TEST_F(RepairWindow, AMainDatabaseItCannotMendKeepsItsCopyAndItsDamagedBytes)
{
    const lmtest::DataFolder pristine(true);
    ASSERT_TRUE(pristine.ok());
    struct Case {
        lmtest::Damage damage;
        int answer;
    };
    QList<Case> cases;
    for (const lmtest::Damage d : lmtest::AllDamage())
        cases.append({d, lm::vbNo});
    cases.append({lmtest::Damage::NamesOnly, lm::vbYes});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(lmtest::DamageName(c.damage)) + (c.answer == lm::vbYes ? ", Yes" : ", No"));
        for (const QString& n : QDir(data.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(file(n));
        for (const QString& n : QDir(pristine.path()).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(QDir(pristine.path()).filePath(n), file(n)));
            // The copies an earlier run left.
            if (n.endsWith(".mdb")) {
                ASSERT_TRUE(QFile::copy(QDir(pristine.path()).filePath(n), file(QFileInfo(n).completeBaseName() + ".bak")));
            }
        }
        const QByteArray goodBak = lmtest::ReadBytes(file("lotmark.bak"));
        const QByteArray damaged =
            lmtest::DamagedBytes(c.damage, schema::DbFile::Main, goodBak, program.path());
        lmtest::WriteBytes(file("lotmark.mdb"), damaged);
        prompts.clear();
        const qsizetype starts = launcher.starts().size();
        prompts.answer(lm::vbOK).answer(c.answer);

        window()->cmdContinue_Click();

        ASSERT_EQ(prompts.shown().size(), 2);
        EXPECT_TRUE(prompts.shown()[0].text.startsWith("Error# : 3049 (LOTMARK.MDB could not be repaired: "))
            << prompts.shown()[0].text.toStdString();
        EXPECT_EQ(prompts.last().text, QString("Restore lotmark.mdb from lotmark.bak of %1?")
                                           .arg(QFileInfo(file("lotmark.bak")).lastModified().toString("MM/dd/yyyy hh:mm")));
        EXPECT_EQ(lmtest::ReadBytes(file("lotmark.bak")), goodBak);
        if (c.answer == lm::vbYes) // put back, then its defaults restored by the rest of the run
            EXPECT_EQ(OtherUser(file("lotmark.mdb")).value("SELECT count(*) > 0 FROM [Company]"), "1");
        else
            EXPECT_EQ(lmtest::ReadBytes(file("lotmark.mdb")), damaged);
        const QStringList kept = QDir(data.path()).entryList({"lotmark.damaged-*"});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(lmtest::ReadBytes(file(kept.first())), damaged);
        // The main program comes back, and offers what the repair could not.
        ASSERT_EQ(launcher.starts().size(), starts + 1);
        EXPECT_EQ(launcher.starts().last().program, mainProgram);
    }
}

TEST_F(RepairWindow, ChosenFolderBecomesTheDataFolderAtOnce)
{
    RecordingRepair* w = window();
    // Once the chooser stands on the data folder, another folder is chosen with Ok.
    QTimer::singleShot(0, [this] {
        QTimer::singleShot(0, [this] {
            auto* chooser = lm::Form<frmBrowse>();
            auto* model = qobject_cast<QFileSystemModel*>(chooser->Dir1->model());
            ASSERT_NE(model, nullptr);
            chooser->Dir1->setCurrentIndex(model->index(program.path()));
            chooser->cmdDone_Click(0);
        });
    });
    w->cmdPath_Click();

    EXPECT_EQ(lm::GetSetting("Lotmark", "Network", "Path"), program.path());
    EXPECT_EQ(w->txtPath->text(), program.path());
    EXPECT_EQ(w->DataPath, program.path());
}

TEST_F(RepairWindow, PathBoxTakesNoTypingButItsTextCanBeCopied)
{
    RecordingRepair* w = window();
    w->show();
    w->txtPath->setFocus();
    QTest::keyClicks(w->txtPath, "XYZ");
    QTest::keyClick(w->txtPath, Qt::Key_Backspace);
    EXPECT_EQ(w->txtPath->text(), data.path());
    w->txtPath->selectAll();
    EXPECT_EQ(w->txtPath->selectedText(), data.path());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(w->txtPath, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), data.path());
    EXPECT_EQ(w->DataPath, data.path());
}

TEST(RepairDataPath, OwnSettingThenMainProgramsThenTheOwnDataFolder)
{
    lm::MemorySettingsStore settings;
    lm::ScopedSettingsStore scoped(settings);
    QTemporaryDir programFolder;
    lmbas::SetOwnDataFolder(programFolder.path());
    const struct {
        const char* own;
        const char* main;
        QString expected;
    } cases[] = {
        {"/own", "/main", "/own"},
        {"", "/main", "/main"},
        {"", "  ", programFolder.path()},
        {"", "", programFolder.path()},
    };
    for (const auto& c : cases) {
        lm::SaveSetting("repair", "Network", "Path", c.own);
        lm::SaveSetting("Lotmark", "Network", "Path", c.main);
        EXPECT_EQ(repair::Get_DataPath(), c.expected) << c.own << " / " << c.main;
    }
    lmbas::SetOwnDataFolder(QString());
}

TEST_F(RepairWindow, OnlyTheMainProgramBesideTheRepairIsStartedNeverOneInTheDataFolder)
{
    // Whoever can write the shared folder could plant a program there under
    // the main program's name, in any case.
    for (const char* planted : {"LOTMARK", "lotmark", "Lotmark"}) {
        const QString path = QDir(data.path()).filePath(planted);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch planted-ran\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    window()->cmdContinue_Click();
    EXPECT_TRUE(mainProgramStarted());

    // With no main program beside the repair, nothing starts, and nothing is said.
    ASSERT_TRUE(QFile::remove(mainProgram));
    prompts.clear();
    window()->cmdContinue_Click();
    EXPECT_EQ(launcher.starts().size(), 1);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(repair::MainProgramFile(), QString());
}

} // namespace

// The repair program started on settings files with damage in them: its own
// (random bytes) and the main program's, which it reads for the data folder
// (its good lines, then the bytes of nothing a crash leaves). Each is told
// once at the start, by its path, in a message and in Fserror.log; the folder
// the main program's file named is the one shown, the damaged files are kept
// beside the new ones, and a later change lands.
TEST_F(RepairWindow, DamagedSettingsFilesAreToldAtTheStartAndWhatTheyHeldServes)
{
    QTemporaryDir config;
    const QByteArray noise = lmtest::NoiseBytes(99, 3000);
    const QString own = config.filePath(QStringLiteral("repair.ini"));
    const QString main = config.filePath(QStringLiteral("Lotmark.ini"));
    const QByteArray mainBytes = "[Network]\nPath=" + QFile::encodeName(data.path()) + "\n" + QByteArray(4096, '\0');
    lmtest::WriteBytes(own, noise);
    lmtest::WriteBytes(main, mainBytes);
    lm::IniSettingsStore ini(config.path());
    lm::ScopedSettingsStore useIni(ini);

    prompts.answer(lm::vbOK).answer(lm::vbOK);
    QString shownPath;
    QTimer::singleShot(0, [&shownPath] {
        shownPath = lm::Form<repair::frmRepair>()->txtPath->text();
        lm::Form<repair::frmRepair>()->cmdCancel_Click();
    });
    EXPECT_EQ(repair::RunProgram(), 0);
    EXPECT_EQ(shownPath, data.path());
    ASSERT_EQ(prompts.shown().size(), 2);
    QStringList told;
    for (const lm::PromptRecord& p : prompts.shown()) {
        EXPECT_EQ(p.title, QStringLiteral("Settings"));
        told << p.text;
    }
    for (const auto& [file, damaged] : {std::pair{own, noise}, std::pair{main, mainBytes}}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(told.filter(file + QStringLiteral(" could not be read whole")).size(), 1);
        EXPECT_EQ(lmtest::ReadBytes(file + QStringLiteral(".damaged")), damaged);
        int logged = 0;
        for (const lm::ErrorRecord& entry : lm::ErrorLog(program.filePath(QStringLiteral("Fserror.log"))).read())
            logged += entry.description.contains(file) ? 1 : 0;
        EXPECT_EQ(logged, 1);
    }
    // The folder chosen next is stored.
    lm::SaveSetting(QStringLiteral("Lotmark"), QStringLiteral("Network"), QStringLiteral("Path"), program.path());
    QSettings stored(main, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("Network/Path")).toString(), program.path());
    EXPECT_EQ(stored.status(), QSettings::NoError);
}

// A pipe at the repair program's own settings file, and the scratch a killed
// write of it left: the start neither waits at the pipe's open nor keeps the
// scratch. The pipe is told once, by its path; the data folder still comes
// from the main program's file; a folder chosen is stored there.
TEST_F(RepairWindow, APipeAtItsSettingsFileIsToldOnceAndItsStartClearsItsOwnScratch)
{
    QTemporaryDir config;
    lmtest::PlantedPipes pipes;
    const QString own = config.filePath(QStringLiteral("repair.ini"));
    const QString main = config.filePath(QStringLiteral("Lotmark.ini"));
    const QString scratch = own + QStringLiteral(".lm-write.Ab12Cd");
    ASSERT_TRUE(pipes.plant(own));
    lmtest::WriteBytes(main, "[Network]\nPath=" + QFile::encodeName(data.path()) + "\n");
    lmtest::WriteBytes(scratch, "[Network]\nPath=/half/written\n");
    lm::IniSettingsStore ini(config.path());
    lm::ScopedSettingsStore useIni(ini);

    prompts.answer(lm::vbOK);
    QString shownPath;
    QTimer::singleShot(0, [&shownPath] {
        shownPath = lm::Form<repair::frmRepair>()->txtPath->text();
        lm::Form<repair::frmRepair>()->cmdCancel_Click();
    });
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(repair::RunProgram(), 0);
    EXPECT_LT(took.elapsed(), 15000);
    EXPECT_FALSE(pipes.waited());
    EXPECT_EQ(shownPath, data.path());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Settings"));
    EXPECT_TRUE(prompts.last().text.contains(own + QStringLiteral(" is a pipe"))) << prompts.last().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(scratch));
    lm::SaveSetting(QStringLiteral("Lotmark"), QStringLiteral("Network"), QStringLiteral("Path"), program.path());
    EXPECT_EQ(QSettings(main, QSettings::IniFormat).value(QStringLiteral("Network/Path")).toString(), program.path());
}
