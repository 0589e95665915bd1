// Forms installation from a folder standing in for the forms disk.
#include "maint_env.h"

#include "core/dbcheck.h"
#include "shell/formsinstall.h"
#include "shell/install.h"
#include "shell/launch.h"
#include "platform/ownfolder.h"
#include "platform/scratchfiles.h"
#include "platform/volumes.h"
#include "plantedpipes.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mainttest;

// A child process that installs is killed just before its n-th rename (a
// file written whole, about to take its name) or its n-th removal through a
// folder's descriptor; unarmed, every call goes through unchanged.
namespace killpoint {
int renamesLeft = -1;
int removalsLeft = -1;
void countDown(int& left)
{
    if (left >= 0 && left-- == 0)
        ::kill(::getpid(), SIGKILL);
}
} // namespace killpoint

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    killpoint::countDown(killpoint::renamesLeft);
    return real(from, to);
}

extern "C" int unlinkat(int folder, const char* name, int flags)
{
    using UnlinkAt = int (*)(int, const char*, int);
    static const auto real = reinterpret_cast<UnlinkAt>(dlsym(RTLD_NEXT, "unlinkat"));
    killpoint::countDown(killpoint::removalsLeft);
    return real(folder, name, flags);
}

TEST(FormsIndex, FieldsAreReadAsTheSequentialInputReadsThem)
{
    EXPECT_EQ(maint::ReadCommaFields(QStringLiteral("3,\"x\",0\r\n\"a.rpt\",\"Deal, Recap\",1\r\n b.ort , Plain ,\r\n\r\nc.rep,,2")),
              (QStringList{"3", "x", "0", "a.rpt", "Deal, Recap", "1", "b.ort", "Plain", "", "c.rep", "", "2"}));
}

TEST(FormsIndex, KindFollowsTheLastThreeLetters)
{
    const struct {
        const char* name;
        int type;
        int sub; // -1: none
    } cases[] = {{"a.ort", 0, 0}, {"a.IRT", 0, 1}, {"a.srt", 0, 2}, {"a.yrt", 0, 3}, {"a.smp", 0, 4},
                 {"a.rpx", 3, 5}, {"a.rpt", 1, -1}, {"a.rep", 2, -1}};
    for (const auto& c : cases) {
        const maint::TemplateKind k = maint::KindOfTemplate(QString::fromLatin1(c.name));
        EXPECT_EQ(k.type, c.type) << c.name;
        EXPECT_EQ(k.sub.value_or(-1), c.sub) << c.name;
    }
}

class FormsInstall : public MaintEnv {
protected:
    void SetUp() override
    {
        MaintEnv::SetUp();
        disk = dir.filePath(QStringLiteral("floppy"));
        QDir().mkpath(disk);
        // The forms drive "a:" is a folder standing in for the floppy.
        lm::setMounter(&mounter);
        mounter.map(QStringLiteral("A:"), disk);
    }
    void TearDown() override
    {
        lm::setMounter(nullptr);
        MaintEnv::TearDown();
    }
    QVariantList row(const QString& file)
    {
        const lm::DatabasePtr db = lm::Database::open(data.mainDb());
        const lm::QueryResult r = db->query(
            QStringLiteral("Select [FileName], [MenuCaption], [Type], [TypeSub] From [Forms] Where [FileName] = ?"), {file});
        return r.rows.empty() ? QVariantList() : r.rows.front();
    }

    QString disk;
    lm::Mounter mounter;
};

