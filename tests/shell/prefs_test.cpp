// The preferences screen: options, the tax table, the error log box, and the
// owner's password and the employees' profiles against a real server.
#include "core/browse.h"
#include "core/profilerequests.h"
#include "core/serverlink.h"
#include "deals/calc/dbsources.h"
#include "deals/calc/salestax.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/files.h"
#include "platform/volumes.h"
#include "server/lmserver.h"
#include "server/modlms.h"
#include "server/passwordhash.h"
#include "shell/devpassword.h"
#include "shell/drives.h"
#include "shell/login.h"
#include "shell/mainmenu.h"
#include "shell/prefs.h"
#include "shell/prefs_rules.h"
#include "screenshot.h"
#include "localchannel.h"
#include "otherworkstation.h"
#include "shell_env.h"
#include "focustaking.h"
#include "gonerow.h"
#include "secondprogram.h"
#include "cellmoves.h"
#include "typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>

using namespace shelltest;
namespace prefs = shell::prefs;

namespace {

// The preferences with the server program running on the loopback and the
// link connected, as on a workstation after start-up.
class PrefsTest : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        lmserver::SetPasswordHashIterations(1000);
        lmserver::ServerConfig c;
        c.folder = dir.filePath(QStringLiteral("server"));
        QDir().mkpath(c.folder);
        c.listenAddress = QHostAddress(QStringLiteral("127.0.0.1"));
        c.localChannelName = lm::test::LocalChannelPath();
        c.instanceLockPath = dir.filePath(QStringLiteral("lmserver.lock"));
        // The waits run on the fake clock: requests are taken as they
        // arrive and passwords hashed at once.
        c.partialPauseMs = 0;
        c.hashOffEventThread = false;
        QTcpServer probe;
        probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        c.defaultPort = probe.serverPort();
        probe.close();
        server = std::make_unique<lmserver::frmLMServer>(c);
        ASSERT_EQ(server->Start(), lmserver::frmLMServer::StartResult::Started);
        ASSERT_TRUE(tcp.open(QStringLiteral("127.0.0.1"), server->LocalPort(), 5000));
        lmbas::serverLink().setChannel(&tcp, lmbas::LinkMode::Tcp);
        shell::LoadShared();
        // The owner logged on, at the server too, as Log On Again does on a
        // new installation.
        ASSERT_EQ(login(QStringLiteral("OWNER"), lmserver::DefaultOwnerPassword()), lmbas::PasswordCheck::Accepted);
        lmbas::Set_AccessRights(QStringLiteral("111111111111110"), QStringLiteral("OWNER"), QStringLiteral("0"));
    }
    void TearDown() override
    {
        mdiLM::SetEndsProgram(false);
        lm::UnloadAll();
        mdiLM::SetEndsProgram(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lmbas::serverLink().setChannel(nullptr, lmbas::LinkMode::Tcp);
        tcp.close();
        lmbas::ErrorLogStarted = false;
        server.reset();
        lmserver::SetPasswordHashIterations(100000);
        ShellEnv::TearDown();
    }
    frmPref* open()
    {
        auto* pref = lm::Form<frmPref>();
        pref->Form_Activate();
        return pref;
    }
    lmbas::PasswordCheck login(const QString& name, const QString& password)
    {
        QString rights, id;
        return lmbas::UserPassword(name, password, rights, id);
    }
    // The list's second employee given a profile under `userName` (password
    // OTHERPW): his ID, and his name as the list shows him.
    void profileForAnotherEmployee(const QString& userName, QString& id, QString& name)
    {
        const lm::QueryResult employees = lm::Database::open(lmbas::MainDBPath)->query(
            QStringLiteral("Select [Emp_ID], [FName], [LName] From Employees Order By [LName] Asc"));
        ASSERT_GE(employees.rows.size(), 2u);
        id = employees.rows[1][0].toString();
        name = employees.rows[1][1].toString().trimmed() + QLatin1Char(' ') + employees.rows[1][2].toString().trimmed();
        prompts.answer(lm::vbOK);
        lmbas::SaveUserProfile(id, userName, QStringLiteral("OTHERPW"), QStringLiteral("111111111111110"), nullptr);
        ASSERT_EQ(prompts.last().text, QStringLiteral("Profile Saved!"));
    }
    QString rightsOf(const QString& name, const QString& password)
    {
        QString rights, id;
        lmbas::UserPassword(name, password, rights, id);
        return rights;
    }
    // Logs on through the log-on form as a user types it; an empty name is
    // the caption's click, which offers DEVELOPER. True when logged on.
    // The DEVELOPER password's hash in the server's security database.
    QString developerHash() const
    {
        auto db = lm::Database::open(server->securityDbPath());
        for (const QVariantList& column : db->query(QStringLiteral("PRAGMA table_info([Owner])")).rows)
            if (column.value(1).toString() == QLatin1String("DevPW"))
                return db->scalar(QStringLiteral("SELECT [DevPW] FROM [Owner]")).toString();
        return {};
    }
    bool logOn(const QString& name, const QString& keys)
    {
        auto* login = lm::Form<frmLogin>();
        login->cboUserName->setEditText(QStringLiteral("OWNER"));
        if (name.isEmpty())
            login->lblRequired_Click();
        else
            login->cboUserName->setEditText(name);
        QTest::keyClicks(login->txtPassword, keys);
        login->cmdOK->click();
        const bool in = !lm::IsLoaded<frmLogin>() && lmbas::LoggedIn == -1;
        lm::Unload<frmLogin>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return in;
    }
    // The user picks a level from a list.
    static void pick(QComboBox* box, int value)
    {
        box->setCurrentIndex(value);
        emit box->activated(value);
    }

    lmbas::TcpChannel tcp;
    std::unique_ptr<lmserver::frmLMServer> server;
};

TEST_F(PrefsTest, OptionsShowTheirDefaultsAndDoneStoresWhatIsShown)
{
    auto* pref = open();
    EXPECT_EQ(pref->windowTitle(), QStringLiteral("System Preferences"));
    for (int i : {0, 1, 6, 7, 9})
        EXPECT_TRUE(pref->chkOptions(i)->isChecked()) << i;
    for (int i : {2, 3, 4, 5, 8, 10})
        EXPECT_FALSE(pref->chkOptions(i)->isChecked()) << i;
    EXPECT_EQ(pref->cboDrive->currentText(), QStringLiteral("a:"));
    EXPECT_EQ(pref->cboBasis->currentText(), QStringLiteral("365"));
    EXPECT_EQ(pref->cboBU->currentText(), QStringLiteral("a:"));
    EXPECT_EQ(pref->labPath->text(), QString());

    pref->chkOptions(2)->setChecked(true);
    pref->chkOptions(1)->setChecked(false);
    pref->chkOptions(10)->setChecked(true);
    pref->cboBasis->setCurrentText(QStringLiteral("360"));
    pref->chkSplitter->setChecked(false);
    pref->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmPref>());

    EXPECT_EQ(get("Options", "Company Switching"), QStringLiteral("1"));
    EXPECT_EQ(get("Options", "Show Button Tips"), QStringLiteral("0"));
    EXPECT_EQ(get("Options", "Allow Edit"), QStringLiteral("1"));
    EXPECT_EQ(get("Options", "VIN Decoder"), QStringLiteral("1")); // written at the first save
    EXPECT_EQ(get("Options", "Zip Codes"), QStringLiteral("1"));
    EXPECT_EQ(get("Options", "Rate Basis"), QStringLiteral("360"));
    EXPECT_EQ(get("Options", "Forms Drive"), QStringLiteral("a:"));
    EXPECT_EQ(get("Prefs", "Splitter Visible"), QStringLiteral("0"));
    // The program reads them again at once: the menu offers the company list.
    EXPECT_EQ(lmbas::OptCompanySwitching, -1);
    EXPECT_EQ(lmbas::OptRateBasis, 360);
    EXPECT_FALSE(lm::Form<frmMain>()->cboCO->isHidden());

    pref = open();
    EXPECT_TRUE(pref->chkOptions(2)->isChecked());
    EXPECT_FALSE(pref->chkOptions(1)->isChecked());
    EXPECT_EQ(pref->cboBasis->currentText(), QStringLiteral("360"));
    EXPECT_FALSE(pref->chkSplitter->isChecked());
}

TEST_F(PrefsTest, DoneWithAnEmptyOwnerBoxKeepsTheOwnersPassword)
{
    lmbas::SaveOwnerProfile(QStringLiteral("HOLLY"), 0);
    auto* pref = open();
    EXPECT_EQ(pref->txtPassword(0)->text(), QString()); // never shown
    pref->chkOptions(8)->setChecked(true);
    pref->cmdDone->click();
    EXPECT_TRUE(lmbas::SecurityIsOn());
    EXPECT_EQ(login(QStringLiteral("OWNER"), lmserver::DefaultOwnerPassword()), lmbas::PasswordCheck::WrongPassword);
    EXPECT_EQ(login(QStringLiteral("OWNER"), QStringLiteral("HOLLY")), lmbas::PasswordCheck::Accepted);

    // A password typed into the box becomes the owner's (the owner is logged on).
    pref = open();
    EXPECT_TRUE(pref->chkOptions(8)->isChecked());
    QTest::keyClicks(pref->txtPassword(0), QStringLiteral("new-pw 9"));
    EXPECT_EQ(pref->txtPassword(0)->text(), QStringLiteral("NEWPW9")); // capitals and digits only
    pref->cmdDone->click();
    EXPECT_EQ(login(QStringLiteral("OWNER"), QStringLiteral("NEWPW9")), lmbas::PasswordCheck::Accepted);
}

