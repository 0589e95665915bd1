// The System Data screen on the sample company: its lists, search and sort,
// the active company it chooses, the editors it opens and the deletes it
// allows.
#include "sysdata_env.h"

#include "records/e_co.h"
#include "records/e_cust.h"
#include "records/e_emp.h"
#include "records/e_inv.h"
#include "records/e_vnd.h"
#include "records/sysdata.h"
#include "records/sysdata_delete.h"
#include "records/sysdata_lists.h"
#include "screenshot.h"
#include "shell/screens.h"
#include "typing.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace records;

namespace {

// Each test gets a fresh sample folder from SysDataEnv, whose error policy records any trapped
// runtime error so that TearDown fails the test; the helpers below read the screen's list straight
// from its recordset.
class SysData : public recordstest::SysDataEnv {
protected:
    frmSysData* open()
    {
        // Later lm::Form<frmSysData>() calls in a test are expected to reach this same form:
        // deleteRow shows it only when it is hidden.
        frmSysData* f = lm::Form<frmSysData>();
        f->show();
        return f;
    }
    // The grid shows Data1's recordset; keys() and the delete tests read RecordCount and values
    // from it, not from the grid model.
    static lm::Recordset* list(frmSysData* f) { return f->Data1->recordset(); }
    // The keys the list shows, in its order.
    static QList<qlonglong> keys(frmSysData* f)
    {
        QList<qlonglong> ids;
        lm::Recordset* rs = list(f);
        // The key field comes from the definition of whichever list the screen shows now, so one
        // helper serves all five lists.
        const QString key = ListAt(f->ShownList()).key;
        for (int row = 0; row < rs->RecordCount(); ++row)
            ids << rs->valueAt(row, rs->fieldIndex(key)).toLongLong();
        return ids;
    }
    // Moves the list to the row of `key`, as a click in the grid does.
    static void goTo(frmSysData* f, qlonglong key)
    {
        // indexOf gives -1 when a search or the chosen list hides the key. The failed ASSERT then
        // returns only from goTo, and the calling test goes on.
        const int row = int(keys(f).indexOf(key));
        ASSERT_GE(row, 0) << key;
        // Setting the grid's current index moves the list as a click would; on Companies that move
        // is what saves Active Company and retitles the window.
        f->dbgList->setCurrentIndex(f->dbgList->model()->index(row, 0));
    }
    void addCompany(int id, const QString& name)
    {
        // The sample already holds company 0, SAMPLE AUTO SALES, so tests add companies under
        // other ids and give only Co_ID and Name.
        exec(QStringLiteral("Insert Into [Company] ([Co_ID], [Name]) Values (?, ?)"), {id, name});
    }
};

TEST_F(SysData, TheFirstOpeningShowsTheCompaniesOnTheSampleCompanyWithTheSplitter)
{
    // This name sorts before the sample company, yet the first opening still lands on key 0. The
    // current row follows the active company, not the first row by name.
    addCompany(5, QStringLiteral("AAA FIRST BY NAME"));
    frmSysData* f = open();
    EXPECT_EQ(f->ShownList(), Companies);
    EXPECT_EQ(f->Combo1->currentText(), QStringLiteral("Companies"));
    EXPECT_EQ(f->CurrentKey(), std::optional<qlonglong>(0));
    EXPECT_TRUE(f->chkSplitter->isChecked());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("System Data (SAMPLE AUTO SALES)"));
    // The count is 2: the sample company plus the one just added.
    EXPECT_EQ(f->panCount->text(), QStringLiteral("2"));
    EXPECT_EQ(f->fraHead->title(), QStringLiteral("Company Name (Search String)"));
    // Opening writes the shown list's index to Data Table; Companies is 0.
    EXPECT_EQ(get("Data Table"), QStringLiteral("0"));
    // The splitter keeps the first column in view.
    auto* split = f->findChild<QTableView*>(QStringLiteral("dbgSplit"));
    ASSERT_NE(split, nullptr);
    EXPECT_TRUE(split->isVisible());
    f->chkSplitter->setChecked(false);
    EXPECT_FALSE(split->isVisible());
}

TEST_F(SysData, TheMainMenusButtonOpensTheScreen)
{
    ASSERT_TRUE(shell::HasScreen(QStringLiteral("frmSysData")));
    // OpenScreen runs the screen modally and returns only after Done. The click is queued before
    // the call so that it runs inside that modal loop.
    whenModal([] { lm::Form<frmSysData>()->cmdDone->click(); });
    EXPECT_TRUE(shell::OpenScreen(QStringLiteral("frmSysData")));
    // Done unloads the form as well as closing it.
    EXPECT_FALSE(lm::IsLoaded<frmSysData>());
}

