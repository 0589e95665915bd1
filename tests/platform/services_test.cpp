#include "platform/files.h"
#include "platform/helpwindow.h"
#include "platform/launcher.h"
#include "platform/mailer.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "platform/urlopener.h"
#include "platform/volumes.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QScrollBar>
#include <QTextBrowser>
#include <QWindow>
#include <gtest/gtest.h>

#include <QStorageInfo>

using namespace lm;

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// ---- launcher ----

TEST(Launcher, ArgumentsReachTheProgramLiterallyWithoutAShell)
{
    QTemporaryDir dir;
    const QString odd = QStringLiteral("a b; touch hacked $(id)");
    ASSERT_TRUE(launcher().start(QStringLiteral("touch"), {odd}, dir.path()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(dir.filePath(odd)); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("hacked")));

    EXPECT_FALSE(launcher().start(QStringLiteral("/no/such/program"), {}, dir.path()));
    EXPECT_FALSE(launcher().start(QStringLiteral("  "), {}, {}));
}

TEST(Launcher, FakeRecordsEveryStart)
{
    RecordingLauncher fake;
    setLauncher(&fake);
    EXPECT_TRUE(launcher().start("setup", {"/S", "x y"}, "/opt"));
    fake.setResult(false);
    EXPECT_FALSE(launcher().start("demo"));
    setLauncher(nullptr);
    ASSERT_EQ(fake.starts().size(), 2);
    EXPECT_EQ(fake.starts()[0].args, (QStringList{"/S", "x y"}));
    EXPECT_EQ(fake.starts()[0].workDir, "/opt");
    EXPECT_EQ(fake.starts()[1].program, "demo");
}

// ---- web links ----

