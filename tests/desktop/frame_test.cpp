// The program's frame on a desktop: started as the shell tests start it, but
// on a virtual display of its own under a real window manager (openbox, set
// up by tests/scripts/under_window_manager.sh). What the window manager does
// with the windows is read back from it (xprop: a window's owner hint, the
// stacking order of its clients), and the clicks on the frame are a user's
// (xdotool), which the window manager sees and acts on.
#include "../shell/shell_env.h"
#include "accounts/bhph.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "records/billing.h"
#include "deals/quote.h"
#include "deals/roll.h"
#include "deals/search.h"
#include "deals/wholesale.h"
#include "filedb.h"
#include "inventory/invent.h"
#include "inventory/inveditor.h"
#include "localchannel.h"
#include "painterwarnings.h"
#include "plantedpipes.h"
#include "records/prosp.h"
#include "records/margin.h"
#include "records/fropts.h"
#include "records/sysdata.h"
#include "server/lmserver.h"
#include "server/passwordhash.h"
#include "shell/login.h"
#include "shell/mainmenu.h"
#include "shell/prefs.h"
#include "shell/repairscreen.h"
#include "shell/tcp.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <list>
#include <memory>

using namespace shelltest;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000))
        ADD_FAILURE() << program.toStdString() << " did not answer";
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The windows an xprop answer names, in its order.
QList<quint64> windowsIn(const QString& xprop)
{
    QList<quint64> ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(xprop.section(QLatin1Char(':'), 1)); it.hasNext();)
        ids << it.next().captured().toULongLong(nullptr, 16);
    return ids;
}

// The window `window` names as its owner (WM_TRANSIENT_FOR); 0 for none.
quint64 ownerHint(const QWidget* window)
{
    return windowsIn(run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                                   QStringLiteral("WM_TRANSIENT_FOR")}))
        .value(0);
}

QString stackingText()
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
}

// The window manager's clients from the bottom up.
QList<quint64> stacking()
{
    return windowsIn(stackingText());
}

bool above(const QWidget* upper, const QWidget* lower)
{
    const QList<quint64> order = stacking();
    const qsizetype up = order.indexOf(upper->winId()), low = order.indexOf(lower->winId());
    return up >= 0 && low >= 0 && up > low;
}

bool managed(const QWidget* window)
{
    return stacking().contains(window->winId());
}

// Where the pointer is on the screen.
QPoint pointer()
{
    const QString at = run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")});
    static const QRegularExpression xy(QStringLiteral("x:(\\d+) y:(\\d+)"));
    const QRegularExpressionMatch m = xy.match(at);
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
}

// The window the window manager has given the focus (_NET_ACTIVE_WINDOW).
quint64 activeWindow()
{
    return windowsIn(run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}))
        .value(0);
}

// Whether `what` holds at each look over about `ms` of real time, with the
// program's events and the window manager's work going on between looks.
bool holdsFor(int ms, const std::function<bool()>& what)
{
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < ms) {
        if (!what())
            return false;
        QTest::qWait(50);
    }
    return what();
}

class FrameOnADesktop : public ShellEnv {
protected:
    void SetUp() override
    {
        ShellEnv::SetUp();
        ASSERT_EQ(qgetenv("LM_TEST_WINDOW_MANAGER"), QByteArray("openbox"))
            << "runs under a window manager only: ctest -R desktop (tests/scripts/under_window_manager.sh)";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The window manager works in real time: so do the program's waits.
        lm::setClock(nullptr);
        lm::setHelpViewer(nullptr); // the real help window
        lmserver::SetPasswordHashIterations(1000);
        lmserver::ServerConfig c;
        c.folder = dir.filePath(QStringLiteral("server"));
        QDir().mkpath(c.folder);
        c.listenAddress = QHostAddress::LocalHost;
        c.localChannelName = localChannel;
        c.instanceLockPath = dir.filePath(QStringLiteral("lmserver.lock"));
        c.defaultPort = 0; // any free one
        server = std::make_unique<lmserver::frmLMServer>(c);
        ASSERT_EQ(server->Start(), lmserver::frmLMServer::StartResult::Started);
        frmTcp::SetLocalChannelName(localChannel);
        set("Defaults", "HostIP", QStringLiteral("127.0.0.1"));
        set("Defaults", "HostPort", QString::number(server->LocalPort()));
        set("Options", "Show Tips at Startup", QStringLiteral("0"));
        qApp->installEventFilter(&releases);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&releases);
        lm::QuitHelp();
        mdiLM::SetEndsProgram(false);
        lm::UnloadAll();
        mdiLM::SetEndsProgram(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.reset();
        frmTcp::SetLocalChannelName(QString());
        lmserver::SetPasswordHashIterations(100000);
        ShellEnv::TearDown();
    }

    static bool atMainMenu()
    {
        return lm::IsLoaded<mdiLM>() && lm::Form<mdiLM>()->isVisible() && lm::IsLoaded<frmMain>()
            && lm::Form<frmMain>()->isVisible();
    }
    // A click of the mouse's left button on the middle of `w`, as the user's
    // hand makes it; it has reached the program when this returns.
    void click(const QWidget* w) { click(w, w->rect().center()); }
    // The same at `local`, a point of `w`.
    void click(const QWidget* w, const QPoint& local)
    {
        const QPoint at = w->mapToGlobal(local);
        const int before = releases.count;
        // A move to where the pointer already is never ends waiting (--sync).
        const QStringList sync = pointer() == at ? QStringList() : QStringList{QStringLiteral("--sync")};
        run(QStringLiteral("xdotool"), QStringList{QStringLiteral("mousemove")} + sync
                                           + QStringList{QString::number(at.x()), QString::number(at.y()),
                                                         QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(QTest::qWaitFor([&] { return releases.count > before; }, 5000))
            << "the click on " << w->objectName().toStdString() << " did not reach the program";
    }
    // Keys typed as the user's hand types them, into the window that has the
    // focus; they have reached the program when this returns.
    void type(const QStringList& xdotoolArgs)
    {
        const int before = releases.keys;
        run(QStringLiteral("xdotool"), xdotoolArgs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return releases.keys > before; }, 5000)) << "the keys did not reach the program";
    }
    // The screen `F` once it is open, the window manager shows it and a few
    // turns of events (counted in `turns`) have let its opening, which may
    // wait on the server, end; until then none.
    template <class F>
    static F* settled(int& turns)
    {
        if (!lm::IsLoaded<F>() || !lm::Form<F>()->isVisible() || !managed(lm::Form<F>()) || ++turns < 10)
            return nullptr;
        return lm::Form<F>();
    }
    // The help's owner hint names the frame, and the window manager keeps the
    // help above the frame.
    void expectTheHelpAboveTheFrame(const char* when)
    {
        SCOPED_TRACE(when);
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(ownerHint(help), frame->winId());
        EXPECT_TRUE(holdsFor(400, [this] { return above(help, frame); }))
            << "stacking from the bottom: " << stackingText().toStdString()
            << " (frame " << frame->winId() << ", help " << help->winId() << ")";
    }

