// The splash's update offer, the folder chooser and the network set-up.
#include "core/browse.h"
#include "core/folders.h"
#include "shell/launch.h"
#include "shell/lmstart.h"
#include "shell/net.h"
#include "shell/svrconfig.h"
#include "shell_env.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace shelltest;

namespace {

class ClientUpdateTest : public ShellEnv {
protected:
    // Creates or overwrites `path` with one byte and sets its modification time to `when`. A
    // failed ASSERT here returns only from this helper, not from the calling test.
    void touch(const QString& path, const QDateTime& when)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // The running binary's file name. The copy in the program folder and the copy in the data
    // folder are both created under this name.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
};

TEST_F(ClientUpdateTest, ANewerHostCopyIsOfferedAndTheCopierGetsTheDataFolder)
{
    // The running copy and the copier are found beside the binary.
    const QString programFolder = dir.filePath(QStringLiteral("binaries"));
    QDir().mkpath(programFolder);
    lmbas::SetBinaryFolder(programFolder);
    touch(programFolder + QLatin1Char('/') + program, QDateTime(QDate(2024, 5, 20), QTime(23, 0)));
    touch(data.path() + QLatin1Char('/') + program, QDateTime(QDate(2024, 5, 20), QTime(1, 0)));
    // Without the copier, and with the same day, nothing is offered.
    EXPECT_FALSE(frmLMStart::OfferClientUpdate());
    // With the copier present but the dates unchanged, there is still no offer and no prompt at
    // all.
    touch(programFolder + QStringLiteral("/dazizi"), QDateTime(QDate(2024, 1, 1), QTime(1, 0)));
    EXPECT_FALSE(frmLMStart::OfferClientUpdate());
    EXPECT_TRUE(prompts.shown().isEmpty());

    // Moving the data folder's copy to a later date makes it newer. No declines and returns false
    // after one prompt; Yes returns true and starts the copier from the program folder with the
    // data folder as its only argument.
    touch(data.path() + QLatin1Char('/') + program, QDateTime(QDate(2024, 6, 1), QTime(1, 0)));
    prompts.answer(lm::vbNo);
    EXPECT_FALSE(frmLMStart::OfferClientUpdate());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Update Notification"));
    prompts.answer(lm::vbYes);
    EXPECT_TRUE(frmLMStart::OfferClientUpdate());
    ASSERT_EQ(launches.starts().size(), 1);
    EXPECT_EQ(launches.starts().first().program, programFolder + QStringLiteral("/dazizi"));
    EXPECT_EQ(launches.starts().first().args, QStringList{data.path()});

    // The host is never offered an update.
    lmbas::SetOwnDataFolder(data.path());
    EXPECT_FALSE(frmLMStart::OfferClientUpdate());
    // The binary folder is reset so later tests do not see this one's program folder.
    lmbas::SetBinaryFolder(QString());
}

class FolderChooserTest : public SettingsEnv {};

TEST_F(FolderChooserTest, OkGivesTheFolderCancelGivesNothing)
{
    // BrowsePath both seeds the tree and receives the result: button 0 keeps the shown folder in
    // it, and button 1 empties it.
    lmbas::BrowsePath = dir.path();
    auto* chooser = lm::Form<frmBrowse>();
    ASSERT_TRUE(chooser->Form_Activate());
    EXPECT_EQ(chooser->Dir1Path(), dir.path());
    chooser->cmdDone_Click(0);
    EXPECT_EQ(lmbas::BrowsePath, dir.path());

    lm::Form<frmBrowse>()->cmdDone_Click(1);
    EXPECT_TRUE(lmbas::BrowsePath.isEmpty());
}

TEST_F(FolderChooserTest, AStartFolderThatIsNotThereAsksRetryOrCancel)
{
    const QString later = dir.filePath(QStringLiteral("medium"));
    // The start folder does not exist yet. Retry asks again, then Cancel ends the activation with
    // false and an empty BrowsePath, after two Error prompts in all.
    lmbas::BrowsePath = later;
    prompts.answer(lm::vbRetry).answer(lm::vbCancel);
    EXPECT_FALSE(lm::Form<frmBrowse>()->Form_Activate());
    EXPECT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Error"));
    EXPECT_TRUE(lmbas::BrowsePath.isEmpty());

    // Retry once the folder is there opens the tree on it.
    QDir().mkpath(later);
    lmbas::BrowsePath = later;
    prompts.answer(lm::vbRetry);
    auto* chooser = lm::Form<frmBrowse>();
    EXPECT_TRUE(chooser->Form_Activate());
    EXPECT_EQ(chooser->Dir1Path(), later);
    prompts.clear();
}

class NetworkSetupTest : public ShellEnv {};

TEST_F(NetworkSetupTest, AnEmptyPathStoresNothingAndAWrongFileIsRefused)
{
    auto* net = lm::Form<frmNet>();
    net->Form_Activate();
    EXPECT_EQ(net->txtTimeOut->text(), QStringLiteral("5")); // the dialogs would show 30
    // An empty path with a port typed, followed by unloading the form, stores neither value. The
    // network path setting keeps the data folder the fixture wrote.
    net->txtPath->setText(QString());
    net->txtPort->setText(QStringLiteral("2000"));
    lm::Unload(net);
    EXPECT_EQ(get("Defaults", "HostPort"), QString());
    EXPECT_EQ(get("Network", "Path"), data.path()); // as it was

    net = lm::Form<frmNet>();
    net->Form_Activate();
    // prompts.file scripts the file chooser's pick. A file other than the main database is refused
    // with a message, which the queued OK answers.
    prompts.file(data.path() + QStringLiteral("/credit.mdb")).answer(lm::vbOK);
    net->cmdBrowse_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("The file that you selected was not {LOTMARK.MDB}.  Please try again!"));
    // The upper-case name is accepted, and the folder holding the file, not the file itself, goes
    // into the path box and into DataPath.
    prompts.file(data.path() + QStringLiteral("/LOTMARK.MDB"));
    net->cmdBrowse_Click();
    EXPECT_EQ(net->txtPath->text(), data.path());
    EXPECT_EQ(lmbas::DataPath, data.path());
}

