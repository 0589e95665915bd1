// The record editors as their callers use them: a new row written by OK and
// its key handed back, Cancel leaving no row, and each editor's own rules.
#include "sysdata_env.h"

#include "records/e_co.h"
#include "records/e_cust.h"
#include "records/e_emp.h"
#include "records/e_inv.h"
#include "records/e_vnd.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace records;

namespace {

// Each test runs against a data folder that already holds company 3, ACE AUTO, with '25' in Exp2,
// and that company is the active one; several tests below depend on those values.
class Editors : public recordstest::SysDataEnv {
protected:
    Editors() : SysDataEnv(false) {}

    void SetUp() override
    {
        SysDataEnv::SetUp();
        // Exp2 holds the company's title fee, which the company editor shows in Text(2), so '25'
        // here is what appears there for company 3.
        exec(QStringLiteral("Insert Into [Company] ([Co_ID], [Name], [Exp2]) Values (3, 'ACE AUTO', '25')"));
        set("Active Company", QStringLiteral("3"));
    }

    // Types into a box as the user does (the form turns letters into capitals).
    static void type(QWidget* box, const QString& text) { QTest::keyClicks(box, text); }
    // Clicks a done button of the open form of type E; the tests use index 0 as OK and index 1 as
    // Cancel.
    template <class E>
    static void press(int button)
    {
        lm::Form<E>()->cmdDone(button)->click();
    }
};

// One editor as its callers see it.
struct EditorCase {
    const char* name;
    // Opens the editor for a new record and returns its key, or no value when the editor closes
    // without writing a row.
    std::function<std::optional<qlonglong>()> add;
    // Runs while the editor is open: gives it a name and clicks OK.
    std::function<void()> fillAndOk;
    // Runs while the editor is open: types into the name box and clicks Cancel, so a typed but
    // unsaved change is in play.
    std::function<void()> cancel;
    const char* table;
    const char* key;
    // The column that receives the name box's text, looked up by the returned key to prove the
    // typed name reached the new row.
    const char* nameField;
    // What the name column must hold after OK: the typed text in capitals, since the form turns
    // letters into capitals.
    const char* typed;
};

// Builds one case from a function that finds the name box on an open editor of type E, so one loop
// can drive editors whose name box sits at different places.
template <class E>
EditorCase editorCase(const char* name, std::function<std::optional<qlonglong>()> add,
                      std::function<QLineEdit*(E*)> nameBox, const char* table, const char* key, const char* nameField)
{
    return {name,
            std::move(add),
            [nameBox] {
                E* e = lm::Form<E>();
                QLineEdit* box = nameBox(e);
                // The box is cleared first because a new record's name box may hold a preset
                // blank, which would otherwise stay in front of the typed text.
                box->clear();
                QTest::keyClicks(box, QStringLiteral("new name"));
                e->cmdDone(0)->click();
            },
            [nameBox] {
                E* e = lm::Form<E>();
                QTest::keyClicks(nameBox(e), QStringLiteral("dropped"));
                e->cmdDone(1)->click();
            },
            table,
            key,
            nameField,
            "NEW NAME"};
}

TEST_F(Editors, EachEditorWritesANewRowOnOkHandsBackItsKeyAndLeavesNoRowOnCancel)
{
    // The customer case writes its name to the column [Last/CoName], whose slash is why every
    // column name below is set inside brackets.
    const EditorCase cases[] = {
        editorCase<frmE_Co>("company", [] { return frmE_Co::AddRecord(); }, [](frmE_Co* e) { return e->Text(0); },
                            "Company", "Co_ID", "Name"),
        editorCase<frmE_Emp>("employee", [] { return frmE_Emp::AddRecord(); }, [](frmE_Emp* e) { return e->Text(0); },
                             "Employees", "Emp_ID", "LName"),
        editorCase<frmE_Inv>("memo", [] { return frmE_Inv::AddRecord(); }, [](frmE_Inv* e) { return e->Text; },
                             "InvoiceMemos", "Memo_ID", "Title"),
        editorCase<frmE_Vnd>("vendor", [] { return frmE_Vnd::AddRecord(); }, [](frmE_Vnd* e) { return e->Text(1); },
                             "Vendors", "Vend_ID", "Name"),
        editorCase<frmE_Cust>("customer", [] { return frmE_Cust::AddRecord(); },
                              [](frmE_Cust* e) { return e->Text(0); }, "Customers", "Cust_ID", "Last/CoName"),
    };
    // Each case counts the table's rows before and after, so rows left by earlier cases or by
    // setup do not matter.
    for (const EditorCase& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        const QString countSql = QStringLiteral("Select Count(*) From [%1]").arg(table);
        const int before = count(countSql);

        // The callback is registered before AddRecord is called, because AddRecord opens the
        // editor and returns only after the editor has closed.
        whenModal(c.fillAndOk);
        const std::optional<qlonglong> id = c.add();
        ASSERT_TRUE(id.has_value()) << c.name;
        // The key handed back must find the very row that holds the typed name, not just any new
        // row.
        EXPECT_EQ(scalar(QStringLiteral("Select [%1] From [%2] Where [%3] = ?").arg(QString::fromLatin1(c.nameField), table,
                                                                                 QString::fromLatin1(c.key)),
                         {*id})
                      .toString(),
                  QString::fromLatin1(c.typed))
            << c.name;
        // Exactly one row is added; a second insert on OK would make this before + 2.
        EXPECT_EQ(count(countSql), before + 1) << c.name;

        whenModal(c.cancel);
        // Cancel must hand back no key and leave the row count where OK left it.
        EXPECT_FALSE(c.add().has_value()) << c.name;
        EXPECT_EQ(count(countSql), before + 1) << c.name << ": a cancelled row was created";
        // Runs the pending deleteLater events of the closed editor before the next case opens an
        // editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Button 0 writes the edit and hands back the key, while button 1 and Escape both close without
// writing and hand back no key.
TEST_F(Editors, EditingWritesOnOkOnlyAndAnyOtherCloseDropsTheChange)
{
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName], [FirstName]) Values (40, 'DOE', 'JANE')"));
    // Reads the stored first name afresh each time, so it shows what was written rather than what
    // the form holds.
    auto name = [&] { return scalar(QStringLiteral("Select [FirstName] From [Customers] Where [Cust_ID] = 40")).toString(); };

    whenModal([] {
        frmE_Cust* e = lm::Form<frmE_Cust>();
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Edit Customer Record"));
        EXPECT_EQ(e->labCustID->text(), QStringLiteral("40"));
        // Text(1) is the first-name box of the customer editor; Text(0) holds the last or company
        // name.
        e->Text(1)->setText(QStringLiteral("JOAN"));
        e->cmdDone(0)->click();
    });
    EXPECT_EQ(frmE_Cust::EditRecord(40), std::optional<qlonglong>(40));
    EXPECT_EQ(name(), QStringLiteral("JOAN"));

    whenModal([] {
        frmE_Cust* e = lm::Form<frmE_Cust>();
        e->Text(1)->setText(QStringLiteral("JUNE"));
        e->cmdDone(1)->click();
    });
    // Button 1 closes the editor without a write, so JUNE never reaches the row.
    EXPECT_FALSE(frmE_Cust::EditRecord(40).has_value());
    // Lets the cancelled editor be deleted before the Escape case opens a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    whenModal([] {
        frmE_Cust* e = lm::Form<frmE_Cust>();
        e->Text(1)->setText(QStringLiteral("JUNE"));
        QTest::keyClick(e, Qt::Key_Escape);
    });
    EXPECT_FALSE(frmE_Cust::EditRecord(40).has_value());
    // After both the Cancel and the Escape closes, the row still holds the JOAN written by the
    // first OK.
    EXPECT_EQ(name(), QStringLiteral("JOAN"));
}