TEST(UrlOpener, OnlyWebAddressesAreOpened)
{
    RecordingUrlOpener fake;
    setUrlOpener(&fake);
    struct Case {
        const char* text;
        const char* opened; // nullptr: refused
    };
    const Case cases[] = {
        {"http://www.example.com/page", "http://www.example.com/page"},
        {"HTTPS://example.com", "https://example.com"},
        {" www.example.com ", "http://www.example.com"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"mailto:x@example.com", nullptr},
        {"ftp://example.com", nullptr},
        {"/etc/passwd", nullptr},
        {"C:\\Windows\\notepad.exe", nullptr},
        {"http://", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const qsizetype before = fake.opened().size();
        EXPECT_EQ(OpenUrl(c.text), c.opened != nullptr) << c.text;
        if (c.opened) {
            ASSERT_EQ(fake.opened().size(), before + 1) << c.text;
            EXPECT_EQ(fake.opened().last().toString(), c.opened);
        } else {
            EXPECT_EQ(fake.opened().size(), before) << c.text;
        }
    }
    fake.setResult(false);
    EXPECT_FALSE(OpenUrl("http://example.com"));
    setUrlOpener(nullptr);
}

// ---- mail ----

TEST(Mailer, WithoutAMailProgramTheMessageIsWrittenAsEml)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("Fserror.log");
    writeFile(log, "line 1\r\nline 2 \xA7\r\n");
    DesktopMailer m(dir.filePath("outbox"));
    m.setUseMailProgram(false);
    const MailResult r = m.send({"support@example.com", "Remote Error Report From ACME", "It broke.", log, "fserror.log"});
    ASSERT_TRUE(r.sent) << r.error.toStdString();
    ASSERT_FALSE(r.savedTo.isEmpty());
    EXPECT_TRUE(r.savedTo.startsWith(dir.filePath("outbox")));
    const QByteArray eml = readFile(r.savedTo);
    EXPECT_TRUE(eml.contains("To: support@example.com\r\n"));
    EXPECT_TRUE(eml.contains("Subject: Remote Error Report From ACME\r\n"));
    EXPECT_TRUE(eml.contains("filename=\"fserror.log\""));
    EXPECT_TRUE(eml.contains(QByteArray("It broke.").toBase64()));
    EXPECT_TRUE(eml.contains(readFile(log).toBase64()));

    // A second message gets a file of its own.
    EXPECT_NE(m.send({"a@b.c", "S", "B", {}, {}}).savedTo, r.savedTo);

    const MailResult missing = m.send({"a@b.c", "S", "B", dir.filePath("nothere.log"), {}});
    EXPECT_FALSE(missing.sent);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST(Mailer, MailProgramGetsTheMessageAsArguments)
{
    QTemporaryDir bin;
    writeFile(bin.filePath("xdg-email"), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(bin.filePath("xdg-email"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    RecordingLauncher fake;
    setLauncher(&fake);
    QTemporaryDir dir;
    writeFile(dir.filePath("log.txt"), "x");
    DesktopMailer m(dir.path());
    const MailResult r = m.send({"support@example.com", "Subj; rm -rf", "Body", dir.filePath("log.txt"), {}});
    setLauncher(nullptr);
    qputenv("PATH", oldPath);

    EXPECT_TRUE(r.sent);
    EXPECT_TRUE(r.savedTo.isEmpty());
    ASSERT_EQ(fake.starts().size(), 1);
    EXPECT_EQ(fake.starts()[0].program, bin.filePath("xdg-email"));
    EXPECT_EQ(fake.starts()[0].args, (QStringList{"--utf8", "--subject", "Subj; rm -rf", "--body", "Body", "--attach",
                                                  dir.filePath("log.txt"), "support@example.com"}));
}

// ---- sound ----

TEST(Sound, PlayGoesToTheInstalledSoundAndAMissingFileIsSilent)
{
    RecordingSound fake;
    setSound(&fake);
    PlaySound("/x/blip.wav");
    setSound(nullptr);
    EXPECT_EQ(fake.played(), QStringList{"/x/blip.wav"});
    PlaySound("/no/such/blip.wav"); // the real one: nothing happens
}

namespace {
// The real queue with a player whose end the test decides.
class HeldSound : public WavSound {
public:
    void finish() { ended(); }
    QStringList started;

protected:
    void start(const QString& path) override { started << path; }
};
} // namespace

TEST(Sound, ASoundAskedForWhilePlayingWaitsForTheEndInsteadOfRestarting)
{
    QTemporaryDir dir;
    const QString blip = dir.filePath("blip.wav");
    QFile f(blip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    HeldSound s;
    s.play(blip);
    s.play(blip); // the save sound: twice in a row
    EXPECT_EQ(s.started, QStringList{blip});
    s.finish();
    EXPECT_EQ(s.started, (QStringList{blip, blip}));
    s.finish();
    s.play(blip); // idle again: starts at once
    EXPECT_EQ(s.started.size(), 3);
    s.play(dir.filePath("none.wav"));
    s.finish();
    EXPECT_EQ(s.started.size(), 3);
}

// ---- drives ----

TEST(Volumes, VolumeKindsFollowFileSystemAndDevice)
{
    struct Case {
        const char* fs;
        const char* device;
        const char* root;
        int kind;
    };
    const Case cases[] = {
        {"ext4", "/dev/nvme0n1p2", "/", DriveFixed},
        {"cifs", "//host/share", "/mnt/host", DriveNetwork},
        {"nfs4", "host:/export", "/data", DriveNetwork},
        {"iso9660", "/dev/sr0", "/media/cd", DriveCdRom},
        {"tmpfs", "tmpfs", "/tmp", DriveRamDisk},
        {"vfat", "/dev/sdz1", "/media/user/STICK", DriveRemovable},
        {"proc", "proc", "/proc", DriveUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyVolume(c.fs, c.device, c.root), c.kind) << c.fs;

    // The real list holds at least the root file system, never a system mount.
    bool root = false;
    for (const Volume& v : StorageVolumeList().volumes()) {
        EXPECT_NE(v.kind, DriveUnknown);
        root = root || v.rootPath == "/";
    }
    EXPECT_TRUE(root || StorageVolumeList().volumes().isEmpty());
}

TEST(Volumes, MounterMapsDriveNamesToFolders)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("host/share/DATA"));
    Mounter m;
    m.setShareRoot(dir.path());
    setMounter(&m);

    EXPECT_EQ(m.map("", "\\\\host\\share"), MapNothingToMap);
    EXPECT_EQ(m.map("L:", "   "), MapNothingToMap);
    EXPECT_EQ(m.map("LX", "\\\\host\\share"), MapBadDevice);
    EXPECT_EQ(m.map("L:", "\\\\host\\missing"), MapBadNetName);
    EXPECT_EQ(m.folderOf("L:"), "");

    EXPECT_EQ(m.map("l:", "\\\\host\\share", "0", "0"), MapOk);
    EXPECT_EQ(m.folderOf("L:"), dir.filePath("host/share"));
    EXPECT_EQ(m.resolve("L:\\DATA\\lotmark.mdb"), dir.filePath("host/share/DATA/lotmark.mdb"));
    EXPECT_EQ(m.resolve("L:"), dir.filePath("host/share"));
    EXPECT_EQ(m.resolve("M:\\x"), "M:\\x");
    EXPECT_EQ(m.resolve("/home/x"), "/home/x");

    // A mapped drive has the kind of the volume its folder lies on.
    FixedVolumeList vols({{"/", "/", "", DriveFixed}, {dir.path(), dir.path(), "", DriveNetwork}});
    EXPECT_EQ(vols.driveKind("L:"), DriveNetwork);
    EXPECT_EQ(vols.driveKind("/usr/bin"), DriveFixed);
    EXPECT_EQ(vols.driveKind("Q:"), DriveUnknown);
    EXPECT_EQ(StorageVolumeList().driveKind("Q:"), DriveUnknown);
    EXPECT_EQ(StorageVolumeList().driveKind("/no/such/path"), DriveUnknown);
    // The real list knows the mapped folder's volume wherever the system
    // describes its mounts (a bare chroot does not).
    if (QStorageInfo(dir.path()).isValid()) {
        EXPECT_NE(StorageVolumeList().driveKind("L:"), DriveUnknown);
    }
    setMounter(nullptr);
}

TEST(Volumes, DefaultMounterKeepsTheMappingInTheProgramsSettings)
{
    QTemporaryDir dir;
    MemorySettingsStore store;
    ScopedSettingsStore use(store);
    const QString testProgram = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("LMServer");
    EXPECT_EQ(mounter().map("L:", dir.path()), MapOk);
    EXPECT_EQ(GetSetting("LMServer", "Mapped Drives", "L:"), QDir::cleanPath(dir.path()));
    EXPECT_EQ(mounter().resolve("l:\\lotmark.mdb"), QDir::cleanPath(dir.path()) + "/lotmark.mdb");
    QCoreApplication::setApplicationName(testProgram);
}

// ---- help ----

TEST(Help, ContextPagesFallBackToTheIndex)
{
    QTemporaryDir dir;
    setHelpFolder(dir.path());
    EXPECT_EQ(helpPagePath(3150), "");
    writeFile(dir.filePath("index.html"), "<h1>Contents</h1>");
    writeFile(dir.filePath("3150.html"), "<h1>Deals</h1><p>Deal editor</p>");
    EXPECT_EQ(helpPagePath(3150), dir.filePath("3150.html"));
    EXPECT_EQ(helpPagePath(9999), dir.filePath("index.html"));

    HelpWindowViewer real;
    real.showContext(3150);
    QTextBrowser* browser = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "HelpWindow" && w->isVisible())
            browser = w->findChild<QTextBrowser*>("browser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains("Deal editor"));
    real.showContents();
    EXPECT_TRUE(browser->toPlainText().contains("Contents"));
    real.quit();
    setHelpFolder({});

    RecordingHelpViewer fake;
    setHelpViewer(&fake);
    ShowHelp(8530);
    ShowHelpContents();
    QuitHelp();
    setHelpViewer(nullptr);
    EXPECT_EQ(fake.shown(), (QList<int>{8530, 0}));
    EXPECT_EQ(fake.quits(), 1);
}

namespace {

QWidget* helpWindow()
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "HelpWindow")
            return w;
    return nullptr;
}

// A left click on `text` in the help's page, as the window system delivers it.
void clickOnText(QWidget* help, QTextBrowser* browser, const char* text)
{
    QTextCursor link = browser->document()->find(QString::fromLatin1(text));
    ASSERT_FALSE(link.isNull()) << text;
    link.setPosition(link.selectionStart() + 2);
    const QPoint at = browser->viewport()->mapTo(help, browser->cursorRect(link).center());
    QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, at);
}

// A help folder of the index, the page `id` (its title, a link to 130.html,
// then `more`) and the linked page, made the help's folder.
void writeLinkedHelp(const QTemporaryDir& dir, const char* id, const char* title, const QByteArray& more = {})
{
    setHelpFolder(dir.path());
    writeFile(dir.filePath("index.html"), "<h1>Contents</h1>");
    writeFile(dir.filePath(QStringLiteral("%1.html").arg(QLatin1String(id))),
              "<h1>" + QByteArray(title) + "</h1><p>See <a href=\"130.html\">Mark Deliveries</a>.</p>" + more);
    writeFile(dir.filePath("130.html"), "<h1>Mark Deliveries</h1>");
}

} // namespace

// Help asked for on a modal screen is read and clicked while the screen stays
// open, and stays open when the screen closes.
TEST(Help, TheHelpOfAModalScreenTakesClicksWhileTheScreenIsOpen)
{
    QTemporaryDir dir;
    writeLinkedHelp(dir, "3100", "Reminders");

    QDialog screen;
    screen.setWindowModality(Qt::ApplicationModal);
    screen.resize(300, 200);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    ASSERT_EQ(QApplication::activeModalWidget(), &screen);

    HelpWindowViewer real;
    real.showContext(3100);
    QWidget* help = helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    auto* browser = help->findChild<QTextBrowser*>("browser");
    ASSERT_NE(browser, nullptr);

    // A click on the link, as the window system delivers it.
    clickOnText(help, browser, "Mark Deliveries");
    EXPECT_EQ(browser->source().fileName(), "130.html");
    EXPECT_TRUE(screen.isVisible());

    // The screen closes: the help stays.
    screen.hide();
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_EQ(help->parentWidget(), nullptr);
    real.quit();
    setHelpFolder({});
}

// Help opened before a modal screen (the first-run help, then the log-on)
// joins the screen: it is not blocked by it, and takes clicks and the wheel
// as the window system delivers them.
TEST(Help, HelpOpenedBeforeAModalScreenStaysReadableBesideIt)
{
    QTemporaryDir dir;
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += "<p>A line to scroll past.</p>";
    writeLinkedHelp(dir, "8530", "Getting Started", lines);

    HelpWindowViewer real;
    real.showContext(8530);
    QWidget* help = helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    auto* browser = help->findChild<QTextBrowser*>("browser");
    ASSERT_NE(browser, nullptr);

    QDialog screen;
    screen.setWindowModality(Qt::ApplicationModal);
    screen.resize(300, 200);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &screen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_EQ(help->windowModality(), Qt::NonModal);
    EXPECT_EQ(help->windowHandle()->transientParent(), screen.windowHandle());

    // Page Down scrolls the page.
    browser->setFocus();
    QTest::keyClick(help->windowHandle(), Qt::Key_PageDown);
    EXPECT_GT(browser->verticalScrollBar()->value(), 0);

    // A click on the link.
    browser->verticalScrollBar()->setValue(0);
    clickOnText(help, browser, "Mark Deliveries");
    EXPECT_EQ(browser->source().fileName(), "130.html");
    EXPECT_TRUE(screen.isVisible());

    screen.hide();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->parentWidget(), nullptr);
    real.quit();
    setHelpFolder({});
}