// A password typed longer than the boxes take is kept to what the box showed,
// and the log-on takes it typed in full; a longer one stored by an earlier
// release still logs on.
TEST_F(PrefsTest, ALongPasswordSetHereIsTheOneTheLogOnTakes)
{
    auto* pref = open();
    QTest::keyClicks(pref->txtPassword(0), QStringLiteral("abcdefghijk"));
    EXPECT_EQ(pref->txtPassword(0)->text(), QStringLiteral("ABCDEFGH"));
    pref->chkOptions(8)->setChecked(true);
    prompts.answer(lm::vbOK);
    pref->tabPref->setCurrentIndex(frmPref::Security); // the first employee has no profile yet
    const QString employee = pref->txtUser->text();
    QTest::keyClicks(pref->txtPassword(1), QStringLiteral("longsecret42"));
    EXPECT_EQ(pref->txtPassword(1)->text(), QStringLiteral("LONGSECR"));
    prompts.answer(lm::vbOK); // "Profile Saved!"
    pref->cmdSave->click();
    pref->cmdDone->click();
    ASSERT_FALSE(lm::IsLoaded<frmPref>());
    EXPECT_TRUE(lmbas::SecurityIsOn());

    struct Case {
        const char* name;
        const char* typed;
        bool in;
    } cases[] = {
        {"OWNER", "abcdefghijk", true}, // as typed in the preferences
        {"OWNER", "abcdefgh", true},    // as the box kept it
        {"OWNER", "abcdefgx", false},
        {"OWNER", "abcdefghx", true},   // what a box that sets passwords would have kept
        {"", "longsecret42", true},     // the employee
        {"", "longsecr", true},
        {"", "longsec", false},
    };
    for (const Case& c : cases) {
        const QString name = *c.name ? QString::fromLatin1(c.name) : employee;
        if (!c.in)
            prompts.answer(lm::vbOK); // "Invalid Password, try again!"
        EXPECT_EQ(logOn(name, QString::fromLatin1(c.typed)), c.in) << c.name << " " << c.typed;
    }

    // An earlier release let the owner set a longer password (only the
    // owner's own connection may set it).
    ASSERT_TRUE(logOn(QStringLiteral("OWNER"), QStringLiteral("abcdefgh")));
    lmbas::SaveOwnerProfile(QStringLiteral("ABCDEFGHIJKL"), 1);
    EXPECT_TRUE(logOn(QStringLiteral("OWNER"), QStringLiteral("abcdefghijkl")));
    prompts.answer(lm::vbOK);
    EXPECT_FALSE(logOn(QStringLiteral("OWNER"), QStringLiteral("abcdefgh")));
}

TEST_F(PrefsTest, TheOwnerPasswordReminderExplainsInsteadOfShowing)
{
    lmbas::SaveOwnerProfile(QStringLiteral("HOLLY"), 0);
    auto* pref = open();
    prompts.answer(lm::vbOK);
    pref->Image1_Click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Password Reminder"));
    EXPECT_FALSE(prompts.last().text.contains(QStringLiteral("HOLLY")));
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Done")));
}

TEST_F(PrefsTest, ANewProfileNeedsAPasswordAndSavesItsLevelsAndReports)
{
    auto* pref = open();
    ASSERT_GT(pref->lstReports->count(), 2);
    const QString report = pref->lstReports->item(1)->text();
    // The first employee by last name has no profile yet.
    prompts.answer(lm::vbOK);
    pref->tabPref->setCurrentIndex(frmPref::Security);
    const QString user = pref->txtUser->text();
    EXPECT_EQ(user, QStringLiteral("TYLER BROOKS"));
    EXPECT_EQ(prompts.last().text, user + QStringLiteral(" has no permissions profile setup!"));
    EXPECT_FALSE(pref->cmdDel->isEnabled());
    EXPECT_EQ(pref->fraPermissions->title(), QStringLiteral("Permissions for : TYLER BROOKS"));

    // A new profile needs a password; the server is not asked.
    pick(pref->optRights(0), 0);
    pick(pref->optRights(1), 2);
    prompts.answer(lm::vbOK);
    pref->cmdSave->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("The assigned password field cannot be left blank!"));
    EXPECT_EQ(login(user, QStringLiteral("X")), lmbas::PasswordCheck::UnknownUser);

    pref->txtPassword(1)->setText(QStringLiteral("SECRET"));
    pref->lstReports->item(1)->setCheckState(Qt::Checked);
    prompts.answer(lm::vbOK);
    pref->cmdSave->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Profile Saved!"));
    EXPECT_FALSE(pref->cmdSave->isEnabled());
    EXPECT_EQ(rightsOf(user, QStringLiteral("SECRET")), QStringLiteral("021111111111110"));
    EXPECT_TRUE(lmbas::ReportAccess(QStringLiteral("3"), report));
    EXPECT_FALSE(lmbas::ReportAccess(QStringLiteral("3"), pref->lstReports->item(0)->text()));
}

// The built-in log-ons' names, in any case and with blanks after them, and
// a name another employee's differs from only in case or end blanks, are
// refused as a taken name: a profile under one could never log on.
TEST_F(PrefsTest, TheBuiltInLogOnsNamesAndNamesTellableOnlyByCaseAreRefused)
{
    QString otherId, otherName;
    ASSERT_NO_FATAL_FAILURE(profileForAnotherEmployee(QStringLiteral("Tyler Brooks"), otherId, otherName));

    auto* pref = open();
    prompts.answer(lm::vbOK);
    pref->tabPref->setCurrentIndex(frmPref::Security);
    const QString ownId = pref->labID->text();
    ASSERT_NE(ownId, otherId);
    QTest::keyClicks(pref->txtPassword(1), QStringLiteral("SECRET"));
    const struct {
        const char* typed;
        const char* holder; // nullptr: the other employee
    } cases[] = {{"DEVELOPER", "the DEVELOPER log-on"}, {"owner", "the OWNER log-on"},
                 {"Developer   ", "the DEVELOPER log-on"}, {"TYLER BROOKS", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        pref->txtUser->clear();
        QTest::keyClicks(pref->txtUser, QString::fromLatin1(c.typed));
        const QString name = pref->txtUser->text().trimmed();
        prompts.answer(lm::vbOK);
        pref->cmdSave->click();
        const QString holder = c.holder ? QString::fromLatin1(c.holder)
                                        : QStringLiteral("%1 (Employee ID %2)").arg(otherName, otherId);
        EXPECT_EQ(prompts.last().text, QStringLiteral("The user name %1 is already used by %2.  Each employee needs a "
                                                      "user name of his own: type another one.")
                                           .arg(name, holder));
        QString saved, password, rights;
        EXPECT_FALSE(lmbas::GetUserProfile(ownId, saved, password, rights, nullptr)) << saved.toStdString();
    }
    EXPECT_EQ(login(QStringLiteral("Tyler Brooks"), QStringLiteral("OTHERPW")), lmbas::PasswordCheck::Accepted);
}

// A log-on finds one profile by its user name: a second one of that name
// could never log on, so it is never saved.
TEST_F(PrefsTest, AUserNameAnotherEmployeesProfileHasIsRefusedNamingThatEmployee)
{
    QString otherId, otherName;
    ASSERT_NO_FATAL_FAILURE(profileForAnotherEmployee(QStringLiteral("TYLER BROOKS"), otherId, otherName));

    auto* pref = open();
    prompts.answer(lm::vbOK);
    pref->tabPref->setCurrentIndex(frmPref::Security);
    ASSERT_EQ(pref->txtUser->text(), QStringLiteral("TYLER BROOKS"));
    const QString ownId = pref->labID->text();
    ASSERT_NE(ownId, otherId);
    QTest::keyClicks(pref->txtPassword(1), QStringLiteral("SECRET"));
    prompts.answer(lm::vbOK);
    pref->cmdSave->click();
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("The user name TYLER BROOKS is already used by %1 (Employee ID %2).  Each employee needs a "
                             "user name of his own: type another one.")
                  .arg(otherName, otherId));
    EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));
    EXPECT_EQ(login(QStringLiteral("TYLER BROOKS"), QStringLiteral("SECRET")), lmbas::PasswordCheck::WrongPassword);
    EXPECT_EQ(login(QStringLiteral("TYLER BROOKS"), QStringLiteral("OTHERPW")), lmbas::PasswordCheck::Accepted);

    // A name of his own saves; so does his own name again.
    pref->txtUser->setText(QStringLiteral("TBROOKS"));
    prompts.answer(lm::vbOK);
    pref->cmdSave->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Profile Saved!"));
    pref->txtPassword(1)->clear();
    QTest::keyClicks(pref->txtPassword(1), QStringLiteral("SECRET"));
    prompts.answer(lm::vbOK);
    pref->cmdSave->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Profile Saved!"));

    // The server keeps to it whoever asks: no second profile of that name.
    const qsizetype shown = prompts.shown().size();
    lmbas::SaveUserProfile(ownId, QStringLiteral("TYLER BROOKS"), QStringLiteral("SECRET"),
                           QStringLiteral("111111111111110"), nullptr);
    EXPECT_EQ(prompts.shown().size(), shown); // no "Profile Saved!"
    EXPECT_EQ(login(QStringLiteral("TBROOKS"), QStringLiteral("SECRET")), lmbas::PasswordCheck::Accepted);
}

