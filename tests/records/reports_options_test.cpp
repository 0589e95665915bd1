/*
 * Tests the Form & Report Options screen (frmFROpts): the caption, margin and report-type rules,
 * edits made through each tab's recordset model, and how those edits reach the Reports menu and
 * the billing form. The FormOptions fixture finds grid cells by the model's field name instead of
 * by column position. EditsAreStoredAndReachTheMenus changes captions, margins and the InActive
 * flag, unloads the form, then reads the Forms table and opens new screens to check the changes. A
 * second test checks that the type of a sample report cannot be edited and that Sample Report is
 * never offered as a choice. It also checks that Print is hidden once forms.rep is missing.
 */
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/db/recordsetmodel.h"
#include "records/billing.h"
#include "records/formoptions.h"
#include "records/fropts.h"
#include "records/reports.h"
#include "reports_env.h"
#include "screenshot.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

TEST(FormOptionsRules, CaptionsMarginsAndTypes)
{
    // Thirty characters pass and thirty-one fail, so the caption limit is 30.
    EXPECT_TRUE(records::ValidMenuCaption(QString(30, u'X')));
    EXPECT_FALSE(records::ValidMenuCaption(QString(31, u'X')));
    // These cases allow an empty box, up to two whole digits and up to three decimals, and a
    // leading point.
    for (const char* ok : {"", "0", "10", "0.25", "12.125", ".5"})
        EXPECT_TRUE(records::ValidMarginText(QString::fromLatin1(ok))) << ok;
    // The value 100, a fourth decimal, letters, a minus sign and a second point are all refused.
    for (const char* bad : {"100", "1.2345", "abc", "-1", "1.2.3"})
        EXPECT_FALSE(records::ValidMarginText(QString::fromLatin1(bad))) << bad;
    ASSERT_EQ(records::ReportTypes().size(), 5);
    EXPECT_EQ(records::ReportTypes().last().second, QStringLiteral("Sample Report"));
    // The choices leave out type 4, the Sample Report listed last, so no report can be given that
    // type.
    for (const auto& t : records::ReportTypeChoices())
        EXPECT_NE(t.first, 4);
}

namespace {

class FormOptions : public recordstest::ReportsEnv {
protected:
    // Edits the cell of `field` in row `row` of a tab's grid as the user would.
    bool edit(frmFROpts* f, int tab, int row, const QString& field, const QVariant& value)
    {
        // Writing through setData on the model follows the same path as an edit typed into the
        // grid. The result is returned so that a refused edit shows up as false.
        lm::RecordsetModel* m = f->grid(tab)->recordsetModel();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->columnField(c) == field)
                return m->setData(m->index(row, c), value, Qt::EditRole);
        ADD_FAILURE() << "no column " << field.toStdString();
        return false;
    }
    int rowOf(frmFROpts* f, int tab, const QString& file)
    {
        // Returns -1 when no FileName column exists or no row holds that file.
        lm::RecordsetModel* m = f->grid(tab)->recordsetModel();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->columnField(c) == QLatin1String("FileName"))
                for (int r = 0; r < m->rowCount(); ++r)
                    if (m->data(m->index(r, c)).toString() == file)
                        return r;
        return -1;
    }
};

} // namespace

