// A list that reads its rows as it paints them (a grid over a data control,
// a drop-down's pick list): a file met damaged there is answered once the
// painting has ended, never from inside it.
#include "dbfixture.h"
#include "painterwarnings.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/db/picklist.h"
#include "platform/errorkit.h"
#include "platform/trappedevents.h"

#include <QBackingStore>
#include <QListView>
#include <QPaintDevice>
#include <QTest>
#include <functional>
#include <memory>

using namespace lm;

namespace {

class PaintingTest : public DbTest {
protected:
    void TearDown() override
    {
        Database::ArmDamageAt(0);
        setErrorPolicy({});
        DbTest::TearDown();
    }
};

// The view is scrolled to rows no painting has read yet; the next statement
// fails as a damaged file, and the view repaints. The error is answered once,
// with no painter left on the window (the painting has ended), and the
// toolkit warns of none. With the file sound again, the next painting reads
// and shows the rows.
TEST_F(PaintingTest, ADamagedFileMetAsAListPaintsIsAnsweredOnceThePaintingHasEnded)
{
    // 300 deals: more than a page of the grid's rows. 1,000 customers for the
    // pick list, whose last one in name order is read through first, so the
    // rows above it are read only as a view shows them.
    db->executeScript(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
        " INSERT INTO [DealInfo] ([Last/CoName]) SELECT printf('BUYER%03d', i) FROM n;"
        "CREATE TABLE [Customers] ([Cust_ID] INTEGER PRIMARY KEY AUTOINCREMENT, [Last/CoName] VARCHAR(40) COLLATE NOCASE);"
        "CREATE INDEX [Customers_Last/CoName] ON [Customers] ([Last/CoName]);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
        " INSERT INTO [Customers] ([Last/CoName]) SELECT printf('CUSTOMER%04d', i) FROM n;"));
    QWidget form;
    auto* data = new DataControl(&form);
    data->setDatabaseName(path("lotmark.mdb"));
    data->setRecordSource(QStringLiteral("Select * From [DealInfo] Order By [Deal#]"));
    data->Refresh();
    auto list = std::make_unique<PickListModel>(db, QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                                                QStringLiteral("Last/CoName"), QStringLiteral("[Last/CoName]"),
                                                QStringLiteral(", "));
    ASSERT_EQ(list->readThrough(1000), 999);

    const struct {
        const char* what;
        std::function<QAbstractItemView*()> make; // a view on the rows
        int row;                                  // one no painting has read
        QString text;                             // what it shows once read
    } cases[] = {
        {"a grid over a data control",
         [&] {
             auto* grid = new DataGrid;
             grid->setDataSource(data);
             grid->recordsetModel()->addColumn(QStringLiteral("Last/CoName"), QStringLiteral("Buyer"));
             return grid;
         },
         299, QStringLiteral("BUYER300")},
        {"a drop-down's pick list",
         [&] {
             auto* view = new QListView;
             view->setUniformItemSizes(true); // as a drop-down's: no row is measured
             view->setModel(list.get());
             return view;
         },
         499, QStringLiteral("CUSTOMER0500")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QAbstractItemView> view(c.make());
        view->resize(300, 200);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        const QModelIndex shown = view->model()->index(c.row, 0);
        QPaintDevice* window = view->backingStore()->paintDevice();
        QList<int> asked;
        QList<bool> paintingWhenAsked;
        setErrorPolicy([&](const RuntimeError& e) {
            asked << e.number();
            paintingWhenAsked << window->paintingActive();
            return ErrorAnswer::Next;
        });
        lmtest::PainterWarnings warnings;

        // Scrolled without painting: the next painting reads the rows.
        view->scrollTo(shown, QAbstractItemView::PositionAtCenter);
        Database::ArmDamageAt(1);
        view->viewport()->repaint();
        EXPECT_EQ(asked, QList<int>{dbErrDamaged});
        EXPECT_EQ(paintingWhenAsked, QList<bool>{false});
        EXPECT_FALSE(window->paintingActive());
        EXPECT_EQ(warnings.take(), QStringList());

        Database::ArmDamageAt(0);
        asked.clear();
        view->viewport()->repaint();
        EXPECT_EQ(asked, QList<int>());
        EXPECT_EQ(shown.data().toString(), c.text);
        EXPECT_EQ(warnings.take(), QStringList());
        setErrorPolicy({});
    }
}

} // namespace
