// The main menu's pop-up menus, its balloons and the buttons' font and borders.
#include "platform/urlopener.h"
#include "shell/mainmenu.h"
#include "shell/mainmenu_items.h"
#include "shell/screens.h"
#include "shell/tech.h"
#include "screenshot.h"
#include "shell_env.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

using namespace shelltest;

namespace {

// Fixture for the main menu's pop-ups. Each test loads the shared shell data and routes URL
// opening into a recorder. Screens registered with fakeScreen log their name and whether the main
// menu form was still loaded when they opened.
class MenuPopupTest : public ShellEnv {
protected:
    // The order matters: the base environment comes first, then the shared shell data, then the
    // recording URL opener, so the web items record their URL instead of launching it.
    void SetUp() override
    {
        ShellEnv::SetUp();
        shell::LoadShared();
        lm::setUrlOpener(&urls);
    }
    void TearDown() override
    {
        // The registered screens are destroyed before the URL opener is reset and before the base
        // environment tears down.
        screens.clear();
        // Resetting to nullptr means nothing still points at the member urls once the fixture is
        // gone.
        lm::setUrlOpener(nullptr);
        ShellEnv::TearDown();
    }
    // A stand-in screen that notes whether the menu was still there when it opened.
    void fakeScreen(const QString& name)
    {
        // The lambda captures name by value and appends to opened and menuThereWhenOpened
        // together. The two lists therefore stay the same length, with one entry for each opening.
        screens.push_back(std::make_unique<shell::ScopedScreen>(name, [this, name] {
            opened << name;
            menuThereWhenOpened << lm::IsLoaded<frmMain>();
        }));
    }
    // Looks up an action by object name anywhere on the current main menu form, so an item can be
    // found whichever pop-up it belongs to. Plain char literals are converted from Latin-1.
    QAction* item(const char* name) { return lm::Form<frmMain>()->MenuItem(QString::fromLatin1(name)); }
    // Pops up the menu, triggers the item, then closes the pop-up only if the form is still
    // loaded. Some items unload the menu, and calling lm::Form after an unload would load a fresh
    // form (as the font test relies on).
    void choose(const char* menu, const char* name)
    {
        lm::Form<frmMain>()->PopUpMenu(QString::fromLatin1(menu));
        QAction* action = item(name);
        // Inside a void helper, ASSERT returns from choose only, not from the test. The streamed
        // name tells which item was missing.
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        if (lm::IsLoaded<frmMain>())
            lm::Form<frmMain>()->findChild<QMenu*>(QString::fromLatin1(menu))->close();
    }