TEST_F(SysData, EachListShowsItsColumnsCountAndSearchCaption)
{
    // One memo gives InvoiceMemos a known first row, which shows 1 under Memo-ID#.
    exec(QStringLiteral("Insert Into [InvoiceMemos] ([Memo_ID], [Title]) Values (1, 'AS IS')"));
    frmSysData* f = open();
    const struct {
        int list;
        const char* table;
        const char* firstCaption;
        // nullptr skips the first-row check for the lists whose first row the test does not fix.
        const char* firstShown; // the first column of the first row
        const char* search;
    } cases[] = {
        {Companies, "Company", "Name", "SAMPLE AUTO SALES", "Company Name (Search String)"},
        {Employees, "Employees", "Company", "SAMPLE AUTO SALES", "Last Name (Search String)"},
        {InvoiceMemos, "InvoiceMemos", "Memo-ID#", "1", "Title (Search String)"},
        {Vendors, "Vendors", "Vendor Type", nullptr, "Vendor Name (Search String)"},
        {Customers, "Customers", "Cust-ID#", nullptr, "Last Name (Search String)"},
    };
    for (const auto& c : cases) {
        // QComboBox emits activated only on a user's choice, never on setCurrentIndex, so the test
        // emits it itself to run the screen's list switch.
        f->Combo1->setCurrentIndex(c.list);
        emit f->Combo1->activated(c.list);
        const QAbstractItemModel* m = f->dbgList->model();
        // No search is typed, so the count pane must equal the full row count of that table.
        EXPECT_EQ(f->panCount->text(), QString::number(count(QStringLiteral("Select Count(*) From [%1]").arg(QString::fromLatin1(c.table)))))
            << c.table;
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QString::fromLatin1(c.firstCaption)) << c.table;
        if (c.firstShown) {
            EXPECT_EQ(m->data(m->index(0, 0)).toString(), QString::fromLatin1(c.firstShown)) << c.table;
        }
        EXPECT_EQ(f->fraHead->title(), QString::fromLatin1(c.search)) << c.table;
        EXPECT_EQ(f->labGrid->text(), ListItems().at(c.list)) << c.table;
        // The Credit button is shown only while Customers is the list.
        EXPECT_EQ(f->cmdCredit->isVisible(), c.list == Customers) << c.table;
        EXPECT_EQ(get("Data Table"), QString::number(c.list));
        // A heading sorts by its column; the second click reverses the order.
        const ListDef& def = ListAt(c.list);
        // Finds the column bound to the list's key field; this relies on every list showing its
        // key as a column.
        int keyColumn = 0;
        while (def.columns.at(keyColumn).field != def.key)
            ++keyColumn;
        f->SortColumn(keyColumn);
        const QList<qlonglong> once = keys(f);
        // Either direction passes here; SortingTwiceByAColumnReversesTheOrderAndKeepsTheSearch
        // fixes the first sort as descending.
        EXPECT_TRUE(std::is_sorted(once.begin(), once.end()) || std::is_sorted(once.rbegin(), once.rend())) << c.table;
        f->SortColumn(keyColumn);
        QList<qlonglong> twice = keys(f);
        // Reversing the second result must give the first exactly: for example, keys 1, 2, 3
        // sorted again become 3, 2, 1, and reversed they are 1, 2, 3 once more.
        std::reverse(twice.begin(), twice.end());
        EXPECT_EQ(twice, once) << c.table;
    }
    // Vendor kinds show by name.
    f->Combo1->setCurrentIndex(Vendors);
    emit f->Combo1->activated(Vendors);
    const QAbstractItemModel* m = f->dbgList->model();
    // Sample vendor 20 shows its kind as a name in column 0 rather than as a number, and Yes in
    // column 2.
    const int row = int(keys(f).indexOf(20));
    EXPECT_EQ(m->data(m->index(row, 0)).toString(), QStringLiteral("In-House Finance"));
    EXPECT_EQ(m->data(m->index(row, 2)).toString(), QStringLiteral("Yes"));
}