// Help beside a modal screen keeps the place and size the user gave it and
// never takes the keys on its own: the screen opens, a message box of the
// screen opens and closes, and the keys still go to the screen's box.
// Asked for from the screen itself, the help comes up beside it, not over it.
TEST(Help, HelpBesideAModalScreenKeepsItsPlaceAndLeavesTheKeysWithTheScreen)
{
    QTemporaryDir dir;
    writeLinkedHelp(dir, "8530", "Getting Started");

    HelpWindowViewer real;
    real.showContext(8530);
    QWidget* help = helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    const QRect placed(720, 60, 500, 420); // where the user put it
    help->setGeometry(placed);
    QCoreApplication::processEvents();

    QDialog screen;
    screen.setWindowModality(Qt::ApplicationModal);
    auto* box = new QLineEdit(&screen);
    screen.setGeometry(40, 60, 320, 200);
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    box->setFocus();
    settle();
    EXPECT_EQ(QApplication::activeWindow(), &screen);
    EXPECT_EQ(help->geometry(), placed);

    {
        QDialog message(&screen);
        message.setModal(true);
        message.show();
        message.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&message));
        settle();
        EXPECT_EQ(QApplication::activeWindow(), &message);
        EXPECT_EQ(help->geometry(), placed);
        message.hide();
        screen.activateWindow(); // as the window manager does when the box goes
        settle();
    }
    settle();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&screen));
    EXPECT_EQ(QApplication::activeWindow(), &screen);
    EXPECT_EQ(help->geometry(), placed);
    EXPECT_TRUE(help->isVisible());
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    EXPECT_EQ(box->text(), "abc");
    EXPECT_TRUE(box->hasFocus());

    // Still the user's to read and click beside the screen.
    auto* browser = help->findChild<QTextBrowser*>("browser");
    ASSERT_NE(browser, nullptr);
    clickOnText(help, browser, "Mark Deliveries");
    EXPECT_EQ(browser->source().fileName(), "130.html");

    // Closed, then asked for from the screen, where it would lie over it.
    help->close();
    help->setGeometry(QRect(60, 80, 360, 300));
    real.showContext(8530);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    settle();
    EXPECT_FALSE(help->frameGeometry().intersects(screen.frameGeometry()));
    EXPECT_EQ(help->size(), QSize(360, 300));
    EXPECT_EQ(QApplication::activeWindow(), &screen);

    screen.hide();
    EXPECT_TRUE(help->isVisible());
    real.quit();
    setHelpFolder({});
}