TEST_F(FormsInstall, FromAFloppyRegistersCopiesAndCleansUp)
{
    writeFile(disk + QStringLiteral("/forms.dat"),
              "3,\"\",0\r\n\"recap.ORT\",\"Deal Recap\",0\r\n\"stock.smp\",\"\",0\r\n\"mybos.rep\",\"Bill of Sale\",0\r\n");
    writeFile(disk + QStringLiteral("/recap.ORT"), "recap");
    writeFile(disk + QStringLiteral("/stock.smp"), "stock");
    writeFile(disk + QStringLiteral("/mybos.rep"), "bos");
    {
        const lm::DatabasePtr db = lm::Database::open(data.mainDb());
        // A row of the same file in capitals keeps its caption; a row whose file is gone goes.
        db->execute(QStringLiteral("Insert Into [Forms] ([FileName], [MenuCaption]) Values ('MYBOS.REP', 'My Bill')"));
        db->execute(QStringLiteral("Insert Into [Forms] ([FileName], [MenuCaption]) Values ('gone.rep', 'Gone')"));
    }
    prompts.answer(lm::vbOK);
    lm::Form<frmInstall>()->Form_Activate();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Note"));
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("3 forms or reports were installed.\r\rOf which 1 is a sample report that you will find on "
                             "your SAMPLE REPORTS tab on the Reports screen."));
    EXPECT_FALSE(lm::IsLoaded<frmInstall>());
    EXPECT_EQ(row(QStringLiteral("recap.ORT")), (QVariantList{"recap.ORT", "Deal Recap", 0, 0}));
    EXPECT_EQ(row(QStringLiteral("stock.smp")), (QVariantList{"stock.smp", "stock.smp", 0, 4}));
    EXPECT_EQ(row(QStringLiteral("mybos.rep")).mid(0, 3), (QVariantList{"mybos.rep", "My Bill", 2}));
    EXPECT_TRUE(row(QStringLiteral("gone.rep")).isEmpty());
    EXPECT_EQ(readFile(data.path() + QStringLiteral("/mybos.rep")), QByteArray("bos"));
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/forms.dat")));
}

TEST_F(FormsInstall, AFileMissingFromTheDiskAsksForTheNextDiskOnce)
{
    writeFile(disk + QStringLiteral("/forms.dat"), "3,,0\r\na.rpt,A,0\r\nb.rpt,B,0\r\nc.rpt,C,0\r\n");
    writeFile(disk + QStringLiteral("/a.rpt"), "a");
    struct View : maint::InstallView {
        QString folder;
        QList<int> asked;
        void showOperation(const QString&) override {}
        void setProgress(int) override {}
        bool askForDisk(int n) override
        {
            asked << n;
            // The first prompt is answered without changing disks; the second
            // time the user puts in disk 2.
            if (asked.size() == 2) {
                QFile f(folder + QStringLiteral("/b.rpt"));
                f.open(QIODevice::WriteOnly);
                QFile g(folder + QStringLiteral("/c.rpt"));
                g.open(QIODevice::WriteOnly);
            }
            return true;
        }
    } view;
    view.folder = disk;
    const lm::DatabasePtr db = lm::Database::open(data.mainDb());
    lm::OwnFolder floppy(disk, true);
    const maint::InstallOutcome out = maint::InstallForms(floppy, data.path(), *db, view);
    EXPECT_TRUE(out.complete());
    EXPECT_EQ(out.installed, 3);
    EXPECT_EQ(view.asked, (QList<int>{2, 2}));
}

TEST_F(FormsInstall, TheDiskPromptCanBeCancelled)
{
    writeFile(disk + QStringLiteral("/forms.dat"), "2,,0\r\na.rpt,A,0\r\nb.rpt,B,0\r\n");
    writeFile(disk + QStringLiteral("/a.rpt"), "a");
    prompts.answer(lm::vbCancel).answer(lm::vbOK);
    lm::Form<frmInstall>()->Form_Activate();
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown().at(0).text, QStringLiteral("Please insert disk #2 into drive a: and click 'OK'."));
    EXPECT_EQ(prompts.shown().at(0).buttons(), lm::vbOKCancel);
    EXPECT_EQ(prompts.last().text, QStringLiteral("1 form or report was installed."));
    // The row of the file never copied goes with the clean-up.
    EXPECT_TRUE(row(QStringLiteral("b.rpt")).isEmpty());
    EXPECT_FALSE(row(QStringLiteral("a.rpt")).isEmpty());
}