// Another workstation's change to the customer while the editor is open:
// where it changed the field this screen changed too, OK writes nothing, says
// so and shows the stored row, and the next OK goes through; a change to
// another field is kept beside the screen's own.
TEST_F(Editors, AFieldChangedElsewhereSinceTheEditorReadItIsNotWrittenOver)
{
    // City starts as AMES so that a change made elsewhere to a field the screen did not touch can
    // be told apart.
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName], [FirstName], [City]) Values (40, 'DOE', 'JANE', 'AMES')"));
    const auto stored = [&](const char* field) {
        return scalar(QStringLiteral("Select [%1] From [Customers] Where [Cust_ID] = 40").arg(QLatin1String(field))).toString();
    };
    lmbas::InstallErrorPolicy();
    // Everything below runs inside the open editor, so the database changes made by exec happen
    // after the editor has read the row.
    whenModal([&] {
        frmE_Cust* e = lm::Form<frmE_Cust>();
        e->Text(1)->setText(QStringLiteral("JOAN"));
        // Setting the last name to the value it already holds leaves that field unchanged on
        // screen, so only FirstName counts as changed here.
        e->Text(0)->setText(QStringLiteral("DOE"));
        // Stands in for the other workstation: FirstName clashes with the screen's JOAN, while
        // City is a field the screen never changed.
        exec(QStringLiteral("Update [Customers] Set [FirstName] = 'JUNE', [City] = 'BOONE' Where [Cust_ID] = 40"));
        prompts.answer(lm::vbOK);
        e->cmdDone(0)->click();
        // The first OK must raise exactly one notice and must not close the editor.
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("This record was changed on another workstation")))
            << prompts.last().text.toStdString();
        // Nothing from this OK was written: both values from the other workstation are still
        // stored.
        EXPECT_EQ(stored("FirstName"), QStringLiteral("JUNE"));
        EXPECT_EQ(stored("City"), QStringLiteral("BOONE"));
        EXPECT_TRUE(e->isVisible());
        // The editor now shows the stored row, so the screen's JOAN has been replaced by JUNE.
        EXPECT_EQ(e->Text(1)->text(), QStringLiteral("JUNE"));

        // JOAN is typed again over the refreshed row; the change to [Last/CoName] then clashes
        // with nothing the screen changed, so this OK must go through.
        e->Text(1)->setText(QStringLiteral("JOAN"));
        exec(QStringLiteral("Update [Customers] Set [Last/CoName] = 'ROE' Where [Cust_ID] = 40"));
        e->cmdDone(0)->click();
    });
    // EditRecord returns the key only after the second OK has written the row.
    EXPECT_EQ(frmE_Cust::EditRecord(40), std::optional<qlonglong>(40));
    // The second OK raised no further notice, so the count is still the one from the clash.
    EXPECT_EQ(prompts.shown().size(), 1);
    // Each field ends with its latest writer: the screen's first name, the other workstation's
    // last name, and the City from the first outside change.
    EXPECT_EQ(stored("FirstName"), QStringLiteral("JOAN"));
    EXPECT_EQ(stored("Last/CoName"), QStringLiteral("ROE"));
    EXPECT_EQ(stored("City"), QStringLiteral("BOONE"));
}