    struct Releases : QObject {
        int count = 0;
        int keys = 0;
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonRelease && watched->isWidgetType())
                ++count;
            else if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
                ++keys;
                if (!firstKeyTo) // the widget with the focus, before any parent it is passed on to
                    firstKeyTo = static_cast<QWidget*>(watched)->window();
            }
            return false;
        }
        QPointer<QWidget> firstKeyTo;
    } releases;
    std::unique_ptr<lmserver::frmLMServer> server;
    const QString localChannel = lm::test::LocalChannelPath();
    mdiLM* frame = nullptr;
    QWidget* help = nullptr;
};

// The first runs' help over the maximised frame: it stays above the frame
// after a click on the main menu, while Log On Again is open beside it (the
// log-on keeping the keys) and once it has closed, and after Preferences →
// Help → Done, then another click on the main menu.
TEST_F(FrameOnADesktop, TheHelpStaysAboveTheFrameWhateverIsClicked)
{
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu, 60));
    frame = lm::Form<mdiLM>();
    const auto shownHelp = []() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
                return w;
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return (help = shownHelp()) != nullptr; }, 10000)); // getting started
    ASSERT_TRUE(QTest::qWaitFor([&] { return managed(frame) && managed(help); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isMaximized(); }, 10000));
    expectTheHelpAboveTheFrame("at the start");

    frmMain* menu = lm::Form<frmMain>();
    click(menu->panCO);
    expectTheHelpAboveTheFrame("after a click on the main menu");

    // Log On Again, then Cancel.
    bool cancelled = false, logOnKeys = false, besideLogOn = false;
    int ticks = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        frmLogin* logOn = settled<frmLogin>(ticks);
        if (!logOn)
            return;
        watcher.stop();
        logOnKeys = QTest::qWaitFor([&] { return QApplication::activeWindow() == logOn; }, 5000);
        // The help's page is not under the log-on (a sliver of its frame may
        // be, as the window manager keeps it on the screen).
        besideLogOn = !help->geometry().intersects(logOn->frameGeometry());
        expectTheHelpAboveTheFrame("while Log On Again is open");
        cancelled = true;
        click(logOn->cmdCancel);
    });
    watcher.start(20);
    click(menu->cmdMenu(shell::menu::LogOnAgain));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled && atMainMenu(); }, 20000));
    EXPECT_TRUE(logOnKeys);
    EXPECT_TRUE(besideLogOn);
    expectTheHelpAboveTheFrame("after Log On Again closed");

    // Utilities → Preferences → Help, then Done.
    bool done = false;
    ticks = 0;
    QObject::disconnect(&watcher, nullptr, nullptr, nullptr);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        frmPref* preferences = settled<frmPref>(ticks);
        if (!preferences)
            return;
        watcher.stop();
        click(preferences->cmdHelp);
        expectTheHelpAboveTheFrame("beside Preferences");
        done = true;
        click(preferences->cmdDone);
    });
    watcher.start(20);
    menu = lm::Form<frmMain>();
    menu->MenuItem(QStringLiteral("mnuPref"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && atMainMenu(); }, 20000));
    expectTheHelpAboveTheFrame("after Preferences, Help, Done");
    click(lm::Form<frmMain>()->panCO);
    expectTheHelpAboveTheFrame("after another click on the main menu");
}

// Main menu → Quick Payments → Roll, the roll left by Esc, by Cancel and by
// OK: each time the Payment Calculator that opened it is the window manager's
// active window again, and stays above the frame.
TEST_F(FrameOnADesktop, ThePaymentCalculatorIsActiveAboveTheFrameAfterItsRoll)
{
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu, 60));
    frame = lm::Form<mdiLM>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return managed(frame) && frame->isMaximized(); }, 10000));
    click(lm::Form<frmMain>()->cmdMenu(shell::menu::QuickPayments));
    int turns = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled<frmQuote>(turns) != nullptr; }, 20000));
    frmQuote* calculator = lm::Form<frmQuote>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == calculator->winId(); }, 5000));

    const struct {
        const char* how;
        std::function<void(frmRoll*)> leave;
    } ways[] = {
        {"Esc", [this](frmRoll*) { type({QStringLiteral("key"), QStringLiteral("Escape")}); }},
        {"Cancel", [this](frmRoll* roll) { click(roll->cmdCancel); }},
        {"OK",
         [this](frmRoll* roll) {
             type({QStringLiteral("type"), QStringLiteral("300")});
             EXPECT_TRUE(roll->cmdOk->isEnabled());
             click(roll->cmdOk);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        bool left = false;
        int ticks = 0;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            frmRoll* roll = settled<frmRoll>(ticks);
            if (!roll)
                return;
            watcher.stop();
            EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == roll->winId(); }, 5000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == roll; }, 5000));
            left = true;
            way.leave(roll);
        });
        watcher.start(20);
        click(calculator->cmdRoll);
        ASSERT_TRUE(QTest::qWaitFor([&] { return left && !lm::IsLoaded<frmRoll>(); }, 20000));
        // The window manager and the program settle (the frame, unblocked,
        // would take the keys within a few turns of events), then it holds.
        QString seen;
        const auto calculatorOnTop = [&] {
            const bool over = above(calculator, frame);
            const quint64 active = activeWindow();
            const QWidget* program = QApplication::activeWindow();
            seen = QStringLiteral("%1 (frame %2, calculator %3); the window manager's active %4, the program's %5")
                       .arg(stackingText().trimmed())
                       .arg(frame->winId())
                       .arg(calculator->winId())
                       .arg(active)
                       .arg(program ? program->objectName() : QStringLiteral("none"));
            return over && active == calculator->winId() && program == calculator;
        };
        EXPECT_TRUE(QTest::qWaitFor(calculatorOnTop, 5000) && holdsFor(1000, calculatorOnTop))
            << "stacking from the bottom: " << seen.toStdString();
    }
}

