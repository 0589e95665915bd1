/*
 * Tests frmInfo's report catalogue against a fresh data folder: how a report file name turns into
 * a menu caption, how Chk_Form registers a file in the Forms table and GetFormID finds it again,
 * and how field lists, a field's stored values and its type are read from the database files.
 * SetUp points lmbas::DataPath and MainDBPath at the folder and installs an error policy that
 * records each error number and answers Leave. It also edits Forms, giving stkcrd.rep a caption of
 * its own and adding three rows. Tests read `errors` to see which calls raised.
 */
#include "core/info.h"
#include "core/lmbas.h"
#include "filedb.h"
#include "datafolder.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "recordsfixture.h"

#include <QComboBox>
#include <gtest/gtest.h>

using reporttest::ExecSql;

namespace {

class ReportCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(df.ok()) << df.error().toStdString();
        lmbas::DataPath = df.path();
        lmbas::MainDBPath = df.mainDb();
        lm::setErrorPolicy([this](const lm::RuntimeError& e) {
            errors << e.number();
            return lm::ErrorAnswer::Leave;
        });
        // These rows give the caption cases a .rep file with a dealer caption, a .rep missing from
        // the fixed table, and .irt and .smp files that have Forms rows.
        ExecSql(df.mainDb(), QStringLiteral(
            "UPDATE [Forms] SET [MenuCaption] = 'MY OWN CARD' WHERE [FileName] = 'stkcrd.rep';"
            "INSERT INTO [Forms] ([FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES"
            " ('custom.rep', 'Custom', 2, 0, 0), ('instock.irt', 'In Stock', 0, 1, 0), ('isales.smp', 'Sales Sample', 0, 4, 0);"));
    }
    void TearDown() override { lm::setErrorPolicy({}); }


    lmtest::DataFolder df;
    QList<int> errors;
};

QStringList items(const QComboBox& c)
{
    QStringList l;
    for (int i = 0; i < c.count(); ++i)
        l << c.itemText(i);
    return l;
}

} // namespace

TEST_F(ReportCatalogue, CaptionsFollowTheFixedTableTheRegistrationAndTheSampleMark)
{
    // For .rep files the caption comes from the fixed table, whatever case the name is in; a .rep
    // missing from that table is UNKNOWN REPORT even when it has a row. An .irt file takes its
    // row's caption, or else its file name, and an .smp file adds " (SAMPLE REPORT)" to either
    // one.
    const std::pair<const char*, const char*> cases[] = {
        {"stkcrd.rep", "INVENTORY STOCK CARD"}, // the fixed caption wins over the dealer's own
        {"STKTAG.REP", "WINDOW STOCK TAG"},
        {"acctdet.rep", "ACCOUNT DETAILS (BHPH SINGLE ACCOUNT)"},
        {"custom.rep", "UNKNOWN REPORT"},
        {"mystery.rep", "UNKNOWN REPORT"},
        {"instock.irt", "In Stock"},
        {"other.irt", "other.irt"},
        {"isales.smp", "Sales Sample (SAMPLE REPORT)"},
        {"qsales.smp", "qsales.smp (SAMPLE REPORT)"}, // a sample report without a Forms row
    };
    for (const auto& [file, caption] : cases)
        EXPECT_EQ(frmInfo::ReportCaption(QString::fromLatin1(file)), QLatin1String(caption)) << file;

    // Once Forms is emptied, these three names give an empty caption, and no error is raised.
    ExecSql(df.mainDb(), QStringLiteral("DELETE FROM [Forms];"));
    for (const char* file : {"stkcrd.rep", "isales.smp", "instock.irt"})
        EXPECT_EQ(frmInfo::ReportCaption(QString::fromLatin1(file)), QString()) << file;
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ReportCatalogue, RegistrationDerivesTheKindFromTheExtensionAndNeverDuplicates)
{
    struct Case { const char* file; const char* caption; int type; int sub; const char* stored; };
    // The extension sets Type/TypeSub whatever its case: irt 0/1, srt 0/2, yrt 0/3, ort 0/0, smp
    // 0/4, rpt 1/0, rpx 3/5, rep 2/0; a blank caption is stored as the file name, and InActive
    // starts at 0.
    const Case cases[] = {
        {"a.IRT", "A", 0, 1, "A"}, {"b.srt", "B", 0, 2, "B"}, {"c.yrt", "C", 0, 3, "C"}, {"d.ort", "D", 0, 0, "D"},
        {"e.smp", "E", 0, 4, "E"}, {"f.rpt", "F", 1, 0, "F"}, {"credit2.rpx", "  ", 3, 5, "credit2.rpx"}, {"g.rep", "G", 2, 0, "G"},
    };
    for (const Case& c : cases) {
        frmInfo::Chk_Form(QString::fromLatin1(c.file), QString::fromLatin1(c.caption));
        const QString id = frmInfo::GetFormID(QString::fromLatin1(c.file));
        // "0" is GetFormID's answer for an unregistered file, as the last check shows.
        ASSERT_NE(id, QStringLiteral("0")) << c.file;
        lmtest::FileDb db(df.mainDb(), false);
        const auto row = db.rows(QStringLiteral("SELECT [Type], [TypeSub], [InActive], [MenuCaption] FROM [Forms] WHERE [Form_ID] = ?"), {id});
        ASSERT_EQ(row.size(), 1);
        EXPECT_EQ(row[0], (QVariantList{qlonglong(c.type), qlonglong(c.sub), qlonglong(0), QString::fromLatin1(c.stored)})) << c.file;
    }
    const QString before = frmInfo::GetFormID(QStringLiteral("custom.rep"));
    // Registering again under another case and caption keeps the single row, its first caption and
    // its id.
    frmInfo::Chk_Form(QStringLiteral("CUSTOM.REP"), QStringLiteral("Another Caption"));
    lmtest::FileDb db(df.mainDb(), false);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*), min([MenuCaption]) FROM [Forms] WHERE [FileName] = 'custom.rep'"))[0],
              (QVariantList{qlonglong(1), QStringLiteral("Custom")}));
    EXPECT_EQ(frmInfo::GetFormID(QStringLiteral("custom.rep")), before);
    EXPECT_EQ(frmInfo::GetFormID(QStringLiteral("nothing.rep")), QStringLiteral("0"));
}