TEST_F(SysData, TypedLettersNarrowTheListInEitherCaseAndAQuoteIsJustALetter)
{
    // Two names differ only in case. The doubled quote in the SQL literal stores O'BRIEN.
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName]) Values (90, 'SMITH'), (91, 'smalley'), (92, 'O''BRIEN')"));
    set("Data Table", QStringLiteral("4"));
    frmSysData* f = open();
    // The keys are typed in lower case. The field shows them upper-cased and still finds both
    // SMITH and smalley, and no sample customer begins with SM.
    QTest::keyClicks(f->txtSearch, QStringLiteral("sm"));
    EXPECT_EQ(f->txtSearch->text(), QStringLiteral("SM"));
    EXPECT_EQ(keys(f), (QList<qlonglong>{90, 91}));
    EXPECT_EQ(f->panCount->text(), QStringLiteral("2"));
    EXPECT_TRUE(f->cmdCredit->isVisible());

    f->cmdClear(0)->click();
    // The quote must match as a plain letter, finding only O'BRIEN; it must not break the query
    // built from the typed text.
    QTest::keyClicks(f->txtSearch, QStringLiteral("o'"));
    EXPECT_EQ(keys(f), (QList<qlonglong>{92}));
    EXPECT_EQ(f->panCount->text(), QStringLiteral("1"));

    f->cmdClear(0)->click();
    EXPECT_EQ(f->txtSearch->text(), QString());
    EXPECT_EQ(f->panCount->text(), QString::number(count(QStringLiteral("Select Count(*) From [Customers]"))));
    // Clearing restores every customer and leaves the current row on ANDERSON.
    EXPECT_EQ(list(f)->value(QStringLiteral("Last/CoName")).toString(), QStringLiteral("ANDERSON"));
}

TEST_F(SysData, SearchesFindOtherAlphabetsInEitherCaseAndAPastedPageIsCut)
{
    // Upper- and lower-case pairs outside ASCII: the search must fold their case as it does for
    // Latin letters.
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName]) Values (93, 'ÜNAL'), (94, 'ünal'), "
                        "(95, 'ИВАНОВ'), (96, 'иванова')"));
    set("Data Table", QStringLiteral("4"));
    frmSysData* f = open();
    const struct {
        const char* typed;
        QList<qlonglong> keys;
    } cases[] = {{"ünal", {93, 94}}, {"ÜNAL", {93, 94}}, {"иванов", {95, 96}}, {"ИВАНОВА", {96}}};
    for (const auto& c : cases) {
        // Each case starts from an empty field, so no letters carry over from the previous case.
        f->cmdClear(0)->click();
        lmtest::TypeText(f->txtSearch, QString::fromUtf8(c.typed));
        EXPECT_EQ(keys(f), c.keys) << c.typed;
    }
    // A pasted page stops at the field's size and simply finds nothing.
    f->cmdClear(0)->click();
    // Fifty thousand pasted letters are cut to the field's 40. No customer name matches forty S,
    // so the list and the count are empty.
    lmtest::PasteText(f->txtSearch, QString(50000, u'S'));
    EXPECT_EQ(f->txtSearch->text().size(), 40);
    EXPECT_EQ(keys(f), QList<qlonglong>());
    EXPECT_EQ(f->panCount->text(), QStringLiteral("0"));
}

TEST_F(SysData, SortingTwiceByAColumnReversesTheOrderAndKeepsTheSearch)
{
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName]) Values (90, 'HALE'), (91, 'HOLT')"));
    set("Data Table", QStringLiteral("4"));
    frmSysData* f = open();
    // H shows three rows: HALE (90), HOLT (91) and sample customer 8.
    QTest::keyClicks(f->txtSearch, QStringLiteral("h"));
    ASSERT_EQ(keys(f).size(), 3);
    f->SortColumn(0);
    // Descending by column 0 gives HOLT, HALE, then 8, so customer 8's name sorts before HALE; all
    // three rows stay, so the search survives the sort.
    EXPECT_EQ(keys(f), (QList<qlonglong>{91, 90, 8})) << "the first sort of a run is descending";
    f->SortColumn(0);
    EXPECT_EQ(keys(f), (QList<qlonglong>{8, 90, 91}));
}