// An installation that stops keeps the Forms folder as it was: its index
// still finds every file it lists, so the next one asks for no disk.
TEST_F(FormsInstall, NamesThatAreNoBareFileNamesStopTheInstallAndTheFormsFolderStaysAsItWas)
{
    const QString forms = data.path() + QStringLiteral("/Forms");
    QDir().mkpath(forms);
    writeFile(forms + QStringLiteral("/forms.dat"), "3,,0\r\na.rpt,A,0\r\n\"../evil.rpt\",E,0\r\nc.rpt,C,0\r\n");
    for (const char* f : {"a.rpt", "c.rpt"})
        writeFile(forms + QLatin1Char('/') + QLatin1String(f), "x");
    prompts.answer(lm::vbOK);
    lm::Form<frmInstall>()->Form_Activate();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Error"));
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Error # 52 was generated by ")));
    EXPECT_EQ(readFile(data.path() + QStringLiteral("/a.rpt")), "x");
    for (const char* f : {"forms.dat", "a.rpt", "c.rpt"})
        EXPECT_TRUE(QFile::exists(forms + QLatin1Char('/') + QLatin1String(f))) << f;
    EXPECT_TRUE(row(QStringLiteral("../evil.rpt")).isEmpty());

    // So does a cancelled disk prompt.
    writeFile(forms + QStringLiteral("/forms.dat"), "2,,0\r\na.rpt,A,0\r\nb.rpt,B,0\r\n");
    prompts.clear();
    prompts.answer(lm::vbCancel).answer(lm::vbOK);
    lm::Form<frmInstall>()->Form_Activate();
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_TRUE(prompts.shown().at(0).text.startsWith(QStringLiteral("Please insert disk #2 into drive ")));
    for (const char* f : {"forms.dat", "a.rpt", "c.rpt"})
        EXPECT_TRUE(QFile::exists(forms + QLatin1Char('/') + QLatin1String(f))) << f;
}

// The Forms folder is shared: a link planted there (to a private file of the
// user's, or to nowhere), a pipe or a folder under a listed name is no form
// to install. It is left out and said so, never read through, never taken
// for a file missing from the disk, and stays where it was.
TEST_F(FormsInstall, OnlyPlainFilesOfTheFormsFolderAreInstalledAndTheRestIsNamed)
{
    const QString forms = data.path() + QStringLiteral("/Forms");
    QDir().mkpath(forms);
    QTemporaryDir home;
    const QString secret = home.filePath(QStringLiteral("id_rsa"));
    writeFile(secret, "-----BEGIN PRIVATE KEY-----\n");
    writeFile(forms + QStringLiteral("/forms.dat"),
              "5,,0\r\na.rpt,A,0\r\nzz.rpt,Z,0\r\nyy.rpt,Y,0\r\npp.rpt,P,0\r\ndd.rpt,D,0\r\n");
    writeFile(forms + QStringLiteral("/a.rpt"), "a");
    writeFile(forms + QStringLiteral("/readme.txt"), "not listed");
    ASSERT_TRUE(QFile::link(secret, forms + QStringLiteral("/zz.rpt")));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("gone")), forms + QStringLiteral("/yy.rpt")));
    lmtest::PlantedPipes pipes;
    ASSERT_TRUE(pipes.plant(forms + QStringLiteral("/pp.rpt")));
    ASSERT_TRUE(QDir().mkdir(forms + QStringLiteral("/dd.rpt")));

    prompts.answer(lm::vbOK);
    lm::Form<frmInstall>()->Form_Activate();
    ASSERT_EQ(prompts.shown().size(), 1); // no disk asked for
    EXPECT_EQ(prompts.last().title, QStringLiteral("Note"));
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("1 form or report was installed.\r\rLeft out (not plain files): zz.rpt, yy.rpt, pp.rpt, dd.rpt"));
    EXPECT_FALSE(pipes.waited());
    EXPECT_EQ(readFile(data.path() + QStringLiteral("/a.rpt")), "a");
    EXPECT_FALSE(row(QStringLiteral("a.rpt")).isEmpty());
    for (const char* name : {"zz.rpt", "yy.rpt", "pp.rpt", "dd.rpt"}) {
        const QString file = QString::fromLatin1(name);
        EXPECT_TRUE(row(file).isEmpty()) << name;
        EXPECT_FALSE(QFileInfo::exists(data.path() + QLatin1Char('/') + file)) << name;
        EXPECT_TRUE(QFileInfo(forms + QLatin1Char('/') + file).isSymLink() || QFileInfo::exists(forms + QLatin1Char('/') + file))
            << name;
    }
    EXPECT_EQ(readFile(secret), "-----BEGIN PRIVATE KEY-----\n");
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("gone"))));
    // Every plain file of the folder goes, the index with them; what was left
    // out stays where it was.
    EXPECT_EQ(QDir(forms).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"dd.rpt", "pp.rpt", "yy.rpt", "zz.rpt"}));
    // So the next Install Forms finds no index there and asks for a forms
    // disk, not for a disk #2 of files already installed.
    prompts.clear();
    prompts.answer(lm::vbCancel);
    lm::Form<frmInstall>()->Form_Activate();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Error : ( 53) - File not found\r\rIs this a forms disk?")});
    EXPECT_FALSE(row(QStringLiteral("a.rpt")).isEmpty());

    // The index itself a link: nothing it points at is read or installed.
    QDir(forms).removeRecursively();
    QDir().mkpath(forms);
    QFile::remove(data.path() + QStringLiteral("/forms.dat"));
    writeFile(secret, "1,,0\r\nb.rpt,B,0\r\n");
    writeFile(forms + QStringLiteral("/b.rpt"), "b");
    ASSERT_TRUE(QFile::link(secret, forms + QStringLiteral("/forms.dat")));
    prompts.clear();
    prompts.answer(lm::vbOK);
    lm::Form<frmInstall>()->Form_Activate();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("0 forms or reports were installed.\r\rLeft out (not a plain file): forms.dat"));
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/forms.dat")));
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/b.rpt")));
    EXPECT_TRUE(row(QStringLiteral("b.rpt")).isEmpty());
    EXPECT_TRUE(QFileInfo(forms + QStringLiteral("/forms.dat")).isSymLink());
    EXPECT_EQ(readFile(forms + QStringLiteral("/b.rpt")), "b");
    EXPECT_EQ(readFile(secret), "1,,0\r\nb.rpt,B,0\r\n");
}

