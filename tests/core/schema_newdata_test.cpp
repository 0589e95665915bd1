#include "core/newdata.h"
#include "core/schema.h"
#include "records/starterreports.h"
#include "filedb.h"
#include "datafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace {

qlonglong scalar(lmtest::FileDb& db, const QString& sql)
{
    return db.rows(sql).value(0).value(0).toLongLong();
}

} // namespace

// The sample company lives exactly in the ranges that sample-data removal
// deletes; running that removal leaves only the rows every new set holds.
TEST(SampleCompany, SitsInTheRangesThatSampleRemovalDeletes)
{
    lmtest::DataFolder df(/*withSample=*/true);
    ASSERT_TRUE(df.ok()) << df.error().toStdString();
    lmtest::FileDb main(df.mainDb(), false);
    lmtest::FileDb sys(df.sysDb(), false);

    EXPECT_EQ(scalar(sys, "SELECT PlaceScreen FROM General"), -1);
    for (const char* sql : {"SELECT count(*) FROM DealInfo WHERE Co_Link = 0",
                            "SELECT count(*) FROM Inventory WHERE Co_Link = 0",
                            "SELECT count(*) FROM Employees WHERE Co_Link = 0",
                            "SELECT count(*) FROM PNotes WHERE Co_Link = 0",
                            "SELECT count(*) FROM VehicleHistory WHERE Co_Link = 0",
                            "SELECT count(*) FROM Customers WHERE Cust_ID < 19"})
        EXPECT_GT(scalar(main, sql), 0) << sql;
    for (const char* sql : {"SELECT count(*) FROM Commissions WHERE Co_ID = 0",
                            "SELECT count(*) FROM DMVRecord WHERE Co_ID = 0",
                            "SELECT count(*) FROM WSticker WHERE Co_ID = 0"})
        EXPECT_GT(scalar(sys, sql), 0) << sql;
    // Every sample vehicle has a VIN of 17 characters and a stock number of its own.
    EXPECT_EQ(scalar(main, "SELECT count(*) FROM Inventory WHERE length(VIN) <> 17"), 0);
    EXPECT_EQ(scalar(main, "SELECT count(*) - count(DISTINCT StkNum) FROM Inventory"), 0);

    const char* removeMain[] = {
        "DELETE FROM [DealInfo] WHERE [Co_Link] = 0", "DELETE FROM [Employees] WHERE [Co_Link] = 0",
        "DELETE FROM [Inventory] WHERE [Co_Link] = 0", "DELETE FROM [PNotes] WHERE [Co_Link] = 0",
        "DELETE FROM [VehicleHistory] WHERE [Co_Link] = 0",
        "DELETE FROM [Vendors] WHERE [Vend_ID] BETWEEN 0 AND 2 OR [Vend_ID] BETWEEN 4 AND 19 OR [Vend_ID] BETWEEN 21 AND 49",
        "DELETE FROM [Customers] WHERE [Cust_ID] < 19", "DELETE FROM [Company] WHERE [Co_ID] = 0"};
    for (const char* sql : removeMain)
        ASSERT_TRUE(main.exec(QString::fromLatin1(sql))) << sql;
    for (const char* sql : {"DELETE FROM [Commissions] WHERE [Co_ID] = 0", "DELETE FROM [DMVRecord] WHERE [Co_ID] = 0",
                            "DELETE FROM [WSticker] WHERE [Co_ID] = 0", "DELETE FROM [WSStd] WHERE [Co_ID] = 0",
                            "DELETE FROM [WSOpt] WHERE [Co_ID] = 0"})
        ASSERT_TRUE(sys.exec(QString::fromLatin1(sql))) << sql;

    for (const char* t : {"DealInfo", "Employees", "Inventory", "PNotes", "VehicleHistory", "Customers", "Company"})
        EXPECT_EQ(scalar(main, QStringLiteral("SELECT count(*) FROM [%1]").arg(QLatin1String(t))), 0) << t;
    for (const char* t : {"Commissions", "DMVRecord", "WSticker"})
        EXPECT_EQ(scalar(sys, QStringLiteral("SELECT count(*) FROM [%1]").arg(QLatin1String(t))), 0) << t;
    const auto kept = main.rows("SELECT Vend_ID, VendType FROM Vendors ORDER BY Vend_ID");
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].value(0).toInt(), 3);
    EXPECT_EQ(kept[0].value(1).toInt(), 1); // the credit life and disability broker
    EXPECT_EQ(kept[1].value(0).toInt(), 20);
    EXPECT_EQ(kept[1].value(1).toInt(), 5); // the dealer's own in-house finance

    // A real record added after the removal never falls into a sample range.
    ASSERT_TRUE(main.exec("INSERT INTO Customers ([Last/CoName]) VALUES ('NEW')"));
    ASSERT_TRUE(main.exec("INSERT INTO Vendors (Name) VALUES ('NEW')"));
    EXPECT_GE(scalar(main, "SELECT max(Cust_ID) FROM Customers"), 19);
    EXPECT_GE(scalar(main, "SELECT max(Vend_ID) FROM Vendors"), 50);
}