TEST_F(SysData, BrowsingCompaniesSavesTheActiveCompanyAndDoneSwitchesToIt)
{
    addCompany(5, QStringLiteral("SECOND LOT"));
    frmSysData* f = open();
    // Moving to a company row saves it at once as Active Company and puts its name in the title.
    goTo(f, 5);
    EXPECT_EQ(get("Active Company"), QStringLiteral("5"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("System Data (SECOND LOT)"));

    // Another list keeps the company chosen; Done switches the program to it.
    f->Combo1->setCurrentIndex(Employees);
    // Switching to Employees keeps the saved company 5.
    emit f->Combo1->activated(Employees);
    EXPECT_EQ(get("Active Company"), QStringLiteral("5"));
    // The notice on Done is modal, so its answer is scripted before the click.
    prompts.answer(lm::vbOK);
    f->cmdDone->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("THE NEW ACTIVE COMPANY IS ... SECOND LOT"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Note"));
    EXPECT_EQ(prompts.last().icon(), lm::vbInformation);
    // Done also switches the program: the info form's dealer number now holds 5.
    EXPECT_EQ(lm::Form<frmInfo>()->txtDlrNum->text(), QStringLiteral("5"));
    // Done saves the splitter state (1, checked) and the shown list (Employees is 1) for the next
    // opening.
    EXPECT_EQ(get("Splitter Visible"), QStringLiteral("1"));
    EXPECT_EQ(get("Data Table"), QStringLiteral("1"));
}

TEST_F(SysData, ReturningToTheCompanyOfTheEntryShowsNoMessage)
{
    addCompany(5, QStringLiteral("SECOND LOT"));
    frmSysData* f = open();
    // Leaving company 0 and coming back to it ends on the company that was active on entry, so
    // Done has no switch to announce.
    goTo(f, 5);
    goTo(f, 0);
    f->chkSplitter->setChecked(false);
    f->cmdDone->click(); // an unscripted message would fail the test
    EXPECT_EQ(get("Active Company"), QStringLiteral("0"));
    // The unchecked splitter is saved as 0.
    EXPECT_EQ(get("Splitter Visible"), QStringLiteral("0"));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(SysData, AddingACustomerKeepsTheListOnItsRowAndShowsTheNewOne)
{
    set("Data Table", QStringLiteral("4"));
    frmSysData* f = open();
    // Row 3 is current before adding, and the list must come back to it afterwards.
    goTo(f, 3);
    whenModal([] {
        frmE_Cust* e = lm::Form<frmE_Cust>();
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Add New Customer Record"));
        // The editor sees frmSysData as its caller; SetUp cleared CallerForm, so this value comes
        // from the screen.
        EXPECT_EQ(lmbas::CallerForm, QStringLiteral("frmSysData"));
        // Text(0) fills Last/CoName, which the query below looks up; cmdDone(0) saves the record.
        e->Text(0)->setText(QStringLiteral("ZIMMER"));
        e->cmdDone(0)->click();
    });
    f->cmdAddEdit(0)->click();
    // The customer list stays on its earlier row instead of moving to the new customer, though the
    // new customer is among the rows.
    EXPECT_EQ(f->CurrentKey(), std::optional<qlonglong>(3));
    const qlonglong added = scalar(QStringLiteral("Select [Cust_ID] From [Customers] Where [Last/CoName] = 'ZIMMER'")).toLongLong();
    EXPECT_TRUE(keys(f).contains(added));
}

TEST_F(SysData, AnAddedCompanyBecomesCurrentAndCancelReturnsToTheActiveCompany)
{
    addCompany(5, QStringLiteral("SECOND LOT"));
    frmSysData* f = open();
    whenModal([] {
        frmE_Co* e = lm::Form<frmE_Co>();
        e->Text(0)->setText(QStringLiteral("THIRD LOT"));
        e->cmdDone(0)->click();
    });
    f->cmdAddEdit(0)->click();
    const qlonglong added = scalar(QStringLiteral("Select [Co_ID] From [Company] Where [Name] = 'THIRD LOT'")).toLongLong();
    // Unlike a customer, an added company becomes the current row and is saved as the active
    // company.
    EXPECT_EQ(f->CurrentKey(), std::optional<qlonglong>(added));
    EXPECT_EQ(get("Active Company"), QString::number(added));

    goTo(f, 5);
    // Runs pending deferred deletions, so any widget the first edit scheduled for deletion is gone
    // before the editor opens again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    whenModal([] {
        frmE_Co* e = lm::Form<frmE_Co>();
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Edit Company Record"));
        e->Text(0)->setText(QStringLiteral("RENAMED"));
        // cmdDone(1) leaves without saving: company 5 keeps SECOND LOT.
        e->cmdDone(1)->click();
    });
    set("Active Company", QStringLiteral("0")); // as another screen may have left it
    // Edit (button 1) opens the editor on the current company, 5.
    f->cmdAddEdit(1)->click();
    // After the cancel, the list returns to the company saved as active, 0, not to row 5 where it
    // was.
    EXPECT_EQ(f->CurrentKey(), std::optional<qlonglong>(0));
    EXPECT_EQ(scalar(QStringLiteral("Select [Name] From [Company] Where [Co_ID] = 5")).toString(), QStringLiteral("SECOND LOT"));
}

TEST_F(SysData, AnEmployeeForTheSampleCompanyIsWarnedAbout)
{
    set("Data Table", QStringLiteral("1"));
    frmSysData* f = open();
    // Cancel at the warning stops the add, so the employee editor never loads.
    prompts.answer(lm::vbCancel);
    f->cmdAddEdit(0)->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Warning"));
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("You are about to add an employee to the sample company!\n\n")));
    EXPECT_EQ(prompts.last().buttons(), lm::vbOKCancel);
    EXPECT_FALSE(lm::IsLoaded<frmE_Emp>());
}