// The help belongs to the program's frame: it opens first clear of the
// frame's menu buttons, stays above the frame whatever is clicked there, and
// when a modal screen opens over its place (a log-on in the middle of the
// screen) it goes beside the screen, not over its controls, and back above
// the frame once the screen closes.
TEST(Help, TheHelpStaysAboveItsFrameAndClearOfTheMenuAndOfAModalScreen)
{
    QTemporaryDir dir;
    writeLinkedHelp(dir, "8530", "Getting Started");
    QWidget frame;
    frame.setGeometry(0, 0, 780, 580);
    auto* buttons = new QWidget(&frame);
    buttons->setGeometry(0, 0, 300, 240);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    setHelpOwner(&frame, [buttons] { return QRect(buttons->mapToGlobal(QPoint(0, 0)), buttons->size()); });
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };

    HelpWindowViewer real;
    real.showContext(8530);
    QWidget* help = helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    settle();
    const QRect menu(buttons->mapToGlobal(QPoint(0, 0)), buttons->size());
    EXPECT_FALSE(help->frameGeometry().intersects(menu)) << help->frameGeometry().x() << "," << help->frameGeometry().y();
    EXPECT_GE(help->width(), 280);
    EXPECT_EQ(help->windowHandle()->transientParent(), frame.windowHandle());

    // A click on the frame: the help stays above it.
    QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, QPoint(400, 400));
    settle();
    EXPECT_EQ(help->windowHandle()->transientParent(), frame.windowHandle());

    // The user puts it where a log-on will come up; the log-on opens.
    help->setGeometry(200, 150, 400, 300);
    settle();
    QDialog logOn(&frame);
    logOn.setModal(true);
    logOn.resize(289, 154);
    logOn.move(255, 223);
    logOn.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&logOn));
    settle();
    EXPECT_FALSE(help->frameGeometry().intersects(logOn.frameGeometry()));
    EXPECT_EQ(help->windowHandle()->transientParent(), logOn.windowHandle());
    EXPECT_TRUE(help->isVisible());
    logOn.hide();
    settle();
    EXPECT_EQ(help->windowHandle()->transientParent(), frame.windowHandle());
    real.quit();
    setHelpOwner(nullptr);
    setHelpFolder({});
}

