// The data folder, the host test, the host's address and the drive mapping.
#include "core_env.h"
#include "core/dbcheck.h"
#include "damagedfiles.h"
#include "datafolder.h"
#include "filedb.h"

#include "core/serverlink.h"

#include "platform/volumes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

using namespace coretest;

namespace {

// Creates or truncates the file and writes the given bytes. The ASSERT inside this void helper
// only returns from the helper, so a failed open is recorded while the calling test carries on
// without the file.
void touch(const QString& path, const QByteArray& content = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A main database file, as far as finding it is concerned.
void makeMainDb(const QString& path)
{
    // A single Company table is written. The mapped-drive test relies on this being enough for
    // CheckNetworkConnection to accept the folder it lies in.
    lmtest::FileDb db(path, true);
    ASSERT_TRUE(db.exec("CREATE TABLE [Company] ([Co_ID] INTEGER)"));
}

// Each test gets a mounter over an in-memory drive store and a fake server channel. SetUp installs
// them as globals, and TearDown removes them in reverse order so that no global keeps pointing at
// members of a destroyed fixture.
class DataFolder : public CoreEnv {
protected:
    void SetUp() override
    {
        CoreEnv::SetUp();
        lm::setMounter(&mounter);
        // Every write to the fake channel is answered with the same fixed reply. NetworkCheck
        // counts these writes through fake.written.
        fake.responder = [](lmbas::FakeChannel& ch, const QByteArray&) { ch.arrive("\xA7" "0\xA7"); };
        lmbas::serverLink().setChannel(&fake, lmbas::LinkMode::Tcp);
    }
    void TearDown() override
    {
        // The channel and the mounter are cleared before the base TearDown runs, mirroring SetUp,
        // where the base ran first.
        lmbas::serverLink().setChannel(nullptr, lmbas::LinkMode::Tcp);
        lm::setMounter(nullptr);
        CoreEnv::TearDown();
    }
    QString program(const QString& name) const { return dir.path() + "/program/" + name; }
    // IsHost turns true once lotmark.mdb exists in the program folder, so an empty file there is
    // enough.
    void makeHost() { touch(program("lotmark.mdb")); }

    // drives must stay declared before mounter, because members are initialised in declaration
    // order and mounter is given drives' address.
    lm::MemoryDriveMapStore drives;
    lm::Mounter mounter{&drives};
    lmbas::FakeChannel fake;
};

// This is the question CheckNetworkConnection asks when the database cannot be found in DataPath.
const QString kNetworkQuestion = QStringLiteral(
    "The system is unable to locate your database over your network!  Make sure that the Host computer is running "
    "and that your computer is mapped to the Host!\r\rDo you wish to try to locate the database now?");

} // namespace

TEST(FilePath, DoubledSeparatorsCountOnce)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    };
    // Separators of either kind, doubled or tripled, between the folder and the name collapse to a
    // single forward slash, and a leading double backslash becomes one slash. For example,
    // "/srv/data/" plus "\lotmark.mdb" gives "/srv/data/lotmark.mdb".
    const Case cases[] = {
        {"/srv/data/", "\\lotmark.mdb", "/srv/data/lotmark.mdb"},
        {"/srv/data", "\\lotmark1.mdb", "/srv/data/lotmark1.mdb"},
        {"/srv/data", "\\\\\\lm_cont.rep", "/srv/data/lm_cont.rep"},
        {"\\\\host\\share", "\\amort.mdb", "/host/share/amort.mdb"},
        {"/srv//data", "/credit.mdb", "/srv/data/credit.mdb"},
    };
    // DataPath is a global, so it is saved and restored to keep the last case's folder out of
    // later tests.
    const QString saved = lmbas::DataPath;
    for (const Case& c : cases) {
        lmbas::DataPath = c.folder;
        EXPECT_EQ(lmbas::GetFilePath(c.name), c.path) << c.folder << c.name;
    }
    lmbas::DataPath = saved;
}

TEST_F(DataFolder, DataPathFromTheSettingOrTheHostsOwnFolder)
{
    // With no host file and no stored Network/Path, the path stays empty.
    lmbas::Set_ThePath();
    EXPECT_EQ(lmbas::DataPath, ""); // a workstation without a stored path

    makeHost();
    EXPECT_TRUE(lmbas::IsHost());
    // On the host, the program folder itself becomes the data folder.
    lmbas::Set_ThePath();
    EXPECT_EQ(lmbas::DataPath, dir.path() + "/program");

    set("Network", "Path", "/srv/lotmark");
    // A stored Network/Path wins over the host's own folder.
    lmbas::Set_ThePath();
    EXPECT_EQ(lmbas::DataPath, "/srv/lotmark");

    QFile::remove(program("lotmark.mdb"));
    set("Network", "Path", "   ");
    // Without the host file, an all-blank setting is taken as given, neither trimmed nor treated
    // as empty.
    lmbas::Set_ThePath();
    EXPECT_EQ(lmbas::DataPath, "   "); // kept untrimmed on a workstation
}