TEST_F(SysData, WithoutACurrentRowEditAndDeleteOnlyBeep)
{
    set("Data Table", QStringLiteral("4"));
    frmSysData* f = open();
    // zz matches no customer, which leaves the list with no current row.
    QTest::keyClicks(f->txtSearch, QStringLiteral("zz"));
    ASSERT_EQ(f->panCount->text(), QStringLiteral("0"));
    f->cmdAddEdit(1)->click();
    f->cmdDelete->click();
    // One beep for each button and no message at all.
    EXPECT_EQ(prompts.beeps(), 2);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_FALSE(lm::IsLoaded<frmE_Cust>());
}

TEST_F(SysData, ReadOnlyUsersBrowseButCannotChangeAnything)
{
    // Security on with no System Data right for the current user puts the screen in read-only
    // mode.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.SystemData = 0;
    frmSysData* f = open();
    EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral("   [READ ONLY]")));
    // Add, Edit and Delete each answer with an Access Denied message, so one OK is scripted per
    // click.
    for (QPushButton* b : {f->cmdAddEdit(0), f->cmdAddEdit(1), f->cmdDelete}) {
        prompts.answer(lm::vbOK);
        b->click();
        EXPECT_EQ(prompts.last().title, QStringLiteral("Access Denied"));
    }
    EXPECT_FALSE(lm::IsLoaded<frmE_Co>());
    // Still only the sample company: no button changed the table.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [Company]")), 1);
}

// ---- deletes

class SysDataDelete : public SysData {
protected:
    // Shows a list on a row and presses Delete with the answers given.
    frmSysData* deleteRow(int list, qlonglong key, std::initializer_list<int> answers)
    {
        set("Data Table", QString::number(list));
        // On a second call in the same test the screen is already shown, so only its list and row
        // change.
        frmSysData* f = lm::Form<frmSysData>();
        if (!f->isVisible())
            f->show();
        f->Combo1->setCurrentIndex(list);
        emit f->Combo1->activated(list);
        f->cmdClear(0)->click(); // reads the rows the test added
        goTo(f, key);
        // The answers are queued in order before the click, because each message the delete shows
        // is modal and takes its answer from this script.
        for (int a : answers)
            prompts.answer(a);
        f->cmdDelete->click();
        return f;
    }
    bool exists(const char* table, const char* key, qlonglong id)
    {
        // Table and key names are pasted into the SQL from the test's literals; only the id is
        // bound as a parameter.
        return count(QStringLiteral("Select Count(*) From [%1] Where [%2] = ?").arg(QString::fromLatin1(table), QString::fromLatin1(key)),
                     {id})
            > 0;
    }
};

TEST_F(SysDataDelete, LinkedRecordsAreRefusedBeforeAnyQuestion)
{
    // Employee 80 links company 5. The DealInfo row links memo 6, customer 95 as second co-buyer,
    // employee 80 as third rep and sample vendor 20 as trade lien.
    addCompany(5, QStringLiteral("SECOND LOT"));
    exec(QStringLiteral("Insert Into [Employees] ([Emp_ID], [Co_Link], [LName]) Values (80, 5, 'ROE')"));
    exec(QStringLiteral("Insert Into [InvoiceMemos] ([Memo_ID], [Title]) Values (6, 'AS IS')"));
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName]) Values (95, 'LINKED')"));
    exec(QStringLiteral("Insert Into [DealInfo] ([Co_Link], [Memo_ID], [CoBuyer2_ID], [Rep3_ID], [Trade2Lien_ID]) Values (0, 6, 95, 80, 20)"));
    const struct {
        int list;
        const char* table;
        const char* key;
        qlonglong id;
        const char* message;
    } cases[] = {
        {Companies, "Company", "Co_ID", 5, "This company has recorded activity and cannot be deleted!"},
        {Employees, "Employees", "Emp_ID", 80, "This employee is linked to one or more records and cannot be deleted!"},
        {InvoiceMemos, "InvoiceMemos", "Memo_ID", 6, "This invoice memo is linked to one or more deals and cannot be deleted!"},
        {Vendors, "Vendors", "Vend_ID", 20, "This vendor is linked to one or more records and cannot be deleted!"},
        {Customers, "Customers", "Cust_ID", 95, "This customer is linked to one or more records and cannot be deleted!"},
    };
    for (const auto& c : cases) {
        // Cleared on every pass, so the size check counts only this delete's messages.
        prompts.clear();
        deleteRow(c.list, c.id, {lm::vbOK});
        // Exactly one message, the refusal: no confirmation is asked for a linked record.
        ASSERT_EQ(prompts.shown().size(), 1) << c.table;
        EXPECT_EQ(prompts.last().text, QString::fromLatin1(c.message));
        EXPECT_EQ(prompts.last().title, QStringLiteral("Note"));
        EXPECT_EQ(prompts.last().icon(), lm::vbExclamation);
        EXPECT_TRUE(exists(c.table, c.key, c.id)) << c.table;
    }
}