// Modal screens opened from a window other than the frame, each left by Esc
// or its own button: the window it was opened from (the Payment Calculator,
// or a modal screen reached from the main menu) is the window manager's
// active window again, stays above the frame, and a key typed lands in it.
TEST_F(FrameOnADesktop, TheCallerOfAModalScreenIsActiveAboveTheFrameAfterIt)
{
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu, 60));
    frame = lm::Form<mdiLM>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return managed(frame) && frame->isMaximized(); }, 10000));

    using Body = std::function<void(QWidget* caller)>;
    // The calculator is not modal: it is open once its menu button's click
    // has been handled.
    const auto fromTheCalculator = [this](const Body& body) {
        click(lm::Form<frmMain>()->cmdMenu(shell::menu::QuickPayments));
        int turns = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled<frmQuote>(turns) != nullptr; }, 20000));
        frmQuote* calculator = lm::Form<frmQuote>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == calculator->winId(); }, 5000));
        body(calculator);
        click(calculator->cmdClose);
    };
    // Preferences is modal: all is done while it is open, from its own loop.
    const auto fromPreferences = [this](const Body& body) {
        bool done = false;
        int ticks = 0;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            frmPref* preferences = settled<frmPref>(ticks);
            if (!preferences)
                return;
            watcher.stop();
            EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == preferences->winId(); }, 5000));
            EXPECT_EQ(preferences->tabPref->currentIndex(), int(frmPref::General));
            body(preferences);
            done = true;
            click(preferences->cmdDone);
        });
        watcher.start(20);
        lm::Form<frmMain>()->MenuItem(QStringLiteral("mnuPref"))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done && !lm::IsLoaded<frmPref>(); }, 20000));
    };
    const auto esc = [this](QWidget*) { type({QStringLiteral("key"), QStringLiteral("Escape")}); };

    const struct {
        const char* what;
        std::function<void(const Body&)> withCaller;
        std::function<void(QWidget* caller)> open;
        std::function<void(QWidget* modal)> leave;
    } cases[] = {
        {"the calculator's Print, left by Esc", fromTheCalculator,
         [this](QWidget* caller) { click(static_cast<frmQuote*>(caller)->SSCommand1); }, esc},
        {"the calculator's Print, left by Done", fromTheCalculator,
         [this](QWidget* caller) { click(static_cast<frmQuote*>(caller)->SSCommand1); },
         [this](QWidget* modal) {
             ASSERT_TRUE(qobject_cast<frmMargin*>(modal));
             click(static_cast<frmMargin*>(modal)->SSCommand1);
         }},
        {"Preferences' notice of the reset messages, left by Esc", fromPreferences,
         [this](QWidget* caller) {
             // The program's own message box, not the tests' scripted answers.
             lm::QtPrompter own;
             lm::setPrompter(&own);
             click(static_cast<frmPref*>(caller)->Command2);
             lm::setPrompter(&prompts);
         },
         esc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.withCaller([&](QWidget* caller) {
            bool left = false;
            QTimer watcher;
            QObject::connect(&watcher, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal || modal == caller || !modal->isVisible() || !managed(modal)
                    || activeWindow() != modal->winId() || QApplication::activeWindow() != modal)
                    return;
                watcher.stop();
                left = true;
                c.leave(modal);
            });
            watcher.start(20);
            c.open(caller);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    const QWidget* modal = QApplication::activeModalWidget();
                    return left && (!modal || modal == caller);
                },
                20000));
            // The window manager and the program settle (the frame, unblocked,
            // would take the keys within a few turns of events), then it holds.
            QString seen;
            const auto callerOnTop = [&] {
                const bool over = above(caller, frame);
                const quint64 active = activeWindow();
                const QWidget* program = QApplication::activeWindow();
                seen = QStringLiteral("%1 (frame %2, caller %3); the window manager's active %4, the program's %5")
                           .arg(stackingText().trimmed())
                           .arg(frame->winId())
                           .arg(caller->winId())
                           .arg(active)
                           .arg(program ? program->objectName() : QStringLiteral("none"));
                return over && active == caller->winId() && program == caller;
            };
            EXPECT_TRUE(QTest::qWaitFor(callerOnTop, 5000) && holdsFor(1000, callerOnTop))
                << "stacking from the bottom: " << seen.toStdString();
            releases.firstKeyTo = nullptr;
            type({QStringLiteral("key"), QStringLiteral("shift")});
            EXPECT_EQ(releases.firstKeyTo.data(), caller)
                << "the key went to " << (releases.firstKeyTo ? releases.firstKeyTo->objectName().toStdString() : "none");
        });
        ASSERT_TRUE(QTest::qWaitFor(atMainMenu, 10000));
    }
}

// The rows a screen of the main menu lists.
int listed(QWidget* screen)
{
    if (auto* inventory = qobject_cast<frmInvent*>(screen))
        return inventory->dbgInvent->model()->rowCount();
    if (auto* deals = qobject_cast<frmSearch*>(screen))
        return deals->RowCount();
    if (auto* accounts = qobject_cast<frmBHPH*>(screen))
        return accounts->RowCount();
    if (auto* prospects = qobject_cast<frmProspect*>(screen))
        return prospects->listedCount();
    if (auto* wholesale = qobject_cast<frmWholesale*>(screen))
        return wholesale->dbgInvent->rowCount();
    if (auto* systemData = qobject_cast<frmSysData*>(screen))
        return systemData->dbgList->model()->rowCount();
    return -1;
}