TEST_F(DataFolder, AutoMapKeepsItsCodes)
{
    // 100 is the code for a missing Local Name. It stays 100 while Remote Name is missing, and
    // nothing is mapped in either case.
    EXPECT_EQ(lmbas::Try_AutoMap(), 100);
    set("Network", "Local Name", "L:");
    EXPECT_EQ(lmbas::Try_AutoMap(), 100); // no remote name
    EXPECT_TRUE(drives.all().isEmpty());

    set("Network", "Remote Name", dir.path() + "/nowhere");
    // A remote folder that does not exist fails with some non-zero code; the test does not fix
    // which one.
    EXPECT_NE(lmbas::Try_AutoMap(), 0);

    QDir().mkpath(dir.path() + "/share");
    set("Network", "Remote Name", dir.path() + "/share");
    // 0 means the mapping succeeded, after which the mounter resolves L: to the share folder.
    EXPECT_EQ(lmbas::Try_AutoMap(), 0);
    EXPECT_EQ(mounter.folderOf("L:"), dir.path() + "/share");
}

TEST_F(DataFolder, AFolderNamedByAMappedDriveIsReachedThroughTheMapping)
{
    const QString share = dir.path() + "/share";
    // The database lies in DATA under the share, so it is reachable as L:\DATA only once L: is
    // mapped to the share.
    QDir().mkpath(share + "/DATA");
    makeMainDb(share + "/DATA/lotmark.mdb");
    set("Network", "Path", "L:\\DATA");
    set("Network", "Local Name", "L:");
    set("Network", "Remote Name", share);

    lmbas::Set_ThePath();
    EXPECT_EQ(lmbas::DataPath, "L:\\DATA"); // not mapped yet
    lmbas::CheckNetworkConnection();     // maps the drive and finds the database through it
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(lmbas::DataPath, share + "/DATA");
    // GetFilePath now joins the resolved folder, not the drive letter, with the name.
    EXPECT_TRUE(lmbas::FileExists(lmbas::GetFilePath("\\lotmark.mdb")));

    // Once mapped, the stored name is resolved from the start.
    lmbas::Set_ThePath();
    EXPECT_EQ(lmbas::DataPath, share + "/DATA");
}

TEST_F(DataFolder, HostAddressFromSettingNetworkDatOrThisComputer)
{
    // The address is stored in double quotes followed by CRLF, the same form Save_IPAddr writes.
    touch(data("network.dat"), "\"192.168.1.20\"\r\n");

    set("Defaults", "HostIP", "10.0.0.9");
    EXPECT_EQ(lmbas::TheHostIP(), "10.0.0.9");

    set("Defaults", "HostIP", "");
    // With the setting empty and no database in the data folder, network.dat is not used.
    EXPECT_EQ(lmbas::TheHostIP(), lmbas::LocalAddress()); // no database found, mapping fails

    touch(data("lotmark.mdb"));
    // Once the database file exists, the quoted address in network.dat is read and returned
    // without its quotes.
    EXPECT_EQ(lmbas::TheHostIP(), "192.168.1.20");
}

TEST_F(DataFolder, SavedAddressGoesToNetworkDatOnlyOnTheHost)
{
    // On a workstation, Save_IPAddr only updates the HostIP setting.
    lmbas::Save_IPAddr("10.1.1.1");
    EXPECT_FALSE(QFile::exists(program("network.dat")));
    EXPECT_EQ(get("Defaults", "HostIP"), "10.1.1.1");

    makeHost();
    // On the host it also writes network.dat, and the setting is still updated.
    lmbas::Save_IPAddr("10.2.2.2");
    QFile f(program("network.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\"10.2.2.2\"\r\n"));
    EXPECT_EQ(get("Defaults", "HostIP"), "10.2.2.2");
}

// Workstations may read network.dat while the host rewrites it.
TEST_F(DataFolder, NetworkDatIsReplacedWholeNeverRewrittenInPlace)
{
    makeHost();
    lmbas::Save_IPAddr("10.2.2.2");
    QFile reader(program("network.dat"));
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    lmbas::Save_IPAddr("10.3.3.3");
    // The handle opened before the second save still reads the old bytes. That holds only if the
    // save puts a new file in place of the old one; a rewrite in place would show this reader the
    // new text.
    EXPECT_EQ(reader.readAll(), QByteArray("\"10.2.2.2\"\r\n"));
    QFile now(program("network.dat"));
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), QByteArray("\"10.3.3.3\"\r\n"));
}