TEST_F(SysDataDelete, AnUnlinkedRecordGoesAfterYesAndStaysAfterNo)
{
    // None of these rows is referred to anywhere. Employee 81 belongs to company 0 and vendor 62
    // has kind 4.
    addCompany(5, QStringLiteral("SECOND LOT"));
    exec(QStringLiteral("Insert Into [Employees] ([Emp_ID], [Co_Link], [LName]) Values (81, 0, 'FREE')"));
    exec(QStringLiteral("Insert Into [InvoiceMemos] ([Memo_ID], [Title]) Values (7, 'FREE')"));
    exec(QStringLiteral("Insert Into [Vendors] ([Vend_ID], [VendType], [Name]) Values (62, 4, 'FREE')"));
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName]) Values (96, 'FREE')"));
    const struct {
        int list;
        const char* table;
        const char* key;
        qlonglong id;
        const char* question;
    } cases[] = {
        {Companies, "Company", "Co_ID", 5, "Delete this company record?  Are you sure?"},
        {Employees, "Employees", "Emp_ID", 81, "Delete this employee record?  Are you sure?"},
        {InvoiceMemos, "InvoiceMemos", "Memo_ID", 7, "Delete this invoice memo?  Are you sure?"},
        {Vendors, "Vendors", "Vend_ID", 62, "Delete this vendor record?  Are you sure?"},
        {Customers, "Customers", "Cust_ID", 96, "Delete this customer record?  Are you sure?"},
    };
    for (const auto& c : cases) {
        // No at the confirmation keeps the row; the same row is then deleted with Yes below.
        frmSysData* f = deleteRow(c.list, c.id, {lm::vbNo});
        EXPECT_EQ(prompts.last().text, QString::fromLatin1(c.question));
        EXPECT_EQ(prompts.last().title, QStringLiteral("Delete Record"));
        EXPECT_EQ(prompts.last().buttons(), lm::vbYesNo);
        EXPECT_TRUE(exists(c.table, c.key, c.id)) << c.table;
        // The row count is taken before the Yes, e.g. 3 rows must become 2 in both the recordset
        // and the pane.
        const int rows = list(f)->RecordCount();
        prompts.answer(lm::vbYes);
        f->cmdDelete->click();
        EXPECT_FALSE(exists(c.table, c.key, c.id)) << c.table;
        EXPECT_EQ(list(f)->RecordCount(), rows - 1) << c.table;
        EXPECT_EQ(f->panCount->text(), QString::number(rows - 1)) << c.table;
    }
    // The company list went to its first row, which is now the saved active company.
    EXPECT_EQ(get("Active Company"), QStringLiteral("0"));
}

TEST_F(SysDataDelete, TheLastCompanyStaysAlsoWhenASearchShowsOnlyOne)
{
    // With the sample company gone, company 5 is the only one in the table.
    exec(QStringLiteral("Delete From [Company] Where [Co_ID] = 0"));
    addCompany(5, QStringLiteral("FIFTH LOT"));
    // The refusal comes with one beep and a Note.
    frmSysData* f = deleteRow(Companies, 5, {lm::vbOK});
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_EQ(prompts.last().text, QStringLiteral("You must have at least one company record in your database!  "
                                                  "This record cannot be deleted until you add a new record."));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Note"));
    // Now the table holds two companies, but the search six shows only SIXTH LOT. The delete is
    // refused all the same, so the refusal follows the rows shown.
    addCompany(6, QStringLiteral("SIXTH LOT"));
    f->cmdClear(0)->click();
    QTest::keyClicks(f->txtSearch, QStringLiteral("six"));
    ASSERT_EQ(list(f)->RecordCount(), 1);
    prompts.answer(lm::vbOK);
    f->cmdDelete->click();
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("You must have at least one company record")));
    EXPECT_TRUE(exists("Company", "Co_ID", 6));
}