// A record deleted on another workstation while its editor is open: OK,
// with something typed or nothing, says so, writes nothing, makes no row
// again and closes the editor as Cancel does.
TEST_F(Editors, ARecordDeletedElsewhereIsToldOnOkAndTheEditorCloses)
{
    struct Case {
        const char* name;
        const char* table;
        const char* key;
        const char* nameField;
        std::function<std::optional<qlonglong>()> edit;
        // Returns the name box of the editor that is open at the moment of the call, so it is only
        // called from inside the modal callback.
        std::function<QLineEdit*()> box;
    };
    const Case cases[] = {
        {"company", "Company", "Co_ID", "Name", [] { return frmE_Co::EditRecord(90); },
         [] { return lm::Form<frmE_Co>()->Text(0); }},
        {"employee", "Employees", "Emp_ID", "LName", [] { return frmE_Emp::EditRecord(90); },
         [] { return lm::Form<frmE_Emp>()->Text(0); }},
        {"memo", "InvoiceMemos", "Memo_ID", "Title", [] { return frmE_Inv::EditRecord(90); },
         [] { return lm::Form<frmE_Inv>()->Text; }},
        {"vendor", "Vendors", "Vend_ID", "Name", [] { return frmE_Vnd::EditRecord(90); },
         [] { return lm::Form<frmE_Vnd>()->Text(1); }},
        {"customer", "Customers", "Cust_ID", "Last/CoName", [] { return frmE_Cust::EditRecord(90); },
         [] { return lm::Form<frmE_Cust>()->Text(0); }},
    };
    lmbas::InstallErrorPolicy();
    for (const Case& c : cases) {
        // Each editor is tried both with a typed change and with none, since OK on an unchanged
        // record must also notice the deletion.
        for (const bool typed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (typed ? " typed" : " unchanged"));
            const QString table = QString::fromLatin1(c.table), key = QString::fromLatin1(c.key);
            const QString rows = QStringLiteral("Select Count(*) From [%1] Where [%2] = 90").arg(table, key);
            // A fresh row 90 is inserted for every pass because the previous pass deleted it.
            exec(QStringLiteral("Insert Into [%1] ([%2], [%3]) Values (90, 'OLD NAME')")
                     .arg(table, key, QString::fromLatin1(c.nameField)));
            // Clears earlier notices so the count below belongs to this pass alone.
            prompts.clear();
            whenModal([&] {
                if (typed)
                    type(c.box(), QStringLiteral("new"));
                // The delete runs after the editor has read row 90 and before OK is clicked.
                exec(QStringLiteral("Delete From [%1] Where [%2] = 90").arg(table, key)); // the other workstation
                prompts.answer(lm::vbOK);
                // The OK button is found by object name through the box's window, because a Case
                // knows its box but not its editor type.
                c.box()->window()->findChild<QPushButton*>(QStringLiteral("cmdDone(0)"))->click();
            });
            // The editor hands back no key, as it does on Cancel.
            EXPECT_FALSE(c.edit().has_value());
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.last().title, QStringLiteral("Record Deleted"));
            EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("This record was deleted on another workstation")))
                << prompts.last().text.toStdString();
            // Zero rows with key 90 shows that OK did not insert the deleted record again.
            EXPECT_EQ(count(rows), 0);
            // Lets the closed editor be deleted before the next pass opens another.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// A birth date that is no date, typed and then OK clicked: one notice that