// Deal numbers come from one counter for the whole table: a deal of another
// company never reuses a number, even one freed by a deletion.
TEST(SampleCompany, DealNumbersAreUniqueOverAllCompanies)
{
    lmtest::DataFolder df(/*withSample=*/true);
    ASSERT_TRUE(df.ok()) << df.error().toStdString();
    lmtest::FileDb main(df.mainDb(), false);
    const qlonglong top = scalar(main, "SELECT max(Deal_Number) FROM DealInfo");
    ASSERT_TRUE(main.exec(QStringLiteral("DELETE FROM DealInfo WHERE Deal_Number = %1").arg(top)));
    ASSERT_TRUE(main.exec("INSERT INTO DealInfo (Co_Link) VALUES (1)"));
    EXPECT_EQ(scalar(main, "SELECT max(Deal_Number) FROM DealInfo WHERE Co_Link = 1"), top + 1);
}

TEST(NewDataFolder, EmptyFolderGetsTheSampleSetAndAFilledOneIsLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(newdata::EnsureDataFolder(dir.path()));
    for (schema::DbFile f : schema::allFiles())
        EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(schema::fileName(f))));
    {
        lmtest::FileDb main(QDir(dir.path()).filePath("lotmark.mdb"), false);
        ASSERT_TRUE(main.exec("DELETE FROM Company"));
    }
    // A second start finds the database (whatever the letter case) and changes nothing.
    ASSERT_TRUE(QFile::rename(QDir(dir.path()).filePath("lotmark.mdb"), QDir(dir.path()).filePath("LOTMARK.MDB")));
    ASSERT_TRUE(newdata::EnsureDataFolder(dir.path()));
    lmtest::FileDb main(QDir(dir.path()).filePath("LOTMARK.MDB"), false);
    EXPECT_EQ(scalar(main, "SELECT count(*) FROM Company"), 0);
}

