// Forms installation from a folder standing in for the forms disk.
#include "maint_env.h"

#include "shell/formsinstall.h"
#include "shell/install.h"
#include "platform/volumes.h"
#include "plantedpipes.h"

#include <QTemporaryDir>

using namespace mainttest;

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
    const maint::InstallOutcome out = maint::InstallForms(disk, data.path(), *db, view);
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

TEST_F(FormsInstall, NamesThatAreNoBareFileNamesStopTheInstallAndTheFormsFolderKeepsWhatWasNotCopied)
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
    EXPECT_FALSE(QFile::exists(forms + QStringLiteral("/a.rpt"))); // installed: gone from the subfolder
    EXPECT_TRUE(QFile::exists(forms + QStringLiteral("/c.rpt")));  // not installed: kept
    EXPECT_TRUE(QFile::exists(forms + QStringLiteral("/forms.dat")));
    EXPECT_TRUE(row(QStringLiteral("../evil.rpt")).isEmpty());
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
    // Not every listed file is in: the index stays with the ones left.
    EXPECT_TRUE(QFile::exists(forms + QStringLiteral("/forms.dat")));
    EXPECT_FALSE(QFile::exists(forms + QStringLiteral("/a.rpt")));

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
    EXPECT_EQ(readFile(secret), "1,,0\r\nb.rpt,B,0\r\n");
}

TEST_F(FormsInstall, NoFormsDiskAsksRetryOrCancel)
{
    prompts.answer(lm::vbCancel);
    lm::Form<frmInstall>()->Form_Activate();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Error : ( 53) - File not found\r\rIs this a forms disk?"));
    EXPECT_EQ(prompts.last().buttons(), lm::vbRetryCancel);
    EXPECT_EQ(prompts.last().title, QStringLiteral("ERROR"));
}