// names the box, never the file's own refusal; nothing is stored and the
// editor stays with everything typed, the box focused to be put right.
TEST_F(Editors, ABirthDateThatIsNoDateIsToldOnceAndKeepsTheEditorOpen)
{
    // The stored DOB of 1980-02-28 is the value that must survive the rejected OK.
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName], [FirstName], [DOB]) Values (40, 'DOE', 'JANE', '1980-02-28')"));
    const auto stored = [&] {
        // Reads FirstName and DOB together, giving an empty list when the row is missing, so a
        // deleted row would also fail the comparison with before.
        const lm::QueryResult r = mainDb->query(QStringLiteral("Select [FirstName], [DOB] From [Customers] Where [Cust_ID] = 40"));
        return r.isEmpty() ? QVariantList() : r.rows.front();
    };
    const QVariantList before = stored();
    // stored and before are captured by value, so the callback does not depend on locals that
    // might change before the editor opens.
    whenModal([this, before, stored] {
        frmE_Cust* e = lm::Form<frmE_Cust>();
        // The editor must be the active window before the mouse clicks and typing that follow can
        // reach its boxes.
        ASSERT_TRUE(QTest::qWaitForWindowActive(e));
        e->Text(1)->setText(QStringLiteral("JOAN"));
        QTest::mouseClick(e->txtDOB, Qt::LeftButton);
        QCoreApplication::processEvents();
        // Eight digits with no slashes are typed; the box itself shows them as 02/30/2020, as
        // checked further down.
        QTest::keyClicks(e->txtDOB, QStringLiteral("02302020"));
        prompts.answer(lm::vbOK);
        QTest::mouseClick(e->cmdDone(0), Qt::LeftButton);
        // Three passes of the event loop give any delayed second notice, such as one raised when
        // the box loses focus, time to appear before the count is checked.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents(); // a notice of the box's own leaving would come now
        // Exactly one notice, naming the box and its allowed range.
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().text, QStringLiteral("D.O.B. must be a date from 01/01/1800 to 12/31/9999."));
        // The errors list stays empty, so the database never received the bad date.
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(stored(), before);
        EXPECT_TRUE(e->isVisible());
        // The editor stays open with the bad date still shown, the first name still typed, and the
        // date box focused for a correction.
        EXPECT_TRUE(e->txtDOB->hasFocus());
        EXPECT_EQ(e->txtDOB->text(), QStringLiteral("02/30/2020"));
        EXPECT_EQ(e->Text(1)->text(), QStringLiteral("JOAN"));

        // A valid date is typed into the focused box and OK clicked again; this time the editor
        // writes and closes.
        QTest::keyClicks(e->txtDOB, QStringLiteral("02282020"));
        QTest::mouseClick(e->cmdDone(0), Qt::LeftButton);
    });
    EXPECT_EQ(frmE_Cust::EditRecord(40), std::optional<qlonglong>(40));
    const QVariantList after = stored();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].toString(), QStringLiteral("JOAN"));
    // The second OK writes both the typed first name and the corrected date, which comes back as
    // 2020-02-28.
    EXPECT_EQ(after[1].toDate(), QDate(2020, 2, 28));
}

TEST_F(Editors, ANewCustomerIsActiveWithBlankNamesAndItsAgeFollowsTheBirthDate)
{
    // Fixes today's date so the age can be worked out: the birth date 12/14/1980 lies one day
    // after 12/13, so 2026 - 1980 = 46 drops to 45.
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    frmE_Cust* e = lm::Form<frmE_Cust>();
    // StartNew hands back the key of the new record, which the editor shows in labCustID.
    const qlonglong id = e->StartNew();
    e->PresetNew();
    EXPECT_TRUE(e->chkActive->isChecked());
    // PresetNew fills both name boxes with a single blank rather than leaving them empty.
    EXPECT_EQ(e->Text(0)->text(), QStringLiteral(" "));
    EXPECT_EQ(e->Text(1)->text(), QStringLiteral(" "));
    EXPECT_EQ(e->labCustID->text(), QString::number(id));
    // The copy-address button stays hidden until ShowCopyAddress is called.
    EXPECT_TRUE(e->cmdCopy->isHidden());

    e->txtDOB->setText(QStringLiteral("12/14/1980"));
    EXPECT_EQ(e->txtAge->text(), QStringLiteral("45"));
    e->txtDOB->setText(QStringLiteral("02/30/1980"));
    // February 30 is no date, so the age shown falls to 0 instead of keeping 45.
    EXPECT_EQ(e->txtAge->text(), QStringLiteral("0"));
}

