// The website screen: the company's site data it keeps, the defaults file,
// the settings asked for by clicking them, Enter, and its screenshot.
#include "website_env.h"

#include "screenshot.h"
#include "shell/mainmenu.h"
#include "shell/screens.h"

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>

namespace {

using invtest::WebsiteEnv;

// Tests the website screen's own behaviour: what it saves to Company and settings when it closes,
// a clash with another workstation's edit, filling from mywebsite.txt, copying a chosen photo,
// Enter navigation within each tab, its main-menu entry, and its screenshots. Dialogs are scripted
// through prompts, with input, answer and file replies queued before the action that raises them.
// click sends a real mouse press to the settings labels. writeDefaults puts the defaults file in
// the fixture's folder, where the screen reads it.
class WebsiteScreen : public WebsiteEnv {
protected:
    void click(QWidget* label) { QTest::mouseClick(label, Qt::LeftButton); }
    void writeDefaults(const QByteArray& text)
    {
        // WriteOnly truncates, so each call replaces the previous contents. The file closes when f
        // leaves scope, before the screen reads it.
        QFile f(QDir(folder.path()).filePath("mywebsite.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(WebsiteScreen, SavesTheCompanysSiteDataWhenItCloses)
{
    frmWebMain* f = screen();
    EXPECT_EQ(f->txtName->text(), "SAMPLE AUTO SALES");
    EXPECT_EQ(f->labURL->text(), site.url());
    EXPECT_EQ(f->txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f->labPause->text(), "1");

    f->txtName->setText("A & B MOTORS");
    f->txtUser->setText("abmotors");
    f->txtPassword->setText("s3cret");
    f->txtEmail->setText("ab@example.com");
    f->txtFrontText->setPlainText("Family owned.\nSince 1990.");
    f->txtDirections->setPlainText("Exit 77, left.");
    // txtMarquee is zero-based: index 0 saves to Marquee1 and index 7 to Marquee8.
    for (int i = 0; i <= 7; ++i)
        f->txtMarquee(i)->setText(QStringLiteral("ITEM %1").arg(i));
    // The settings are asked for; a blank answer changes nothing.
    struct Case {
        QWidget* label;
        const char* answer;
        const char* prompt;
        const char* title;
    } cases[] = {
        {f->labHost, "abmotors.example", "Enter the Host Name for your website?", "Host Name Change"},
        {f->labRoot, "/www/", "Enter the Root path for your website?", "Root Change"},
        {f->labURL, "http://abmotors.example/", "Enter your Home Page URL?", "URL Change"},
        {f->labPause, "2.5 seconds", "Enter the number of seconds to pause between each photo sent?", "Send Photo Pause"},
        {f->labHost, "   ", "Enter the Host Name for your website?", "Host Name Change"},
    };
    // The answer "2.5 seconds" is cut to its number, 2.5, on the label and in PicPause. The final
    // host answer is all spaces, and the saved HostName stays abmotors.example.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        prompts.input(c.answer);
        click(c.label);
        EXPECT_EQ(prompts.last().text, c.prompt);
        EXPECT_EQ(prompts.last().title, c.title);
    }
    EXPECT_EQ(f->labPause->text(), "2.5");
    // Unloading the screen writes the fields checked below.
    lm::Unload(f);

    const struct {
        const char* field;
        const char* value;
    } saved[] = {{"Name", "A & B MOTORS"},
                 {"WebUN", "abmotors"},
                 {"WebPW", "s3cret"},
                 {"EMail", "ab@example.com"},
                 {"HostName", "abmotors.example"},
                 {"WebRoot", "/www/"},
                 {"WebURL", "http://abmotors.example/"},
                 {"FrontText", "Family owned.\nSince 1990."},
                 {"Directions", "Exit 77, left."},
                 {"Marquee1", "ITEM 0"},
                 {"Marquee8", "ITEM 7"},
                 {"Phone", "(417) 555-0100"}};
    // Phone was never edited and still holds the sample value, so untouched fields survive the
    // save.
    for (const auto& s : saved)
        EXPECT_EQ(company(s.field).toString(), QString::fromUtf8(s.value)) << s.field;
    EXPECT_EQ(setting("Settings", "PicPause"), "2.5");
}

// The e-mail address changed on another workstation since the screen read
// it, and changed here too: Done or the close box says so and the screen
// stays, showing the stored address; the next close goes through.
TEST_F(WebsiteScreen, AChangeOverAnotherWorkstationsIsRefusedAndTheScreenStays)
{
    lmbas::InstallErrorPolicy();
    const std::pair<const char*, std::function<void(frmWebMain*)>> closes[] = {
        {"Done", [](frmWebMain* f) { f->SSCommand1->click(); }},
        {"close box", [](frmWebMain* f) { f->close(); }},
    };
    for (const auto& [how, close] : closes) {
        SCOPED_TRACE(how);
        frmWebMain* f = screen();
        f->show();
        // Each pass uses a different stored address, so the second pass cannot succeed on what the
        // first left behind.
        const QString theirs = QStringLiteral("host-%1@example.com").arg(how[0] == 'D' ? 1 : 2);
        // Changes the row behind the open screen, as another workstation would.
        main->execute("Update [Company] Set [EMail] = ? Where [Co_ID] = 0", {theirs});
        f->txtEmail->setText("mine@example.com");
        // Cleared so the count below covers only this close.
        prompts.clear();
        prompts.answer(lm::vbOK);
        close(f);
        ASSERT_TRUE(lm::IsLoaded<frmWebMain>());
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.last().title, "Record Changed");
        EXPECT_EQ(company("EMail").toString(), theirs);
        EXPECT_EQ(f->txtEmail->text(), theirs);
        // The second close saves without a box and keeps the other workstation's address, which
        // the refused close had reloaded.
        close(f);
        EXPECT_FALSE(lm::IsLoaded<frmWebMain>());
        EXPECT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(company("EMail").toString(), theirs);
        // Destroys the closed form so that the next pass's screen() builds a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WebsiteScreen, DefaultsFillTheAccountFromTheFileAndBlankContentOnly)
{
    frmWebMain* f = screen();
    prompts.answer(lm::vbOK);
    f->cmdFill->click();
    EXPECT_EQ(prompts.last().text, "Default file not found!");
    EXPECT_EQ(prompts.last().title, "Notice");
    // With no file, the content boxes are left blank.
    EXPECT_EQ(f->txtFrontText->toPlainText(), "");

    // Three lines: host and root keep what they had.
    f->labHost->setText("old.example");
    writeDefaults("webuser\r\nwebpass\r\nhttp://site.example/\r\n");
    f->cmdFill->click();
    EXPECT_EQ(f->txtUser->text(), "webuser");
    EXPECT_EQ(f->txtPassword->text(), "webpass");
    EXPECT_EQ(f->labURL->text(), "http://site.example/");
    EXPECT_EQ(f->labHost->text(), "old.example");
    EXPECT_TRUE(f->txtFrontText->toPlainText().startsWith("TEXT ENTERED HERE WILL BE DISPLAYED"));
    EXPECT_TRUE(f->txtDirections->toPlainText().startsWith("ENTER THE DIRECTIONS TO YOUR STORE HERE."));
    EXPECT_EQ(f->txtMarquee(0)->text(), "MARQUEE ITEM #1");
    EXPECT_EQ(f->txtMarquee(7)->text(), "MARQUEE ITEM #8");

    // A first marquee item with text keeps all eight; lines past the fifth are ignored.
    f->txtMarquee(0)->setText("SALE");
    f->txtMarquee(3)->setText("");
    f->txtFrontText->setPlainText("Ours.");
    // Bare \n line ends are read as well as the \r\n of the first file.
    writeDefaults("u2\np2\nhttp://two.example/\nhost.two\n/root/\nextra\n");
    f->cmdFill->click();
    EXPECT_EQ(f->labHost->text(), "host.two");
    EXPECT_EQ(f->labRoot->text(), "/root/");
    EXPECT_EQ(f->txtMarquee(0)->text(), "SALE");
    EXPECT_EQ(f->txtMarquee(3)->text(), "");
    EXPECT_EQ(f->txtFrontText->toPlainText(), "Ours.");
}

TEST_F(WebsiteScreen, BrowseCopiesTheChosenPhotoOverTheHomePagePhoto)
{
    frmWebMain* f = screen();
    const QString target = QDir(folder.path()).filePath("Photos/webcars.jpg");
    ASSERT_FALSE(QFile::exists(target));
    // Cancel and a file that is no picture change nothing, without a word.
    const QString notPicture = QDir(folder.path()).filePath("notes.jpg");
    {
        QFile n(notPicture);
        ASSERT_TRUE(n.open(QIODevice::WriteOnly));
        n.write("not a picture");
    }
    // An empty file reply is a cancelled dialog.
    prompts.file("");
    f->cmdBrowse->click();
    prompts.file(notPicture);
    f->cmdBrowse->click();
    EXPECT_FALSE(QFile::exists(target));

    // A real JPEG, so the screen can load it as a picture, unlike notes.jpg.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString chosen = QDir(folder.path()).filePath("storefront.jpg");
    ASSERT_TRUE(image.save(chosen, "JPG"));
    prompts.file(chosen);
    f->cmdBrowse->click();
    EXPECT_EQ(prompts.last().title, "Browse to photo...");
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(f->imgLogo->pixmap().isNull());
}

TEST_F(WebsiteScreen, EnterWrapsWithinEachTab)
{
    frmWebMain* f = screen();
    f->show();
    // The window must be active for QApplication::focusWidget() to report the focus change.
    QApplication::setActiveWindow(f);
    // Enter in the last box of a tab wraps to that tab's first box: txtEmail goes to txtUser, and
    // the eighth marquee goes to txtFrontText.
    struct Case {
        int tab;
        QWidget* from;
        QWidget* to;
    } cases[] = {
        {frmWebMain::CompanyInfo, f->txtUser, f->txtPassword},
        {frmWebMain::CompanyInfo, f->txtEmail, f->txtUser},
        {frmWebMain::WebContent, f->txtMarquee(7), f->txtFrontText},
        {frmWebMain::WebContent, f->txtMarquee(0), f->txtMarquee(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->objectName().toStdString());
        f->tabWeb->setCurrentIndex(c.tab);
        c.from->setFocus();
        QTest::keyClick(c.from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c.to);
    }
    // Enter starts a new line in the home-page text.
    f->txtFrontText->setFocus();
    f->txtFrontText->setPlainText("a");
    f->txtFrontText->moveCursor(QTextCursor::End);
    QTest::keyClick(f->txtFrontText, Qt::Key_Return);
    EXPECT_EQ(f->txtFrontText->toPlainText(), "a\n");
    EXPECT_EQ(QApplication::focusWidget(), f->txtFrontText);
}

TEST_F(WebsiteScreen, TheMainMenuOpensIt)
{
    EXPECT_EQ(QString::fromLatin1(shell::MenuButtonAt(shell::menu::MyWebsite).form), "frmWebMain");
    EXPECT_TRUE(shell::HasScreen(QStringLiteral("frmWebMain")));
}

// On the smallest screen every control of the Transmit tab stays inside the tab.
TEST_F(WebsiteScreen, TheTransmitTabFitsOnTheSmallestScreenScreenshot)
{
    frmWebMain* f = screen();
    f->show();
    // 1024×768 is the smallest screen the check covers.
    f->resize(1024, 768);
    f->tabWeb->setCurrentIndex(frmWebMain::TransmitData);
    // Lets the resize and tab change lay out before the geometry is read.
    QApplication::processEvents();
    QWidget* page = f->tabWeb->currentWidget();
    // Direct children only, because a nested widget's geometry is relative to its own parent, not
    // to the page.
    for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isVisibleTo(page))
            continue;
        EXPECT_TRUE(page->rect().contains(w->geometry()))
            << w->metaObject()->className() << " " << w->objectName().toStdString() << " at "
            << w->geometry().bottom() << " in " << page->height();
    }
    lm::test::SaveScreenshot(f, "website-transmit-1024x768");
}

TEST_F(WebsiteScreen, WebsiteScreenshot)
{
    // Fills the site fields so the screenshots show filled-in values rather than blanks.
    main->execute("Update [Company] Set [WebURL] = 'http://www.sampleautosales.example/', [HostName] = "
                  "'sampleautosales.example', [WebRoot] = '/htdocs/', [WebUN] = 'sampleauto', [WebPW] = 'x', "
                  "[Marquee1] = 'NO CREDIT? NO PROBLEM!' Where [Co_ID] = 0");
    frmWebMain* f = screen();
    lm::test::SaveScreenshot(f, "website");
    f->tabWeb->setCurrentIndex(frmWebMain::TransmitData);
    lm::test::SaveScreenshot(f, "website-transmit");
}

} // namespace