namespace {

QStringList filesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// A start killed while it filled a new set: the next start makes it again,
// whether the set was cut short while it was filled or while it was moved
// into place.
TEST(NewDataFolder, SetCutShortIsMadeWholeAtTheNextStart)
{
    QTemporaryDir whole;
    ASSERT_TRUE(newdata::CreateDataFolder(whole.path()));
    const QStringList expected = filesOf(whole.path());
    ASSERT_TRUE(expected.contains("lotmark.mdb"));
    EXPECT_FALSE(QFileInfo::exists(newdata::StagingFolder(whole.path())));

    // Cut short while filling: a staging folder with part of a set and no mark.
    QTemporaryDir filling;
    const QString staged = newdata::StagingFolder(filling.path());
    ASSERT_TRUE(QDir().mkpath(staged));
    QFile half(QDir(staged).filePath("lotmark1.mdb"));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("half a file");
    half.close();
    EXPECT_FALSE(newdata::HasDatabase(filling.path()));
    ASSERT_TRUE(newdata::EnsureDataFolder(filling.path()));
    EXPECT_EQ(filesOf(filling.path()), expected);
    EXPECT_FALSE(QFileInfo::exists(staged));
    {
        lmtest::FileDb sys(QDir(filling.path()).filePath("lotmark1.mdb"), false);
        EXPECT_EQ(scalar(sys, "SELECT count(*) FROM General"), 1);
    }

    // Cut short while moving into place: the filled set is partly in the
    // folder, the rest (the main database with it) still staged.
    QTemporaryDir moving;
    ASSERT_TRUE(QDir().mkpath(newdata::StagingFolder(moving.path())));
    int n = 0;
    for (const QString& f : expected) {
        const QString to = n++ % 2 && f != "lotmark.mdb" ? QDir(moving.path()).filePath(f)
                                                         : QDir(newdata::StagingFolder(moving.path())).filePath(f);
        ASSERT_TRUE(QFile::copy(QDir(whole.path()).filePath(f), to)) << f.toStdString();
    }
    QFile mark(newdata::FilledMark(moving.path()));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    EXPECT_FALSE(newdata::HasDatabase(moving.path()));
    ASSERT_TRUE(newdata::EnsureDataFolder(moving.path()));
    EXPECT_EQ(filesOf(moving.path()), expected);
    EXPECT_FALSE(QFileInfo::exists(newdata::StagingFolder(moving.path())));
    for (const QString& f : expected)
        EXPECT_EQ(bytesOf(QDir(moving.path()).filePath(f)), bytesOf(QDir(whole.path()).filePath(f))) << f.toStdString();
}

TEST(NewDataFolder, RefusesToOverwriteAnExistingFile)
{
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath("Credit.MDB"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    QString error;
    EXPECT_FALSE(newdata::CreateDataFolder(dir.path(), true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("lotmark.mdb")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

// Equipment items label the check boxes in item order, where case and hyphens
// do not count: the default optional list puts "4 Wheel Steering" on box 1
// and "T-Tops" after "Truck Cap".
TEST(NewDataFolder, DefaultEquipmentListsSortByTheEquipmentRule)
{
    lmtest::DataFolder df;
    ASSERT_TRUE(df.ok()) << df.error().toStdString();
    lmtest::FileDb features(df.featuresDb(), false);
    const QStringList optional = features.column("SELECT Item FROM MasterEquipList WHERE Type = 1 ORDER BY Item");
    ASSERT_EQ(optional.size(), 28);
    EXPECT_EQ(optional.first(), "4 Wheel Steering");
    EXPECT_EQ(optional.mid(24), (QStringList{"Tint Glass", "Truck Cap", "T-Tops", "Turbo Charger"}));
    // Standard items come first, so they carry the lower ids.
    EXPECT_EQ(features.column("SELECT max(ID) FROM MasterEquipList WHERE Type = 0"), QStringList{"28"});
    EXPECT_EQ(features.column("SELECT count(*) FROM MasterEquipList WHERE Type = 0 AND Abrev = 'RS'"), QStringList{"2"});
}

// Printing screens find their report by file name in the catalogue; every
// report file a new folder receives is registered, none twice.
TEST(NewDataFolder, EveryShippedReportFileHasItsCatalogueRow)
{
    lmtest::DataFolder df;
    ASSERT_TRUE(df.ok()) << df.error().toStdString();
    const QStringList files = QDir(df.path()).entryList({"*.rep"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    // The report menu's starter set is catalogued by the one-time task of the first start.
    records::InstallStarterReports(lm::Database::open(df.mainDb()), df.path());
    lmtest::FileDb main(df.mainDb(), false);
    for (const QString& f : files)
        EXPECT_EQ(main.column(QStringLiteral("SELECT count(*) FROM Forms WHERE FileName = '%1'").arg(f)), QStringList{"1"})
            << f.toStdString();
    // Shipped rows start active with no margins; the starter set carries half-inch margins.
    EXPECT_EQ(main.column("SELECT count(*) FROM Forms WHERE [InActive] <> 0 OR "
                          "([Top] <> '0.00' AND [Top] <> '0.50')"),
              QStringList{"0"});
}