TEST_F(PrefsTest, ASavedProfileComesBackKeepsItsPasswordAsksBeforeLeavingAndIsDeleted)
{
    auto* pref = open();
    prompts.answer(lm::vbOK);
    pref->tabPref->setCurrentIndex(frmPref::Security);
    const QString user = pref->txtUser->text();
    pick(pref->optRights(0), 0);
    pick(pref->optRights(1), 2);
    pref->txtPassword(1)->setText(QStringLiteral("SECRET"));
    pref->lstReports->item(1)->setCheckState(Qt::Checked);
    prompts.answer(lm::vbOK);
    pref->cmdSave->click();
    ASSERT_EQ(prompts.last().text, QStringLiteral("Profile Saved!"));

    // Shown again: the levels and reports come back, the password box stays empty.
    pref->Get_Rights();
    EXPECT_EQ(pref->txtPassword(1)->text(), QString());
    EXPECT_EQ(pref->optRights(1)->currentText(), QStringLiteral("Read Only"));
    EXPECT_EQ(pref->lstReports->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(pref->cmdDel->isEnabled());

    // Saved with the box left empty, the password stays as it was.
    pick(pref->optRights(14), 1); // costs blocked: no reports
    EXPECT_EQ(pref->optRights(prefs::ReportsLevel)->currentIndex(), 0);
    EXPECT_FALSE(pref->optRights(prefs::ReportsLevel)->isEnabled());
    prompts.answer(lm::vbOK);
    pref->cmdSave->click();
    EXPECT_EQ(rightsOf(user, QStringLiteral("SECRET")), QStringLiteral("021111110111111"));

    // Leaving the tab with unsaved changes asks first.
    pick(pref->optRights(14), 0);
    EXPECT_TRUE(pref->optRights(prefs::ReportsLevel)->isEnabled());
    prompts.answer(lm::vbNo);
    pref->tabPref->setCurrentIndex(frmPref::General);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Do you wish to save the profile for TYLER BROOKS now?"));
    EXPECT_EQ(rightsOf(user, QStringLiteral("SECRET")), QStringLiteral("021111110111111"));

    pref->tabPref->setCurrentIndex(frmPref::Security);
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    pref->cmdDel->click();
    EXPECT_EQ(prompts.shown().at(prompts.shown().size() - 2).title, QStringLiteral("Delete Profile"));
    EXPECT_EQ(prompts.last().text, user + QStringLiteral(" has no permissions profile setup!"));
    EXPECT_EQ(login(user, QStringLiteral("SECRET")), lmbas::PasswordCheck::UnknownUser);
}

TEST_F(PrefsTest, OthersSeeTheSecurityNoticeAndReadOnlyLocksGeneralAndTaxes)
{
    lmbas::Set_AccessRights(QStringLiteral("111111111121110"), QStringLiteral("DANIEL HARPER"), QStringLiteral("1"));
    lmbas::SecurityOn = -1;
    auto* pref = open();
    EXPECT_TRUE(pref->fraSecurity->isHidden());
    EXPECT_FALSE(pref->labSecurity->isHidden());
    EXPECT_EQ(pref->windowTitle(), QStringLiteral("System Preferences   [READ ONLY]"));
    EXPECT_FALSE(pref->fraGeneral->isEnabled());
    EXPECT_FALSE(pref->fraTaxes->isEnabled());
    pref->Form_Activate(); // the caption is marked once
    EXPECT_EQ(pref->windowTitle(), QStringLiteral("System Preferences   [READ ONLY]"));
}

// The DEVELOPER log-on has every right: there is no built-in password for it,
// only one the owner sets here, kept hashed, apart from the archives' password.
TEST_F(PrefsTest, TheDeveloperLogOnIsOffUntilTheOwnerSetsItsPassword)
{
    // The caption offers DEVELOPER.
    const auto logOnAsDeveloper = [this](const QString& keys) { return logOn(QString(), keys); };
    const QString off = QStringLiteral(
        "The DEVELOPER log-on is off until the owner sets its password in Utilities, Preferences, Security.");
    set("Defaults", "Archive Password", QStringLiteral("PUBLIC1")); // what the dealer tells his staff
    for (const char* typed : {"kestrel", "public1", "quinta"}) {
        prompts.answer(lm::vbOK);
        EXPECT_FALSE(logOnAsDeveloper(QString::fromLatin1(typed))) << typed;
        EXPECT_EQ(prompts.last().text, off) << typed;
    }

    // Someone else's Done sets nothing, whatever the hidden box holds.
    lmbas::Set_AccessRights(QStringLiteral("111111111121110"), QStringLiteral("DANIEL HARPER"), QStringLiteral("1"));
    lmbas::SecurityOn = -1;
    auto* pref = open();
    ASSERT_TRUE(pref->fraSecurity->isHidden());
    pref->txtDevPassword->setText(QStringLiteral("SNEAKY1"));
    pref->cmdDone->click();
    EXPECT_EQ(developerHash(), QString());

    // The owner sets it: only its hash is kept.
    lmbas::Set_AccessRights(QStringLiteral("111111111111110"), QStringLiteral("OWNER"), QStringLiteral("0"));
    pref = open();
    ASSERT_FALSE(pref->fraSecurity->isHidden());
    QTest::keyClicks(pref->txtDevPassword, QStringLiteral("dev-pw 7"));
    EXPECT_EQ(pref->txtDevPassword->text(), QStringLiteral("DEVPW7"));
    pref->cmdDone->click();
    ASSERT_FALSE(lm::IsLoaded<frmPref>());
    // Kept by the server, beside the owner's; no computer's settings hold it.
    const QString kept = developerHash();
    EXPECT_EQ(get("Defaults", "Developer Password"), QString());
    EXPECT_TRUE(kept.startsWith(QLatin1String("pbkdf2$"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains(QLatin1String("DEVPW7")));

    set("Options", "Last User", QStringLiteral("OWNER"));
    for (const char* typed : {"kestrel", "public1"}) {
        prompts.answer(lm::vbOK);
        EXPECT_FALSE(logOnAsDeveloper(QString::fromLatin1(typed))) << typed;
        EXPECT_EQ(prompts.last().text, QStringLiteral("Invalid Password, try again!")) << typed;
    }
    ASSERT_TRUE(logOnAsDeveloper(QStringLiteral("devpw7")));
    EXPECT_EQ(lmbas::CurrentUser.UserName, QStringLiteral("DEVELOPER"));
    EXPECT_EQ(lmbas::CurrentUser.IsDeveloper, -1);
    EXPECT_EQ(lmbas::CurrentUser.IsOwner, -1);
    EXPECT_EQ(get("Options", "Last User"), QStringLiteral("OWNER")); // the developer is not remembered

    // Left empty, the box keeps the password; the archives keep theirs.
    pref = open();
    pref->cmdDone->click();
    EXPECT_EQ(developerHash(), kept);
    EXPECT_EQ(get("Defaults", "Archive Password"), QStringLiteral("PUBLIC1"));
}

// With security on or off, the server takes the owner's password, the
// DEVELOPER password and "Activate Security" from the OWNER log-on only: the
// DEVELOPER sees them locked (his Done stores his options and ends without a
// refusal), and a refusal is told, never taken for a save.
TEST_F(PrefsTest, TheDeveloperSeesTheOwnersSecurityLockedAndARefusalIsTold)
{
    QString developer;
    frmPref* pref = nullptr;
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "security on" : "security off");
        ASSERT_EQ(login(QStringLiteral("OWNER"), on ? QStringLiteral("HOLLY") : lmserver::DefaultOwnerPassword()),
                  lmbas::PasswordCheck::Accepted);
        ASSERT_TRUE(lmbas::SaveOwnerProfile(QStringLiteral("HOLLY"), on ? 1 : 0));
        ASSERT_TRUE(shell::SetDeveloperPassword(QStringLiteral("DEVPW7")));
        developer = developerHash();
        ASSERT_TRUE(logOn(QString(), QStringLiteral("devpw7")));
        ASSERT_EQ(lmbas::CurrentUser.IsDeveloper, -1);

        pref = open();
        ASSERT_FALSE(pref->fraSecurity->isHidden());
        EXPECT_FALSE(pref->txtPassword(0)->isEnabled());
        EXPECT_FALSE(pref->txtDevPassword->isEnabled());
        EXPECT_FALSE(pref->chkOptions(prefs::SecuritySwitch)->isEnabled());
        EXPECT_EQ(pref->chkOptions(prefs::SecuritySwitch)->isChecked(), on);
        EXPECT_TRUE(pref->txtPassword(1)->isEnabled()); // employees' profiles stay the developer's to keep
        pref->chkOptions(2)->setChecked(!on);
        const qsizetype shown = prompts.shown().size();
        pref->cmdDone->click();
        EXPECT_FALSE(lm::IsLoaded<frmPref>());
        EXPECT_EQ(prompts.shown().size(), shown);
        EXPECT_EQ(get("Options", "Company Switching"), on ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(lmbas::SecurityIsOn(), on);
        EXPECT_EQ(developerHash(), developer);
    }

    // Owner's rights on this computer, the developer's log-on at the server:
    // the server answers NO, and the screen says so and stays.
    lmbas::Set_AccessRights(QStringLiteral("111111111111110"), QStringLiteral("OWNER"), QStringLiteral("0"));
    pref = open();
    ASSERT_TRUE(pref->txtPassword(0)->isEnabled());
    QTest::keyClicks(pref->txtPassword(0), QStringLiteral("NEWPW"));
    pref->chkOptions(prefs::SecuritySwitch)->setChecked(false);
    prompts.answer(lm::vbOK);
    pref->cmdDone->click();
    EXPECT_TRUE(lm::IsLoaded<frmPref>());
    EXPECT_EQ(prompts.last().text, "The server did not save the owner's password, the DEVELOPER password or "
                                   "\"Activate Security\": it takes them from the OWNER log-on only.");
    EXPECT_EQ(prompts.last().style, lm::vbExclamation);
    EXPECT_TRUE(lmbas::SecurityIsOn());
    EXPECT_EQ(login(QStringLiteral("OWNER"), QStringLiteral("HOLLY")), lmbas::PasswordCheck::Accepted);
    EXPECT_EQ(developerHash(), developer);

    // Logged on as the owner, the same Done saves.
    pref->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmPref>());
    EXPECT_FALSE(lmbas::SecurityIsOn());
    EXPECT_EQ(login(QStringLiteral("OWNER"), QStringLiteral("NEWPW")), lmbas::PasswordCheck::Accepted);
}

// Log On Again answered with a log-on the server refuses, then Cancel: the
// owner stays logged on, here and at the server. His Done saves the owner's
// password, and an employee's profile Save is saved and said so, as the
// server's rows show.
TEST_F(PrefsTest, ALogOnRefusedThenCancelledLeavesTheOwnerLoggedOnAtTheServer)
{
    ASSERT_TRUE(lmbas::SaveOwnerProfile(QStringLiteral("HOLLY"), 1));
    ASSERT_TRUE(shell::SetDeveloperPassword(QStringLiteral("DEVPW7")));
    auto db = lm::Database::open(server->securityDbPath());
    const struct {
        const char* name;
        const char* told;
    } refused[] = {{"OWNER", "Invalid Password, try again!"},
                   {"DEVELOPER", "Invalid Password, try again!"},
                   {"NOBODY", "(NOBODY) is not a valid User Name!"}};
    QString owner = QStringLiteral("HOLLY");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(refused[round].name);
        ASSERT_TRUE(logOn(QStringLiteral("OWNER"), owner.toLower()));
        auto* login = lm::Form<frmLogin>(); // Log On Again
        login->cboUserName->setEditText(QString::fromLatin1(refused[round].name));
        QTest::keyClicks(login->txtPassword, QStringLiteral("wrong9"));
        prompts.answer(lm::vbOK);
        login->cmdOK->click();
        EXPECT_EQ(prompts.last().text, QString::fromLatin1(refused[round].told));
        login->cmdCancel->click();
        ASSERT_FALSE(lm::IsLoaded<frmLogin>());
        EXPECT_NE(lmbas::CurrentUser.IsOwner, 0);

        auto* pref = open();
        if (round == 0)
            prompts.answer(lm::vbOK); // no profile yet
        pref->tabPref->setCurrentIndex(frmPref::Security);
        const QString id = pref->labID->text();
        const QString password = QStringLiteral("PASS%1").arg(round);
        QTest::keyClicks(pref->txtPassword(1), password);
        prompts.answer(lm::vbOK);
        pref->cmdSave->click();
        EXPECT_EQ(prompts.last().text, QStringLiteral("Profile Saved!"));
        EXPECT_FALSE(pref->cmdSave->isEnabled());
        const lm::QueryResult user =
            db->query(QStringLiteral("SELECT [UserName], [Password] FROM [Users] WHERE [ID] = ?"), {id.toInt()});
        ASSERT_EQ(user.rows.size(), 1u);
        EXPECT_EQ(lmserver::XOREncription(user.rows[0][0].toString()), QStringLiteral("TYLER BROOKS"));
        EXPECT_TRUE(lmserver::VerifyPassword(password, user.rows[0][1].toString()));

        owner = QStringLiteral("OWNPW%1").arg(round);
        QTest::keyClicks(pref->txtPassword(0), owner);
        const qsizetype told = prompts.shown().size();
        pref->cmdDone->click();
        EXPECT_FALSE(lm::IsLoaded<frmPref>());
        EXPECT_EQ(prompts.shown().size(), told);
        const lm::QueryResult row = db->query(QStringLiteral("SELECT [GAPW], [Sec_ON] FROM [Owner]"));
        ASSERT_EQ(row.rows.size(), 1u);
        EXPECT_TRUE(lmserver::VerifyPassword(owner, row.rows[0][0].toString()));
        EXPECT_EQ(lmserver::XOREncription(row.rows[0][1].toString()), QStringLiteral("1"));
    }
}