// Anyone may install forms. A disk that lists the live databases, a journal
// or a lock beside them, the logs or another file the program keeps for
// itself (in any letter case: the disk is a foreign source) installs the
// rest and leaves those out, named; the data folder's own files and every
// row of the databases stay as they were.
TEST_F(FormsInstall, ADiskListingTheProgramsOwnFilesLeavesThemOutAndInstallsTheRest)
{
    const QString forms = data.path() + QStringLiteral("/Forms");
    QDir().mkpath(forms);
    writeFile(data.path() + QStringLiteral("/network.dat"), "the host's own network.dat\r\n");
    writeFile(data.path() + QStringLiteral("/logo.bmp"), "the dealer's logo");
    const QStringList own = {"lotmark.mdb", "LOTMARK1.MDB", "lotmark.mdb-journal", ".lotmark.mdb.lck",
                             "credit.mdb-wal", "usage.dat", "Fserror.log", "Logo.bmp", "forms.dat", "temp.mdb",
                             "lotmark.bak", "network.dat", "Photos", ".restore.lck", "a.zip"};
    const QStringList templates = {"a.rpt", "quote.rep", "letter.doc", "lotmark.rpt"};
    QByteArray index = QByteArray::number(own.size() + templates.size()) + ",,0\r\n";
    for (const QString& name : own + templates)
        index += '"' + name.toLatin1() + "\",\"" + name.toLatin1() + "\",0\r\n";
    writeFile(forms + QStringLiteral("/forms.dat"), index);
    for (const QString& name : own + templates) {
        if (name != QLatin1String("forms.dat"))
            writeFile(forms + QLatin1Char('/') + name, "the disk's " + name.toLatin1());
    }
    // The disk's main database is a database too, with none of the dealer's rows.
    QFile::remove(forms + QStringLiteral("/lotmark.mdb"));
    lm::Database::open(forms + QStringLiteral("/lotmark.mdb"), lm::Database::OpenMode::Create)
        ->execute(QStringLiteral("Create Table [Company] ([Co_ID] Integer)"));
    lm::Database::open(forms + QStringLiteral("/lotmark.mdb"))->close();

    // The data folder as it was: every file's bytes but the databases' (read
    // by their rows), their lock files' (there while a connection is open)
    // and the usage log's (the screen appends to it).
    const auto folderFiles = [this](const QStringList& leaveOut = {}) {
        QStringList out;
        const QDir dir(data.path());
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            if (!name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) && !name.endsWith(QLatin1String(".lck"))
                && name.compare(QLatin1String("usage.dat"), Qt::CaseInsensitive) != 0 && !leaveOut.contains(name))
                out << name + QLatin1Char(' ')
                           + QString::fromLatin1(QCryptographicHash::hash(readFile(dir.filePath(name)), QCryptographicHash::Sha1).toHex());
        }
        return out;
    };
    // The four forms and the index's installed copy are what the install writes.
    const QStringList written = templates + QStringList{QStringLiteral("forms.dat")};
    const QStringList filesBefore = folderFiles(written);
    QMap<QString, QString> rowsBefore = rowsOf(data.path());

    prompts.answer(lm::vbOK);
    lm::Form<frmInstall>()->Form_Activate();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Note"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("4 forms or reports were installed.\r\rLeft out (files the program keeps "
                                                  "for itself): ")
                                       + own.join(QStringLiteral(", ")));

    // The live databases whole, every row there; the Forms table has the
    // four forms' rows and nothing else new.
    QMap<QString, QString> rowsAfter = rowsOf(data.path());
    EXPECT_NE(rowsAfter.take(QStringLiteral("lotmark.mdb/Forms")), rowsBefore.value(QStringLiteral("lotmark.mdb/Forms")));
    rowsBefore.remove(QStringLiteral("lotmark.mdb/Forms"));
    EXPECT_EQ(rowsAfter, rowsBefore);
    EXPECT_EQ(lmbas::DatabaseFault(data.mainDb(), QStringLiteral("lotmark.mdb"), lmbas::DbCheck::Full), QString());
    // A file of an ending outside the report list is installed; its row goes
    // with the clean-up, as for any such row.
    for (const QString& name : templates) {
        EXPECT_EQ(readFile(data.path() + QLatin1Char('/') + name), "the disk's " + name.toLatin1()) << name.toStdString();
        EXPECT_EQ(row(name).isEmpty(), name == QLatin1String("letter.doc")) << name.toStdString();
    }
    for (const QString& name : own)
        EXPECT_TRUE(row(name).isEmpty()) << name.toStdString();
    // No other file of the data folder changed, none was made but the four
    // forms and the index's installed copy; nothing took a folder's name.
    const QStringList filesAfter = folderFiles(written);
    EXPECT_EQ(readFile(data.path() + QStringLiteral("/forms.dat")), index);
    EXPECT_EQ(filesAfter, filesBefore);
    EXPECT_TRUE(lm::IsOwnFolder(data.path() + QStringLiteral("/Photos")) || !QFileInfo::exists(data.path() + QStringLiteral("/Photos")));
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/temp.mdb")));
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/lotmark.mdb-journal")));
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/credit.mdb-wal")));
    EXPECT_NE(readFile(data.path() + QStringLiteral("/usage.dat")), "the disk's usage.dat");
    EXPECT_NE(readFile(data.path() + QStringLiteral("/.lotmark.mdb.lck")), "the disk's .lotmark.mdb.lck");
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/.restore.lck")));
    // The Forms folder is emptied as after any installation from it.
    EXPECT_TRUE(QDir(forms).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST_F(FormsInstall, NoFormsDiskAsksRetryOrCancel)
{
    prompts.answer(lm::vbCancel);
    lm::Form<frmInstall>()->Form_Activate();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Error : ( 53) - File not found\r\rIs this a forms disk?"));
    EXPECT_EQ(prompts.last().buttons(), lm::vbRetryCancel);
    EXPECT_EQ(prompts.last().title, QStringLiteral("ERROR"));
}

// The Forms folder itself replaced: by a link to a folder elsewhere that
// holds an index and a report, by a link to nowhere, a pipe or a file.
// Nothing is installed from it and it says so; nothing is read or made
// through it, and nothing outside the data folder is deleted.
TEST_F(FormsInstall, TheFormsFolderItselfAsALinkPipeOrFileInstallsNothingAndDeletesNothing)
{
    const QString forms = data.path() + QStringLiteral("/Forms");
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("forms.dat")), "1,,0\r\nq.rpt,Q,0\r\n");
    writeFile(outside.filePath(QStringLiteral("q.rpt")), "someone else's report");
    const auto outsideFiles = [&] {
        QStringList out;
        for (const QString& name : QDir(outside.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            out << name + QLatin1Char('=') + QString::fromLatin1(readFile(outside.filePath(name)));
        return out;
    };
    const QStringList before = outsideFiles();

    enum class Kind { Link, Dangling, Pipe, File };
    const struct {
        const char* what;
        Kind kind;
    } cases[] = {{"a link to a folder elsewhere", Kind::Link},
                 {"a link to nowhere", Kind::Dangling},
                 {"a pipe", Kind::Pipe},
                 {"a file", Kind::File}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's link goes as a link, before anything walks the name.
        QFile::remove(forms);
        QDir(forms).removeRecursively();
        lmtest::PlantedPipes pipes;
        switch (c.kind) {
        case Kind::Link: ASSERT_TRUE(QFile::link(outside.path(), forms)); break;
        case Kind::Dangling: ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("gone")), forms)); break;
        case Kind::Pipe: ASSERT_TRUE(pipes.plant(forms)); break;
        case Kind::File: writeFile(forms, "1,,0\r\nq.rpt,Q,0\r\n"); break;
        }
        prompts.clear();
        prompts.answer(lm::vbOK);
        lm::Form<frmInstall>()->Form_Activate();
        EXPECT_EQ(prompts.messages(),
                  QStringList{QStringLiteral("The Forms folder %1 is a link, a pipe or a file, not a folder of its own: "
                                             "no form or report was installed from it.")
                                  .arg(QDir::toNativeSeparators(forms))});
        EXPECT_EQ(prompts.last().icon(), lm::vbExclamation);
        EXPECT_FALSE(lm::IsLoaded<frmInstall>());
        EXPECT_FALSE(pipes.waited());
        EXPECT_EQ(outsideFiles(), before);
        EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("gone"))));
        EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/q.rpt")));
        EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/forms.dat")));
        EXPECT_TRUE(row(QStringLiteral("q.rpt")).isEmpty());
        EXPECT_EQ(lm::IsLink(forms), c.kind == Kind::Link || c.kind == Kind::Dangling);
    }
    QFile::remove(forms);
}

