// The credit application beside another workstation on the same files (the
// shared connection writes as the other workstation does).
#include "accounts/credit.h"
#include "accounts_env.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

class CreditElsewhere : public acctest::AccountsEnv {
protected:
    void SetUp() override
    {
        AccountsEnv::SetUp();
        credit = lm::Database::open(folder.creditDb());
        lmbas::InstallErrorPolicy();
    }
    void TearDown() override
    {
        if (lm::IsLoaded<frmCredit>())
            lm::Unload<frmCredit>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        credit.reset();
        AccountsEnv::TearDown();
    }
    lm::DatabasePtr credit;
};

// Customer 1's first name and landlord typed here, one of them changed on
// another workstation since the screen read it: Done says so, writes
// neither, and stays with both boxes showing what is stored; the next Done
// closes, writing nothing over theirs.
TEST_F(CreditElsewhere, DoneRefusedForAnotherWorkstationsChangeStaysOnTheStoredRows)
{
    struct Case {
        const char* clash;
        std::function<void()> theirs;
        const char* firstAfter;
        const char* landlordAfter;
    };
    const Case cases[] = {
        {"the customer",
         [this] { main->execute("Update [Customers] Set [FirstName] = 'THEIRS' Where [Cust_ID] = 1"); },
         "THEIRS", ""},
        {"the application",
         [this] { credit->execute("Update [CreditInfo] Set [LandLord] = 'THEIR LANDLORD' Where [Cust_ID] = 1"); },
         nullptr, "THEIR LANDLORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clash);
        lmbas::CallerForm.clear();
        frmCredit* f = lm::Form<frmCredit>();
        f->Set_DBs(" 1", " 0");
        f->show();
        QApplication::setActiveWindow(f);
        lmbas::CallerForm = QStringLiteral("frmBureau"); // no screen to go back to
        const QString first = main->scalar("Select [FirstName] From [Customers] Where [Cust_ID] = 1").toString();
        auto* firstBox = f->BoxAs<QLineEdit>(QStringLiteral("txtFirst"), 0);
        auto* landlordBox = f->BoxAs<QLineEdit>(QStringLiteral("txtLandLord1"), 0);
        ASSERT_TRUE(firstBox && landlordBox);
        c.theirs();
        const QString storedFirst = main->scalar("Select [FirstName] From [Customers] Where [Cust_ID] = 1").toString();
        const QString storedLandlord =
            credit->scalar("Select Coalesce([LandLord], '') From [CreditInfo] Where [Cust_ID] = 1").toString();
        firstBox->setText("MINE");
        landlordBox->setText("MY LANDLORD");
        prompts.clear();
        prompts.answer(lm::vbOK);
        f->cmdCancel->click();
        ASSERT_TRUE(lm::IsLoaded<frmCredit>());
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, "Record Changed");
        EXPECT_EQ(firstBox->text(), c.firstAfter ? QString::fromLatin1(c.firstAfter) : first);
        EXPECT_EQ(landlordBox->text(), c.landlordAfter);
        f->cmdCancel->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(lm::IsLoaded<frmCredit>());
        EXPECT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(main->scalar("Select [FirstName] From [Customers] Where [Cust_ID] = 1").toString(), storedFirst);
        EXPECT_EQ(credit->scalar("Select Coalesce([LandLord], '') From [CreditInfo] Where [Cust_ID] = 1").toString(),
                  storedLandlord);
    }
}

} // namespace
