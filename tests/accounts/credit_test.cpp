// The credit application, its entry rules, the joint-applicant picker and the
// ways in and out, on the sample company (accounts_env.h): customer 1
// ANDERSON (work phone (417) 555-0300) buys deal 900; customer 2 is BAKER.
#include "accounts/bhph.h"
#include "accounts/bureau.h"
#include "accounts/credit.h"
#include "accounts/custselect.h"
#include "accounts_env.h"
#include "deals/search.h"
#include "manycustomers.h"
#include "records/margin.h"
#include "records/sysdata.h"
#include "records/sysdata_lists.h"
#include "screenshot.h"
#include "typing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTableWidget>

namespace {

class CreditApp : public acctest::AccountsEnv {
protected:
    void SetUp() override
    {
        AccountsEnv::SetUp();
        // The tests query this database directly to check what the screen stored in [CreditInfo].
        credit = lm::Database::open(folder.creditDb());
        // CallerForm is global and decides which screen Done returns to, so clearing it keeps one
        // test's value out of the next.
        lmbas::CallerForm.clear();
    }
    void TearDown() override
    {
        // Released before the base TearDown, so this handle is closed before the environment is
        // taken down.
        credit.reset();
        AccountsEnv::TearDown();
    }

    // Set_DBs takes the buyer and co-buyer numbers as text, and the tests pass padded (" 1"), zero
    // ("0", no co-buyer) and non-numeric ("abc") values to check how they are read. The applicants
    // are set before show, so the screen is first drawn with them. Making it the active window
    // lets focus-out and key tests behave as they do in use.
    frmCredit* open(const QString& buyer, const QString& coBuyer)
    {
        frmCredit* f = lm::Form<frmCredit>();
        f->Set_DBs(buyer, coBuyer);
        f->show();
        QApplication::setActiveWindow(f);
        return f;
    }
    // Applicant index i picks the buyer's (0) or the co-buyer's (1) copy of the named box.
    static QLineEdit* line(frmCredit* f, const char* name, int i = 0)
    {
        return f->BoxAs<QLineEdit>(QString::fromLatin1(name), i);
    }
    // Counts [CreditInfo] rows for the customer; the tests use it to show that opening the screen
    // creates an application once and never a second.
    int applications(int custId)
    {
        return credit->scalar("Select Count(*) From [CreditInfo] Where [Cust_ID] = ?", {custId}).toInt();
    }
    // The in-house accounts list shown, its current account deal 900's.
    frmBHPH* accountsListOn900()
    {
        main->execute("Update [DealInfo] Set [Bank_ID] = 20 Where [Deal_Number] = 900");
        frmBHPH* list = lm::Form<frmBHPH>();
        list->show();
        // Moves through the list's rows from the first until the current deal reads 900. The loop
        // also stops at RecordCount, so if 900 is absent the last row stays current and the
        // callers' ASSERT on CurrentDeal fails. With no recordset the list is returned as it
        // opened.
        if (lm::Recordset* rs = list->Data1->recordset())
            for (int r = 0; r < rs->RecordCount() && list->CurrentDeal() != "900"; ++r)
                list->Data1->moveTo(r);
        return list;
    }
    // Runs `step` once the next modal window's event loop is running.
    static void whenModal(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

    lm::DatabasePtr credit;
};

TEST_F(CreditApp, FirstOpeningMakesOneApplicationWithTheWorkPhone)
{
    // The padded " 1" is read as customer 1, and " 0" as no co-buyer, which is why only one
    // applicant tab appears.
    frmCredit* f = open(" 1", " 0");
    EXPECT_EQ(applications(1), 1);
    // The new application's employer phone is copied from customer 1's work phone.
    EXPECT_EQ(credit->scalar("Select [EmpPhone] From [CreditInfo] Where [Cust_ID] = 1").toString(), "(417) 555-0300");
    EXPECT_EQ(line(f, "txtLast")->text(), "ANDERSON");
    EXPECT_EQ(f->labCustID(0)->text(), "1");
    // No co-buyer: only the buyer's tab.
    ASSERT_EQ(f->SSIndexTab1->count(), 1);
    EXPECT_EQ(f->SSIndexTab1->tabText(0), "&Buyer");
    lm::Unload(f);

    // Reopened with co-buyer 2: customer 1 keeps its single application and customer 2 gets its
    // first, so reopening never duplicates a row.
    f = open("1", "2");
    EXPECT_EQ(applications(1), 1);
    EXPECT_EQ(applications(2), 1);
    EXPECT_EQ(f->SSIndexTab1->count(), 2);
    EXPECT_EQ(line(f, "txtLast", 1)->text(), "BAKER");
    lm::Unload(f);

    // A number that names no customer makes nothing.
    f = open("999", "abc");
    EXPECT_EQ(applications(999), 0);
    EXPECT_EQ(line(f, "txtLast")->text(), "");
}

TEST_F(CreditApp, EnteredTotalledAndSaved)
{
    frmCredit* f = open(" 1", " 2");
    // Income boxes recalculate on the text change alone; no key event is sent for them.
    line(f, "txtSalary")->setText("24000");
    line(f, "txtOthIncome")->setText("0");
    // Total = salary + other income = 24000 + 0 = 24000.00; monthly = 24000 / 12 = 2000.00.
    EXPECT_EQ(f->labTotIncome(0)->text(), "24000.00");
    EXPECT_EQ(f->labMoIncome(0)->text(), "2000.00");
    line(f, "txtMonthly1")->setText("450");
    // The creditor figures are only seen recalculated after a key release in the box, so one
    // follows the setText.
    QTest::keyRelease(line(f, "txtMonthly1"), Qt::Key_0);
    EXPECT_EQ(f->labTotOblig(0)->text(), "450.00");
    // Ratio = monthly obligations / monthly income = 450 / 2000 = 22.50%.
    EXPECT_EQ(f->labRatio(0)->text(), "22.50%");
    // The co-buyer has no income: no division by it.
    line(f, "txtMonthly6", 1)->setText("125");
    line(f, "txtCurrent6", 1)->setText("800");
    QTest::keyRelease(line(f, "txtCurrent6", 1), Qt::Key_0);
    // The co-buyer's debt total is the current balance (800), and each tab's figures are computed
    // on their own, so the buyer's ratio stays 22.50%.
    EXPECT_EQ(f->labTotDebt(1)->text(), "800.00");
    EXPECT_EQ(f->labRatio(1)->text(), "0.00%");
    EXPECT_EQ(f->labRatio(0)->text(), "22.50%");

    line(f, "txtFirst")->setText("JIM");
    // The second option of the approved group is stored as "A" in [Approved].
    f->BoxAs<credit::BoundCodeOptions>("optApproved", 0)->buttons().at(1)->click();
    f->BoxAs<lm::DataCombo>("dbcLender", 0)->setBoundText(4);
    lmbas::CallerForm = QStringLiteral("frmBureau"); // no screen to go back to
    // Done stores both applications and the edited customer name, then unloads the screen; the
    // checks below read each of those back.
    f->cmdCancel->click();
    EXPECT_FALSE(lm::IsLoaded<frmCredit>());
    const lm::QueryResult app = credit->query(
        "Select [AnnualSalary], [Creditor1Monthly], [Approved], [Lend_ID] From [CreditInfo] Where [Cust_ID] = 1");
    ASSERT_EQ(app.rows.size(), 1u);
    EXPECT_EQ(app.rows[0][0].toDouble(), 24000);
    EXPECT_EQ(app.rows[0][1].toDouble(), 450);
    EXPECT_EQ(app.rows[0][2].toString(), "A");
    EXPECT_EQ(app.rows[0][3].toInt(), 4);
    EXPECT_EQ(main->scalar("Select [FirstName] From [Customers] Where [Cust_ID] = 1").toString(), "JIM");
    // The co-buyer's current balance of 800 is stored as [OtherBalances] on customer 2's
    // application.
    EXPECT_EQ(credit->scalar("Select [OtherBalances] From [CreditInfo] Where [Cust_ID] = 2").toDouble(), 800);
}

TEST_F(CreditApp, EntryRulesByKeyAndField)
{
    frmCredit* f = open("1", "2");
    // Each case types `typed` into the control of `applicant` and expects `shown`; the remark
    // beside a case gives the rule it checks.
    const struct {
        const char* control;
        int applicant;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"txtEmployer", 0, "acme co", "ACME CO"},     // capitals everywhere
        {"txtSalary", 0, "a1.5", "1.5"},              // figures only
        {"txtBankBal1", 1, "-2/x", "-2/"},
        {"txtYrs1", 0, "1y2", "12"},
        {"txtEmpYr", 0, "ab", "AB"},                  // no key filter on the years at the job
        {"txtFields", 0, "123", "12"},                // the buyer's dependents box takes two
        {"txtFields", 1, "12", "1"},                  // the co-buyer's one
        {"txtMiddle", 0, "xy", "X"},
        {"txtState1", 0, "mo1", "MO"},
        {"cboZip1", 0, "6x58", "658"},                // zip combos take figures
        {"cboRelate1", 0, "aunt", "AUNT"},            // the relation may be typed
        {"txtOfficer", 0, "bob", "BOB"},              // capitals by the box itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        QWidget* w = f->Box(QString::fromLatin1(c.control), c.applicant);
        ASSERT_TRUE(w);
        // The applicant's tab is made current so that the box is on screen and can take the
        // keyboard focus.
        f->SSIndexTab1->setCurrentIndex(c.applicant);
        // Cleared first, so only the keys typed here decide the result.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        if (auto* cb = qobject_cast<QComboBox*>(w))
            cb->setEditText(QString());
        w->setFocus();
        QTest::keyClicks(w, QString::fromLatin1(c.typed));
        // The text is read according to the kind of box: line edit, combo edit text, or the
        // plain-text officer box.
        QString shown;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            shown = e->text();
        else if (auto* cb = qobject_cast<QComboBox*>(w))
            shown = cb->currentText();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
            shown = t->toPlainText();
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
    }
    // A loan type is picked from its list only.
    auto* loan = f->BoxAs<QComboBox>("cboLoan1", 0);
    // Starting from no selected item, the letters typed leave the loan type empty rather than
    // becoming free text.
    loan->setCurrentIndex(-1);
    loan->setFocus();
    QTest::keyClicks(loan, "ar");
    EXPECT_EQ(loan->currentText(), "");
    // Enter in the loan officer's box starts a new line.
    auto* officer = f->BoxAs<QPlainTextEdit>("txtOfficer", 0);
    officer->setFocus();
    // The box still holds BOB from the table above, so Return adds a line break after it.
    QTest::keyClick(officer, Qt::Key_Return);
    EXPECT_EQ(officer->toPlainText(), "BOB\n");
}

TEST_F(CreditApp, CreditReportsOpenTheRequestScreenOnTheShownApplicant)
{
    lm::SaveSetting(lmbas::AppName, "Messages", "2", "1"); // the Internet notice is not shown
    frmCredit* f = open("1", "2");
    // The co-buyer's tab is current, so the request screen must open on BAKER, not ANDERSON.
    f->SSIndexTab1->setCurrentIndex(1);
    bool shown = false;
    // frmBureau opens modally from SSCommand2; the checks run inside its loop, and Unload ends
    // that loop so the click returns.
    whenModal([&] {
        frmBureau* b = lm::Form<frmBureau>();
        shown = b->isVisible();
        EXPECT_EQ(b->txtLast(0)->text(), "BAKER");
        lm::Unload(b);
    });
    f->SSCommand2->click();
    EXPECT_TRUE(shown);
    // Closing the request screen leaves the credit application loaded.
    EXPECT_TRUE(lm::IsLoaded<frmCredit>());
}

TEST_F(CreditApp, LeavingABoxAndEnter)
{
    frmCredit* f = open("1", "0");
    // Left empty: the figures and the years at the current and previous job show "0",
    // the months at the previous job stay empty.
    const struct {
        const char* control;
        const char* shown;
    } left[] = {{"txtMonthly1", "0"}, {"txtYrs1", "0"}, {"txtBankBal2", "0"}, {"txtEmpYr", "0"},
                {"txtEmpYr1", "0"}, {"txtEmpMo1", " "}, {"txtEmployer", " "}};
    for (const auto& c : left) {
        SCOPED_TRACE(c.control);
        QLineEdit* box = line(f, c.control);
        box->setText(QStringLiteral(" "));
        box->setFocus();
        f->cmdHelp->setFocus(); // the box loses the focus
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
    }

    // Return in each `from` box should move the focus to `to`.
    const struct {
        const char* from;
        const char* to; // nullptr: the focus stays
    } enter[] = {
        {"txtYrs1", "txtMos1"},
        {"txtMiddle", "dteDOB"},
        {"txtFields", "txtAddress1"},
        {"Text5", "txtRef1"},          // the next section tab comes into view
        {"mskEmpPhone1", "txtBank1"},
        {"txtBkWhen", nullptr},       // the next stop is a check box
    };
    for (const auto& c : enter) {
        SCOPED_TRACE(c.from);
        QWidget* from = f->Box(QString::fromLatin1(c.from), 0);
        // FindField gives the section page of the box; a box off the Identity page needs its
        // section shown first, since a hidden box cannot take the focus.
        const credit::FieldSpec* spec = credit::FindField(QString::fromLatin1(c.from));
        if (spec->page != credit::Page::Identity)
            f->SSIndexTab2(0)->setCurrentIndex(int(spec->page));
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        // With no `to`, the focus must still be on the box Return was pressed in.
        EXPECT_EQ(QApplication::focusWidget(), c.to ? f->Box(QString::fromLatin1(c.to), 0) : from);
    }
}

TEST_F(CreditApp, ReadOnlyWithoutTheRightAndTheTemplateNote)
{
    // Security on and no credit bureau right: the screen opens read only.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.CreditBureau = 0;
    frmCredit* f = open("1", "0");
    EXPECT_EQ(f->windowTitle(), "Credit Info   [READ ONLY]");
    EXPECT_FALSE(line(f, "txtLast")->isEnabled());
    EXPECT_FALSE(line(f, "txtSalary")->isEnabled());
    // The applications ribbon stays usable in read-only mode.
    EXPECT_TRUE(f->SSRibbon1->isEnabled());

    // No credit-application template: a note, and the panel stays closed.
    prompts.answer(lm::vbOK);
    f->SSRibbon1->click();
    EXPECT_TRUE(prompts.last().text.startsWith("For custom credit applications contact...\r\r"));
    EXPECT_EQ(prompts.last().title, "Note");
    EXPECT_FALSE(f->SSRibbon1->isChecked());
    EXPECT_FALSE(f->panApps->isVisible());
    EXPECT_TRUE(f->cmdCancel->isEnabled());

    // With one, the panel opens and Done waits for it to close.
    main->execute("Insert Into [Forms] ([FileName], [MenuCaption], [Type], [InActive]) "
                  "Values ('credapp.rep', 'CREDIT APPLICATION', 3, 0)");
    f->SSRibbon1->click();
    EXPECT_TRUE(f->panApps->isVisible());
    // While the panel is open, Done and the applicant tabs are disabled; a second click closes it
    // and enables Done again.
    EXPECT_FALSE(f->cmdCancel->isEnabled());
    EXPECT_FALSE(f->SSIndexTab1->isEnabled());
    ASSERT_EQ(f->grdApps->rowCount(), 1);
    f->SSRibbon1->click();
    EXPECT_FALSE(f->panApps->isVisible());
    EXPECT_TRUE(f->cmdCancel->isEnabled());
}

TEST_F(CreditApp, PrintHandOverRowNamesTheApplicants)
{
    // The deal number stored in the link row's [DealID] is taken from CurrentDealNum.
    lmbas::CurrentDealNum = 900;
    frmCredit* f = open("2", "0");
    // Save_All writes one [CreditLink] row: company 0, buyer 2, no co-buyer, deal 900.
    f->Save_All();
    const lm::QueryResult link = main->query("Select [Co_ID], [BuyerID], [CoBuyerID], [DealID] From [CreditLink]");
    ASSERT_EQ(link.rows.size(), 1u);
    EXPECT_EQ(link.rows[0][0].toInt(), 0);
    EXPECT_EQ(link.rows[0][1].toInt(), 2);
    EXPECT_EQ(link.rows[0][2].toInt(), 0);
    EXPECT_EQ(link.rows[0][3].toInt(), 900);
    lm::Unload(f);
    // The row stays one row however often the screen opens.
    open("1", "2")->Save_All();
    EXPECT_EQ(main->scalar("Select Count(*) From [CreditLink]").toInt(), 1);
    EXPECT_EQ(main->scalar("Select [CoBuyerID] From [CreditLink]").toInt(), 2);
}

// An application printed with a birth date that is no date: the box names
// itself once, nothing is written and nothing prints.
TEST_F(CreditApp, AnImpossibleBirthDateIsToldByItsBoxBeforeAnApplicationPrints)
{
    // A template row, so the print panel has an application to pick.
    main->execute("Insert Into [Forms] ([FileName], [MenuCaption], [Type], [InActive]) "
                  "Values ('credapp.rep', 'CREDIT APPLICATION', 3, 0)");
    frmCredit* f = open("2", "0");
    // The stored birth date and link buyer are captured so the end of the test can show that
    // neither changed.
    const QVariant before = main->scalar("Select [DOB] From [Customers] Where [Cust_ID] = 2");
    const QVariant linked = main->scalar("Select [BuyerID] From [CreditLink]");
    auto* dob = f->BoxAs<lm::BoundDateEdit>(QStringLiteral("dteDOB"), 0);
    ASSERT_NE(dob, nullptr);
    dob->clear();
    // Typed as digits into the date box: February 30, which is no date.
    QTest::keyClicks(dob, "02302020");
    f->SSRibbon1->click();
    f->grdApps->setCurrentCell(0, 0);
    // A single OK is queued; the test then requires exactly one prompt to have been shown.
    prompts.answer(lm::vbOK);
    QTimer printing; // a print dialog that came up all the same is closed, not waited on
    printing.setSingleShot(true);
    QObject::connect(&printing, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    printing.start(0);
    // Printing checks the dates before anything is saved, so the invalid birth date stops both the
    // save and the print.
    f->SSCommand1_Click();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.last().text.endsWith(" must be a date from 01/01/1800 to 12/31/9999.")) << prompts.last().text.toStdString();
    EXPECT_EQ(main->scalar("Select [DOB] From [Customers] Where [Cust_ID] = 2"), before);
    EXPECT_EQ(main->scalar("Select [BuyerID] From [CreditLink]"), linked);
    // frmMargin never being loaded is how the test tells that printing did not start.
    EXPECT_FALSE(lm::IsLoaded<frmMargin>());
}

// Done from the accounts list with a birth date that is no date: the box
// names itself, the application stays with what was typed and nothing is
// stored; put right, Done stores both edits and goes back.
TEST_F(CreditApp, DoneWithAnImpossibleBirthDateKeepsTheApplication)
{
    frmBHPH* list = accountsListOn900();
    ASSERT_EQ(list->CurrentDeal(), "900");
    // Name and birth date are joined, so one comparison covers both fields.
    const QString before = main->scalar("Select [FirstName] || '/' || Coalesce([DOB], '') From [Customers] "
                                        "Where [Cust_ID] = 1").toString();
    int steps = 0;
    // Runs inside the credit screen's modal loop, which SSCommand4 on the accounts list opens.
    whenModal([&] {
        ++steps;
        frmCredit* f = lm::Form<frmCredit>();
        auto* dob = f->BoxAs<lm::BoundDateEdit>(QStringLiteral("dteDOB"), 0);
        ASSERT_NE(dob, nullptr);
        dob->clear();
        QTest::keyClicks(dob, "02301948");
        const QString typed = dob->text();
        line(f, "txtFirst")->clear();
        QTest::keyClicks(line(f, "txtFirst"), "BRIANX");
        const int shown = prompts.shown().size();
        bool putRight = false;
        // back re-queues itself while the credit screen is still loaded and the list is not, and
        // gives up when neither is. Once the list is back, it counts the step, requires that the
        // date was put right first, and unloads the list to end the outer loop.
        std::function<void()> back = [&] { // the accounts list again
            if (!lm::IsLoaded<frmBHPH>()) {
                if (lm::IsLoaded<frmCredit>())
                    whenModal(back);
                return;
            }
            ++steps;
            EXPECT_TRUE(putRight) << "Done went back with a date that is no date";
            EXPECT_FALSE(lm::IsLoaded<frmCredit>());
            lm::Unload<frmBHPH>();
        };
        // Queued before the first Done, so if Done wrongly went back with the bad date, back would
        // see the list and fail on putRight.
        whenModal(back);
        prompts.answer(lm::vbOK);
        // The first Done must be refused: one prompt naming the box, the screen still shown, both
        // typed values kept, nothing stored, and the list not reopened.
        f->cmdCancel->click();
        ASSERT_TRUE(lm::IsLoaded<frmCredit>());
        EXPECT_EQ(prompts.shown().size(), shown + 1);
        EXPECT_EQ(prompts.last().text, "Date of Birth must be a date from 01/01/1800 to 12/31/9999.");
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(dob->text(), typed);
        EXPECT_EQ(line(f, "txtFirst")->text(), "BRIANX");
        EXPECT_EQ(main->scalar("Select [FirstName] || '/' || Coalesce([DOB], '') From [Customers] "
                               "Where [Cust_ID] = 1").toString(),
                  before);
        EXPECT_FALSE(lm::IsLoaded<frmBHPH>());

        dob->clear();
        // Corrected to February 3, 1948; the second Done stores both edits and goes back, which
        // back then detects.
        QTest::keyClicks(dob, "02031948");
        putRight = true;
        f->cmdCancel->click();
    });
    list->SSCommand4->click();
    // Two steps: the credit screen's stage and back's arrival at the list.
    EXPECT_EQ(steps, 2);
    // The first ten characters of the stored [DOB] are the date in year-month-day form.
    EXPECT_EQ(main->scalar("Select [FirstName] || '/' || substr([DOB], 1, 10) From [Customers] Where [Cust_ID] = 1")
                  .toString(),
              "BRIANX/1948-02-03");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(CreditApp, FromTheDealBrowserAndBack)
{
    lm::SaveSetting(lmbas::AppName, "Deals", "Deals Show", "3");
    // Giving deal 900 co-buyer 2 makes the application open with BAKER's tab.
    main->execute("Update [DealInfo] Set [CoBuyer_ID] = 2 Where [Deal_Number] = 900");
    frmSearch* s = lm::Form<frmSearch>();
    s->show();
    ASSERT_TRUE(s->FindDeal("900"));
    int steps = 0;
    whenModal([&] {
        ++steps;
        frmCredit* f = lm::Form<frmCredit>();
        EXPECT_TRUE(f->isVisible());
        // The browser is unloaded while the application is up, and CallerForm records it as the
        // screen to return to.
        EXPECT_FALSE(lm::IsLoaded<frmSearch>());
        EXPECT_EQ(lmbas::CallerForm, "frmSearch");
        EXPECT_EQ(line(f, "txtLast", 1)->text(), "BAKER");
        // A screen opened from here may take CallerForm; the application keeps its own.
        lmbas::CallerForm = QStringLiteral("frmBureau");
        // Form_Activate puts the application's own caller back over what another screen wrote.
        f->Form_Activate();
        EXPECT_EQ(lmbas::CallerForm, "frmSearch");
        // After Done, the browser must be loaded and visible again; unloading it ends the chain.
        whenModal([&] {
            ++steps;
            EXPECT_FALSE(lm::IsLoaded<frmCredit>());
            ASSERT_TRUE(lm::IsLoaded<frmSearch>());
            EXPECT_TRUE(lm::Form<frmSearch>()->isVisible());
            lm::Unload<frmSearch>();
        });
        f->cmdCancel->click();
    });
    s->SSCommand2->click();
    EXPECT_EQ(steps, 2);
}

TEST_F(CreditApp, FromTheAccountsListAndBack)
{
    frmBHPH* list = accountsListOn900();
    ASSERT_EQ(list->CurrentDeal(), "900");
    int steps = 0;
    whenModal([&] {
        ++steps;
        frmCredit* f = lm::Form<frmCredit>();
        EXPECT_FALSE(lm::IsLoaded<frmBHPH>());
        EXPECT_EQ(lmbas::CallerForm, "frmBHPH");
        // Deal 900's buyer is customer 1, and with no co-buyer only one tab is shown.
        EXPECT_EQ(f->ApplicantId(0), 1);
        EXPECT_EQ(f->SSIndexTab1->count(), 1);
        whenModal([&] {
            ++steps;
            EXPECT_FALSE(lm::IsLoaded<frmCredit>());
            ASSERT_TRUE(lm::IsLoaded<frmBHPH>());
            lm::Unload<frmBHPH>();
        });
        f->cmdCancel->click();
    });
    list->SSCommand4->click();
    EXPECT_EQ(steps, 2);
}

TEST_F(CreditApp, DealBrowserRefusesWithoutTheRight)
{
    lm::SaveSetting(lmbas::AppName, "Deals", "Deals Show", "3");
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.CreditBureau = 0;
    frmSearch* s = lm::Form<frmSearch>();
    s->show();
    ASSERT_TRUE(s->FindDeal("900"));
    // The refusal is modal, so its OK is queued before the click.
    prompts.answer(lm::vbOK);
    s->SSCommand2->click();
    EXPECT_EQ(prompts.last().title, "Access Denied");
    EXPECT_FALSE(lm::IsLoaded<frmCredit>());
    EXPECT_TRUE(lm::IsLoaded<frmSearch>());
}

TEST_F(CreditApp, JointApplicantPickerFromSystemDataAndBack)
{
    frmSysData* sys = lm::Form<frmSysData>();
    sys->show();
    // On the customer list, cmdCredit must be visible and enabled.
    sys->ChooseList(records::Customers);
    ASSERT_TRUE(sys->cmdCredit->isVisible());
    ASSERT_TRUE(sys->cmdCredit->isEnabled());
    // The customer current in the list becomes the buyer; value_or(0) makes a missing key fail the
    // ASSERT below.
    const qlonglong buyer = sys->CurrentKey().value_or(0);
    ASSERT_GT(buyer, 0);
    int steps = 0;
    whenModal([&] {
        ++steps;
        frmCustSelect* pick = lm::Form<frmCustSelect>();
        EXPECT_EQ(pick->windowTitle(), "Joint Applicant?");
        EXPECT_EQ(pick->Buyer(), buyer);
        EXPECT_EQ(pick->dbcCustomer->currentText(), "NONE");
        // Typing with the list closed changes nothing.
        QTest::keyClicks(pick->dbcCustomer, "BA");
        EXPECT_EQ(pick->dbcCustomer->currentText(), "NONE");
        EXPECT_EQ(pick->CoApplicant(), 0);
        // The co-applicant is whichever of customers 1 and 2 is not the buyer.
        const qlonglong other = buyer == 2 ? 1 : 2;
        // Choose returns true only when the id is found and selected.
        ASSERT_TRUE(pick->Choose(other));
        EXPECT_EQ(pick->CoApplicant(), other);
        // other is copied because the stage holding it may have returned by the time this one
        // runs; steps and buyer live in the test body.
        whenModal([&, other] {
            ++steps;
            frmCredit* f = lm::Form<frmCredit>();
            EXPECT_FALSE(lm::IsLoaded<frmSysData>());
            EXPECT_FALSE(lm::IsLoaded<frmCustSelect>());
            EXPECT_EQ(lmbas::CallerForm, "frmSysData");
            EXPECT_EQ(f->ApplicantId(0), buyer);
            EXPECT_EQ(f->ApplicantId(1), other);
            EXPECT_EQ(f->SSIndexTab1->count(), 2);
            whenModal([&] {
                ++steps;
                EXPECT_FALSE(lm::IsLoaded<frmCredit>());
                ASSERT_TRUE(lm::IsLoaded<frmSysData>());
                lm::Unload<frmSysData>();
            });
            f->cmdCancel->click();
        });
        // The first answer confirms the pick: the picker and the system data screen close and the
        // application opens with both applicants.
        pick->cmdAnswer(0)->click();
    });
    sys->cmdCredit->click();
    // Three stages ran: the picker, the application and the return to system data.
    EXPECT_EQ(steps, 3);
}

TEST_F(CreditApp, PickerListsEveryCustomerAndFindsOneTypedOrChosenFarDown)
{
    lmtest::AddManyCustomers(lm::Database::open(folder.mainDb()));
    // Names of other alphabets, last in name order.
    lm::Database::open(folder.mainDb())
        ->executeScript(QStringLiteral("INSERT INTO [Customers] ([Cust_ID], [Co_Link], [Last/CoName], [FirstName])"
                                       " VALUES (601, 0, 'ÜNAL', 'AYŞE'), (602, 0, 'Иванов', 'Иван'),"
                                       " (603, 0, 'élodie autos', 'X');"));
    frmSysData* sys = lm::Form<frmSysData>();
    sys->show();
    sys->ChooseList(records::Customers);
    const qlonglong buyer = sys->CurrentKey().value_or(0);
    int steps = 0;
    whenModal([&] {
        ++steps;
        frmCustSelect* pick = lm::Form<frmCustSelect>();
        QComboBox* box = pick->dbcCustomer;
        // The combo's model is the drop-down table; the checks read its captions and first four
        // rows.
        QAbstractItemModel* list = box->model();
        // The drop-down's table: its captions and first rows, a missing part
        // of the name leaving the name empty.
        const QStringList rows[] = {{"Cust-ID", "Customer", "Address", "City", "State"},
                                    {"501", "", "1 FIRST ST", "OZARK", "MO"},
                                    {"502", "", "2 SECOND ST", "NIXA", "MO"},
                                    {"1", "ANDERSON, JAMES", "100 Maple St", "Springfield", "MO"},
                                    {"2", "BAKER, MARIA", "237 Oak Ave", "Springfield", "MO"}};
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(list->headerData(c, Qt::Horizontal).toString(), rows[0][c]);
            for (int r = 1; r < 5; ++r)
                EXPECT_EQ(list->index(r - 1, c).data().toString(), rows[r][c]) << r << c;
        }
        EXPECT_EQ(box->currentText(), "NONE");
        // Opening the list reads one page of at most 256 rows, however many customers exist.
        EXPECT_LE(box->count(), 256) << "one page read to open";

        // Typed into the open list, a name's start finds the customer from
        // the current row on, also with none chosen yet and beyond the rows read.
        const struct {
            const char* typed;
            const char* shown;
            qlonglong id;
        } typed[] = {{"ke", "KELLER, RICHARD", 11}, {"re", "REYES, KAREN", 18}, {"MAYS2", "MAYS200, ANN", 200},
                     // either case, every alphabet
                     {"ünal", "ÜNAL, AYŞE", 601}, {"иван", "Иванов, Иван", 602}, {"ÉLODIE", "élodie autos, X", 603}};
        for (const auto& t : typed) {
            box->showPopup();
            // Waits past the keyboard search interval, so the prefix starts a new search instead
            // of extending the last one.
            QTest::qWait(QApplication::keyboardInputInterval() + 50);
            // TypeText is used for the accented and Cyrillic letters the prefixes contain.
            lmtest::TypeText(box->view(), QString::fromUtf8(t.typed));
            QTest::keyClick(box->view(), Qt::Key_Return);
            EXPECT_EQ(box->currentText(), QString::fromUtf8(t.shown)) << t.typed;
            EXPECT_EQ(pick->CoApplicant(), t.id) << t.typed;
        }
        // Chosen by id beyond the rows read.
        ASSERT_TRUE(pick->Choose(101));
        EXPECT_EQ(box->currentText(), "MAYS299, ANN");
        // No customer 999: Choose returns false.
        EXPECT_FALSE(pick->Choose(999));
        whenModal([&] {
            ++steps;
            frmCredit* f = lm::Form<frmCredit>();
            EXPECT_EQ(f->ApplicantId(0), buyer);
            EXPECT_EQ(f->ApplicantId(1), 101);
            EXPECT_EQ(line(f, "txtLast", 1)->text(), "MAYS299");
            // Opening the application for 101 created exactly one [CreditInfo] row for it.
            EXPECT_EQ(applications(101), 1);
            whenModal([&] {
                ++steps;
                lm::Unload<frmSysData>();
            });
            f->cmdCancel->click();
        });
        pick->cmdAnswer(0)->click();
    });
    sys->cmdCredit->click();
    EXPECT_EQ(steps, 3);
}

TEST_F(CreditApp, PickerNoneAndCancel)
{
    frmSysData* sys = lm::Form<frmSysData>();
    sys->show();
    sys->ChooseList(records::Customers);
    whenModal([] {
        frmCustSelect* pick = lm::Form<frmCustSelect>();
        QApplication::setActiveWindow(pick);
        pick->dbcCustomer->setFocus();
        pick->Choose(2);
        // Blank spaces replace the name chosen just before.
        pick->dbcCustomer->setEditText("  ");
        // On the focus-out the combo shows NONE again and the co-applicant is cleared, although
        // customer 2 was chosen.
        pick->cmdAnswer(1)->setFocus(); // leaving a blank combo shows NONE again
        EXPECT_EQ(pick->dbcCustomer->currentText(), "NONE");
        EXPECT_EQ(pick->CoApplicant(), 0);
        // The second answer cancels: neither the picker nor the application stays loaded.
        pick->cmdAnswer(1)->click();
    });
    sys->cmdCredit->click();
    EXPECT_FALSE(lm::IsLoaded<frmCustSelect>());
    EXPECT_FALSE(lm::IsLoaded<frmCredit>());
    EXPECT_TRUE(lm::IsLoaded<frmSysData>());
}

TEST_F(CreditApp, JointApplicantPickerScreenshot)
{
    frmSysData* sys = lm::Form<frmSysData>();
    sys->show();
    sys->ChooseList(records::Customers);
    whenModal([] {
        frmCustSelect* pick = lm::Form<frmCustSelect>();
        pick->Choose(2);
        pick->dbcCustomer->showPopup();
        // The picker and its open drop-down window are saved as one image.
        lm::test::SaveScreenshotWithPopup(pick, pick->dbcCustomer->view()->window(), "joint-applicant");
        pick->dbcCustomer->hidePopup();
        pick->cmdAnswer(1)->click();
    });
    sys->cmdCredit->click();
    EXPECT_FALSE(lm::IsLoaded<frmCustSelect>());
}

TEST_F(CreditApp, CreditApplicationScreenshot)
{
    frmCredit* f = open("1", "2");
    line(f, "txtSalary")->setText("24000");
    line(f, "txtEmployer")->setText("OZARK MILLS");
    line(f, "txtOccupation")->setText("MACHINIST");
    line(f, "txtEmpYr")->setText("6");
    line(f, "txtEmpMo")->setText("4");
    line(f, "txtSource")->setText("");
    f->SSIndexTab2(0)->setCurrentIndex(int(credit::Page::Employment));
    // A fixed window size gives the screenshots the same size on every run.
    f->resize(980, 640);
    lm::test::SaveScreenshot(f, "credit");
    f->SSIndexTab2(0)->setCurrentIndex(int(credit::Page::Credit));
    line(f, "txtCredit1")->setText("FIRST COMMUNITY BANK");
    line(f, "txtIntial1")->setText("12000");
    line(f, "txtCurrent1")->setText("8400");
    line(f, "txtMonthly1")->setText("450");
    // Calc_Ratio is called directly because setText sends no key release; 450 / 2000 gives 22.50%.
    f->Calc_Ratio(0);
    lm::test::SaveScreenshot(f, "credit-creditors");
    EXPECT_EQ(f->labRatio(0)->text(), "22.50%");
}

} // namespace