// A profile Save or Delete the server refuses (the log-on it knows for this
// connection may not change profiles) is told, and the profile shown stays
// unsaved: Save stays on and leaving it asks again.
TEST_F(PrefsTest, AProfileSaveOrDeleteTheServerRefusesIsToldAndNothingLooksDone)
{
    QString clerkId, clerkName;
    ASSERT_NO_FATAL_FAILURE(profileForAnotherEmployee(QStringLiteral("CLERK"), clerkId, clerkName));
    prompts.answer(lm::vbOK);
    ASSERT_TRUE(lmbas::SaveUserProfileConfirmed(clerkId, QStringLiteral("CLERK"), QStringLiteral("CLERKPW"),
                                       QStringLiteral("111111111121110"), nullptr)); // Preferences read only
    ASSERT_TRUE(lmbas::SaveOwnerProfile(QStringLiteral("HOLLY"), 1));
    ASSERT_EQ(login(QStringLiteral("CLERK"), QStringLiteral("CLERKPW")), lmbas::PasswordCheck::Accepted);
    auto db = lm::Database::open(server->securityDbPath());
    const auto users = [&db] { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM [Users]")).toInt(); };

    auto* pref = open(); // the owner's screen on this computer
    prompts.answer(lm::vbOK); // no profile yet
    pref->tabPref->setCurrentIndex(frmPref::Security);
    ASSERT_EQ(pref->txtUser->text(), QStringLiteral("TYLER BROOKS"));
    QTest::keyClicks(pref->txtPassword(1), QStringLiteral("SECRET"));
    prompts.answer(lm::vbOK);
    pref->cmdSave->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("The server did not save the profile for TYLER BROOKS: it takes "
                                                  "profiles only from a log-on allowed to change them, under a user "
                                                  "name no one else has."));
    EXPECT_EQ(prompts.last().style, lm::vbExclamation);
    EXPECT_TRUE(pref->cmdSave->isEnabled());
    EXPECT_EQ(users(), 1);

    // The next employee (the clerk): asked about the unsaved profile first.
    prompts.answer(lm::vbNo);
    pref->Data3->moveTo(1);
    EXPECT_EQ(prompts.last().text, QStringLiteral("Do you wish to save the profile for TYLER BROOKS now?"));
    ASSERT_EQ(pref->labID->text(), clerkId);
    ASSERT_TRUE(pref->cmdDel->isEnabled());
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    pref->cmdDel->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("The server did not delete the profile for %1: it takes that only "
                                                  "from a log-on allowed to change profiles.")
                                       .arg(clerkName));
    EXPECT_EQ(users(), 1);
    EXPECT_TRUE(pref->cmdDel->isEnabled()); // the profile is still there
}

// ---- the tax table

// A figure typed into the tax grid's cell at `row`, `column` through its own
// editor, ended by Enter.
void TypeTaxCell(frmPref* pref, int row, int column, const QString& keys)
{
    const QModelIndex at = pref->dbgTaxes->model()->index(row, column);
    pref->dbgTaxes->setCurrentIndex(at);
    QTableView* view = pref->dbgTaxesHeld->isHidden() || column > 1 ? static_cast<QTableView*>(pref->dbgTaxes)
                                                                     : pref->dbgTaxesHeld;
    if (!view->indexWidget(at))
        view->edit(at);
    if (auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(at))) {
        editor->selectAll();
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    lmtest::SecondProgram::settle();
}

// The other program, linked to the test's server on port args[5]:
// Preferences → Taxes (turn 1); the line of county args[1] → Delete; Add →
// State args[2], County args[3], Sell Rate args[4] (turn 2).
int OtherMovesATaxLine(lmtest::Turns& turns)
{
    lmtest::SecondProgram other(turns);
    lm::setClock(nullptr); // the server's answers come from another process, in real time
    lmbas::TcpChannel tcp;
    if (!tcp.open(QStringLiteral("127.0.0.1"), quint16(turns.args.value(5).toUInt()), 5000))
        turns.fail(QStringLiteral("no server on port ") + turns.args.value(5));
    lmbas::serverLink().setChannel(&tcp, lmbas::LinkMode::Tcp);
    shell::LoadShared();
    if (!turns.next())
        return 1;
    auto* pref = lm::Form<frmPref>();
    pref->Form_Activate();
    pref->show();
    QApplication::setActiveWindow(pref);
    pref->tabPref->setCurrentIndex(frmPref::Taxes);
    other.done();
    if (!turns.next())
        return 1;
    QAbstractItemModel* m = pref->dbgTaxes->model();
    int line = -1;
    for (int r = 0; r < m->rowCount() && line < 0; ++r)
        if (m->index(r, 1).data().toString() == turns.args.value(1))
            line = r;
    if (line < 0)
        turns.fail(QStringLiteral("no tax line of ") + turns.args.value(1));
    pref->dbgTaxes->setCurrentIndex(m->index(line, 4));
    lmtest::ClickOn(pref->cmdDelete);
    lmtest::ClickOn(pref->cmdAdd);
    const int added = pref->dbgTaxes->currentIndex().row();
    other.notices.answer(lm::vbOK); // the county notice, once per opening
    TypeTaxCell(pref, added, 0, turns.args.value(2));
    TypeTaxCell(pref, added, 1, turns.args.value(3));
    TypeTaxCell(pref, added, 4, turns.args.value(4));
    lmtest::ClickOn(pref->cmdDone);
    other.done();
    const int code = turns.next() ? 1 : 0;
    lmbas::serverLink().setChannel(nullptr, lmbas::LinkMode::Tcp);
    return code;
}
const bool taxLineRegistered = lmtest::RegisterOtherProgram("other-tax-line", &OtherMovesATaxLine);