TEST_F(DataFolder, NetworkCheck)
{
    int setups = 0;
    // The hook stands in for the network set-up screen, and the counter shows how often it was
    // opened.
    core::hooks().ShowNetworkSetup = [&] { ++setups; };

    // Database present: silent.
    makeMainDb(data("lotmark.mdb"));
    lmbas::CheckNetworkConnection();
    EXPECT_TRUE(prompts.shown().isEmpty());

    // Blanks are a folder, but the database is missing there: the question
    // comes back after the set-up for as long as it is, and No ends.
    lmbas::DataPath = "   ";
    // Answers are queued in order: Yes to the first question, which opens the set-up, then No to
    // the repeated question, which ends the program.
    prompts.answer(lm::vbYes).answer(lm::vbNo);
    EXPECT_THROW(lmbas::CheckNetworkConnection(), ProgramEnded);
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.last().text, kNetworkQuestion);
    EXPECT_EQ(prompts.last().title, "Network Error");
    EXPECT_EQ(prompts.last().buttons(), lm::vbYesNo);
    EXPECT_EQ(prompts.last().icon(), lm::vbQuestion);
    EXPECT_EQ(setups, 1);
    // One request in all has gone over the fake channel so far; the first, silent check sent none.
    EXPECT_EQ(fake.written.size(), 1); // the settings were read again

    // The set-up finds it: the start goes on.
    prompts.clear();
    lmbas::DataPath = "";
    const QString found = dir.path();
    // This set-up points DataPath at the fixture folder, so after one Yes the check passes without
    // asking again.
    core::hooks().ShowNetworkSetup = [&] {
        ++setups;
        lmbas::DataPath = found;
    };
    prompts.answer(lm::vbYes);
    lmbas::CheckNetworkConnection();
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(setups, 2);
}

TEST(DriveType, KindOfTheVolumeAPathLiesOnAndZeroWhenUnknown)
{
    // The matches show the more specific mount winning: "/media/usb/backup" lies under both "/"
    // and "/media/usb" and gets 1, the removable kind. The network mount gives 3 and a path under
    // the root gives 2.
    lm::FixedVolumeList volumes({{"/", "/", "root", lm::DriveFixed},
                                 {"/media/usb", "/media/usb", "STICK", lm::DriveRemovable},
                                 {"/mnt/host", "/mnt/host", "", lm::DriveNetwork}});
    lm::setVolumeList(&volumes);
    EXPECT_EQ(lmbas::Drive_Type("/media/usb/backup"), 1);
    EXPECT_EQ(lmbas::Drive_Type("/mnt/host"), 3);
    EXPECT_EQ(lmbas::Drive_Type("/home/user"), 2);
    volumes.setVolumes({});
    // With no volumes listed, no kind is known and the result is 0.
    EXPECT_EQ(lmbas::Drive_Type("/home/user"), 0);
    lm::setVolumeList(nullptr);
    // GetSysDir still returns a folder once the volume list is removed.
    EXPECT_FALSE(lmbas::GetSysDir().isEmpty());
}