namespace {

// Runs `install` in a child process; true when a kill point ended it.
::testing::AssertionResult KilledIn(const std::function<void()>& install, bool* killed)
{
    const pid_t child = ::fork();
    if (child < 0)
        return ::testing::AssertionFailure() << "no child process";
    if (child == 0) {
        install();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return ::testing::AssertionFailure() << "the child was lost";
    *killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!*killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return ::testing::AssertionFailure() << "the installation failed of itself (" << status << ")";
    return ::testing::AssertionSuccess();
}

struct SilentView : maint::InstallView {
    void showOperation(const QString&) override {}
    void setProgress(int) override {}
    bool askForDisk(int) override { return false; }
};

// The installation from the Forms folder as the screen runs it, in a child
// process (which ends at once when it does not go through).
void InstallFromFormsFolder(const QString& forms, const QString& dataFolder)
{
    lm::OwnFolder folder(forms);
    SilentView view;
    const lm::DatabasePtr db = lm::Database::open(dataFolder + QStringLiteral("/lotmark.mdb"));
    if (!maint::InstallForms(folder, dataFolder, *db, view).finished())
        ::_exit(3);
}

} // namespace

// Killed at each removal of its source files, the installation from the
// Forms folder leaves either the index with every file it lists, or no
// index: the next Install Forms installs them all again or asks for a forms
// disk, never for a disk #2 of files that are gone.
TEST_F(FormsInstall, KilledWhileDeletingItsSourceFilesItNeverLeavesAnIndexOfFilesThatAreGone)
{
    const QString forms = data.path() + QStringLiteral("/Forms");
    const QStringList listed = {QStringLiteral("a.rpt"), QStringLiteral("b.rpt"), QStringLiteral("c.rpt")};
    for (int n = 0;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 8) << "the clearing never went through";
        QDir(forms).removeRecursively();
        QDir().mkpath(forms);
        writeFile(forms + QStringLiteral("/forms.dat"), "3,,0\r\na.rpt,A,0\r\nb.rpt,B,0\r\nc.rpt,C,0\r\n");
        for (const QString& name : listed)
            writeFile(forms + QLatin1Char('/') + name, name.toLatin1());
        bool killed = false;
        ASSERT_TRUE(KilledIn(
            [&] {
                killpoint::removalsLeft = -1;
                InstallFromFormsFolder(forms, data.path());
                killpoint::removalsLeft = n;
                maint::ClearFormsFolder(lm::OwnFolder(forms));
            },
            &killed));
        const bool index = QFile::exists(forms + QStringLiteral("/forms.dat"));
        if (index) {
            for (const QString& name : listed)
                EXPECT_EQ(readFile(forms + QLatin1Char('/') + name), name.toLatin1()) << name.toStdString();
        }

        prompts.clear();
        prompts.answer(index ? lm::vbOK : lm::vbCancel);
        lm::Form<frmInstall>()->Form_Activate();
        EXPECT_EQ(prompts.messages(),
                  QStringList{index ? QStringLiteral("3 forms or reports were installed.")
                                    : QStringLiteral("Error : ( 53) - File not found\r\rIs this a forms disk?")});
        for (const QString& name : listed)
            EXPECT_EQ(readFile(data.path() + QLatin1Char('/') + name), name.toLatin1()) << name.toStdString();
        if (!killed)
            break;
    }
}

