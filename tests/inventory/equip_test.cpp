// The equipment list editor: the default lists on an empty table, choosing,
// editing, sorting, printing and resetting a list, the rights, and the
// vehicle editor's check boxes after it closes.
#include "inventory_env.h"

#include "core/lmbas.h"
#include "inventory/equip.h"
#include "inventory/inveditor.h"
#include "platform/db/recordset.h"
#include "platform/forms.h"
#include "platform/report/engine.h"
#include "reportpages.h"
#include "screenshot.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using invtest::InventoryEnv;

class EquipLists : public InventoryEnv {
protected:
    void TearDown() override
    {
        for (const char* f : {"frmEquip", "frmInvEditor"})
            for (QWidget* w : lm::LoadedForms())
                if (w->objectName() == QLatin1String(f))
                    lm::Unload(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InventoryEnv::TearDown();
    }
    static QString cell(frmEquip* f, int row, int column)
    {
        return f->dbgEquip->model()->index(row, column).data().toString();
    }
    static void choose(frmEquip* f, int list)
    {
        f->Combo1->setCurrentIndex(list);
        f->Combo1_Click();
    }
    static void type(frmEquip* f, int row, int column, const QString& text)
    {
        const QModelIndex index = f->dbgEquip->model()->index(row, column);
        QAbstractItemDelegate* cells = f->dbgEquip->itemDelegate();
        QWidget* editor = cells->createEditor(f->dbgEquip->viewport(), {}, index);
        cells->setEditorData(editor, index);
        static_cast<QLineEdit*>(editor)->setText(text);
        cells->setModelData(editor, f->dbgEquip->model(), index);
        delete editor;
    }
    int count(int type)
    {
        return features->scalar("Select Count(*) From [MasterEquipList] Where [Type] = ?", {type}).toInt();
    }
};

TEST_F(EquipLists, OpeningOnAnEmptyTableWritesBothDefaultListsSilently)
{
    features->execute("Delete From [MasterEquipList]");
    frmEquip* f = lm::Form<frmEquip>(); // any message would fail the test
    EXPECT_EQ(count(0), 28);
    EXPECT_EQ(count(1), 28);
    EXPECT_LT(features->scalar("Select Max([ID]) From [MasterEquipList] Where [Type] = 0").toInt(),
              features->scalar("Select Min([ID]) From [MasterEquipList] Where [Type] = 1").toInt());
    EXPECT_EQ(f->fraEquip->title(), "Standard Equipment List");
    EXPECT_EQ(f->dbgEquip->model()->rowCount(), 28);
    EXPECT_EQ(cell(f, 0, 0), "All Weather Pkg");
    choose(f, 1);
    EXPECT_EQ(f->fraEquip->title(), "Optional Equipment List");
    EXPECT_EQ(cell(f, 0, 0), "4 Wheel Steering");
    EXPECT_EQ(cell(f, 1, 0), "Air Conditioning");
    lm::Unload(f);

    // A table with only one list is left as it is.
    features->execute("Delete From [MasterEquipList] Where [Type] = 1");
    lm::Form<frmEquip>();
    EXPECT_EQ(count(1), 0);
}

TEST_F(EquipLists, EditsShowOnTheVehicleEditorsCheckBoxesWhenTheEditorCloses)
{
    frmInvEditor* e = lm::Form<frmInvEditor>();
    e->GetCar("1009");
    e->Form_Activate();
    EXPECT_EQ(e->SSCheck1(2)->text(), "Air Conditioning");
    invtest::WhenShown("frmEquip", [this] {
        frmEquip* f = lm::Form<frmEquip>();
        choose(f, 1);
        type(f, 1, 0, "Climate Control");
        type(f, 1, 1, "cc");
        f->Command2->click();
    });
    e->cmdEquip->click();
    EXPECT_EQ(features->scalar("Select [Abrev] From [MasterEquipList] Where [Item] = 'Climate Control'").toString(),
              "CC");
    // Renamed, the item sorts elsewhere: the captions between move, the flags stay.
    EXPECT_EQ(e->SSCheck1(2)->text(), "Alarm System");
    EXPECT_EQ(e->SSCheck1(9)->text(), "Climate Control");
}

TEST_F(EquipLists, ResetAsksFirstAndRewritesOnlyTheListShown)
{
    features->execute("Update [MasterEquipList] Set [Item] = 'Custom', [Link] = 'ZZ' Where [Type] = 0");
    features->execute("Update [MasterEquipList] Set [Link] = 'QQ' Where [Type] = 1");
    const QVariant optionalIds = features->scalar("Select group_concat([ID]) From [MasterEquipList] Where [Type] = 1");
    frmEquip* f = lm::Form<frmEquip>();
    prompts.answer(lm::vbNo);
    f->Command3->click();
    EXPECT_EQ(prompts.shown().size(), 1u); // no second message
    EXPECT_EQ(prompts.last().text, "Reset all standard equipment items to the default values?  Are you sure?");
    EXPECT_EQ(features->scalar("Select Count(*) From [MasterEquipList] Where [Item] = 'Custom'").toInt(), 28);

    prompts.answer(lm::vbYes).answer(lm::vbOK);
    f->Command3->click();
    EXPECT_EQ(prompts.last().text, "The standard equipment list has been reset to the default values!");
    EXPECT_EQ(prompts.last().title, "Done");
    EXPECT_EQ(features->scalar("Select Count(*) From [MasterEquipList] Where [Item] = 'Custom'").toInt(), 0);
    EXPECT_EQ(count(0), 28);
    EXPECT_EQ(features->scalar("Select Count(*) From [MasterEquipList] Where [Type] = 0 And [Link] <> ''").toInt(), 0);
    EXPECT_EQ(features->scalar("Select group_concat([ID]) From [MasterEquipList] Where [Type] = 1"), optionalIds);
    EXPECT_EQ(features->scalar("Select Count(*) From [MasterEquipList] Where [Type] = 1 And [Link] = 'QQ'").toInt(), 28);
    EXPECT_GT(features->scalar("Select Min([ID]) From [MasterEquipList] Where [Type] = 0").toInt(),
              features->scalar("Select Max([ID]) From [MasterEquipList] Where [Type] = 1").toInt());
    EXPECT_EQ(f->dbgEquip->model()->rowCount(), 28);
}

TEST_F(EquipLists, HeaderClicksSortTheColumnBothWays)
{
    frmEquip* f = lm::Form<frmEquip>();
    f->dbgEquip->horizontalHeader()->sectionClicked(1);
    const QString first = cell(f, 0, 1);
    f->dbgEquip->horizontalHeader()->sectionClicked(1);
    const QString second = cell(f, 0, 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(std::min(first, second), "AW");
    EXPECT_EQ(std::max(first, second), "WC");
    EXPECT_EQ(f->fraEquip->title(), "Standard Equipment List"); // the caption stays
}

TEST_F(EquipLists, ReadOnlyUserMayLookAndPrintButNotChange)
{
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Inventory = 2;
    frmEquip* f = lm::Form<frmEquip>();
    EXPECT_EQ(f->dbgEquip->editTriggers(), QAbstractItemView::NoEditTriggers);
    prompts.answer(lm::vbOK);
    f->Command3->click();
    EXPECT_EQ(prompts.last().title, "Access Denied");

    QTemporaryDir out;
    lm::report::setPdfFallbackFolder(out.path());
    lm::report::setPrinterProbe([] { return false; });
    choose(f, 1);
    prompts.answer(lm::vbOK);
    f->Command1->click();
    lm::report::setPrinterProbe(nullptr);
    lm::report::setPdfFallbackFolder({});
    const QStringList pdfs = QDir(out.path()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1) << prompts.last().text.toStdString();
    const QStringList pages = reporttest::PdfPages(QDir(out.path()).filePath(pdfs[0]));
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(reporttest::InOrder(pages.join("\n"), {"Optional Equipment List", "4 Wheel Steering", "4S",
                                                       "Air Conditioning", "Print Sample: Page", "Printed"}));
    EXPECT_FALSE(pages.join("\n").contains("All Weather Pkg")); // the standard list is not printed
}

TEST_F(EquipLists, EquipmentListsScreenshot)
{
    frmEquip* f = lm::Form<frmEquip>();
    lm::test::SaveScreenshot(f, "equipment-lists");
}

} // namespace