// A screen of the main menu that meets a pipe planted as the main database's
// journal, in its loading (Inventory, Prospects, Wholesale, whose customer
// list reads its rows while the question is up) or once it is shown (Deal
// Records, In-House Accounts), reached with the mouse and the keys under the
// window manager with the program's own boxes. "Repair Database?" → Yes →
// the repair screen → Cancel: the frame is the window manager's active window,
// a key typed reaches it, and once the program has settled no window is up
// that was not up before (no second question, no screen opening by itself).
// The next use, by the button's accelerator, offers the repair again, and No
// leaves the same. With the pipe gone the screen opens with the company and
// its rows, and Inventory → Add New → Assign Stock# 9902 → Enter writes the
// vehicle.
TEST_F(FrameOnADesktop, AfterTheRepairOfferedFromAMenuScreenTheFrameHasTheKeysAndNothingOpensByItself)
{
    const QString mainDb = data.mainDb();
    QString company;
    {
        lmtest::FileDb db(mainDb, false);
        company = db.column(QStringLiteral("SELECT [Name] FROM [Company] WHERE [Co_ID] = 0")).value(0);
        // A lender of the company's deals lends in-house, so In-House
        // Accounts has rows to show,
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE [Vendors] SET [VendType] = 5 WHERE [Vend_ID] = (SELECT [Bank_ID] FROM "
                                           "[DealInfo] WHERE [Co_Link] = 0 AND [Bank_ID] > 0 LIMIT 1)")));
        // and Prospects one (the sample has none).
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO [Prospects] ([ID], [Last/CoName]) VALUES (1, 'WALKER')")));
    }
    lm::setHelpViewer(&(SettingsEnv::help)); // the first runs' help is not this test's
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu, 60));
    frame = lm::Form<mdiLM>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return managed(frame) && activeWindow() == frame->winId(); }, 10000));
    // The program's own message and input boxes, answered by the user's hand.
    lm::QtPrompter own;
    lm::ScopedPrompter ownBoxes(own);

    // Each act runs once its window is up and the window manager has given
    // it the keys; a window nobody answers is closed after a while, as a fault.
    std::list<QTimer> hands;
    const auto when = [&](std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
        QTimer& hand = hands.emplace_back();
        QObject::connect(&hand, &QTimer::timeout, [&hand, find, act] {
            QWidget* w = find();
            if (!w || !w->isVisible() || !managed(w->window()) || activeWindow() != w->window()->winId()
                || QApplication::activeWindow() != w->window())
                return;
            hand.stop();
            act(w);
        });
        hand.start(20);
    };
    QElapsedTimer patience;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || patience.elapsed() < 30000)
            return;
        ADD_FAILURE() << "left open: " << modal->objectName().toStdString() << " " << modal->windowTitle().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    guard.start(100);
    const auto box = [](const char* title) {
        return [title]() -> QWidget* {
            QWidget* modal = QApplication::activeModalWidget();
            return modal && modal->windowTitle() == QLatin1String(title) ? modal : nullptr;
        };
    };
    const auto form = [](const char* name) { return [name] { return lm::LoadedForm(QLatin1String(name)); }; };
    const auto press = [this](QMessageBox::StandardButton button) {
        return [this, button](QWidget* w) { click(static_cast<QMessageBox*>(w)->button(button)); };
    };

    // The window manager's clients and the program's windows shown.
    const auto windows = [] {
        QStringList shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown << w->objectName();
        shown.sort();
        QList<quint64> clients = stacking();
        std::sort(clients.begin(), clients.end());
        return std::pair{shown, clients};
    };
    const auto baseline = windows();
    // Back at the main menu, the frame with the keys, once the program and
    // the window manager have settled; then it holds, and no window is up
    // that was not up at the start.
    const auto settledAtTheMenu = [&](const char* screen, const char* when) {
        SCOPED_TRACE(when);
        const auto menuHasTheKeys = [&] {
            return !QApplication::activeModalWidget() && atMainMenu() && activeWindow() == frame->winId()
                && QApplication::activeWindow() == frame;
        };
        EXPECT_TRUE(QTest::qWaitFor(menuHasTheKeys, 20000))
            << "the window manager's active " << activeWindow() << " (frame " << frame->winId() << ")";
        EXPECT_TRUE(holdsFor(1500, [&] {
            return menuHasTheKeys() && windows() == baseline && !lm::LoadedForm(QLatin1String(screen));
        })) << "shown: " << windows().first.join(u' ').toStdString() << " (at the start "
            << baseline.first.join(u' ').toStdString() << "); stacking " << stackingText().toStdString();
        releases.firstKeyTo = nullptr;
        type({QStringLiteral("key"), QStringLiteral("shift")});
        EXPECT_EQ(releases.firstKeyTo.data(), frame)
            << "the key went to " << (releases.firstKeyTo ? releases.firstKeyTo->objectName().toStdString() : "none");
    };

    const struct {
        int button;
        const char* accelerator; // the button's, as xdotool names it; none where another button shares it
        const char* screen;
        const char* close; // its button that closes it
        bool captioned;    // its caption names the company
    } cases[] = {
        {shell::menu::Inventory, "alt+i", "frmInvent", "cmdDone", true},
        {shell::menu::Prospects, "alt+p", "frmProspect", "cmdDone", false},
        {shell::menu::Wholesale, "alt+w", "frmWholesale", "cmdDone", true},
        {shell::menu::DealRecords, "alt+d", "frmSearch", "cmdCancel", true},
        {shell::menu::InHouse, nullptr, "frmBHPH", "cmdDone", true}, // Alt+H is Help's too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        lmtest::PlantedPipes pipes;
        ASSERT_TRUE(pipes.plant(mainDb + QStringLiteral("-journal")));
        const auto use = [&] {
            if (c.accelerator)
                type({QStringLiteral("key"), QString::fromLatin1(c.accelerator)});
            else
                click(lm::Form<frmMain>()->cmdMenu(c.button));
        };

        // The mouse: Yes, then Cancel on the repair screen.
        bool cancelled = false;
        patience.start();
        when(box("Repair Database?"), press(QMessageBox::Yes));
        when(form("frmRepair"), [&](QWidget* repair) {
            cancelled = true;
            click(static_cast<frmRepair*>(repair)->cmdCancel);
        });
        click(lm::Form<frmMain>()->cmdMenu(c.button));
        EXPECT_TRUE(QTest::qWaitFor([&] { return cancelled && !lm::IsLoaded<frmRepair>(); }, 30000));
        settledAtTheMenu(c.screen, "after Yes, Cancel");
        hands.clear();

        // The next use, by the button's accelerator where it has one of its
        // own: the repair offered again; No.
        bool declined = false;
        patience.start();
        when(box("Repair Database?"), [&](QWidget* w) {
            declined = true;
            press(QMessageBox::No)(w);
        });
        use();
        EXPECT_TRUE(QTest::qWaitFor([&] { return declined; }, 20000)) << "the repair was not offered";
        settledAtTheMenu(c.screen, "after No");
        hands.clear();
        EXPECT_FALSE(pipes.waited());

        // The pipe gone: the screen opens with the company and its rows;
        // Inventory adds a vehicle.
        QFile::remove(mainDb + QStringLiteral("-journal"));
        QString caption;
        int rows = -1;
        bool closed = false;
        patience.start();
        when(form(c.screen), [&](QWidget* screen) {
            caption = screen->windowTitle();
            rows = listed(screen);
            if (auto* inventory = qobject_cast<frmInvent*>(screen))
                click(inventory->cmdAdd);
            closed = true;
            click(screen->findChild<QPushButton*>(QLatin1String(c.close)));
        });
        when(box("Warning"), press(QMessageBox::Ok)); // the sample company's
        when(box("Assign Stock#"), [this](QWidget*) {
            type({QStringLiteral("type"), QStringLiteral("9902")});
            type({QStringLiteral("key"), QStringLiteral("Return")});
        });
        when(form("frmInvEditor"), [this](QWidget* editor) { click(static_cast<frmInvEditor*>(editor)->cmdDone); });
        use();
        EXPECT_TRUE(QTest::qWaitFor([&] { return closed && !lm::LoadedForm(QLatin1String(c.screen)); }, 30000));
        settledAtTheMenu(c.screen, "after the screen with the pipe gone");
        hands.clear();
        EXPECT_EQ(caption.contains(QStringLiteral("(%1)").arg(company)), c.captioned) << caption.toStdString();
        EXPECT_GT(rows, 0);
        EXPECT_EQ(lm::Form<frmMain>()->panCO->text(), company);
    }
    EXPECT_EQ(lmtest::FileDb(mainDb, false)
                  .column(QStringLiteral("SELECT count(*) FROM [Inventory] WHERE [StkNum] = '9902'"))
                  .value(0),
              QStringLiteral("1"));
}