// Killed as each file it writes into the data folder is about to take its
// name, the installation leaves its scratch file; the next start removes it
// unless a write holds it (another workstation installing at the same time),
// and the Forms folder keeps everything for the next Install Forms.
TEST_F(FormsInstall, KilledWhileWritingItLeavesScratchThatTheNextStartClearsUnlessAWriteHoldsIt)
{
    const QString forms = data.path() + QStringLiteral("/Forms");
    QDir().mkpath(forms);
    writeFile(forms + QStringLiteral("/forms.dat"), "2,,0\r\na.rpt,A,0\r\nb.ORT,B,0\r\n");
    writeFile(forms + QStringLiteral("/a.rpt"), "a");
    writeFile(forms + QStringLiteral("/b.ORT"), "b");
    // What a write of an earlier release killed midway left.
    writeFile(data.path() + QStringLiteral("/a.rpt.part"), "half");
    const auto scratch = [this] {
        return QDir(data.path()).entryList({QStringLiteral(".*.new-*")}, QDir::AllEntries | QDir::Hidden | QDir::System,
                                           QDir::Name);
    };
    const QString live = data.path() + QStringLiteral("/.q.rpt.new-live01");
    const int fd = ::open(QFile::encodeName(live).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    int kills = 0;
    for (int n = 0;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 8) << "the installation never went through";
        bool killed = false;
        ASSERT_TRUE(KilledIn(
            [&] {
                killpoint::renamesLeft = n;
                InstallFromFormsFolder(forms, data.path());
            },
            &killed));
        if (!killed)
            break;
        ++kills;
        EXPECT_EQ(scratch().size(), 2) << scratch().join(u' ').toStdString();
        shell::SettleDataFolder(data.path());
        EXPECT_EQ(scratch(), QStringList{QStringLiteral(".q.rpt.new-live01")});
        EXPECT_EQ(QDir(forms).entryList(QDir::Files, QDir::Name), QStringList({"a.rpt", "b.ORT", "forms.dat"}));
    }
    EXPECT_EQ(kills, 3); // the index and the two files
    ::close(fd);
    shell::SettleDataFolder(data.path());
    EXPECT_EQ(scratch(), QStringList());

    prompts.answer(lm::vbOK);
    lm::Form<frmInstall>()->Form_Activate();
    EXPECT_EQ(prompts.last().text, QStringLiteral("2 forms or reports were installed."));
    EXPECT_EQ(readFile(data.path() + QStringLiteral("/a.rpt")), "a");
    EXPECT_EQ(readFile(data.path() + QStringLiteral("/b.ORT")), "b");
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/a.rpt.part")));
    EXPECT_EQ(QDir(forms).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(scratch(), QStringList());
}