// The one check of "a whole database of ours" the start-up, the repair, the
// compaction and the restore share.
TEST(DatabaseFault, TellsAWholeFileOfOursFromEveryKindOfDamage)
{
    lmtest::DataFolder fresh(true);
    ASSERT_TRUE(fresh.ok());
    QTemporaryDir scratch;
    // The fresh main database supplies the bytes every case starts from.
    const QByteArray whole = lmtest::ReadBytes(fresh.mainDb());
    const QString path = scratch.filePath("lotmark.mdb");
    using lmbas::DbCheck;
    const struct {
        const char* what;
        std::function<QByteArray()> bytes; // none: the file is missing
        const char* fault;                 // how the fault begins; "" for a whole file
        // Full is the default whenever a case names no other depth.
        DbCheck depth = DbCheck::Full;
    } cases[] = {
        {"fresh, with the sample company", [&] { return whole; }, ""},
        {"fresh, by the start-up's check", [&] { return whole; }, "", DbCheck::Layout},
        {"no company at all (sample data removed)",
         [&] {
             lmtest::WriteBytes(path, whole);
             lmtest::FileDb(path, false).exec("DELETE FROM [Company]");
             return lmtest::ReadBytes(path);
         },
         ""},
        {"an older release: without what the upgrade adds",
         [&] {
             lmtest::WriteBytes(path, whole);
             lmtest::FileDb db(path, false);
             // Dropping County and Prospects must still pass, so the check allows for what the
             // upgrade adds. City below is a column it does require.
             EXPECT_TRUE(db.exec("ALTER TABLE [Company] DROP COLUMN [County]; DROP TABLE [Prospects];"));
             return lmtest::ReadBytes(path);
         },
         ""},
        {"missing", nullptr, "the file is missing"},
        {"zero bytes", [] { return QByteArray(); }, "the file is empty"},
        {"no database", [] { return QByteArray(8192, 'x'); }, "the file is not a database or is damaged"},
        {"another program's database",
         [&] { return lmtest::DamagedBytes(lmtest::Damage::Foreign, schema::DbFile::Main, whole, scratch.path()); },
         "it is not a LOTMARK database (tables "},
        {"our table names without our fields",
         [&] { return lmtest::DamagedBytes(lmtest::Damage::NamesOnly, schema::DbFile::Main, whole, scratch.path()); },
         "it is not a LOTMARK database (fields "},
        {"one field the upgrade cannot add",
         [&] {
             lmtest::WriteBytes(path, whole);
             lmtest::FileDb(path, false).exec("ALTER TABLE [Customers] DROP COLUMN [City]");
             return lmtest::ReadBytes(path);
         },
         "it is not a LOTMARK database (field Customers.City missing)"},
        {"cut to half", [&] { return whole.left(whole.size() / 2); }, "the file is cut short"},
        {"cut to half, by the start-up's check", [&] { return whole.left(whole.size() / 2); }, "the file is cut short",
         DbCheck::Layout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the file first stops one case's bytes reaching the next, and makes the missing
        // case truly missing.
        QFile::remove(path);
        if (c.bytes) {
            const QByteArray bytes = c.bytes();
            lmtest::WriteBytes(path, bytes);
        }
        // The second argument names which database's layout the file is judged against, apart from
        // the path.
        const QString fault = lmbas::DatabaseFault(path, "lotmark.mdb", c.depth);
        // Only the start of a fault is compared, since the rest lists table or field names.
        if (QByteArray(c.fault).isEmpty())
            EXPECT_EQ(fault, QString());
        else
            EXPECT_TRUE(fault.startsWith(QLatin1String(c.fault))) << fault.toStdString();
        // The file exists afterwards exactly when the case wrote one, so the check never creates
        // it, even in the missing case.
        EXPECT_EQ(QFileInfo::exists(path), c.bytes != nullptr); // the check makes no file
    }
    // Our tables in the settings database are not the main database's.
    EXPECT_TRUE(lmbas::DatabaseFault(fresh.sysDb(), "lotmark.mdb", DbCheck::Layout).startsWith("it is not a LOTMARK"));
    // The settings database fails as lotmark.mdb but passes as lotmark1.mdb, which shows the name
    // choosing the expected layout.
    EXPECT_EQ(lmbas::DatabaseFault(fresh.sysDb(), "lotmark1.mdb", DbCheck::Full), QString());
}

// Pages damaged in the middle of a file leave its header and its tables as
// they were: only the checks that read every page find them.
TEST(DatabaseFault, DamagedPagesAreFoundByTheChecksThatReadThem)
{
    lmtest::DataFolder fresh(true);
    ASSERT_TRUE(fresh.ok());
    int pageSize = 0;
    int leaf = 0;
    {
        lmtest::FileDb db(fresh.mainDb(), false);
        // 3000 customers spread Customers over enough leaf pages that a 21st leaf exists in the
        // middle of the file.
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                            "INSERT INTO [Customers] ([Cust_ID], [Last/CoName]) SELECT 1000 + i, printf('NAME %06d', i) FROM n"));
        pageSize = db.column("PRAGMA page_size").value(0).toInt();
        // dbstat rows ordered by path list the leaves in tree order, and the 21st is taken. The
        // block closes the database before the file is overwritten.
        leaf = db.column("SELECT pageno FROM dbstat WHERE name = 'Customers' AND pagetype = 'leaf' ORDER BY path")
                   .value(20)
                   .toInt();
    }
    // This assertion stops the test if no such leaf was found.
    ASSERT_GT(leaf, 0);
    {
        QFile f(fresh.mainDb());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so page n starts at (n - 1) * pageSize; with 4096-byte pages,
        // page 30 starts at byte 118784.
        f.seek(qint64(leaf - 1) * pageSize);
        f.write(QByteArray(pageSize, char(0xa5)));
    }
    // Layout reads only the header and the tables' definitions, which are untouched, so it reports
    // nothing.
    EXPECT_EQ(lmbas::DatabaseFault(fresh.mainDb(), "lotmark.mdb", lmbas::DbCheck::Layout), QString());
    // Quick and Full both read every page and report the same short message.
    EXPECT_EQ(lmbas::DatabaseFault(fresh.mainDb(), "lotmark.mdb", lmbas::DbCheck::Quick), "the file is damaged");
    EXPECT_EQ(lmbas::DatabaseFault(fresh.mainDb(), "lotmark.mdb", lmbas::DbCheck::Full), "the file is damaged");
}