class TaxTableTest : public PrefsTest {
protected:
    // Every tax line by place: its state and county, and its Sell Rate.
    static QStringList storedLines(lm::Database& db)
    {
        QStringList out;
        for (const QVariantList& r : db.query("SELECT rowid, [State], [County], [SellRate] FROM [Taxes] ORDER BY rowid").rows)
            out << r[0].toString() + ":" + r[1].toString() + "/" + r[2].toString() + ":" + QString::number(r[3].toDouble());
        return out;
    }
    frmPref* openTaxes()
    {
        auto* pref = open();
        pref->show();
        pref->tabPref->setCurrentIndex(frmPref::Taxes);
        return pref;
    }
    // Types into the grid's current cell as the user does and ends with Enter.
    static void typeCell(frmPref* pref, const QString& keys)
    {
        QTableView* view = pref->dbgTaxesHeld->isHidden() || pref->dbgTaxes->currentIndex().column() > 1
                               ? static_cast<QTableView*>(pref->dbgTaxes)
                               : pref->dbgTaxesHeld;
        const QModelIndex cell = view->currentIndex();
        if (!view->indexWidget(cell)) // Enter in the cell before opened this one
            view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void goTo(frmPref* pref, int row, int column)
    {
        pref->dbgTaxes->setCurrentIndex(pref->dbgTaxes->model()->index(row, column));
    }
    static QPoint cell(frmPref* pref)
    {
        const QModelIndex at = pref->dbgTaxes->currentIndex();
        return {at.column(), at.row()};
    }
    QStringList lines()
    {
        QStringList out;
        auto db = lm::Database::open(data.sysDb());
        const lm::QueryResult r =
            db->query(QStringLiteral("SELECT [State], [County] FROM [Taxes] ORDER BY rowid"));
        for (const QVariantList& row : r.rows)
            out << row.value(0).toString() + QLatin1Char('/') + row.value(1).toString();
        return out;
    }
};

TEST_F(TaxTableTest, LinesAreTypedInReadingOrderAndAStateAndCountyComeOnce)
{
    auto* pref = openTaxes();
    ASSERT_TRUE(lines().isEmpty());
    pref->cmdAdd->click();
    EXPECT_EQ(lines().size(), 1);
    EXPECT_EQ(cell(pref), QPoint(0, 0));
    prompts.answer(lm::vbOK); // the county notice, once per opening
    typeCell(pref, QStringLiteral("mo"));
    EXPECT_EQ(prompts.last().title, QStringLiteral("NOTICE"));
    EXPECT_EQ(cell(pref), QPoint(1, 0)); // Enter went on to the County

    // A second empty line is refused while one waits to be filled.
    pref->cmdAdd->click();
    prompts.answer(lm::vbOK);
    pref->cmdAdd->click();
    EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));
    EXPECT_EQ(lines().size(), 2);

    // A second line of the same State: its State comes first, its County next.
    EXPECT_EQ(cell(pref), QPoint(0, 1));
    typeCell(pref, QStringLiteral("mo"));
    typeCell(pref, QStringLiteral("greene"));
    EXPECT_EQ(cell(pref), QPoint(2, 1)); // on past the held columns, to the State ID
    EXPECT_EQ(lines(), (QStringList{"MO/", "MO/GREENE"}));
    EXPECT_EQ(prompts.pending(), 0);

    // The whole State again, left without its County: the line is kept.
    pref->cmdAdd->click();
    typeCell(pref, QStringLiteral("mo"));
    prompts.answer(lm::vbOK);
    goTo(pref, 0, 4);
    EXPECT_EQ(prompts.last().text, prefs::TaxLineClashText());
    EXPECT_EQ(cell(pref), QPoint(1, 2));
    typeCell(pref, QStringLiteral("Greene")); // the same County, whatever the case
    prompts.answer(lm::vbOK);
    goTo(pref, 0, 4);
    EXPECT_EQ(cell(pref), QPoint(1, 2));
    prompts.answer(lm::vbOK);
    pref->cmdDone->click(); // nor can the screen be left with it
    EXPECT_TRUE(lm::IsLoaded<frmPref>());
    EXPECT_EQ(cell(pref), QPoint(1, 2));
    goTo(pref, 2, 1);
    typeCell(pref, QStringLiteral("jasper"));
    goTo(pref, 0, 4);
    EXPECT_EQ(lines(), (QStringList{"MO/", "MO/GREENE", "MO/JASPER"}));
    EXPECT_EQ(prompts.pending(), 0);

    goTo(pref, 0, 2);
    pref->cmdDelete->click();
    EXPECT_EQ(lines(), (QStringList{"MO/GREENE", "MO/JASPER"}));
    pref->cmdDelete->click();
    pref->cmdDelete->click();
    EXPECT_TRUE(lines().isEmpty());
    pref->cmdDelete->click(); // nothing left: nothing happens
    EXPECT_EQ(prompts.pending(), 0);
}