// The zip box selects the zip it holds when entered: a zip typed after a
// click anywhere in it replaces the old one.
TEST_F(Editors, AZipTypedAfterAClickReplacesTheOneShown)
{
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName], [City], [State], [ZipCode]) Values"
                        " (40, 'DOE', 'SPRINGFIELD', 'MO', '65804')"));
    // Each entry clicks at a different spot in the zip box and then types a zip.
    const struct {
        const char* where;
        int characters; // of the zip, left of the click
        const char* typed;
    } clicks[] = {{"right of the zip", 5, "65807"}, {"in the zip", 2, "65810"}, {"before the zip", 0, "65804"}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.where);
        whenModal([&c] {
            frmE_Cust* e = lm::Form<frmE_Cust>();
            ASSERT_TRUE(QTest::qWaitForWindowActive(e));
            QLineEdit* zip = e->cboZip->lineEdit();
            // The zip box must not already have focus, or the click would not count as entering
            // it.
            ASSERT_FALSE(zip->hasFocus());
            // The x position is the width of the first few characters plus 3 pixels; for example,
            // 2 puts the click between the second and third digit of 65804.
            const int x = zip->fontMetrics().horizontalAdvance(zip->text().left(c.characters)) + 3;
            QTest::mouseClick(zip, Qt::LeftButton, {}, QPoint(x, zip->height() / 2));
            QCoreApplication::processEvents();
            type(zip, QString::fromLatin1(c.typed));
            e->cmdDone(0)->click();
        });
        EXPECT_EQ(frmE_Cust::EditRecord(40), std::optional<qlonglong>(40));
        // In each case the stored zip is exactly the five typed digits, with nothing left over
        // from the old zip.
        EXPECT_EQ(scalar(QStringLiteral("Select [ZipCode] From [Customers] Where [Cust_ID] = 40")).toString(),
                  QString::fromLatin1(c.typed));
        // Lets the closed editor be deleted before the next click case opens one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Copying from buyer 7 needs the deal-records right while security is on, and a last name already
// typed is kept.
TEST_F(Editors, CopyAddressOfBuyerFillsANewCoBuyerAndNeedsTheDealRight)
{
    exec(QStringLiteral("Insert Into [Customers] ([Cust_ID], [Last/CoName], [FirstName], [Address], [City], [State], [ZipCode],"
                        " [HPhone], [WPhone], [SocSec], [LegalAddress], [LegalCity], [County]) Values"
                        " (7, 'BUYER', 'BOB', '1 MAIN', 'NIXA', 'MO', '65714', '(417) 555-0101', '(417) 555-0199',"
                        " '111-22-3333', '9 LEGAL', 'OZARK', 'CHRISTIAN')"));
    frmE_Cust* e = lm::Form<frmE_Cust>();
    e->StartNew();
    e->PresetNew();
    e->ShowCopyAddress(7);
    EXPECT_FALSE(e->cmdCopy->isHidden());

    // Turns security on and takes the deal-records right away from the current user, so the first
    // copy must be refused.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.DealRecords = 0;
    prompts.answer(lm::vbOK);
    e->cmdCopy->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Access Denied"));
    // The refused copy leaves the address box empty.
    EXPECT_EQ(e->Text(3)->text(), QString());

    lmbas::CurrentUser.DealRecords = 1;
    e->cmdCopy->click();
    EXPECT_EQ(e->Text(0)->text(), QStringLiteral("BUYER"));
    // Text(1) still holds its preset blank even though the buyer's first name is BOB.
    EXPECT_EQ(e->Text(1)->text(), QStringLiteral(" ")); // the first name is never copied
    EXPECT_EQ(e->Text(3)->text(), QStringLiteral("1 MAIN"));
    EXPECT_EQ(e->txtCity->text(), QStringLiteral("NIXA"));
    EXPECT_EQ(e->cboZip->currentText(), QStringLiteral("65714"));
    EXPECT_EQ(e->Mask(0)->text(), QStringLiteral("(417) 555-0101"));
    // Only the first masked box gets the buyer's phone; Mask(1) and Mask(2) stay empty even though
    // the buyer row has more phone and number fields.
    EXPECT_EQ(e->Mask(1)->ClipText(), QString());
    EXPECT_EQ(e->Mask(2)->ClipText(), QString());
    EXPECT_EQ(e->Text(6)->text(), QStringLiteral("9 LEGAL"));
    EXPECT_EQ(e->Text(4)->text(), QStringLiteral("CHRISTIAN"));

    // Once a last name other than the preset blank has been typed, copying again keeps it.
    e->Text(0)->setText(QStringLiteral("COBUYER"));
    e->cmdCopy->click();
    EXPECT_EQ(e->Text(0)->text(), QStringLiteral("COBUYER"));
}