TEST_F(FormOptions, EditsAreStoredAndReachTheMenus)
{
    auto* f = lm::Form<frmFROpts>();
    f->Activate();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Form & Report Options  (SAMPLE AUTO SALES)"));
    EXPECT_EQ(f->grid(0)->recordsetModel()->rowCount(), 3); // the sample reports
    EXPECT_EQ(f->grid(1)->recordsetModel()->rowCount(), 1); // the bill of sale
    EXPECT_EQ(f->grid(3)->recordsetModel()->rowCount(), 34);
    EXPECT_FALSE(f->cmdPrint->isHidden()); // forms.rep is in the data folder

    const int inv = rowOf(f, 0, QStringLiteral("invstock.smp"));
    ASSERT_GE(inv, 0);
    EXPECT_TRUE(edit(f, 0, inv, QStringLiteral("MenuCaption"), QStringLiteral("STOCK ON HAND")));
    EXPECT_TRUE(edit(f, 0, inv, QStringLiteral("Left"), QStringLiteral("0.5")));
    EXPECT_TRUE(edit(f, 0, rowOf(f, 0, QStringLiteral("psales.smp")), QStringLiteral("InActive"), -1));
    const int bos = rowOf(f, 1, QStringLiteral("billsale.rep"));
    EXPECT_TRUE(edit(f, 1, bos, QStringLiteral("Top"), QStringLiteral("1.25")));
    lm::Unload(f);

    // The table is read only after the form has been unloaded.
    EXPECT_EQ(scalar(QStringLiteral("SELECT [MenuCaption] || '|' || [Left] FROM [Forms] WHERE [FileName] = 'invstock.smp'")).toString(),
              QStringLiteral("STOCK ON HAND|0.5"));
    // The query returns the single InActive value, which should be -1 as set above.
    EXPECT_EQ(count(QStringLiteral("SELECT [InActive] FROM [Forms] WHERE [FileName] = 'psales.smp'")), -1);
    // Read back by a new screen, and by the menus that list the files.
    f = lm::Form<frmFROpts>();
    lm::RecordsetModel* m = f->grid(0)->recordsetModel();
    bool seen = false;
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            seen |= m->data(m->index(r, c)).toString() == QLatin1String("STOCK ON HAND");
    EXPECT_TRUE(seen);
    lmbas::ReportsTab = 4;
    auto* menu = lm::Form<frmReports>();
    menu->Activate();
    // psales.smp is now inactive, so only two of the three sample reports are listed, and the
    // renamed report sits in row 1.
    ASSERT_EQ(menu->reportCount(), 2);
    EXPECT_EQ(menu->SSDBGrid1->item(1, 0)->text(), QStringLiteral("STOCK ON HAND"));
    // The billing form shows the Top margin that was edited on the second tab.
    EXPECT_EQ(lm::Form<frmBilling>()->txtTop->text(), QStringLiteral("1.25"));
}

TEST_F(FormOptions, SampleReportsKeepTheirTypeAndNoReportBecomesOne)
{
    auto* f = lm::Form<frmFROpts>();
    QStyleOptionViewItem option;
    const int inv = rowOf(f, 0, QStringLiteral("invstock.smp"));
    lm::RecordsetModel* m = f->grid(0)->recordsetModel();
    int typeColumn = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->columnField(c) == QLatin1String("TypeSub"))
            typeColumn = c;
    ASSERT_GE(typeColumn, 0);
    // Sample reports are stored with TypeSub 4, and for that cell the delegate creates no editor.
    EXPECT_EQ(m->data(m->index(inv, typeColumn), Qt::EditRole).toInt(), 4);
    QAbstractItemDelegate* d = f->grid(0)->itemDelegate();
    EXPECT_EQ(d->createEditor(f, option, m->index(inv, typeColumn)), nullptr);

    // The form is reloaded so that its grid includes the new report of type 1.
    exec(QStringLiteral("INSERT INTO [Forms] ([FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES ('mine.irt', 'MINE', 0, 1, 0)"));
    lm::Unload(f);
    f = lm::Form<frmFROpts>();
    m = f->grid(0)->recordsetModel();
    d = f->grid(0)->itemDelegate();
    QWidget* editor = d->createEditor(f, option, m->index(rowOf(f, 0, QStringLiteral("mine.irt")), typeColumn));
    auto* combo = qobject_cast<QComboBox*>(editor);
    ASSERT_NE(combo, nullptr);
    // Four entries remain: the five types without Sample Report.
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->findText(QStringLiteral("Sample Report")), -1);
    delete editor;

    // Without forms.rep the list cannot be printed.
    QFile::remove(QDir(folder.path()).filePath(QStringLiteral("forms.rep")));
    // Activate checks again for forms.rep, which was removed just above.
    f->Activate();
    EXPECT_TRUE(f->cmdPrint->isHidden());
}

TEST_F(FormOptions, ScreenshotOfTheFormOptions)
{
    auto* f = lm::Form<frmFROpts>();
    f->Activate();
    lm::test::SaveScreenshot(f, QStringLiteral("form-options"));
}