// The window's close box checks the line being typed as Esc and Done do: a
// line that repeats another's State and County keeps the screen open on its
// County, whether it was entered or is still being typed.
TEST_F(TaxTableTest, TheCloseBoxKeepsTheScreenOpenOnALineThatRepeatsAnother)
{
    auto* pref = openTaxes();
    pref->cmdAdd->click();
    prompts.answer(lm::vbOK); // the county notice
    typeCell(pref, QStringLiteral("mo"));
    pref->cmdAdd->click();
    typeCell(pref, QStringLiteral("mo")); // half a line: the whole State again
    ASSERT_EQ(cell(pref), QPoint(1, 1));
    prompts.answer(lm::vbOK);
    EXPECT_FALSE(pref->close());
    EXPECT_EQ(prompts.last().text, prefs::TaxLineClashText());
    EXPECT_TRUE(lm::IsLoaded<frmPref>());
    EXPECT_TRUE(pref->isVisible());
    EXPECT_EQ(cell(pref), QPoint(1, 1));
    typeCell(pref, QStringLiteral("greene"));

    // A County still in its cell counts as typed.
    pref->cmdAdd->click();
    typeCell(pref, QStringLiteral("mo"));
    pref->dbgTaxesHeld->edit(pref->dbgTaxes->currentIndex());
    auto* open = qobject_cast<QLineEdit*>(pref->dbgTaxesHeld->indexWidget(pref->dbgTaxes->currentIndex()));
    ASSERT_NE(open, nullptr);
    QTest::keyClicks(open, QStringLiteral("greene"));
    prompts.answer(lm::vbOK);
    EXPECT_FALSE(pref->close());
    EXPECT_EQ(prompts.last().text, prefs::TaxLineClashText());
    EXPECT_TRUE(lm::IsLoaded<frmPref>());
    EXPECT_EQ(cell(pref), QPoint(1, 2));
    typeCell(pref, QStringLiteral("jasper"));
    EXPECT_TRUE(pref->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(lm::IsLoaded<frmPref>());
    EXPECT_EQ(lines(), (QStringList{"MO/", "MO/GREENE", "MO/JASPER"}));
    EXPECT_EQ(prompts.pending(), 0);
}

// 4.225% of 5,825.00 is 246.10625 (4.22% would give 245.815).
TEST_F(TaxTableTest, ARateKeepsItsThirdDecimalAndTheDealIsTaxedOnIt)
{
    auto* pref = openTaxes();
    pref->cmdAdd->click();
    prompts.answer(lm::vbOK); // the county notice
    typeCell(pref, QStringLiteral("mo"));
    struct Case {
        int column;
        const char* typed;
        double stored;
        const char* field;
    } cases[] = {
        {4, "4.225", 4.225, "SellRate"},
        {5, "1.0625", 1.0625, "LahRate"},
        {15, "0.5", 0.5, "Rate2"},
        {14, "12.5", 12.5, "FlatRate"},
    };
    for (const Case& c : cases) {
        goTo(pref, 0, c.column);
        typeCell(pref, QString::fromLatin1(c.typed));
        auto db = lm::Database::open(data.sysDb());
        EXPECT_DOUBLE_EQ(
            db->query(QStringLiteral("SELECT [%1] FROM [Taxes]").arg(QLatin1String(c.field))).rows.at(0).value(0).toDouble(),
            c.stored)
            << c.field;
        const auto* shown = static_cast<QStyledItemDelegate*>(pref->dbgTaxes->itemDelegate());
        EXPECT_EQ(shown->displayText(pref->dbgTaxes->model()->index(0, c.column).data(), pref->locale()),
                  QString::fromLatin1(c.typed))
            << c.field;
    }
    // Shown again on the next opening as typed.
    pref->cmdDone->click();
    pref = openTaxes();
    goTo(pref, 0, 4);
    pref->dbgTaxes->edit(pref->dbgTaxes->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(pref->dbgTaxes->indexWidget(pref->dbgTaxes->currentIndex()));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("4.225"));

    // Only the sell price rate, the flat tax and the local tax apply to a bare
    // price, and the line's total is rounded to cents once:
    // 5,825.00 x 4.225% = 246.10625, x 0.5% = 29.125, plus the flat 12.50:
    // 287.73125 -> 287.73 (at 4.22%: 287.44).
    deals::DbTaxSource source(lm::Database::open(data.sysDb()), lm::Database::open(data.mainDb()));
    deals::TaxContext ctx{&source, {QStringLiteral("MO"), QString()}};
    deals::TaxableAmounts price;
    price.sellingPrice = 5825.00;
    EXPECT_EQ(deals::RetailTax(QString(), price, ctx), lm::Currency::fromText(QStringLiteral("287.73")));
}

// One Tab moves one cell, across the split between the held State and County
// and the other columns, both ways, whether the cell is being typed in or not.
// Another workstation deletes the tax line the grid shows and adds another,
// which SQLite puts at the freed place: a rate typed into the grid's line
// writes nothing and Remove Tax Line removes nothing there; the user is told
// and the grid shows the lines as stored.
TEST_F(TaxTableTest, ALineGoneFromItsPlaceIsNeitherWrittenNorRemoved)
{
    lmbas::InstallErrorPolicy();
    auto db = lm::Database::open(data.sysDb());
    db->execute("INSERT INTO [Taxes] ([State], [County], [SellRate]) VALUES ('MO', 'GREENE', 4.225), ('MO', 'JASPER', 4.5)");
    const auto other = [this](const char* sql) { lmtest::OtherWorkstation(data.sysDb(), QString::fromUtf8(sql)); };
    const auto rates = [&db] {
        QStringList out;
        for (const QVariantList& r :
             db->query("SELECT rowid, [State], [County], [SellRate] FROM [Taxes] ORDER BY rowid").rows)
            out << QStringLiteral("%1 %2/%3 %4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
        return out;
    };
    auto* pref = openTaxes();
    other("DELETE FROM [Taxes] WHERE [County] = 'JASPER'; "
          "INSERT INTO [Taxes] ([State], [County], [SellRate]) VALUES ('KS', 'CHEROKEE', 6.5)");
    ASSERT_EQ(rates(), (QStringList{"1 MO/GREENE 4.225", "2 KS/CHEROKEE 6.5"}));

    goTo(pref, 1, 4);
    prompts.answer(lm::vbOK);
    typeCell(pref, QStringLiteral("5"));
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Record Deleted"));
    EXPECT_EQ(rates(), (QStringList{"1 MO/GREENE 4.225", "2 KS/CHEROKEE 6.5"}));
    EXPECT_EQ(pref->dbgTaxes->model()->index(1, 1).data().toString(), QStringLiteral("CHEROKEE"));

    other("DELETE FROM [Taxes] WHERE [County] = 'CHEROKEE'; "
          "INSERT INTO [Taxes] ([State], [County], [SellRate]) VALUES ('AR', 'BENTON', 6.5)");
    goTo(pref, 1, 4);
    prompts.answer(lm::vbOK);
    pref->cmdDelete->click();
    ASSERT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Record Deleted"));
    EXPECT_EQ(rates(), (QStringList{"1 MO/GREENE 4.225", "2 AR/BENTON 6.5"}));
    EXPECT_EQ(pref->dbgTaxes->model()->index(1, 1).data().toString(), QStringLiteral("BENTON"));
    EXPECT_EQ(prompts.pending(), 0);
}

// A rate typed into a tax line another workstation deleted, the cell left in
// each way the keys and the mouse allow, with message boxes that run modal as
// the program's do: the refusal is told once and the other line stays; a
// screen still open afterwards closes at the next ✕ with nothing more told.
// Esc drops what was typed: there is nothing to refuse.
TEST_F(TaxTableTest, ALineGoneFromItsPlaceIsToldOnceHoweverItsCellIsLeft)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    auto db = lm::Database::open(data.sysDb());
    const auto other = [this](const char* sql) { lmtest::OtherWorkstation(data.sysDb(), QString::fromUtf8(sql)); };
    using lmtest::CellLeave;
    for (const lmtest::CellLeaveCase& w : lmtest::CellLeaves()) {
        SCOPED_TRACE(w.name);
        db->execute("DELETE FROM [Taxes]");
        db->execute("INSERT INTO [Taxes] ([State], [County], [SellRate]) VALUES ('MO', 'GREENE', 4.225), ('MO', 'JASPER', 4.5)");
        QPointer<frmPref> pref = openTaxes();
        QApplication::setActiveWindow(pref);
        ASSERT_TRUE(QTest::qWaitForWindowActive(pref));
        other("DELETE FROM [Taxes] WHERE [County] = 'JASPER'; "
              "INSERT INTO [Taxes] ([State], [County], [SellRate]) VALUES ('KS', 'CHEROKEE', 6.5)");
        notices.clear();
        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        goTo(pref, 1, 4);
        pref->dbgTaxes->setFocus();
        pref->dbgTaxes->edit(pref->dbgTaxes->currentIndex());
        auto* box = qobject_cast<QLineEdit*>(pref->dbgTaxes->indexWidget(pref->dbgTaxes->currentIndex()));
        ASSERT_NE(box, nullptr);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("5"));
        switch (w.way) {
        case CellLeave::Tab: QTest::keyClick(box, Qt::Key_Tab); break;
        case CellLeave::Enter: QTest::keyClick(box, Qt::Key_Return); break;
        case CellLeave::ClickAway: QTest::mouseClick(pref->tabPref->tabBar(), Qt::LeftButton); box->clearFocus(); break;
        case CellLeave::Esc: QTest::keyClick(box, Qt::Key_Escape); break;
        case CellLeave::CloseBox: pref->close(); break;
        }
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(notices.messages().size(), w.told) << notices.messages().join(u'|').toStdString();
        for (const lm::PromptRecord& shown : notices.shown())
            EXPECT_EQ(shown.title, QStringLiteral("Record Deleted"));
        EXPECT_EQ(db->scalar("SELECT [SellRate] FROM [Taxes] WHERE [County] = 'CHEROKEE'").toDouble(), 6.5);
        const auto told = notices.shown().size();
        if (pref && pref->isVisible()) {
            pref->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(!pref || !pref->isVisible());
        }
        EXPECT_EQ(notices.shown().size(), told);
        if (pref)
            lm::Unload(pref.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    notices.clear();
}

TEST_F(TaxTableTest, OneTabMovesOneCellAcrossTheHeldColumns)
{
    auto* pref = openTaxes();
    pref->cmdAdd->click();
    prompts.answer(lm::vbOK); // the county notice
    typeCell(pref, QStringLiteral("mo"));
    ASSERT_EQ(cell(pref), QPoint(1, 0));
    // Where the keys go: the open cell, else the grid that shows the current one.
    const auto keysAt = [pref]() -> QWidget* {
        for (QTableView* view : {static_cast<QTableView*>(pref->dbgTaxesHeld), static_cast<QTableView*>(pref->dbgTaxes)})
            if (QWidget* editor = view->indexWidget(view->currentIndex()))
                return editor;
        return pref->dbgTaxes->currentIndex().column() <= 1 ? static_cast<QWidget*>(pref->dbgTaxesHeld)
                                                             : static_cast<QWidget*>(pref->dbgTaxes);
    };
    ASSERT_TRUE(qobject_cast<QLineEdit*>(keysAt())) << "Enter opened the County";
    QTest::keyClick(keysAt(), Qt::Key_Tab);
    EXPECT_EQ(cell(pref), QPoint(2, 0));
    typeCell(pref, QStringLiteral("st-77"));
    EXPECT_EQ(lm::Database::open(data.sysDb())->scalar(QStringLiteral("SELECT [StateID] FROM [Taxes]")).toString(),
              QStringLiteral("ST-77"));

    const struct {
        QPoint from;
        bool back;
        QPoint to;
    } moves[] = {
        {{1, 0}, false, {2, 0}},
        {{2, 0}, true, {1, 0}},
        {{1, 0}, true, {0, 0}},
        {{0, 0}, false, {1, 0}},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.from.x() << (m.back ? " Shift+Tab" : " Tab"));
        if (qobject_cast<QLineEdit*>(keysAt()))
            QTest::keyClick(keysAt(), Qt::Key_Escape); // the cell the last move opened
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        goTo(pref, m.from.y(), m.from.x());
        QTest::keyClick(keysAt(), m.back ? Qt::Key_Backtab : Qt::Key_Tab, m.back ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(cell(pref), m.to);
    }
}

TEST_F(TaxTableTest, TheSplitterHoldsStateAndCountyInView)
{
    auto* pref = open();
    EXPECT_TRUE(pref->chkSplitter->isChecked()); // on when never stored
    EXPECT_FALSE(pref->dbgTaxesHeld->isHidden());
    EXPECT_TRUE(pref->dbgTaxes->isColumnHidden(0));
    EXPECT_FALSE(pref->dbgTaxesHeld->isColumnHidden(1));
    EXPECT_TRUE(pref->dbgTaxesHeld->isColumnHidden(2));
    pref->chkSplitter->click();
    EXPECT_TRUE(pref->dbgTaxesHeld->isHidden());
    EXPECT_FALSE(pref->dbgTaxes->isColumnHidden(0));
}

// ---- the General tab's rules

TEST(PrefsRules, DriveListsLeaveTheSystemDriveOutOfTheFormsList)
{
    const QList<lm::Volume> volumes = {{QStringLiteral("/"), QStringLiteral("/"), {}, lm::DriveFixed},
                                       {QStringLiteral("/mnt/office"), QStringLiteral("/mnt/office"), {}, lm::DriveNetwork},
                                       {QStringLiteral("/run/ram"), QStringLiteral("/run/ram"), {}, lm::DriveRamDisk},
                                       {QStringLiteral("/media/usb"), QStringLiteral("/media/usb"), {}, lm::DriveRemovable}};
    const prefs::DriveLists lists = prefs::MakeDriveLists(volumes, {"A:", "E:"});
    EXPECT_EQ(lists.forms, (QStringList{"/mnt/office", "/run/ram", "/media/usb"}));
    // The mapped drive names and removable media; never the system's disk.
    EXPECT_EQ(lists.backup, (QStringList{"a:", "e:", "/media/usb"}));

    struct Case {
        const char* drive;
        const char* chosen;
        const char* shown;
    };
    for (const Case& c : {Case{"/media/usb", "/media/usb/backups", "/backups"}, Case{"/media/usb", "", ""},
                          Case{"/", "/home/dealer", "/home/dealer"}, Case{"/media/usb", "/elsewhere", "/elsewhere"}}) {
        EXPECT_EQ(prefs::FolderOnDrive(QString::fromLatin1(c.drive), QString::fromLatin1(c.chosen)),
                  QString::fromLatin1(c.shown))
            << c.chosen;
    }
    EXPECT_EQ(prefs::DrivePath(QStringLiteral("/media/usb"), QStringLiteral("/backups")),
              QStringLiteral("/media/usb/backups"));
}

TEST_F(PrefsTest, ABackupDriveChoiceSetsClearDisksAndTheFolder)
{
    lm::FixedVolumeList volumes({{QStringLiteral("/"), QStringLiteral("/"), {}, lm::DriveFixed},
                                 {QStringLiteral("/media/usb"), QStringLiteral("/media/usb"), {}, lm::DriveRemovable}});
    lm::setVolumeList(&volumes);
    set("Options", "Backup Drive", QStringLiteral("/media/usb"));
    set("Options", "Backup Path", QStringLiteral("/backups"));
    lm::mounter().assign(QStringLiteral("a:"), dir.filePath(QStringLiteral("backups")));
    auto* pref = open();
    EXPECT_EQ(pref->cboDrive->count(), 2); // the stored "a:" and the removable drive
    EXPECT_EQ(pref->cboBU->count(), 2);    // the mapped "a:" and the removable drive
    pref->cboBU->setCurrentText(QStringLiteral("a:"));
    ASSERT_EQ(pref->cboBU->currentText(), QStringLiteral("a:"));
    emit pref->cboBU->activated(pref->cboBU->currentIndex());
    EXPECT_FALSE(pref->chkOptions(prefs::ClearDisks)->isEnabled());
    EXPECT_FALSE(pref->chkOptions(prefs::ClearDisks)->isChecked());
    EXPECT_EQ(pref->labPath->text(), QString()); // another drive: the folder goes

    pref->labPath->setText(QStringLiteral("/backups"));
    pref->cboBU->setCurrentText(QStringLiteral("/media/usb"));
    emit pref->cboBU->activated(pref->cboBU->currentIndex());
    EXPECT_TRUE(pref->chkOptions(prefs::ClearDisks)->isEnabled());
    EXPECT_EQ(pref->labPath->text(), QStringLiteral("/backups"));
    lm::setVolumeList(nullptr);
}

// On a new installation the backup drive "a:" stands for a folder that is
// not there yet: the chooser opens on that folder, a folder chosen in it is
// the one the backup writes to, and Cancel leaves the folder as it was.
TEST_F(PrefsTest, TheBackupFolderIsChosenOnTheMappedFolderOfANewInstallation)
{
    const QString mapped = dir.filePath(QStringLiteral("Lotmark Backups"));
    lm::mounter().assign(QStringLiteral("A:"), mapped); // as the first start maps it
    ASSERT_FALSE(QFileInfo::exists(mapped));
    auto* pref = open();
    ASSERT_EQ(pref->cboBU->currentText(), QStringLiteral("a:"));
    ASSERT_EQ(pref->labPath->text(), QString());

    // Acts in the chooser once it stands on its start folder.
    QString startedOn;
    auto inChooser = [&](std::function<void(frmBrowse*)> act) {
        auto* poll = new QTimer(pref);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, pref, [&startedOn, poll, act] {
            if (!lm::IsLoaded<frmBrowse>())
                return;
            auto* chooser = lm::Form<frmBrowse>();
            if (!chooser->isVisible() || !chooser->Dir1->currentIndex().isValid())
                return;
            poll->stop();
            poll->deleteLater();
            startedOn = chooser->Dir1Path();
            act(chooser);
        });
        poll->start();
    };
    QDir().mkpath(mapped + QStringLiteral("/weekly"));
    inChooser([&](frmBrowse* chooser) {
        auto* folders = qobject_cast<QFileSystemModel*>(chooser->Dir1->model());
        chooser->Dir1->setCurrentIndex(folders->index(mapped + QStringLiteral("/weekly")));
        chooser->cmdDone(0)->click();
    });
    pref->labPath_Click();
    EXPECT_EQ(startedOn, mapped);
    EXPECT_EQ(pref->labPath->text(), QStringLiteral("/weekly"));
    EXPECT_EQ(prompts.shown().size(), 0); // no "Path not found"

    inChooser([](frmBrowse* chooser) { chooser->cmdDone(1)->click(); });
    pref->labPath_Click();
    EXPECT_EQ(startedOn, mapped + QStringLiteral("/weekly"));
    EXPECT_EQ(pref->labPath->text(), QStringLiteral("/weekly"));

    // The folder gone: Cancel in the error box keeps it too.
    QDir(mapped + QStringLiteral("/weekly")).removeRecursively();
    prompts.answer(lm::vbCancel);
    pref->labPath_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Path not found: ") + mapped + QStringLiteral("/weekly"));
    EXPECT_EQ(pref->labPath->text(), QStringLiteral("/weekly"));

    QDir().mkpath(mapped + QStringLiteral("/weekly"));
    pref->cmdDone->click();
    EXPECT_EQ(get("Options", "Backup Drive"), QStringLiteral("a:"));
    EXPECT_EQ(get("Options", "Backup Path"), QStringLiteral("/weekly"));
    // Where the backup screen writes: the drive and folder as stored.
    EXPECT_EQ(maint::DriveFolder(QStringLiteral("a:/weekly")), mapped + QStringLiteral("/weekly"));
}

TEST_F(PrefsTest, ResettingOneTimeMessagesShowsThemAgain)
{
    set("Messages", "1", QStringLiteral("1"));
    set("Messages", "2", QStringLiteral("1"));
    prompts.answer(lm::vbOK);
    open()->Command2->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("All one time system messages have been reset!"));
    EXPECT_EQ(get("Messages", "1"), QStringLiteral("0"));
    EXPECT_EQ(get("Messages", "2"), QStringLiteral("0"));
}