TEST_F(SysDataDelete, TheFixedVendorStaysAndTheOnlyBrokerAsksTwice)
{
    // Vendor 20 with no link at all.
    exec(QStringLiteral("Update [DealInfo] Set [Bank_ID] = 0 Where [Bank_ID] = 20"));
    exec(QStringLiteral("Update [DealInfo] Set [Trade1Lien_ID] = 0, [Trade2Lien_ID] = 0, [Warranty_ID] = 0, [LAH_ID] = 0"
                        " Where 20 In ([Trade1Lien_ID], [Trade2Lien_ID], [Warranty_ID], [LAH_ID])"));
    exec(QStringLiteral("Update [VehicleHistory] Set [VendorID] = 0 Where [VendorID] = 20"));
    exec(QStringLiteral("Update [Inventory] Set [FlrVend_ID] = 0 Where [FlrVend_ID] = 20"));
    deleteRow(Vendors, 20, {lm::vbOK});
    // Even unlinked, vendor 20 is refused with its own message.
    EXPECT_EQ(prompts.last().text, QStringLiteral("This vendor cannot be deleted!"));
    EXPECT_TRUE(exists("Vendors", "Vend_ID", 20));

    // The only broker: warning, then the confirmation; No at either keeps it.
    exec(QStringLiteral("Delete From [Vendors] Where [VendType] = 1"));
    exec(QStringLiteral("Insert Into [Vendors] ([Vend_ID], [VendType], [Name]) Values (63, 1, 'ONLY BROKER')"));
    // Two LAHIns rows for broker 63, which are to be deleted with it.
    exec(QStringLiteral("Insert Into [LAHIns] ([Co_Link], [TermMos]) Values (63, 12), (63, 24)"));
    // No at the first question, the broker warning, ends the delete at once.
    deleteRow(Vendors, 63, {lm::vbNo});
    EXPECT_EQ(prompts.last().title, QStringLiteral("Note"));
    EXPECT_EQ(prompts.last().buttons(), lm::vbYesNo);
    // The warning ends in two carriage returns and then its question.
    EXPECT_TRUE(prompts.last().text.endsWith(QString(2, QChar(13)) + QStringLiteral("Do you still wish to delete it?")));
    // Yes passes the warning; No at the confirmation still keeps the broker and both rate rows.
    deleteRow(Vendors, 63, {lm::vbYes, lm::vbNo});
    EXPECT_EQ(prompts.last().text, QStringLiteral("Delete this vendor record?  Are you sure?"));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [LAHIns] Where [Co_Link] = 63")), 2);

    // With two brokers only the confirmation is asked, and the rates go with the broker.
    exec(QStringLiteral("Insert Into [Vendors] ([Vend_ID], [VendType], [Name]) Values (64, 1, 'SECOND BROKER')"));
    // Counts the messages so far, so that exactly one new one, the confirmation, can be checked.
    const int asked = int(prompts.shown().size());
    deleteRow(Vendors, 63, {lm::vbYes});
    EXPECT_EQ(prompts.shown().size(), asked + 1);
    EXPECT_FALSE(exists("Vendors", "Vend_ID", 63));
    // The broker's LAHIns rows are deleted along with it.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [LAHIns] Where [Co_Link] = 63")), 0);
}

TEST_F(SysDataDelete, ACustomersCreditProfileAndReportGoWithTheCustomer)
{
    // Customer 97 has a bureau profile; 98 has only a report file.
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName]) Values (97, 'PROFILE'), (98, 'FILE ONLY')"));
    lm::Database::open(folder.creditDb())
        ->execute(QStringLiteral("Insert Into [Bureaus] ([Profile#], [AppLast]) Values (97, 'PROFILE'), (99, 'OTHER')"));
    // Report files 98.crf and 99.crf go in the Credit folder; 99 has no customer and must be left
    // alone.
    QDir(folder.path()).mkpath(QStringLiteral("Credit"));
    for (int id : {98, 99}) {
        QFile report(QDir(folder.path()).filePath(QStringLiteral("Credit/%1.crf").arg(id)));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    }
    deleteRow(Customers, 97, {lm::vbYes});
    deleteRow(Customers, 98, {lm::vbYes});
    EXPECT_FALSE(exists("Customers", "Cust_ID", 97));
    const lm::DatabasePtr credit = lm::Database::open(folder.creditDb());
    // Only the deleted customer's profile and report go: 97's profile and 98.crf are removed,
    // while 99's profile and file stay.
    EXPECT_EQ(credit->scalar(QStringLiteral("Select Count(*) From [Bureaus] Where [Profile#] = 97")).toInt(), 0);
    EXPECT_EQ(credit->scalar(QStringLiteral("Select Count(*) From [Bureaus] Where [Profile#] = 99")).toInt(), 1);
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("Credit/98.crf"))));
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("Credit/99.crf"))));
}