TEST_F(NetworkSetupTest, APortOutsideOneTo65535IsRefusedAndNeverStored)
{
    auto* net = lm::Form<frmNet>();
    net->Form_Activate();
    // The values are above the range, zero, negative, not a number and empty. Each is refused by
    // Done and again by Unload, so two OK answers are queued per value and the form stays loaded.
    for (const char* bad : {"86715", "0", "-5", "abc", ""}) {
        net->txtPort->setText(QString::fromLatin1(bad));
        prompts.answer(lm::vbOK);
        net->cmdDone_Click();
        EXPECT_EQ(prompts.last().text, QStringLiteral("The Host Listening Port must be a whole number from 1 to 65535!"))
            << bad;
        EXPECT_TRUE(lm::IsLoaded<frmNet>()) << bad;
        prompts.answer(lm::vbOK);
        EXPECT_FALSE(lm::Unload(net)) << bad; // closing keeps it open too
    }
    EXPECT_EQ(get("Defaults", "HostPort"), QString());
    // 65535, the top of the range, is accepted: Done unloads the form and stores the port.
    net->txtPort->setText(QStringLiteral("65535"));
    net->cmdDone_Click();
    EXPECT_FALSE(lm::IsLoaded<frmNet>());
    EXPECT_EQ(get("Defaults", "HostPort"), QStringLiteral("65535"));
}

// The window's close box checks the port as Esc and Done do: a port that is
// no port keeps the screen open and is never stored.
TEST_F(NetworkSetupTest, TheCloseBoxAndEscRefuseAPortThatIsNoPort)
{
    auto* net = lm::Form<frmNet>();
    net->Form_Activate();
    // The window is shown so that close() and the Escape key act on a real window. close() returns
    // false when the port check refuses.
    net->show();
    net->txtPort->setText(QStringLiteral("86715"));
    // Both branches use the port set above: close() for the close box, the Escape key otherwise.
    for (const bool closeBox : {true, false}) {
        prompts.answer(lm::vbOK);
        if (closeBox)
            EXPECT_FALSE(net->close());
        else
            QTest::keyClick(net, Qt::Key_Escape);
        EXPECT_EQ(prompts.last().text, QStringLiteral("The Host Listening Port must be a whole number from 1 to 65535!"))
            << closeBox;
        EXPECT_TRUE(lm::IsLoaded<frmNet>()) << closeBox;
        EXPECT_TRUE(net->isVisible()) << closeBox;
    }
    EXPECT_EQ(get("Defaults", "HostPort"), QString());
    net->txtPort->setText(QStringLiteral("2000"));
    EXPECT_TRUE(net->close());
    EXPECT_FALSE(lm::IsLoaded<frmNet>());
    EXPECT_EQ(get("Defaults", "HostPort"), QStringLiteral("2000"));
}

