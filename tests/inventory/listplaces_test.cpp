// The inventory list finds its vehicles again by their place in the table:
// another workstation deletes a vehicle the list shows and adds another,
// which SQLite puts at the freed place. A tick in the list's Selected column
// then marks neither: the user is told and the list is read again.
#include "inventory_env.h"

#include "core/lmbas.h"
#include "inventory/invent.h"
#include "platform/db/datagrid.h"
#include "platform/db/recordset.h"
#include "platform/forms.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <sqlite3.h>

namespace {

class InventoryListPlaces : public invtest::InventoryEnv {
protected:
    void TearDown() override
    {
        if (lm::IsLoaded<frmInvent>())
            lm::Unload<frmInvent>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InventoryEnv::TearDown();
    }
    static int rowOf(frmInvent* list, const QString& stock)
    {
        lm::Recordset* rs = list->Data0->recordset();
        for (int r = 0; r < rs->RecordCount(); ++r)
            if (rs->valueAt(r, rs->fieldIndex(QStringLiteral("StkNum"))).toString() == stock)
                return r;
        return -1;
    }
};

TEST_F(InventoryListPlaces, ATickOnAVehicleWhosePlaceAnotherTookMarksNeither)
{
    lmbas::InstallErrorPolicy();
    addVehicle(0, "X100");
    frmInvent* list = lm::Form<frmInvent>();
    list->Form_Activate();
    list->show();
    QApplication::setActiveWindow(list);
    const int row = rowOf(list, "X100");
    ASSERT_GE(row, 0);
    const qint64 place = main->scalar("Select rowid From [Inventory] Where [StkNum] = 'X100'").toLongLong();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(folder.mainDb()).constData(), &other), SQLITE_OK);
    const QByteArray sql = QStringLiteral("Delete From [Inventory] Where rowid = %1; "
                                          "Insert Into [Inventory] ([Co_Link], [StkNum], [InventType], [Int1]) "
                                          "Values (0, 'X200', 1, 0)")
                               .arg(place)
                               .toUtf8();
    EXPECT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_EQ(main->scalar("Select [StkNum] From [Inventory] Where rowid = ?", {place}).toString(), "X200");

    // The Selected column is held at the left of the list.
    QTableView* view = list->dbgInvent->splitView() && list->dbgInvent->splitView()->isVisible()
                           ? list->dbgInvent->splitView()
                           : static_cast<QTableView*>(list->dbgInvent);
    const QModelIndex tick = view->model()->index(row, 0);
    view->scrollTo(tick);
    prompts.answer(lm::vbOK);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(tick).center());
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.last().title, "Record Deleted");
    EXPECT_EQ(main->scalar("Select [Int1] From [Inventory] Where [StkNum] = 'X200'").toInt(), 0);
    EXPECT_EQ(rowOf(list, "X100"), -1);
    EXPECT_GE(rowOf(list, "X200"), 0);
}

} // namespace
