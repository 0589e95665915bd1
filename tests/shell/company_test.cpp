// The active company on the main menu and switching to another one.
<<<<<<< HEAD
#include "filedb.h"
=======
#include "core/info.h"
>>>>>>> wiring
#include "shell/mainmenu.h"
#include "shell_env.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace shelltest;

namespace {

// Adds company 7, ACME MOTORS, next to the sample company 0, keeps the sample's name for
// comparisons, and only then loads the shared state so that it sees both companies.
class CompanySwitchTest : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        lmtest::FileDb db(data.mainDb(), false);
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO [Company] ([Co_ID], [Name], [State]) VALUES (7, 'ACME MOTORS', 'TX')")))
            << db.lastError().toStdString();
        sample = db.rows(QStringLiteral("SELECT [Name] FROM [Company] WHERE [Co_ID] = 0")).value(0).value(0).toString();
        ASSERT_FALSE(sample.isEmpty());
        shell::LoadShared();
    }
    QString sample;
};

TEST_F(CompanySwitchTest, TheSampleCompanyIsActiveByDefaultAndShownOnThePanel)
{
    EXPECT_EQ(shell::Company().id, QStringLiteral("0"));
    auto* menu = lm::Form<frmMain>();
    // With switching off, the combo stays hidden and the panel shows the name.
    EXPECT_FALSE(menu->cboCO->isVisibleTo(menu));
    EXPECT_EQ(menu->panCO->text(), sample);
    // Switching on shows the combo with the name and empties the caption.
    lmbas::OptCompanySwitching = -1;
    frmMain::Update_ActiveDlr();
    EXPECT_TRUE(menu->cboCO->isVisibleTo(menu));
    EXPECT_EQ(menu->cboCO->currentText(), sample);
    EXPECT_EQ(menu->panCO->text(), QString());
}

TEST_F(CompanySwitchTest, ChoosingACompanyStoresItAndRecaptionsOpenScreens)
{
    lmbas::OptCompanySwitching = -1;
    auto* menu = lm::Form<frmMain>();
    // A loaded label with the sample's name in parentheses in its title, whose caption the switch
    // must rewrite.
    auto* screen = lm::Form<QLabel>();
    screen->setWindowTitle(QStringLiteral("Reports  (") + sample + QStringLiteral(")"));

    // Fills the combo with names and lstCo with the ids in the same order, so index 0 is ACME
    // MOTORS with id 7.
    menu->cboCO_DropDown();
    ASSERT_EQ(menu->cboCO->count(), 2); // by name: ACME first, the sample company listed too
    EXPECT_EQ(menu->cboCO->currentText(), sample); // the shown name stays while the list opens
    EXPECT_EQ(menu->cboCO->itemText(0), QStringLiteral("ACME MOTORS"));
    EXPECT_EQ(menu->lstCo->item(0)->text(), QStringLiteral("7"));

    // Choosing index 0 stores id 7 in the setting, makes it the active company and rewrites the
    // name inside each open screen's title.
    menu->cboCO_Click(0);
    EXPECT_EQ(get("SysData", "Active Company"), QStringLiteral("7"));
    EXPECT_EQ(shell::Company().id, QStringLiteral("7"));
    EXPECT_EQ(menu->cboCO->currentText(), QStringLiteral("ACME MOTORS"));
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Reports  (ACME MOTORS)"));
}

TEST_F(CompanySwitchTest, TypedTextBecomesActiveOnlyWhenItNamesAListedCompany)
{
    lmbas::OptCompanySwitching = -1;
    auto* menu = lm::Form<frmMain>();
    frmMain::Update_ActiveDlr();
    QLineEdit* edit = menu->cboCO->lineEdit();
    ASSERT_NE(edit, nullptr);

    edit->clear();
    QTest::keyClicks(edit, "nosuch co");
    EXPECT_EQ(menu->cboCO->currentText(), QStringLiteral("NOSUCH CO")); // typed in capitals
    // Return on an unlisted name puts the sample's name back and leaves company 0 active; the
    // setting is read with a default of 0 because it may not have been written yet.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(menu->cboCO->currentText(), sample);
    EXPECT_EQ(shell::Company().id, QStringLiteral("0"));
    EXPECT_EQ(get("SysData", "Active Company", QStringLiteral("0")), QStringLiteral("0"));

    // Choosing from the list still makes a company active and shown.
    menu->cboCO_DropDown();
    menu->cboCO_Click(0);
    EXPECT_EQ(shell::Company().id, QStringLiteral("7"));
    EXPECT_EQ(menu->cboCO->currentText(), QStringLiteral("ACME MOTORS"));
}

TEST_F(CompanySwitchTest, AnIdNoCompanyHasFallsBackToTheFirstCompany)
{
    set("SysData", "Active Company", QStringLiteral("99"));
    // SetDealer finds no company 99, falls back to company 0 and writes 0 back to the setting.
    lm::Form<frmInfo>()->SetDealer();
    EXPECT_EQ(shell::Company().id, QStringLiteral("0"));
    EXPECT_EQ(get("SysData", "Active Company"), QStringLiteral("0")); // the setting follows
}

} // namespace