TEST_F(Editors, ANewEmployeeStartsAsASalesPersonOfTheActiveCompanyHiredToday)
{
    // Fixes today's date so the default start date and the zero years can be checked.
    clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    whenModal([] {
        frmE_Emp* e = lm::Form<frmE_Emp>();
        // The new employee's company comes from the active company that SetUp stored, company 3.
        EXPECT_EQ(e->labCO->text(), QStringLiteral("ACE AUTO"));
        EXPECT_EQ(e->cboJob->currentText(), QStringLiteral("Sales Person"));
        EXPECT_EQ(e->txtStart->text(), QStringLiteral("12/13/2026"));
        EXPECT_EQ(e->txtYrs->text(), QStringLiteral("0"));
        for (int i = 0; i <= 2; ++i)
            EXPECT_EQ(e->Text(i)->text(), QStringLiteral(" "));
        e->cboJob->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, so the signal is emitted here to run the
        // editor's reaction as a user's choice would.
        emit e->cboJob->activated(2);
        e->txtStart->setText(QStringLiteral("12/31/2000"));
        e->txtTerm->setText(QStringLiteral("01/01/2002"));
        // From 12/31/2000 to 01/01/2002 crosses 13 month boundaries, which counts as 1 year.
        EXPECT_EQ(e->txtYrs->text(), QStringLiteral("1"));
        e->txtStart->clear();
        // With no start date, no years are shown at all rather than 0.
        EXPECT_EQ(e->txtYrs->text(), QString());
        e->txtStart->setText(QStringLiteral("01/01/2001"));
        e->txtTerm->setText(QStringLiteral("12/31/2001"));
        // From 01/01/2001 to 12/31/2001 crosses only 11 month boundaries, which counts as 0 years.
        EXPECT_EQ(e->txtYrs->text(), QStringLiteral("0"));
        e->txtDOB->setText(QStringLiteral("13/13/1990"));
        // Month 13 is no date, so the age shown is 0.
        EXPECT_EQ(e->txtAge->text(), QStringLiteral("0"));
        // The birth date is cleared so that OK stores the record without the bad date.
        e->txtDOB->clear();
        e->cmdDone(0)->click();
    });
    const std::optional<qlonglong> id = frmE_Emp::AddRecord();
    ASSERT_TRUE(id);
    const lm::QueryResult row = mainDb->query(QStringLiteral("Select [Co_Link], [Job], [StartDate], [TermDate], [LName]"
                                                             " From [Employees] Where [Emp_ID] = ?"),
                                              {*id});
    ASSERT_FALSE(row.isEmpty());
    // Co_Link is the active company 3, and Job stores the index 2 chosen in the combo box.
    EXPECT_EQ(row.value(0, QStringLiteral("Co_Link")).toInt(), 3);
    EXPECT_EQ(row.value(0, QStringLiteral("Job")).toInt(), 2);
    EXPECT_EQ(row.value(0, QStringLiteral("StartDate")).toDate(), QDate(2001, 1, 1));
    EXPECT_EQ(row.value(0, QStringLiteral("TermDate")).toDate(), QDate(2001, 12, 31));
    // A last name left at its preset blank is stored as that blank.
    EXPECT_EQ(row.value(0, QStringLiteral("LName")).toString(), QStringLiteral(" "));
}

TEST_F(Editors, NamesKeepAPresetBlankButLoseBlanksTypedAroundThem)
{
    // The editor is shown and made active so that setFocus really moves focus and the boxes'
    // focus-out handling runs.
    frmE_Cust* e = lm::Form<frmE_Cust>();
    e->StartNew();
    e->PresetNew();
    e->show();
    QApplication::setActiveWindow(e);
    e->Text(0)->setFocus();
    // Leaving Text(0) must not trim away the single preset blank.
    e->Text(1)->setFocus(); // leaves the preset blank of Text(0)
    EXPECT_EQ(e->Text(0)->text(), QStringLiteral(" "));
    e->Text(1)->setText(QStringLiteral("  MARY "));
    // Leaving Text(1) trims the blanks typed around MARY.
    e->Text(2)->setFocus();
    EXPECT_EQ(e->Text(1)->text(), QStringLiteral("MARY"));
}