TEST_F(ReportCatalogue, FieldListsValuesAndTypesComeFromTheFiles)
{
    QComboBox box;
    box.setEditable(true);
    box.setEditText(QStringLiteral("{Inventory.Make}"));
    // An empty table adds nothing to the box and leaves its edit text as it was.
    frmInfo::GetFields(QStringLiteral("Inventory"), QStringLiteral("Lotmark.mdb"), &box);
    EXPECT_EQ(box.count(), 0); // no vehicles yet
    EXPECT_EQ(box.currentText(), QStringLiteral("{Inventory.Make}"));

    reporttest::FillFixtureCompany(df);
    ExecSql(df.mainDb(), QStringLiteral("INSERT INTO [Prospects] ([DealID]) VALUES (1);"));
    // The Prospects list has DealID but not ID, and the edit text survives each refill.
    frmInfo::GetFields(QStringLiteral("Prospects"), QStringLiteral("Lotmark.mdb"), &box);
    EXPECT_FALSE(items(box).contains(QStringLiteral("{Prospects.ID}")));
    EXPECT_TRUE(items(box).contains(QStringLiteral("{Prospects.DealID}")));
    EXPECT_EQ(box.currentText(), QStringLiteral("{Inventory.Make}"));

    // DealInfo's own fields come first, starting with Co_Link, and the Customers fields follow
    // them.
    frmInfo::GetFields(QStringLiteral("DealInfo"), QStringLiteral("Lotmark.mdb"), &box);
    const QStringList deal = items(box);
    EXPECT_EQ(deal.first(), QStringLiteral("{DealInfo.Co_Link}"));
    const qsizetype firstCustomer = deal.indexOf(QStringLiteral("{Customers.Cust_ID}"));
    ASSERT_GT(firstCustomer, 0);
    EXPECT_TRUE(deal.indexOf(QStringLiteral("{DealInfo.BHPH_Bal}")) < firstCustomer);
    EXPECT_TRUE(deal.contains(QStringLiteral("{Customers.Last/CoName}")));

    QComboBox values;
    // Values are compared as a set, so only their order is left unchecked; the database name
    // matches whatever its case.
    frmInfo::Browse_Field(QStringLiteral("Make"), QStringLiteral("Inventory"), QStringLiteral("lotmark.mdb"), &values);
    const QStringList makes = items(values);
    EXPECT_EQ(QSet<QString>(makes.begin(), makes.end()),
              (QSet<QString>{QStringLiteral("FORD"), QStringLiteral("CHEVY"), QStringLiteral("DODGE"), QStringLiteral("YUGO")}));
    frmInfo::Browse_Field(QStringLiteral("FloorDate"), QStringLiteral("Inventory"), QStringLiteral("lotmark.mdb"), &values);
    EXPECT_EQ(values.count(), 0); // Null in every row
    frmInfo::Browse_Field(QStringLiteral("StkDate"), QStringLiteral("Inventory"), QStringLiteral("lotmark.mdb"), &values);
    // Date values are listed as mm/dd/yyyy.
    EXPECT_TRUE(items(values).contains(QStringLiteral("03/01/2004")));

    EXPECT_EQ(frmInfo::DB_FieldType(QStringLiteral("Retail"), QStringLiteral("Inventory"), QStringLiteral("lotmark.mdb")), 5);
    EXPECT_EQ(frmInfo::DB_FieldType(QStringLiteral("StkDate"), QStringLiteral("Inventory"), QStringLiteral("lotmark.mdb")), 8);
    EXPECT_EQ(frmInfo::DB_FieldType(QStringLiteral("Make"), QStringLiteral("Inventory"), QStringLiteral("lotmark.mdb")), 10);
    EXPECT_EQ(frmInfo::DB_FieldType(QStringLiteral("Int1"), QStringLiteral("Inventory"), QStringLiteral("lotmark.mdb")), 3);
    EXPECT_EQ(frmInfo::DB_FieldType(QStringLiteral("Amount"), QStringLiteral("BHPH_Adjusts"), QStringLiteral("lotmark.mdb")), 0);
    EXPECT_TRUE(errors.isEmpty());
    // A field missing from the table also returns 0, but unlike Amount it raises error 3265
    // through the policy.
    EXPECT_EQ(frmInfo::DB_FieldType(QStringLiteral("Price"), QStringLiteral("Inventory"), QStringLiteral("lotmark.mdb")), 0);
    EXPECT_EQ(errors, QList<int>{3265});
}