// ---- files ----

TEST(Files, NamesResolveWithoutRegardToCase)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("features.mdb"), "x");
    writeFile(dir.filePath("Photos/WebCars.jpg"), "x");
    writeFile(dir.filePath("Tip.txt"), "x");
    writeFile(dir.filePath("TIP.TXT"), "x");

    EXPECT_EQ(ResolveFileCI(dir.path(), "Features.mdb"), dir.filePath("features.mdb"));
    EXPECT_EQ(ResolveFileCI(dir.path(), "\\photos\\webcars.JPG"), dir.filePath("Photos/WebCars.jpg"));
    EXPECT_EQ(ResolveFileCI(dir.path(), "TIP.TXT"), dir.filePath("TIP.TXT")); // exact spelling first
    EXPECT_EQ(ResolveFileCI(dir.path(), "\\Lotmark.mdb"), dir.filePath("Lotmark.mdb"));
    EXPECT_EQ(ResolveFileCI(dir.path(), "../features.mdb"), dir.filePath("../features.mdb"));
}

TEST(Files, Latin1TextRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("usage.dat");
    const QString section = QString(QChar(0xA7));
    ASSERT_TRUE(WriteLatin1Lines(path, {"IN" + section + "frmDeals", "caf\u00e9"}));
    EXPECT_EQ(readFile(path), QByteArray("IN\xA7" "frmDeals\r\ncaf\xE9\r\n"));
    ASSERT_TRUE(AppendLatin1Line(path, "OUT" + section + "\u20ac"));
    bool ok = false;
    EXPECT_EQ(ReadLatin1Lines(path, &ok), (QStringList{"IN" + section + "frmDeals", "caf\u00e9", "OUT" + section + "?"}));
    EXPECT_TRUE(ok);

    writeFile(dir.filePath("mixed.txt"), "a\nb\rc\r\n\r\n");
    EXPECT_EQ(ReadLatin1Lines(dir.filePath("mixed.txt")), (QStringList{"a", "b", "c", ""}));
    EXPECT_TRUE(ReadLatin1Lines(dir.filePath("none.txt"), &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(WriteLatin1Lines(dir.filePath("no/such/folder/x.txt"), {"x"}));
}