TEST_F(Editors, EnterInTheLastFieldGoesToTheEditorsWrapField)
{
    // Each case gives a function that opens an editor and returns its last field, and one that
    // returns the field Enter must move to from there.
    struct WrapCase {
        const char* name;
        std::function<QWidget*()> open; // shows the editor, answers its last field
        std::function<QWidget*()> wrap;
    };
    const WrapCase cases[] = {
        {"customer", [] { auto* e = lm::Form<frmE_Cust>(); e->StartNew(); e->show(); return static_cast<QWidget*>(e->Text(8)); },
         [] { return static_cast<QWidget*>(lm::Form<frmE_Cust>()->Text(0)); }},
        {"employee", [] { auto* e = lm::Form<frmE_Emp>(); e->StartNew(); e->show(); return static_cast<QWidget*>(e->Text(8)); },
         [] { return static_cast<QWidget*>(lm::Form<frmE_Emp>()->cboJob); }},
        {"memo", [] { auto* e = lm::Form<frmE_Inv>(); e->StartNew(); e->show(); return static_cast<QWidget*>(e->txtMemo(9)); },
         [] { return static_cast<QWidget*>(lm::Form<frmE_Inv>()->Text); }},
        {"company", [] { auto* e = lm::Form<frmE_Co>(); e->StartNew(); e->show(); return static_cast<QWidget*>(e->Text(8)); },
         [] { return static_cast<QWidget*>(lm::Form<frmE_Co>()->Text(0)); }},
        // A lender: past the lender page's last field back to the account number.
        {"vendor", [] { auto* e = lm::Form<frmE_Vnd>(); e->StartNew(); e->ChooseKind(2); e->show(); return static_cast<QWidget*>(e->Text(15)); },
         [] { return static_cast<QWidget*>(lm::Form<frmE_Vnd>()->Text(0)); }},
    };
    // For every editor, Return pressed in its last field must move focus to its wrap field.
    for (const WrapCase& c : cases) {
        QWidget* last = c.open();
        // The editor's window is made active so that setFocus and the key press reach the field.
        QApplication::setActiveWindow(last->window());
        last->setFocus();
        QTest::keyClick(last, Qt::Key_Return);
        EXPECT_TRUE(c.wrap()->hasFocus()) << c.name;
        // Unloads and then deletes each editor so the next case starts from a fresh one.
        lm::Unload(last->window());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Editors, EveryVendorKindShowsItsOwnPage)
{
    frmE_Vnd* e = lm::Form<frmE_Vnd>();
    e->StartNew();
    e->show();
    EXPECT_EQ(e->Kind(), 0); // a new vendor starts as a floor-plan company
    // Each vendor kind has the tab page it must show and one field that must be visible on it; a
    // page of -1 means the information frame is hidden.
    const struct {
        int kind;
        int page; // -1: no additional information
        QWidget* field;
    } cases[] = {
        {0, 0, e->txtFloorLmt}, {1, 1, e->Text(2)},  {2, 2, e->Text(4)}, {3, 3, e->Text(16)},
        {4, 4, e->Text(18)},    {5, 2, e->Text(15)}, {6, -1, nullptr},   {7, -1, nullptr},
    };
    for (const auto& c : cases) {
        // The combo box index is the vendor kind; activated is emitted because setCurrentIndex
        // alone does not emit it.
        e->Combo1->setCurrentIndex(c.kind);
        emit e->Combo1->activated(c.kind);
        // labType shows the chosen kind as a number.
        EXPECT_EQ(e->labType->text(), QString::number(c.kind));
        // The information frame is visible only for kinds with a page, which means kinds 0 to 5.
        EXPECT_EQ(e->fraInfo->isVisible(), c.page >= 0) << c.kind;
        if (c.page >= 0) {
            EXPECT_EQ(e->tabVendor->currentIndex(), c.page) << c.kind;
            EXPECT_TRUE(c.field->isVisible()) << c.kind;
        }
    }
    // The loop ends on kind 7, so the vendor saved here must be stored with VendType 7.
    e->Text(1)->setText(QStringLiteral("GAP CO"));
    e->cmdDone(0)->click();
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From [Vendors] Where [Name] = 'GAP CO' And [VendType] = 7")), 1);
}

TEST_F(Editors, AFloorPlanCompanyShowsTheActiveCompanysFlooredTotal)
{
    // Vendor 61 is a floor-plan vendor with a floor limit of 50000.
    exec(QStringLiteral("Insert Into [Vendors] ([Vend_ID], [VendType], [Name], [FloorLimit]) Values (61, 0, 'FLOOR ONE', 50000)"));
    // Each open first runs pending deletes, so the unloaded editor is gone before a new one reads
    // vendor 61.
    auto open = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmE_Vnd* e = lm::Form<frmE_Vnd>();
        e->OpenRecord(61);
        return e;
    };
    frmE_Vnd* e = open();
    // An empty label, not 0, when the active company has no vehicles at all.
    EXPECT_EQ(e->labFloored->text(), QString()); // the company has no vehicles
    lm::Unload(e);

    // Neither vehicle counts: A1 belongs to company 3 but is floored with vendor 99, and B1 uses
    // vendor 61 but belongs to company 4.
    exec(QStringLiteral("Insert Into [Inventory] ([Co_Link], [StkNum], [FlrVend_ID], [FloorBal]) Values"
                        " (3, 'A1', 99, 5000), (4, 'B1', 61, 7000)"));
    e = open();
    // The active company now has vehicles but none floored with vendor 61, so the total is 0 and
    // all of the 50000 limit is available.
    EXPECT_EQ(e->labFloored->text(), QStringLiteral("0"));
    EXPECT_EQ(e->labAvail->text(), QStringLiteral("50000"));
    lm::Unload(e);

    exec(QStringLiteral("Insert Into [Inventory] ([Co_Link], [StkNum], [FlrVend_ID], [FloorBal]) Values"
                        " (3, 'A2', 61, 12000), (3, 'A3', 61, 8000)"));
    e = open();
    // Only company 3's vehicles with vendor 61 are summed: 12000 + 8000 = 20000, leaving 50000 -
    // 20000 = 30000 available.
    EXPECT_EQ(e->labFloored->text(), QStringLiteral("20000"));
    EXPECT_EQ(e->labAvail->text(), QStringLiteral("30000"));
    e->txtFloorLmt->setText(QStringLiteral("10000")); // not while the limit is typed
    EXPECT_EQ(e->labAvail->text(), QStringLiteral("30000"));
}