TEST_F(NetworkSetupTest, AStoredPortThatIsNoPortIsToldAndTheStandardOneUsed)
{
    struct Case {
        const char* stored;
        quint16 used;
        bool told;
    };
    // A valid stored port is used as stored, with no prompt. Anything else falls back to 1125
    // after one Network Error prompt, which the answer queued only for those cases dismisses.
    const Case cases[] = {{"2000", 2000, false}, {"65535", 65535, false}, {"86715", 1125, true},
                          {"-5", 1125, true}, {"abc", 1125, true}};
    for (const Case& c : cases) {
        set("Defaults", "HostPort", QString::fromLatin1(c.stored));
        // The prompt count taken before each call lets every case check only the prompt it added.
        const qsizetype before = prompts.shown().size();
        if (c.told)
            prompts.answer(lm::vbOK);
        EXPECT_EQ(shell::StoredHostPort(), c.used) << c.stored;
        EXPECT_EQ(prompts.shown().size(), before + (c.told ? 1 : 0)) << c.stored;
    }
    EXPECT_EQ(prompts.last().title, QStringLiteral("Network Error"));
}

// A figure typed after a click into the port or the time-out replaces the
// one shown; the time-out's range check keeps it.
TEST_F(NetworkSetupTest, AFigureTypedAfterAClickReplacesTheOneShown)
{
    auto* net = lm::Form<frmNet>();
    net->Form_Activate();
    net->show();
    // The window is activated and waited for, so the mouse clicks and key presses reach its boxes.
    QApplication::setActiveWindow(net);
    ASSERT_TRUE(QTest::qWaitForWindowActive(net));
    const auto clickAndType = [](QLineEdit* box, const char* keys) {
        // The click lands near the right end of the box, and processEvents lets the click's
        // handling finish before the keys are typed.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        QCoreApplication::processEvents();
        QTest::keyClicks(box, QString::fromLatin1(keys));
    };
    clickAndType(net->txtTimeOut, "9");
    clickAndType(net->txtPort, "2000");
    // The time-out keeps 9, which is within its range, and Done then stores both figures.
    EXPECT_EQ(net->txtTimeOut->text(), QStringLiteral("9"));
    net->cmdDone_Click();
    EXPECT_FALSE(lm::IsLoaded<frmNet>());
    EXPECT_EQ(get("Defaults", "TimeOut"), QStringLiteral("9"));
    EXPECT_EQ(get("Defaults", "HostPort"), QStringLiteral("2000"));
}

TEST_F(NetworkSetupTest, DoneWithoutADatabaseOffersToBrowseOrEnds)
{
    auto* net = lm::Form<frmNet>();
    net->Form_Activate();
    // The path names a folder without lotmark.mdb. Answering No to the browse offer ends the
    // program, which shows up as ProgramEnded.
    net->txtPath->setText(dir.path()); // no lotmark.mdb there
    prompts.answer(lm::vbNo);
    EXPECT_THROW(net->cmdDone_Click(), ProgramEnded);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Network Error"));
}

} // namespace

// The path is chosen by browsing, yet Tab goes on from it to Browse, the
// ports and Done, and Shift+Tab back, without touching the path.
TEST_F(NetworkSetupTest, TabGoesOnFromTheDatabasePathToDone)
{
    auto* net = lm::Form<frmNet>();
    net->Form_Activate();
    net->show();
    QApplication::setActiveWindow(net);
    const QString path = net->txtPath->text();
    net->txtPath->setFocus(Qt::TabFocusReason);
    // Tab from the path goes straight to Browse. The loop then tabs at most ten times toward Done,
    // recording each widget reached for the failure message.
    QTest::keyClick(net->txtPath, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), net->cmdBrowse);
    QStringList reached;
    for (int i = 0; i < 10 && QApplication::focusWidget() != net->cmdDone; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(QApplication::focusWidget(), net->cmdDone) << reached.join(' ').toStdString();
    EXPECT_TRUE(reached.contains("txtPort"));
    // Shift+Tab from the path moves focus away and leaves the path's text as it was.
    net->txtPath->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(net->txtPath, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), net->txtPath);
    EXPECT_EQ(net->txtPath->text(), path);
}