// ---- the error log box

TEST(PrefsErrorLog, EntriesAreCondensedIntoOneFieldSeparatedText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fserror.log"));
    const QStringList log = {
        "01/05/2024 10:11:12  Error trapped", "Category: Database", "  Source: Lotmark", "Module: PREF.FRM",
        "Procedure: cmdDone_Click", "Line Number: 0", "Error No.: 3022", "Description: duplicate", "Call stack: x",
        "", "01/06/2024 08:00:00  Error trapped", "source: small letters do not count", "Error No.: 5",
        "01/07/2024 09:30:00  Error trapped", "Description: third"};
    ASSERT_TRUE(lm::WriteLatin1Lines(path, log));
    const QChar s = lmbas::FieldSep;
    const QString expected = QStringLiteral("Error Block:  01/05/2024 10:11:12") + s + "Category: Database" + s
                             + "Source: Lotmark" + s + "Module: PREF.FRM" + s + "Procedure: cmdDone_Click" + s
                             + "Line Number: 0" + s + "Error No.: 3022" + s + "Description: duplicate" + s
                             + "Error Block:  01/06/2024 08:00:00" + s + s + "Error No.: 5" + s
                             + "Error Block:  01/07/2024 09:30:00" + s + "Description: third" + s;
    EXPECT_EQ(prefs::ErrorLogSTR(path), expected);
    EXPECT_EQ(prefs::ErrorLogSTR(dir.filePath(QStringLiteral("none.log"))), QString());
    EXPECT_EQ(prefs::LogSizeText(1234), QStringLiteral(" 1234"));
}

TEST_F(PrefsTest, StartLogEmptiesTheLogAndTheMarkLastsForTheRun)
{
    const QString log = dir.filePath(QStringLiteral("program/fserror.log"));
    ASSERT_TRUE(lm::WriteLatin1Lines(log, {QStringLiteral("old")}));
    auto* pref = open();
    EXPECT_EQ(pref->panELog->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(pref->cmdLogSend->isEnabled());
    pref->cmdLogStart(2)->click();
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(pref->panELog->text(), QStringLiteral("Tracking Initiated"));
    pref->cmdDone->click();
    EXPECT_EQ(open()->panELog->text(), QStringLiteral("Tracking Initiated"));
    lmbas::ErrorLogStarted = false;
}

} // namespace