TEST_F(Editors, AVendorAddedFromTheVehicleHistoryStartsAsAServiceVendor)
{
    // With the vehicle history form as caller, a new vendor starts with kind 4 preselected.
    lmbas::CallerForm = QStringLiteral("frmHist");
    whenModal([] {
        frmE_Vnd* e = lm::Form<frmE_Vnd>();
        EXPECT_EQ(e->Combo1->currentText(), QStringLiteral("Service Vendor"));
        e->Text(1)->setText(QStringLiteral("TIRE BARN"));
        e->cmdDone(0)->click();
    });
    const std::optional<qlonglong> id = frmE_Vnd::AddRecord();
    ASSERT_TRUE(id);
    // The preset kind shown as Service Vendor is stored as VendType 4.
    EXPECT_EQ(scalar(QStringLiteral("Select [VendType] From [Vendors] Where [Vend_ID] = ?"), {*id}).toInt(), 4);
}

TEST_F(Editors, ANewCompanyShowsZeroTitleFeesAndCancelHandsBackTheActiveCompany)
{
    frmE_Co* e = lm::Form<frmE_Co>();
    e->StartNew();
    // A new company shows 0 in the title-fee box rather than leaving it blank.
    EXPECT_EQ(e->Text(2)->text(), QStringLiteral("0"));
    e->cmdDone(1)->click();
    // Cancel hands back the active company's key, "3", and leaves SaveFlag false.
    EXPECT_EQ(e->HandedBackId(), QStringLiteral("3"));
    EXPECT_FALSE(e->SaveFlag());

    // So does a company kept without title fees; the fee it has stays.
    exec(QStringLiteral("Insert Into [Company] ([Co_ID], [Name], [Exp2]) Values (4, 'NO FEES', '  ')"));
    e = lm::Form<frmE_Co>();
    e->OpenRecord(4);
    // A company stored with only blanks for its fee also shows 0.
    EXPECT_EQ(e->Text(2)->text(), QStringLiteral("0"));
    e->OpenRecord(3);
    // Reopening company 3 in the same editor shows its stored fee of 25, so OpenRecord reloads the
    // box.
    EXPECT_EQ(e->Text(2)->text(), QStringLiteral("25"));
    e->cmdDone(1)->click();
    EXPECT_EQ(e->HandedBackId(), QStringLiteral("3"));
    EXPECT_FALSE(e->SaveFlag());
}

} // namespace