// The Employment section opens with the focus in Annual Salary: a salary
// typed there replaces the 0.00 it shows, and is totalled and stored.
TEST_F(CreditApp, ASalaryTypedWhereTheEmploymentSectionPutsTheFocusReplacesItsZero)
{
    frmCredit* f = open(" 1", " 2");
    // Both income boxes start at 0.00, the value the salary typed later must replace.
    line(f, "txtSalary")->setText("0.00");
    line(f, "txtOthIncome")->setText("0.00");
    QTabWidget* sections = f->SSIndexTab2(0);
    sections->setCurrentIndex(int(credit::Page::Addresses));
    // The focus starts in a box on the Addresses section, placed as a Tab key would place it.
    sections->currentWidget()->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
    // Clicking the Employment tab puts the focus in Annual Salary.
    QTest::mouseClick(sections->tabBar(), Qt::LeftButton, {},
                      sections->tabBar()->tabRect(int(credit::Page::Employment)).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), line(f, "txtSalary"));
    // The typed 46500 must replace 0.00, not be added to it; the total then shows 46500.00.
    QTest::keyClicks(QApplication::focusWidget(), "46500");
    EXPECT_EQ(f->labTotIncome(0)->text(), "46500.00");
    // Done goes nowhere afterwards; the salary is stored on the buyer's application.
    lmbas::CallerForm = QStringLiteral("frmBureau"); // no screen to go back to
    f->cmdCancel->click();
    EXPECT_EQ(credit->scalar("Select [AnnualSalary] From [CreditInfo] Where [Cust_ID] = 1").toDouble(), 46500);
}
