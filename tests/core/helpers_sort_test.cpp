/*
 * Tests the lmbas helpers that take apart SQL record sources and build sort clauses, and
 * Record_Sort, which re-sorts a grid's data by a column. The plain TESTs call the text helpers
 * directly. RecordSort uses InfoEnv and inserts three customers in an order that matches neither
 * sort direction. lmbas::SortDir is a global direction shared by every grid, so the fixture clears
 * it before and after each test.
 */
#include "core/lmbas_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(SortTexts, TrimedSelection)
{
    // A bare table name gets "Select * From " in front. An ORDER BY clause in any letter case is
    // cut along with the space before it, and a Where clause stays.
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"Customers", "Select * From Customers"},
        {"select [A] From [T] Where [B] = 1 order by [A] desc", "select [A] From [T] Where [B] = 1"},
        {"Select * From [Inventory] Order By [StkDate] Asc", "Select * From [Inventory]"},
        {"[Vendors] ORDER BY [Name]", "Select * From [Vendors]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lmbas::Trimed_Selection(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST(SortTexts, SortOrder)
{
    // Sort_Order returns the ORDER BY clause upper-cased with a leading space, or an empty string
    // when there is none.
    EXPECT_EQ(lmbas::Sort_Order(QStringLiteral("Select * From [Inventory]")), QString());
    EXPECT_EQ(lmbas::Sort_Order(QStringLiteral("Select * From [Inventory] Order By [StkNum] Desc")),
              QStringLiteral(" ORDER BY [STKNUM] DESC"));
}

TEST(SortTexts, ReportSortField)
{
    // A bracketed field maps to {Inventory.Field}, with '+' for Asc, '-' for Desc and no sign when
    // no direction is given. An unbracketed field gives an empty result.
    EXPECT_EQ(lmbas::CRWSorting(QStringLiteral("[StkNum] Asc")), QStringLiteral("+{Inventory.StkNum}"));
    EXPECT_EQ(lmbas::CRWSorting(QStringLiteral(" Order By [StkDate] desc")), QStringLiteral("-{Inventory.StkDate}"));
    EXPECT_EQ(lmbas::CRWSorting(QStringLiteral(" Order By [Make]")), QStringLiteral("{Inventory.Make}"));
    EXPECT_EQ(lmbas::CRWSorting(QStringLiteral(" Order By Make Asc")), QString());
}

} // namespace

#include "info_env.h"

#include "platform/db/datagrid.h"

namespace {

class RecordSort : public coretest::InfoEnv {
protected:
    void SetUp() override
    {
        InfoEnv::SetUp();
        // The direction is left over from any earlier test, so it must start cleared for the
        // Desc-first expectation.
        lmbas::SortDir.clear();
        exec(QStringLiteral("Insert Into [Customers] ([Last/CoName], [City]) Values ('BAKER', 'OMAHA'), "
                            "('ADAMS', 'TULSA'), ('CLARK', 'AMES')"));
    }
    void TearDown() override
    {
        lmbas::SortDir.clear();
        InfoEnv::TearDown();
    }
    // Reads Last/CoName row by row in recordset order, which is the order the last sort produced.
    QStringList names(lm::DataControl& data)
    {
        QStringList out;
        lm::Recordset* rs = data.recordset();
        for (int row = 0; row < rs->RecordCount(); ++row)
            out << rs->valueAt(row, rs->fieldIndex(QStringLiteral("Last/CoName"))).toString();
        return out;
    }
};

TEST_F(RecordSort, HeadingClicksAlternateTheSharedDirection)
{
    lm::DataControl data;
    data.setDatabase(mainDb);
    data.setRecordSource(QStringLiteral("Customers"));
    data.Refresh();
    lm::DataGrid grid;
    grid.setDataSource(&data);
    const int col = data.recordset()->fieldIndex(QStringLiteral("Last/CoName"));

    // Each call flips SortDir, and from empty the first flip is Desc. The source is rebuilt as the
    // trimmed selection plus ORDER BY the column's field and direction. The final argument -1 also
    // copies the source into the grid's window title.
    lmbas::Record_Sort(&grid, col, &data, -1);
    EXPECT_EQ(lmbas::SortDir, QStringLiteral("Desc"));
    EXPECT_EQ(names(data), (QStringList{"CLARK", "BAKER", "ADAMS"}));
    EXPECT_EQ(data.RecordSource(), QStringLiteral("Select * From Customers ORDER BY [Last/CoName] Desc"));
    EXPECT_EQ(grid.windowTitle(), data.RecordSource());

    // With 0 as the last argument the direction still flips, but the window title keeps its old
    // text.
    lmbas::Record_Sort(&grid, col, &data, 0);
    EXPECT_EQ(names(data), (QStringList{"ADAMS", "BAKER", "CLARK"}));
    EXPECT_EQ(data.RecordSource(), QStringLiteral("Select * From Customers ORDER BY [Last/CoName] Asc"));
    EXPECT_EQ(grid.windowTitle(), QStringLiteral("Select * From Customers ORDER BY [Last/CoName] Desc")); // left

    // Another list goes on with the same alternation.
    lm::DataControl other;
    other.setDatabase(mainDb);
    // The bound Where parameter survives the rebuild, so AMES stays filtered out after sorting.
    other.setRecordSource(QStringLiteral("Select * From [Customers] Where [City] <> ? order by [City]"),
                          {QStringLiteral("AMES")});
    other.Refresh();
    lm::DataGrid otherGrid;
    otherGrid.setDataSource(&other);
    // SortDir was left at Asc by the first grid, so this separate grid gets Desc.
    lmbas::Record_Sort(&otherGrid, other.recordset()->fieldIndex(QStringLiteral("Last/CoName")), &other, 0);
    EXPECT_EQ(lmbas::SortDir, QStringLiteral("Desc"));
    EXPECT_EQ(names(other), (QStringList{"BAKER", "ADAMS"}));

    // A column the grid does not have leaves the list as it was, and says nothing.
    lmbas::Record_Sort(&otherGrid, 99, &other, -1);
    EXPECT_EQ(names(other), (QStringList{"BAKER", "ADAMS"}));
    // errors collects reported runtime errors, and an out-of-range column must add none.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

TEST_F(RecordSort, FormChangedReadsTheBoundBoxes)
{
    lm::DataControl data;
    data.setDatabase(mainDb);
    data.setRecordSource(QStringLiteral("Customers"));
    QWidget form;
    // BoundTextBox keeps its own DataChanged state, so this checks FormChanged and SetDataChanged
    // on a real bound control.
    auto* name = new lm::BoundTextBox(&form);
    name->setDataSource(&data, QStringLiteral("Last/CoName"));
    data.Refresh();
    EXPECT_FALSE(lmbas::FormChanged(&form));
    // Editing the text after Refresh has loaded the row marks the box as changed.
    name->setText(QStringLiteral("DAVIS"));
    EXPECT_TRUE(lmbas::FormChanged(&form));
    lmbas::SetDataChanged(&form);
    EXPECT_FALSE(name->DataChanged());
    EXPECT_FALSE(lmbas::FormChanged(&form));
}

} // namespace