    // Every URL handed to the opener is recorded here; the help test reads it through
    // urls.opened().
    lm::RecordingUrlOpener urls;
    // Stand-ins for the screens, for the life of the test.
    std::vector<std::unique_ptr<shell::ScopedScreen>> screens;
    // Names of the screens opened through registered callbacks, in order.
    QStringList opened;
    // For each entry of opened, whether frmMain was loaded at that moment.
    QList<bool> menuThereWhenOpened;
};

TEST_F(MenuPopupTest, ItemsWhoseScreensAreNotThereStayDisabledAndDoNothing)
{
    // Two screens taken out of the table stand for screens not built.
    shell::ScopedScreen noRepair(QStringLiteral("frmRepair"), {});
    // Both ScopedScreen objects have empty callbacks and live until the end of this test.
    shell::ScopedScreen noTech(QStringLiteral("frmTech"), {});
    auto* menu = lm::Form<frmMain>();
    menu->PopUpMenu(QStringLiteral("mnuUtil"));
    // Only the two removed screens' items are expected disabled.
    for (const char* off : {"mnuRepair", "mnuTech"})
        EXPECT_FALSE(item(off)->isEnabled()) << off;
    // Items from the help and utilities menus are mixed in this list, which works because item()
    // searches the whole form.
    for (const char* on : {"mnuNet", "mnuPref", "mnuRemind", "mnuForms", "mnuTip", "mnuAbout", "mnuContents", "mnuWeb",
                           "mnuSvrMsg", "mnuGive", "mnuDemo"})
        EXPECT_TRUE(item(on)->isEnabled()) << on;
    menu->mnuUtil->close();
    menu->PopUpMenu(QStringLiteral("mnuSupport"));
    EXPECT_TRUE(item("mnuEmail")->isEnabled());
    EXPECT_TRUE(item("mnuDownload")->isEnabled());
    EXPECT_TRUE(item("mnuInternet")->isEnabled());
    EXPECT_TRUE(item("mnuPhone")->isEnabled());
    menu->mnuSupport->close();

    // Even when reached by code, an item without its screen opens nothing.
    fakeScreen(QStringLiteral("frmNet")); // records what opens
    // The item is triggered directly, without the menu being popped up. The frmNet recording above
    // would catch any screen opened through a registered callback.
    item("mnuTech")->trigger();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(lm::IsLoaded<frmMain>());
}

TEST_F(MenuPopupTest, EachItemOpensItsScreenAfterOrWithoutUnloadingTheMenu)
{
    // menuStays is compared with whether frmMain was loaded when the screen opened.
    // putsBalloonAway is only checked for cases where the menu stays.
    struct Case {
        const char* menu;
        const char* item;
        const char* screen;
        bool menuStays;
        bool putsBalloonAway;
    };
    const Case cases[] = {
        {"mnuHelp", "mnuTip", "frmTip", true, false},
        {"mnuHelp", "mnuAbout", "frmAbout", false, true},
        {"mnuHelp", "mnuDemo", "frmCD", false, true},
        {"mnuUtil", "mnuNet", "frmNet", false, false},
        {"mnuUtil", "mnuPref", "frmPref", false, false},
        {"mnuUtil", "mnuRemind", "frmReminder", false, false},
        {"mnuUtil", "mnuLAH", "frmLAHRates", false, false},
        {"mnuUtil", "mnuForms", "frmFROpts", false, true},
        {"mnuUtil", "mnuSvrMsg", "frmSvrMsg", true, false},
        {"mnuSupport", "mnuEmail", "frmEmail", false, true},
    };
    for (const Case& c : cases) {
        // A new recording screen is pushed for each case; earlier ones stay in screens until
        // TearDown.
        fakeScreen(QString::fromLatin1(c.screen));
        opened.clear();
        menuThereWhenOpened.clear();
        // Setting 7 before every choice means an expected 3 or 0 afterwards proves the item itself
        // set the value. For example, mnuSvrMsg stays on the menu with putsBalloonAway false, so 0
        // is expected.
        lm::Form<frmMain>()->BalloonState = 7;
        choose(c.menu, c.item);
        // ASSERT ends the test on a wrong or missing opening, because menuThereWhenOpened.first()
        // on the next line needs at least one entry.
        ASSERT_EQ(opened, QStringList{QString::fromLatin1(c.screen)}) << c.item;
        EXPECT_EQ(menuThereWhenOpened.first(), c.menuStays) << c.item;
        if (c.menuStays) {
            EXPECT_EQ(lm::Form<frmMain>()->BalloonState, c.putsBalloonAway ? 3 : 0) << c.item;
        }
        // Runs the deleteLater deletions posted during this case before the next case gets its
        // form through lm::Form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(lmbas::CallerForm, QStringLiteral("frmMain")); // the network screen knows who opened it
    EXPECT_EQ(lmbas::ReturnCode, 200);                       // the CD screen's demo mode
    // Checked once after all cases: no override cursor is left set on the application.
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(MenuPopupTest, ARefusedRightShowsTheAccessMessageAndTheMenuStays)
{
    fakeScreen(QStringLiteral("frmPref"));
    fakeScreen(QStringLiteral("frmReminder"));
    // The same -1 that the toolbox test uses for security on, with both the preferences and
    // reminders rights at zero.
    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.Preferences = 0;
    lmbas::CurrentUser.Reminders = 0;
    // Two OK answers are queued, one for each refused item; the check below expects exactly two
    // messages.
    prompts.answer(lm::vbOK).answer(lm::vbOK);
    choose("mnuUtil", "mnuPref");
    choose("mnuUtil", "mnuRemind");
    EXPECT_EQ(prompts.messages().size(), 2);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Access Denied"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(lm::IsLoaded<frmMain>());

    // Read only is a right: the preferences open (and show themselves read only).
    lmbas::CurrentUser.Preferences = 2;
    // Here the menu item opens frmPref once the preferences right is non-zero.
    choose("mnuUtil", "mnuPref");
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmPref")});
}

// The toolbox edits every table past every right: with security on, only the
// owner reaches it, by the menu or by any other way the screen is opened.
TEST_F(MenuPopupTest, TechnicalToolsOpenOnlyForTheOwnerWhileSecurityIsOn)
{
    // Hashes each .mdb file's name and bytes in name order, so adding, removing, renaming or
    // editing a file changes the result. Sorting by name keeps the hash independent of listing
    // order.
    const auto filesHash = [this] {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QFileInfo& file : QDir(data.path()).entryInfoList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name)) {
            QFile in(file.absoluteFilePath());
            // EXPECT rather than ASSERT is used because ASSERT needs a void function and this
            // lambda returns a hash. If the open fails, readAll adds no bytes.
            EXPECT_TRUE(in.open(QIODevice::ReadOnly));
            hash.addData(file.fileName().toUtf8());
            hash.addData(in.readAll());
        }
        return hash.result();
    };
    struct Case {
        const char* user;
        const char* rights;
        int securityOn;
        bool opens;
    } cases[] = {
        {"SAM READONLY", "222222222222220", -1, false},
        {"FULL EMPLOYEE", "111111111111110", -1, false},
        {"OWNER", "111111111111110", -1, true},
        {"DEVELOPER", "111111111111110", -1, true},
        {"SAM READONLY", "222222222222220", 0, true}, // security off: as before
    };
    const QByteArray before = filesHash();
    for (const Case& c : cases) {
        lmbas::Set_AccessRights(QString::fromLatin1(c.rights), QString::fromLatin1(c.user), QStringLiteral("7"));
        lmbas::SecurityOn = c.securityOn;
        prompts.clear();
        // For a refused user the real frmTech is tried first, while no recording frmTech is
        // registered: the previous case's one was popped at the end of its loop. Its message takes
        // the first OK, and the second OK is queued for the menu attempt.
        if (!c.opens) {
            prompts.answer(lm::vbOK);
            // The real screen: refused before anything of it is made.
            shell::OpenScreen(QStringLiteral("frmTech"));
            EXPECT_FALSE(lm::IsLoaded<frmTech>()) << c.user;
            prompts.answer(lm::vbOK);
        }
        fakeScreen(QStringLiteral("frmTech"));
        opened.clear();
        lm::Form<frmMain>();
        choose("mnuUtil", "mnuTech");
        EXPECT_EQ(opened, c.opens ? QStringList{QStringLiteral("frmTech")} : QStringList{}) << c.user;
        if (!c.opens) {
            // Two messages are expected: one from OpenScreen and one from the menu item.
            ASSERT_EQ(prompts.messages().size(), 2) << c.user;
            EXPECT_EQ(prompts.last().title, QStringLiteral("Access Denied")) << c.user;
            EXPECT_TRUE(prompts.last().text.startsWith(QLatin1String("Access To This Feature Is Not Available")));
            EXPECT_TRUE(lm::IsLoaded<frmMain>()) << c.user; // the menu stays
        } else {
            EXPECT_TRUE(prompts.messages().isEmpty()) << c.user;
        }
        // Dropping this case's recording frmTech lets the next case's OpenScreen reach the real
        // screen.
        screens.pop_back();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Across all five cases the database files are byte-for-byte unchanged.
    EXPECT_EQ(filesHash(), before);
}

TEST_F(MenuPopupTest, HelpAndSupportItemsShowTheirTopicsAndPutTheBalloonAway)
{
    auto* menu = lm::Form<frmMain>();
    menu->PopUpMenu(QStringLiteral("mnuHelp"));
    EXPECT_EQ(menu->BalloonState, 0);
    // Only opening the submenu changes BalloonState: after PopUpMenu on the help menu it was still
    // 0.
    menu->mnuImportant->popup(QPoint());
    EXPECT_EQ(menu->BalloonState, 3); // opening the submenu
    menu->mnuImportant->close();
    struct Case {
        const char* menu;
        const char* item;
        int topic; // 0: the contents
    };
    const Case cases[] = {{"mnuHelp", "mnuContents", 0},     {"mnuHelp", "mnuGlossary", 64000},
                          {"mnuImportant", "mnuStart", 8530}, {"mnuImportant", "mnuQues", 7470},
                          {"mnuImportant", "mnuPSetup", 8270}, {"mnuImportant", "mnuAlign", 7780},
                          {"mnuImportant", "mnuOrder", 6030}, {"mnuImportant", "mnuRemoving", 250},
                          {"mnuImportant", "mnuRequire", 8410}, {"mnuImportant", "mnuStickers", 35}};
    for (const Case& c : cases) {
        // Resetting to 0 before each item shows the item itself sets 3.
        menu->BalloonState = 0;
        // Counting before the trigger checks that each item adds exactly one topic to
        // help.shown(), then compares the newest topic.
        const qsizetype before = help.shown().size();
        item(c.item)->trigger();
        ASSERT_EQ(help.shown().size(), before + 1) << c.item;
        EXPECT_EQ(help.shown().last(), c.topic) << c.item;
        EXPECT_EQ(menu->BalloonState, 3) << c.item;
    }
    // By telephone: the common questions, then the support contents.
    item("mnuPhone")->trigger();
    // mid(size - 2) takes the last two topics, so the phone item must add both of them, in this
    // order.
    EXPECT_EQ(help.shown().mid(help.shown().size() - 2), (QList<int>{7470, 0}));

    // The web items ask first (a one-time message), then open the support site.
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Messages"), QStringLiteral("2"), QStringLiteral("1"));
    item("mnuWeb")->trigger();
    item("mnuInternet")->trigger();
    ASSERT_EQ(urls.opened().size(), 2);
    EXPECT_EQ(urls.opened().first(), QUrl(lmbas::SupportWebSite()));
    EXPECT_TRUE(lm::IsLoaded<frmMain>());
}

TEST_F(MenuPopupTest, UtilitiesShowSampleRemovalOnlyWithTheSampleFlagAndNoMessengerWithoutAnAddress)
{
    fakeScreen(QStringLiteral("frmRemove"));
    fakeScreen(QStringLiteral("frmMessenger"));
    auto* menu = lm::Form<frmMain>();
    // The sample company is active: the item is shown but cannot be chosen.
    shell::SetGeneralPlaceScreen(-1);
    menu->PopUpMenu(QStringLiteral("mnuUtil"));
    EXPECT_TRUE(item("mnuRemove")->isVisible());
    EXPECT_FALSE(item("mnuRemove")->isEnabled());
    EXPECT_FALSE(item("mnuMessenger")->isVisible()); // no link to the server here
    menu->mnuUtil->close();

    // With 0 the same item is hidden altogether.
    shell::SetGeneralPlaceScreen(0);
    menu->PopUpMenu(QStringLiteral("mnuUtil"));
    EXPECT_FALSE(item("mnuRemove")->isVisible());
    menu->mnuUtil->close();
}

TEST_F(MenuPopupTest, ButtonsOpenTheirPopUpsOverTheMenu)
{
    struct Case {
        int button;
        const char* menu;
    };
    for (const Case c : {Case{shell::menu::Utilities, "mnuUtil"}, Case{shell::menu::Support, "mnuSupport"},
                         Case{shell::menu::Help, "mnuHelp"}}) {
        auto* menu = lm::Form<frmMain>();
        // EnableButtons is called each round, before the click, on whatever form lm::Form returns
        // at that time.
        menu->EnableButtons();
        menu->cmdMenu(c.button)->click();
        auto* popup = menu->findChild<QMenu*>(QString::fromLatin1(c.menu));
        EXPECT_TRUE(popup->isVisible()) << c.menu;
        popup->close();
        EXPECT_TRUE(lm::IsLoaded<frmMain>());
    }
}

TEST_F(MenuPopupTest, MainMenuScreenshotWithTheUtilitiesPopUp)
{
    fakeScreen(QStringLiteral("frmNet"));
    fakeScreen(QStringLiteral("frmPref"));
    auto* menu = lm::Form<frmMain>();
    // A fixed size gives the screenshot a fixed layout.
    menu->resize(760, 560);
    menu->show();
    // Lets the show and its layout finish before anything is grabbed.
    QCoreApplication::processEvents();
    menu->PopUpMenu(QStringLiteral("mnuUtil"));
    ASSERT_TRUE(menu->mnuUtil->isVisible());
    // The pop-up is a window of its own: painted over the menu where it opens.
    QPushButton* button = menu->cmdMenu(shell::menu::Utilities);
    // grab() paints only the menu widget; the pop-up is a separate window, so it is grabbed on its
    // own and drawn onto this pixmap.
    QPixmap shot = menu->grab();
    {
        // The painter lives in its own scope so painting is finished before the pixmap goes to the
        // label.
        QPainter painter(&shot);
        const QPixmap popup = menu->mnuUtil->grab();
        QPoint at = button->mapTo(menu, QPoint(button->width() / 2, button->height() / 2));
        at.setX(std::min(at.x(), shot.width() - popup.width()));
        at.setY(std::min(at.y(), shot.height() - popup.height()));
        painter.drawPixmap(at, popup);
    }
    // The composed pixmap is shown in a label because SaveScreenshot takes a widget.
    QLabel picture;
    picture.setPixmap(shot);
    lm::test::SaveScreenshot(&picture, QStringLiteral("main-menu-utilities"));
    menu->mnuUtil->close();
}

// ---- balloons, fonts and borders

TEST(MainMenuBalloons, TextsFollowTheControlAndTheOptions)
{
    const QString dist = QStringLiteral("ACME Forms");
    EXPECT_EQ(shell::BalloonText(QStringLiteral("cmdMenu(15)"), true, false, dist), QStringLiteral("EXIT LOTMARK"));
    // The distributor name passed as the last argument appears inside the text.
    EXPECT_EQ(shell::BalloonText(QStringLiteral("cmdMenu(18)"), true, false, dist),
              QStringLiteral("INSTALL FORMS/REPORTS - When you receive a forms disk from ACME Forms, click this "
                             "button to install and register them."));
    EXPECT_TRUE(shell::BalloonText(QStringLiteral("cmdMenu(2)"), true, false, dist)->endsWith(
        QStringLiteral("Here you can also adjust your Life & A&H rates.")));
    // Every button index below shell::menu::Count has a text with the first flag on and the second
    // off. None has a text with the first flag off.
    for (int i = 0; i < shell::menu::Count; ++i) {
        const QString name = QStringLiteral("cmdMenu(%1)").arg(i);
        EXPECT_TRUE(shell::BalloonText(name, true, false, dist).has_value()) << i;
        EXPECT_FALSE(shell::BalloonText(name, false, true, dist).has_value()) << i; // tips off
    }
    // The panel has no text with these flags, while labCo has one when both flags are on.
    EXPECT_FALSE(shell::BalloonText(QStringLiteral("panCO"), true, false, dist).has_value());
    EXPECT_TRUE(shell::BalloonText(QStringLiteral("labCo"), true, true, dist).has_value());
    EXPECT_FALSE(shell::BalloonText(QStringLiteral("panButtons"), true, true, dist).has_value());
    EXPECT_FALSE(shell::BalloonText(QStringLiteral("cmdMenu(21)"), true, true, dist).has_value());
}

class ButtonFontTest : public MenuPopupTest {
protected:
    // Reads a value from the Settings section through ShellEnv's get.
    QString stored(const char* key) { return get("Settings", key); }
};

TEST_F(ButtonFontTest, ChangeFontStoresAllFourValuesAndResizesKeepThem)
{
    auto* menu = lm::Form<frmMain>();
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSizeF(9.75);
    chosen.setBold(false);
    chosen.setItalic(true);
    // The queued font is what the font dialog returns when mnuChangeFont is triggered.
    prompts.fontChoice(chosen);
    menu->mnuChangeFont->trigger();
    EXPECT_EQ(stored("FontName"), QStringLiteral("DejaVu Serif"));
    // The size is stored as the text 9.75 and the booleans as False and True.
    EXPECT_EQ(stored("FontSize"), QStringLiteral("9.75"));
    EXPECT_EQ(stored("FontBold"), QStringLiteral("False"));
    EXPECT_EQ(stored("FontItalic"), QStringLiteral("True"));

    // A fresh menu gets the stored font with its first resize.
    lm::Unload(menu);
    menu = lm::Form<frmMain>();
    menu->show(); // the first resize
    for (QPushButton* b : menu->cmdMenu.controls()) {
        EXPECT_EQ(b->font().family(), QStringLiteral("DejaVu Serif"));
        EXPECT_DOUBLE_EQ(b->font().pointSizeF(), 9.75);
        EXPECT_TRUE(b->font().italic());
    }

    // A cancelled dialog keeps the font and stores it all the same.
    set("Settings", "FontName", QString());
    prompts.cancel();
    menu->mnuChangeFont->trigger();
    EXPECT_EQ(stored("FontName"), QStringLiteral("DejaVu Serif"));
}

TEST_F(ButtonFontTest, ActiveBordersToggleTheStoredChoiceAndRedrawAtOnce)
{
    auto* menu = lm::Form<frmMain>();
    // The check mark is on when no Active Borders value has ever been stored.
    EXPECT_TRUE(menu->mnuAct->isChecked()); // on when never stored
    menu->mnuAct->trigger();
    EXPECT_EQ(stored("Active Borders"), QStringLiteral("False"));
    // Turning the borders off stores False and immediately gives every checked button, first and
    // last, BorderStyle 2; turning them on gives 3.
    EXPECT_EQ(menu->cmdMenu(0)->property("BorderStyle").toInt(), 2);
    EXPECT_EQ(menu->cmdMenu(20)->property("BorderStyle").toInt(), 2);
    menu->mnuAct->trigger();
    EXPECT_EQ(stored("Active Borders"), QStringLiteral("True"));
    EXPECT_EQ(menu->cmdMenu(0)->property("BorderStyle").toInt(), 3);

    // The next menu reads the check mark from the settings.
    set("Settings", "Active Borders", QStringLiteral("False"));
    lm::Unload(menu);
    EXPECT_FALSE(lm::Form<frmMain>()->mnuAct->isChecked());
}

TEST_F(ButtonFontTest, TheRightButtonOverAnyMenuButtonPopsUpTheFontsMenu)
{
    auto* menu = lm::Form<frmMain>();
    // Over Exit: the right button must not end the program.
    QTest::mouseClick(menu->cmdMenu(shell::menu::Exit), Qt::RightButton);
    EXPECT_TRUE(menu->mnuFonts->isVisible());
    menu->mnuFonts->close();
    EXPECT_TRUE(lm::IsLoaded<frmMain>());
}

} // namespace