// The frame, the link, the shared form and the main menu: none is a screen
// the user's actions open.
bool programsOwnForm(const QWidget* form)
{
    const QString name = form->objectName();
    return name == QLatin1String("mdiLM") || name == QLatin1String("frmTcp") || name == QLatin1String("frmInfo")
        || name == QLatin1String("frmMain");
}

// A damaged database met inside a screen already open, or in a screen opened
// from one, reached as the user reaches it with the mouse and the keys under
// the window manager, a pipe planted as the database's journal just before the
// click that meets it: Window Stickers' activation, an open vehicle editor's
// OK, the deal editor's saving tab, Billing's View Deal, Quick Payments'
// Calculate Tax, Inventory's Edit and Add New, In-House Accounts' Account
// Details and Credit, the Print Forms tab of Forms & Reports Options as its
// grid paints, a table picked in System Data's opened list. "Repair
// Database?" is asked once, answered as the row says (Yes, then Cancel on the
// repair screen); no other box follows it, the screen the click was opening
// is never shown, no painting is left open (the toolkit warns of no active
// painter, after the question or as the screens close), and once the program
// has settled the screen kept (or the frame) has the keys. With the pipe gone,
// what the user does next with a kept screen ends normally, and the row's
// screen opens from the main menu with the company and its rows.
TEST_F(FrameOnADesktop, TheDamageMetInsideAnOpenScreenAsksOnceAndTheClickEndsThere)
{
    const QString mainDb = data.mainDb();
    QString company;
    {
        lmtest::FileDb db(mainDb, false);
        company = db.column(QStringLiteral("SELECT [Name] FROM [Company] WHERE [Co_ID] = 0")).value(0);
        // A lender of the company's deals lends in-house, so In-House
        // Accounts has rows to show.
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE [Vendors] SET [VendType] = 5 WHERE [Vend_ID] = (SELECT [Bank_ID] FROM "
                                           "[DealInfo] WHERE [Co_Link] = 0 AND [Bank_ID] > 0 LIMIT 1)")));
    }
    lm::setHelpViewer(&(SettingsEnv::help)); // the first runs' help is not this test's
    shell::StartProgram();
    ASSERT_TRUE(runUntil(atMainMenu, 60));
    frame = lm::Form<mdiLM>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return managed(frame) && activeWindow() == frame->winId(); }, 10000));
    lm::QtPrompter own;
    lm::ScopedPrompter ownBoxes(own);
    lmtest::PainterWarnings painterWarnings;

    // Up, with the keys from the window manager and from the program.
    const auto hasTheKeys = [](const QWidget* w) {
        return w && w->isVisible() && managed(w->window()) && activeWindow() == w->window()->winId()
            && QApplication::activeWindow() == w->window();
    };
    const auto screens = [] {
        QList<QWidget*> list;
        for (QWidget* form : lm::LoadedForms())
            if (!programsOwnForm(form))
                list << form;
        return list;
    };

    // The hand: each step acts once it is ready, in an event of its own (what
    // the act opens modal holds it, not the hand); a step that never comes
    // ends the row as a failure.
    struct Step {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::deque<Step> steps;
    std::unique_ptr<lmtest::PlantedPipes> pipes;
    QString planted;
    QElapsedTimer waiting;
    waiting.start();
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (steps.empty()) {
            waiting.restart();
            return;
        }
        if (steps.front().ready()) {
            waiting.restart();
            const std::function<void()> act = steps.front().act;
            steps.pop_front();
            QTimer::singleShot(0, act);
            return;
        }
        if (waiting.elapsed() < 45000)
            return;
        QStringList up;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                up << w->objectName() + QLatin1Char('/') + w->windowTitle();
        const QWidget* modal = QApplication::activeModalWidget();
        const QWidget* active = QApplication::activeWindow();
        ADD_FAILURE() << "did not come about: " << steps.front().what.toStdString() << "; up: "
                      << up.join(QStringLiteral(", ")).toStdString() << "; modal "
                      << (modal ? modal->objectName().toStdString() : "none") << ", the program's active "
                      << (active ? active->objectName().toStdString() : "none") << ", the window manager's "
                      << activeWindow();
        steps.clear();
        if (!planted.isEmpty())
            QFile::remove(planted);
        if (QWidget* modal = QApplication::activeModalWidget(); modal && !lm::IsLoaded(modal))
            modal->close();
        const QList<QWidget*> left = screens();
        for (qsizetype i = left.size() - 1; i >= 0; --i)
            lm::Skip([&] { lm::Unload(left[i]); });
    });
    hand.start(20);
    const auto then = [&](const QString& what, std::function<bool()> ready, std::function<void()> act) {
        steps.push_back({what, std::move(ready), std::move(act)});
    };
    // The screen `name` up with the keys for a few turns of events (its
    // opening may wait on the server), then `act` on it.
    const auto onceUp = [&](const char* name, std::function<void(QWidget*)> act) {
        auto turns = std::make_shared<int>(0);
        then(QString::fromLatin1(name),
             [name, turns, hasTheKeys] {
                 QWidget* w = lm::LoadedForm(QLatin1String(name));
                 if (!hasTheKeys(w) || QApplication::activeModalWidget() != (w->isModal() ? w : nullptr))
                     return (*turns = 0), false;
                 return ++*turns > 10;
             },
             [name, act] {
                 if (QWidget* w = lm::LoadedForm(QLatin1String(name)))
                     act(w);
             });
    };
    const auto menuHasTheKeys = [&] { return !QApplication::activeModalWidget() && atMainMenu() && hasTheKeys(frame); };
    const auto fromTheMenu = [&](int button) {
        then(QStringLiteral("the main menu"), menuHasTheKeys, [this, button] { click(lm::Form<frmMain>()->cmdMenu(button)); });
    };
    const auto typeInto = [this](QWidget* field, const QString& text) {
        click(field);
        type({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        type({QStringLiteral("type"), text});
    };
    const auto clickTab = [this](QTabWidget* tabs, int page) {
        QTabBar* bar = tabs->tabBar();
        click(bar, bar->tabRect(page).center());
    };

    // The boxes, answered by the hand too: the question as the row says, the
    // repair screen by Cancel, any other box by its default button (and once
    // the question is asked, noted as a fault).
    int questions = 0, repairs = 0;
    int answer = lm::vbYes;
    bool asking = false; // from the planting to the checks
    QStringList boxesAfter, boxesSeen;
    QTimer boxes;
    const auto press = [this](QAbstractButton* button) {
        QPointer<QAbstractButton> target(button);
        QTimer::singleShot(0, [this, target] {
            if (target)
                click(target);
        });
    };
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !hasTheKeys(modal) || modal->property("lmAnswered").toBool())
            return;
        if (auto* repair = qobject_cast<frmRepair*>(modal)) {
            repair->setProperty("lmAnswered", true);
            ++repairs;
            press(repair->cmdCancel);
            return;
        }
        if (lm::IsLoaded(modal))
            return; // a screen of the program's: the row's steps deal with it
        modal->setProperty("lmAnswered", true);
        if (asking)
            boxesSeen << modal->windowTitle();
        // Add New's own question before it reads anything.
        if (!questions && modal->windowTitle() == QLatin1String("Assign Stock#")) {
            QTimer::singleShot(0, [this] {
                type({QStringLiteral("type"), QStringLiteral("9903")});
                type({QStringLiteral("key"), QStringLiteral("Return")});
            });
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && box->windowTitle() == QLatin1String("Repair Database?")) {
            ++questions;
            press(box->button(answer == lm::vbYes ? QMessageBox::Yes : QMessageBox::No));
            return;
        }
        if (asking && questions)
            boxesAfter << modal->windowTitle() + QStringLiteral(": ")
                    + (box ? box->text() : modal->metaObject()->className());
        if (box) {
            QAbstractButton* button = box->defaultButton();
            press(button ? button : box->buttons().value(0));
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            QTimer::singleShot(0, dialog, &QDialog::reject);
        }
    });
    boxes.start(20);

    // The rows a screen lists.
    const auto rowsOf = [](QWidget* screen) {
        if (auto* billing = qobject_cast<frmBilling*>(screen))
            return billing->dbgDeals->rowCount();
        return listed(screen);
    };
    QString stock; // the vehicle an editor row edits
    const auto editAVehicle = [&](const QString& retail) {
        fromTheMenu(shell::menu::Inventory);
        onceUp("frmInvent", [this](QWidget* w) { click(static_cast<frmInvent*>(w)->cmdEdit); });
        onceUp("frmInvEditor", [&, retail](QWidget* w) {
            auto* editor = static_cast<frmInvEditor*>(w);
            stock = editor->txtStock->text();
            typeInto(editor->txtRetail, retail);
        });
    };
    const auto editADeal = [&] {
        fromTheMenu(shell::menu::DealRecords);
        onceUp("frmSearch", [this](QWidget* w) { click(static_cast<frmSearch*>(w)->cmdEdit); });
        onceUp("frmDeals", [&](QWidget* w) { clickTab(static_cast<frmDeals*>(w)->tabDeal, deals::PageMisc); });
        onceUp("frmDeals", [&](QWidget* w) {
            auto* deal = static_cast<frmDeals*>(w);
            EXPECT_EQ(deal->tabDeal->currentIndex(), deals::PageMisc);
            click(deal->txtComment);
            type({QStringLiteral("key"), QStringLiteral("End")});
            type({QStringLiteral("type"), QStringLiteral(" DESKTOP")});
        });
    };
    const auto open = [&](int button, const char* name) {
        return [&, button, name] {
            fromTheMenu(button);
            onceUp(name, [](QWidget*) {});
        };
    };
    const auto closeBox = [this](QWidget*) { type({QStringLiteral("key"), QStringLiteral("alt+F4")}); };
    const auto okOf = [this](QWidget* w) { click(static_cast<frmInvEditor*>(w)->cmdDone); };
    const auto retailOf = [&] {
        return lmtest::FileDb(mainDb, false)
            .column(QStringLiteral("SELECT [Retail] FROM [Inventory] WHERE [Co_Link] = 0 AND [StkNum] = '%1'").arg(stock))
            .value(0)
            .toDouble();
    };

    // The Print Forms tab shows a grid that reads its rows as it paints.
    const auto formsOptions = [&] {
        then(QStringLiteral("the main menu"), menuHasTheKeys,
             [] { lm::Form<frmMain>()->MenuItem(QStringLiteral("mnuForms"))->trigger(); });
    };
    const auto printFormsTab = [&](QWidget* w) { clickTab(static_cast<frmFROpts*>(w)->tabList, 1); };
    const auto optionsDone = [&](QWidget* w) {
        auto* options = static_cast<frmFROpts*>(w);
        EXPECT_EQ(options->tabList->currentIndex(), 1);
        EXPECT_GT(options->SSDBGrid1->model()->rowCount(), 0);
        click(options->cmdDone);
    };
    // The list opened with a click, the next table chosen with Down and Enter.
    const auto pickATable = [this](QWidget* w) {
        auto* systemData = static_cast<frmSysData*>(w);
        click(systemData->Combo1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return systemData->Combo1->view()->window()->isVisible(); }, 5000));
        type({QStringLiteral("key"), QStringLiteral("Down")});
        type({QStringLiteral("key"), QStringLiteral("Return")});
    };
    const auto systemDataDone = [this](QWidget* w) { click(static_cast<frmSysData*>(w)->cmdDone); };

    const struct Row {
        const char* what;
        std::function<void()> reach; // the steps up to the click, with no pipe
        const char* at;              // the screen the click is on (none: the main menu)
        std::function<void(QWidget*)> act;
        bool settingsJournal; // the pipe beside the settings database, else the main one
        int answer;
        const char* opening; // the screen the click was opening: never shown
        const char* kept;    // what the user closes next, with the pipe gone
        std::function<void(QWidget*)> closeKept;
        int button; // the screen reopened from the main menu
        const char* screen;
        bool captioned; // its caption names the company
        int retail = 0; // typed into the vehicle editor: what its file reads after
        bool inItsActivation = false; // the opening screen meets the damage once shown, and closes
        std::function<void()> next = {}; // the row's own steps once the pipe is gone
    } rows[] = {
        {"Window Stickers from the main menu, Yes", [] {}, nullptr,
         [this](QWidget*) { click(lm::Form<frmMain>()->cmdMenu(shell::menu::WindowStickers)); }, true, lm::vbYes,
         "frmWSticker", nullptr, nullptr, shell::menu::WindowStickers, "frmWSticker", true, 0, true},
        {"the vehicle editor's OK, Yes, then its OK", [&] { editAVehicle(QStringLiteral("12345")); }, "frmInvEditor",
         okOf, false, lm::vbYes, nullptr, "frmInvEditor", okOf, shell::menu::Inventory, "frmInvent", true, 12345},
        {"the vehicle editor's OK, Yes, then its close box", [&] { editAVehicle(QStringLiteral("12346")); },
         "frmInvEditor", okOf, false, lm::vbYes, nullptr, "frmInvEditor", closeBox, shell::menu::Inventory, "frmInvent",
         true, 12346},
        {"the deal editor's Sales Reps tab, Yes, then its close box", editADeal, "frmDeals",
         [&](QWidget* w) { clickTab(static_cast<frmDeals*>(w)->tabDeal, deals::PageSalesReps); }, false, lm::vbYes,
         nullptr, "frmDeals", closeBox, shell::menu::DealRecords, "frmSearch", true},
        {"Billing → View Deal, Yes", open(shell::menu::Billing, "frmBilling"), "frmBilling",
         [this](QWidget* w) { click(static_cast<frmBilling*>(w)->cmdView); }, false, lm::vbYes, "frmDeals", nullptr,
         nullptr, shell::menu::Billing, "frmBilling", true},
        {"Billing → View Deal, No", open(shell::menu::Billing, "frmBilling"), "frmBilling",
         [this](QWidget* w) { click(static_cast<frmBilling*>(w)->cmdView); }, false, lm::vbNo, "frmDeals", nullptr,
         nullptr, shell::menu::Billing, "frmBilling", true},
        {"Quick Payments → Calculate Tax, Yes", open(shell::menu::QuickPayments, "frmQuote"), "frmQuote",
         [this](QWidget* w) { click(static_cast<frmQuote*>(w)->Command1(0)); }, false, lm::vbYes, nullptr, nullptr,
         nullptr, shell::menu::QuickPayments, "frmQuote", false},
        {"Inventory → Edit, Yes", open(shell::menu::Inventory, "frmInvent"), "frmInvent",
         [this](QWidget* w) { click(static_cast<frmInvent*>(w)->cmdEdit); }, false, lm::vbYes, "frmInvEditor", nullptr,
         nullptr, shell::menu::Inventory, "frmInvent", true},
        {"Inventory → Edit, No", open(shell::menu::Inventory, "frmInvent"), "frmInvent",
         [this](QWidget* w) { click(static_cast<frmInvent*>(w)->cmdEdit); }, false, lm::vbNo, "frmInvEditor", nullptr,
         nullptr, shell::menu::Inventory, "frmInvent", true},
        {"In-House Accounts → Account Details, No", open(shell::menu::InHouse, "frmBHPH"), "frmBHPH",
         [this](QWidget* w) { click(static_cast<frmBHPH*>(w)->cmdAccount); }, false, lm::vbNo, "frmBHPH_Edit", nullptr,
         nullptr, shell::menu::InHouse, "frmBHPH", true},
        {"In-House Accounts → Credit, No", open(shell::menu::InHouse, "frmBHPH"), "frmBHPH",
         [this](QWidget* w) { click(static_cast<frmBHPH*>(w)->SSCommand4); }, false, lm::vbNo, "frmCredit", nullptr,
         nullptr, shell::menu::InHouse, "frmBHPH", true},
        {"Inventory → Add New, Yes", open(shell::menu::Inventory, "frmInvent"), "frmInvent",
         [this](QWidget* w) { click(static_cast<frmInvent*>(w)->cmdAdd); }, false, lm::vbYes, "frmInvEditor", nullptr,
         nullptr, shell::menu::Inventory, "frmInvent", true},
        // ---- A painting is no action; the keys after No.
        // The damage met as the tab's grid paints is asked once, outside the
        // painting, which has ended first; both answers keep the screen the
        // user is in.
        {"Forms & Reports Options → the Print Forms tab, Yes", formsOptions, "frmFROpts", printFormsTab, false,
         lm::vbYes, nullptr, "frmFROpts", optionsDone, shell::menu::Inventory, "frmInvent", true},
        {"Forms & Reports Options → the Print Forms tab, No", formsOptions, "frmFROpts", printFormsTab, false,
         lm::vbNo, nullptr, "frmFROpts", optionsDone, shell::menu::Inventory, "frmInvent", true},
        // A table picked in System Data's opened list (a window of its own):
        // the pick is System Data's, which stays whatever the answer.
        {"System Data → a table picked in its opened list, No", open(shell::menu::SystemData, "frmSysData"),
         "frmSysData", pickATable, false, lm::vbNo, nullptr, "frmSysData", systemDataDone, shell::menu::SystemData,
         "frmSysData", true},
        {"System Data → a table picked in its opened list, Yes", open(shell::menu::SystemData, "frmSysData"),
         "frmSysData", pickATable, false, lm::vbYes, nullptr, "frmSysData", systemDataDone, shell::menu::SystemData,
         "frmSysData", true},
        // Window Stickers shows, then meets the damage in its activation: after
        // No the main menu has the keys, and its key opens a screen.
        {"Window Stickers from the main menu, No, then a menu key", [] {}, nullptr,
         [this](QWidget*) { click(lm::Form<frmMain>()->cmdMenu(shell::menu::WindowStickers)); }, true, lm::vbNo,
         "frmWSticker", nullptr, nullptr, shell::menu::WindowStickers, "frmWSticker", true, 0, true,
         [&] {
             then(QStringLiteral("the main menu, for its key"), menuHasTheKeys,
                  [this] { type({QStringLiteral("key"), QStringLiteral("alt+i")}); });
             onceUp("frmInvent", [](QWidget* w) { lm::Unload(w); });
             then(QStringLiteral("the main menu after Inventory"), menuHasTheKeys, [] {});
         }},
        // ----
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        questions = repairs = 0;
        answer = row.answer;
        boxesAfter.clear();
        boxesSeen.clear();
        bool opened = false; // the screen the click was opening, ever shown
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (const QWidget* w = row.opening ? lm::LoadedForm(QLatin1String(row.opening)) : nullptr; w && w->isVisible())
                opened = true;
        });
        QList<QWidget*> before;
        QElapsedTimer sinceTheClick;
        row.reach();
        // The pipe planted, then the click.
        const auto plantAndClick = [&](QWidget* on) {
            before = screens();
            planted = (row.settingsJournal ? data.sysDb() : mainDb) + QStringLiteral("-journal");
            pipes = std::make_unique<lmtest::PlantedPipes>();
            EXPECT_TRUE(pipes->plant(planted));
            asking = true;
            watch.start(10);
            sinceTheClick.start();
            row.act(on);
        };
        if (row.at)
            onceUp(row.at, plantAndClick);
        else
            then(QStringLiteral("the main menu"), menuHasTheKeys, [&] { plantAndClick(nullptr); });
        // Settled: the question answered (and the repair screen gone), no box
        // up, and a few seconds more in which a second question would come.
        int turns = 0;
        then(QStringLiteral("the question answered"),
             [&] {
                 const QWidget* modal = QApplication::activeModalWidget();
                 const bool over = questions && (answer == lm::vbNo || (repairs && !lm::IsLoaded<frmRepair>()));
                 if ((!over && sinceTheClick.elapsed() < 20000) || (modal && !lm::IsLoaded(modal)))
                     return (turns = 0), false;
                 return ++turns > 150;
             },
             [] {});
        QPointer<QWidget> keys; // what has the keys after the question
        then(QStringLiteral("the checks"), [] { return true; }, [&] {
            asking = false;
            watch.stop();
            EXPECT_EQ(questions, 1) << "boxes: " << boxesSeen.join(QStringLiteral(", ")).toStdString();
            EXPECT_LE(repairs, answer == lm::vbYes ? 1 : 0);
            EXPECT_EQ(boxesAfter, QStringList());
            EXPECT_TRUE(!opened || row.inItsActivation) << row.opening;
            EXPECT_EQ(painterWarnings.take(), QStringList()) << "after the question";
            const QList<QWidget*> left = screens();
            if (row.opening) {
                EXPECT_FALSE(lm::LoadedForm(QLatin1String(row.opening)));
            }
            if (answer == lm::vbNo) {
                EXPECT_EQ(left, before);
            } else {
                EXPECT_LE(left.size(), 1);
                if (row.kept) {
                    EXPECT_TRUE(lm::LoadedForm(QLatin1String(row.kept)));
                }
            }
            keys = left.isEmpty() ? frame : left.last();
            EXPECT_FALSE(pipes->waited());
        });
        then(QStringLiteral("the keys with the screen kept or the frame"),
             [&] {
                 const QWidget* modal = QApplication::activeModalWidget();
                 return hasTheKeys(keys) && (!modal || modal == keys);
             },
             [&] {
                 releases.firstKeyTo = nullptr;
                 type({QStringLiteral("key"), QStringLiteral("shift")});
                 EXPECT_EQ(releases.firstKeyTo.data(), keys.data())
                     << "the key went to "
                     << (releases.firstKeyTo ? releases.firstKeyTo->objectName().toStdString() : "none");
                 QFile::remove(planted);
             });
        if (row.next)
            row.next();
        // The pipe gone: the screen kept closes as the user closes it.
        if (row.kept) {
            onceUp(row.kept, row.closeKept);
            then(QStringLiteral("the kept screen closed"), [&] { return !lm::LoadedForm(QLatin1String(row.kept)); },
                 [] {});
        }
        // Back at the main menu, every screen closed from the top.
        then(QStringLiteral("back to the main menu"),
             [&] {
                 const QWidget* modal = QApplication::activeModalWidget();
                 if (modal && !lm::IsLoaded(modal))
                     return false;
                 if (const QList<QWidget*> left = screens(); !left.isEmpty()) {
                     lm::Unload(left.last());
                     return false;
                 }
                 return menuHasTheKeys();
             },
             [] {});
        // The row's screen opens with the company and its rows.
        fromTheMenu(row.button);
        onceUp(row.screen, [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle().contains(QStringLiteral("(%1)").arg(company)), row.captioned)
                << w->windowTitle().toStdString();
            EXPECT_NE(rowsOf(w), 0);
            lm::Unload(w);
        });
        then(QStringLiteral("the main menu again"), menuHasTheKeys, [] {});
        ASSERT_TRUE(runUntil([&] { return steps.empty(); }, 180)) << "the row did not end";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(painterWarnings.take(), QStringList()) << "once the screens have closed";
        if (row.retail) {
            EXPECT_EQ(retailOf(), row.retail) << "stock# " << stock.toStdString();
        }
        pipes.reset();
    }
}

} // namespace