namespace {

TEST_F(PrefsTest, PreferencesScreenshotOfEachTab)
{
    {
        auto db = lm::Database::open(data.sysDb());
        db->execute(QStringLiteral("INSERT INTO [Taxes] ([State], [County], [StateID], [SellRate], [WarrRate], "
                                "[TitleRate], [Rate2], [Text1], [Allow]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {"MO", QVariant(), "MO-DOR", 4.225, 4.225, 0, 0, "", -1});
        db->execute(QStringLiteral("INSERT INTO [Taxes] ([State], [County], [StateID], [SellRate], [WarrRate], "
                                "[TitleRate], [Rate2], [Text1], [Allow]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {"MO", "GREENE", "MO-DOR", 4.225, 4.225, 0, 1.25, "2000", -1});
        db->execute(QStringLiteral("INSERT INTO [Taxes] ([State], [County], [StateID], [SellRate], [WarrRate], "
                                "[TitleRate], [Rate2], [Text1], [Allow]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {"KS", QVariant(), "KS-DOR", 6.5, 0, 0, 0, "", -1});
    }
    QListWidget reports;
    reports.setSelectionMode(QAbstractItemView::MultiSelection);
    reports.addItems({QStringLiteral("bos.rep"), QStringLiteral("buyguide.rep")});
    reports.item(0)->setSelected(true);
    prompts.answer(lm::vbOK);
    lmbas::SaveUserProfile(QStringLiteral("3"), QStringLiteral("TYLER BROOKS"), QStringLiteral("SALES1"),
                           QStringLiteral("021111111111110"), &reports);
    auto* pref = open();
    lm::test::SaveScreenshot(pref, QStringLiteral("preferences-general"));
    pref->tabPref->setCurrentIndex(frmPref::Taxes);
    lm::test::SaveScreenshot(pref, QStringLiteral("preferences-taxes"));
    pref->tabPref->setCurrentIndex(frmPref::Security);
    EXPECT_EQ(pref->optRights(1)->currentText(), QStringLiteral("Read Only"));
    lm::test::SaveScreenshot(pref, QStringLiteral("preferences-security"));
    pref->tabSecurity->setCurrentIndex(3);
    lm::test::SaveScreenshot(pref, QStringLiteral("preferences-security-reports"));
}

} // namespace

// Enter on the focused Done closes the screen; it does not press the
// screen's first button, the support log's Start, which empties the error log.
TEST_F(PrefsTest, EnterOnTheFocusedDoneClosesTheScreen)
{
    auto* pref = open();
    pref->show();
    QApplication::setActiveWindow(pref);
    ASSERT_TRUE(QTest::qWaitForWindowActive(pref));
    pref->cmdDone->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pref->cmdDone, Qt::Key_Return);
    EXPECT_FALSE(lm::IsLoaded<frmPref>());
    EXPECT_FALSE(lmbas::ErrorLogStarted);
}

// The employee list is one stop for Tab: Tab and Shift+Tab leave it at once
// for the profile's boxes, the employee chosen stays, nothing is told.
TEST_F(PrefsTest, TabLeavesTheEmployeeListWithoutChangingTheEmployee)
{
    auto* pref = open();
    pref->show();
    QApplication::setActiveWindow(pref);
    prompts.answer(lm::vbOK);
    pref->tabPref->setCurrentIndex(frmPref::Security);
    const QString user = pref->txtUser->text();
    const qsizetype told = prompts.shown().size();
    for (const bool forward : {true, false}) {
        pref->dbgList->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        QTest::keyClick(pref->dbgList, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(now && now != pref->dbgList && !pref->dbgList->isAncestorOf(now)) << forward;
    }
    pref->dbgList->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 3 && QApplication::focusWidget() != pref->txtUser; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(QApplication::focusWidget(), pref->txtUser) << reached.join(' ').toStdString();
    EXPECT_EQ(pref->txtUser->text(), user);
    EXPECT_EQ(prompts.shown().size(), told);
}

// Each rate of a tax line reached by Tab from the cell before it, then a key
// or the wheel that goes to another line, the rate typed over, or a figure
// pasted or typed that no rate is (below zero, twenty nines, 1e308): after
// Done, only the rate typed over has changed, and each refusal was told once.
TEST_F(TaxTableTest, RatesChangeOnlyByTyping)
{
    auto db = lm::Database::open(data.sysDb());
    const char* const rates[] = {"SellRate", "LahRate", "WarrRate", "AdminRate", "TitleRate", "UCCRate",
                                 "VSIRate",  "OtherRate", "Rate1",  "GapRate",   "FlatRate",  "Rate2"};
    for (int i = 0; i < int(std::size(rates)); ++i) {
        const int column = 4 + i;
        for (const lmtest::CellMoveCase& m : lmtest::CellMoves()) {
            SCOPED_TRACE(std::string(rates[i]) + ", " + m.name);
            const bool refused = lmtest::RefusedMove(m.move);
            if (refused)
                prompts.answer(lm::vbOK);
            const qsizetype told = prompts.shown().size();
            db->execute("DELETE FROM [Taxes]");
            db->execute(QStringLiteral("INSERT INTO [Taxes] ([State], [County], [%1]) VALUES ('MO', 'GREENE', 4.225), "
                                       "('MO', 'JASPER', 4.5), ('MO', 'NEWTON', 4.75)")
                            .arg(QLatin1String(rates[i])));
            QPointer<frmPref> pref = openTaxes();
            QApplication::setActiveWindow(pref);
            QWidget* editor = lmtest::TabInto(pref->dbgTaxes, pref->dbgTaxes->model()->index(1, column - 1));
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(pref->dbgTaxes->currentIndex().column(), column);
            const QString caption = pref->dbgTaxes->model()->headerData(column, Qt::Horizontal).toString();
            lmtest::MoveInCell(editor, m.move, QStringLiteral("5.125"));
            lmtest::ClickOn(pref->cmdDone);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (pref && pref->isVisible())
                pref->close();
            QStringList stored;
            for (const QVariantList& r :
                 db->query(QStringLiteral("SELECT [%1] FROM [Taxes] ORDER BY rowid").arg(QLatin1String(rates[i]))).rows)
                stored << QString::number(r[0].toDouble());
            EXPECT_EQ(stored, (QStringList{"4.225", m.move == lmtest::CellMove::TypeOver ? "5.125" : "4.5", "4.75"}));
            if (refused) {
                const bool flat = QLatin1String(rates[i]) == QLatin1String("FlatRate");
                ASSERT_EQ(prompts.shown().size(), told + 1);
                EXPECT_EQ(prompts.last().text, flat ? QStringLiteral("Flat Tax$ must be a figure from 0 to 99,999,999.99.")
                                                    : caption + " must be a figure from 0 to 999.9999.");
                EXPECT_EQ(prompts.pending(), 0);
            } else {
                EXPECT_EQ(prompts.shown().size(), told);
            }
        }
    }
}

// The tax table open on both programs: MO GREENE 4.225 (place 1) and MO
// JASPER 4.5 (place 2, the table's highest). The other program deletes
// JASPER and adds KS CHEROKEE 6.5, at place 2, through its own Preferences.
// The test's program, still showing JASPER, double-clicks its Sell Rate,
// Ctrl+A, types 9.75 and leaves the cell by Enter, Tab or a click away:
// "Record Deleted" once, neither line changed, no cell in edit.
TEST_F(TaxTableTest, ARateTypedOnALineTheOtherProgramDeletedLandsInNoLine)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    auto db = lm::Database::open(data.sysDb());
    const auto stored = [&db] { return storedLines(*db); };
    const QStringList after = {"1:MO/GREENE:4.225", "2:KS/CHEROKEE:6.5"};
    for (const lmtest::RowLeaveCase& w : lmtest::RowLeaves()) {
        SCOPED_TRACE(w.name);
        db->execute("DELETE FROM [Taxes]");
        db->execute("INSERT INTO [Taxes] (rowid, [State], [County], [SellRate]) VALUES (1, 'MO', 'GREENE', 4.225), "
                    "(2, 'MO', 'JASPER', 4.5)");
        notices.clear();
        QPointer<frmPref> pref = openTaxes();
        QApplication::setActiveWindow(pref);
        ASSERT_TRUE(QTest::qWaitForWindowActive(pref));
        lm::DataGrid* grid = pref->dbgTaxes;
        goTo(pref, 0, 4);
        grid->setFocus();

        lmtest::OtherProgram other("other-tax-line",
                                   {data.path(), "JASPER", "ks", "cherokee", "6.5", QString::number(server->LocalPort())});
        ASSERT_TRUE(other.turn()); // its Preferences on the tax table
        ASSERT_TRUE(other.turn()); // JASPER deleted, CHEROKEE added
        EXPECT_EQ(other.seen("titles"), "NOTICE");
        EXPECT_TRUE(other.end());
        // The server keeps one link per address, and the other program came
        // from this one's: link again.
        tcp.close();
        ASSERT_TRUE(tcp.open(QStringLiteral("127.0.0.1"), server->LocalPort(), 5000));
        ASSERT_EQ(stored(), after);

        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        ASSERT_TRUE(lmtest::TypeIntoShownRow(grid, 1, 4, QStringLiteral("9.75"), w.leave));
        lmtest::ExpectToldGoneOnce(notices.shown());
        EXPECT_EQ(stored(), after);
        ASSERT_TRUE(pref);
        EXPECT_FALSE(lmtest::CellInEdit(grid));
        QStringList shown; // read again
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            shown << grid->model()->index(r, 1).data().toString();
        EXPECT_EQ(shown, (QStringList{"GREENE", "CHEROKEE"}));
        pref->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    notices.clear();
}

// As above, the cell brought to JASPER by the keys: GREENE's Credit
// Trade-In clicked, Tab to its Sell Rate, then Down (onto JASPER, the last
// line shown; with MO NEWTON below it, at place 3, CHEROKEE takes place 4),
// Page Down or Ctrl+End (Left then to the Sell Rate), 9.75 typed and Enter:
// "Record Deleted" once, no line changed, no cell in edit and none current.
// Where the other adds MO JASPER 4.5 again, the new line takes place 2 with
// JASPER's state, county and Sell Rate: only its Title Rate (JASPER's 1,
// the new line's none) tells it from JASPER. The user then types 99.99 and
// Enter, 12052026 and Enter before picking a cell: none of it reaches a line.
TEST_F(TaxTableTest, ARateTypedAfterTheKeysTookTheCellToALineTheOtherProgramDeletedLandsInNoLine)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    auto db = lm::Database::open(data.sysDb());
    const auto stored = [&db] { return storedLines(*db); };
    for (const lmtest::RowArriveCase& w : lmtest::RowArrivals()) {
        SCOPED_TRACE(w.name);
        db->execute("DELETE FROM [Taxes]");
        db->execute("INSERT INTO [Taxes] (rowid, [State], [County], [SellRate], [TitleRate]) VALUES "
                    "(1, 'MO', 'GREENE', 4.225, 0), (2, 'MO', 'JASPER', 4.5, 1)");
        if (!w.last)
            db->execute("INSERT INTO [Taxes] (rowid, [State], [County], [SellRate]) VALUES (3, 'MO', 'NEWTON', 4.5)");
        const QStringList after = w.sameOwner ? QStringList{"1:MO/GREENE:4.225", "2:MO/JASPER:4.5"}
                                  : w.last    ? QStringList{"1:MO/GREENE:4.225", "2:KS/CHEROKEE:6.5"}
                                              : QStringList{"1:MO/GREENE:4.225", "3:MO/NEWTON:4.5", "4:KS/CHEROKEE:6.5"};
        const QStringList taker = w.sameOwner ? QStringList{"mo", "jasper", "4.5"} : QStringList{"ks", "cherokee", "6.5"};
        notices.clear();
        QPointer<frmPref> pref = openTaxes();
        QApplication::setActiveWindow(pref);
        ASSERT_TRUE(QTest::qWaitForWindowActive(pref));
        lm::DataGrid* grid = pref->dbgTaxes;
        ASSERT_EQ(grid->model()->index(1, 1).data().toString(), "JASPER");
        if (w.another)
            lmtest::StartOnAnotherRow(grid, 0, 4);

        lmtest::OtherProgram other("other-tax-line",
                                   QStringList{data.path(), "JASPER"} + taker + QStringList{QString::number(server->LocalPort())});
        ASSERT_TRUE(other.turn()); // its Preferences on the tax table
        ASSERT_TRUE(other.turn()); // JASPER deleted, a line added
        EXPECT_TRUE(other.end());
        // The server keeps one link per address, and the other program came
        // from this one's: link again.
        tcp.close();
        ASSERT_TRUE(tcp.open(QStringLiteral("127.0.0.1"), server->LocalPort(), 5000));
        ASSERT_EQ(stored(), after);

        for (int i = 0; i < 3; ++i)
            notices.answer(lm::vbOK);
        lmtest::ArriveAndType(grid, 0, 4, w.way, QStringLiteral("9.75"));
        lmtest::ExpectToldGoneOnce(notices.shown());
        EXPECT_EQ(stored(), after);
        ASSERT_TRUE(pref);
        EXPECT_FALSE(lmtest::CellInEdit(grid));
        EXPECT_FALSE(grid->currentIndex().isValid());

        lmtest::TypeOnAfterTheNotice(grid);
        EXPECT_EQ(notices.shown().size(), 1);
        EXPECT_EQ(stored(), after);
        ASSERT_TRUE(pref);
        EXPECT_FALSE(grid->currentIndex().isValid());
        pref->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    notices.clear();
}

// A line another workstation deleted and gave its place to another county:
// a click on its rate from another line, a double click, the rate typed and
// Enter. Told once; the rate lands in no line.
TEST_F(TaxTableTest, ARateTypedAfterADoubleClickOnALineGoneFromItsPlaceLandsInNoLine)
{
    lmtest::ModalBoxPrompter notices;
    lm::ScopedPrompter scoped(notices);
    lmbas::InstallErrorPolicy();
    auto db = lm::Database::open(data.sysDb());
    db->execute("DELETE FROM [Taxes]");
    db->execute("INSERT INTO [Taxes] ([State], [County], [SellRate]) VALUES ('MO', 'GREENE', 4.225), ('MO', 'JASPER', 4.5)");
    QPointer<frmPref> pref = openTaxes();
    QApplication::setActiveWindow(pref);
    ASSERT_TRUE(QTest::qWaitForWindowActive(pref));
    lmtest::OtherWorkstation(data.sysDb(), QStringLiteral("DELETE FROM [Taxes] WHERE [County] = 'JASPER'; "
                                                          "INSERT INTO [Taxes] ([State], [County], [SellRate]) VALUES ('KS', 'CHEROKEE', 6.5)"));
    notices.clear();
    for (int i = 0; i < 3; ++i)
        notices.answer(lm::vbOK);
    lm::DataGrid* grid = pref->dbgTaxes;
    goTo(pref, 0, 4);
    grid->setFocus();
    const QPoint at = grid->visualRect(grid->model()->index(1, 4)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        box->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9.75"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(notices.messages().size(), 1) << notices.messages().join(u'|').toStdString();
    for (const lm::PromptRecord& shown : notices.shown())
        EXPECT_EQ(shown.title, QStringLiteral("Record Deleted"));
    QStringList stored;
    for (const QVariantList& r : db->query("SELECT [County], [SellRate] FROM [Taxes] ORDER BY rowid").rows)
        stored << r[0].toString() + ":" + QString::number(r[1].toDouble());
    EXPECT_EQ(stored, (QStringList{"GREENE:4.225", "CHEROKEE:6.5"}));
    if (pref) {
        EXPECT_FALSE(lmtest::CellInEdit(grid));
        pref->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    notices.clear();
}