// The Credit folder itself a link to a folder outside the data folder that
// holds a report under the customer's name: the customer goes, the file it
// leads to stays, and that is told once.
TEST_F(SysDataDelete, ACreditFolderThatIsALinkLosesNothingOutsideWhenItsCustomerGoes)
{
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName]) Values (96, 'LINKED')"));
    // QTemporaryDir removes the outside folder and its file when the test ends.
    QTemporaryDir outside;
    {
        QFile report(outside.filePath(QStringLiteral("96.crf")));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write("someone else's file");
    }
    const QString credit = QDir(folder.path()).filePath(QStringLiteral("Credit"));
    // Replaces the real Credit folder with a link to the outside folder, which holds a report
    // named after customer 96.
    QDir(credit).removeRecursively();
    ASSERT_TRUE(QFile::link(outside.path(), credit));
    prompts.clear();
    // Yes to the confirmation, then OK to the notice about the link.
    deleteRow(Customers, 96, {lm::vbYes, lm::vbOK});
    EXPECT_FALSE(exists("Customers", "Cust_ID", 96));
    // Exactly two messages; the notice gives the Credit path in native separators.
    EXPECT_EQ(prompts.messages(),
              QStringList({QStringLiteral("Delete this customer record?  Are you sure?"),
                           QStringLiteral("The Credit folder ") + QDir::toNativeSeparators(credit)
                               + QStringLiteral(" is a link, a pipe or a file, not a folder of its own: the customer's "
                                                "stored credit report was not deleted.")}));
    QFile report(outside.filePath(QStringLiteral("96.crf")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The outside file is still there with its contents unchanged.
    EXPECT_EQ(report.readAll(), QByteArray("someone else's file"));
    // Removes the link only, not the folder it points to.
    QFile::remove(credit);
}

TEST_F(SysData, ScreenshotsOfSystemDataAndItsEditors)
{
    set("Data Table", QStringLiteral("4"));
    frmSysData* f = open();
    // First the screen itself, showing Customers.
    lm::test::SaveScreenshot(f, QStringLiteral("sysdata"));
    // Each entry loads an editor without running it modally, fills it and titles it, so the
    // screenshot shows a working record.
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } editors[] = {
        {"e_cust", [] { auto* e = lm::Form<frmE_Cust>(); e->OpenRecord(1); e->setWindowTitle(QStringLiteral("Edit Customer Record")); return static_cast<QWidget*>(e); }},
        {"e_emp", [] { auto* e = lm::Form<frmE_Emp>(); e->OpenRecord(1); e->setWindowTitle(QStringLiteral("Edit Employee Record")); return static_cast<QWidget*>(e); }},
        {"e_vnd", [] { auto* e = lm::Form<frmE_Vnd>(); e->OpenRecord(1); e->setWindowTitle(QStringLiteral("Edit Vendor Record")); return static_cast<QWidget*>(e); }},
        {"e_inv", [] {
             auto* e = lm::Form<frmE_Inv>();
             // The memo editor starts a new record, filled with a title and memo text, instead of
             // opening a stored one.
             e->StartNew();
             e->Text->setText(QStringLiteral("AS IS - NO WARRANTY"));
             e->txtMemo(0)->setText(QStringLiteral("THIS VEHICLE IS SOLD AS IS WITH NO WARRANTY."));
             e->setWindowTitle(QStringLiteral("Add New Invoice Memo"));
             return static_cast<QWidget*>(e);
         }},
        {"e_co", [] { auto* e = lm::Form<frmE_Co>(); e->OpenRecord(0); e->setWindowTitle(QStringLiteral("Edit Company Record")); return static_cast<QWidget*>(e); }},
    };
    for (const auto& e : editors) {
        QWidget* w = e.open();
        lm::test::SaveScreenshot(w, QString::fromLatin1(e.name));
        // Each editor is unloaded before the next one opens.
        lm::Unload(w);
    }
}

} // namespace
