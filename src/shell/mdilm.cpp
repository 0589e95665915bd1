#include "shell/mdilm.h"
#include "core/activecompany.h"

#include "core/check_fields.h"
#include "core/contextids.h"
#include "core/dbcheck.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "core/loopbacklink.h"
#include "core/serverlink.h"
#include "records/starterreports.h"
#include "shell/backup.h"
#include "platform/appversion.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/helpwindow.h"
#include "platform/prompter.h"
#include "platform/report/shipped.h"
#include "platform/settings.h"
#include "shell/lmstart.h"
#include "shell/login.h"
#include "shell/mainmenu.h"
#include "shell/screens.h"
#include "shell/shareddata.h"
#include "shell/svrconfig.h"
#include "shell/tcp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTimer>
#include <utility>
#include <vector>

using namespace lmbas;

namespace shell {

bool IsNewerVersion(const QString& stored, int major, int revision)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return false;
    const int dot = int(text.indexOf(QLatin1Char('.')));
    const int storedMajor = lm::CInt(lm::Val(dot < 0 ? text : text.left(dot)));
    const int storedRevision = dot < 0 ? 0 : lm::CInt(lm::Val(text.mid(dot + 1)));
    if (storedMajor != major)
        return storedMajor > major;
    return storedRevision > revision;
}

QString RunningVersionText(int major, int revision)
{
    return QString::number(major) + QLatin1Char('.') + QStringLiteral("%1").arg(revision, 3, 10, QLatin1Char('0'));
}

namespace {

// The user list holds one address for each connected workstation: the server
// keeps one connection an address (a new one takes the old one's place) and
// lists only those still connected.
int CountAddresses(const QString& reply)
{
    int count = 0;
    for (const QString& address : ReplyFields(reply)) {
        if (!address.trimmed().isEmpty())
            ++count;
    }
    return count;
}

} // namespace

namespace {

QString userListRequest()
{
    return BuildRequest(QLatin1String(lm::serverlink::cmd::RequestUserList), {});
}

// The server lists its workstations over TCP only. On the local channel this
// program asks over a loopback link of its own, which the list then holds in
// this program's place. Nothing when the server is not to be reached over TCP
// here: a host without a network is alone, one with a network may have
// workstations that cannot be counted.
std::optional<int> countOverLoopback()
{
    LoopbackLink loopback;
    if (loopback.open(HostPortOrDefault())) {
        if (const auto reply = AskOnce(loopback.link(), userListRequest()))
            return CountAddresses(*reply);
    }
    if (LocalAddress().isEmpty())
        return 1;
    return std::nullopt;
}

} // namespace

int ConnectedWorkstations()
{
    if (serverLink().mode() == LinkMode::Tcp)
        return CountAddresses(ServerRequest(userListRequest())); // this workstation's own address included
    return countOverLoopback().value_or(2);
}

std::optional<int> CountConnectedWorkstations()
{
    if (serverLink().mode() == LinkMode::Tcp) {
        try {
            return CountAddresses(ServerRequest(userListRequest()));
        } catch (const lm::RuntimeError&) {
            return std::nullopt;
        }
    }
    return countOverLoopback();
}

} // namespace shell

namespace {

// The frame's own steps go on whatever a step meets: an action the user
// began that ended on a damaged database ends the step it reached, not the
// frame's activation or the program's end. The damage one of its skipped
// statements meets is the user's to be asked about at the next action.
template <typename Step>
void frameStep(Step&& step)
{
    const lmbas::DamagePassedOver own;
    try {
        lm::Skip(std::forward<Step>(step));
    } catch (const lm::HandlerEnded&) {
    }
}

} // namespace

namespace {

void setProgress(int value)
{
    if (lm::IsLoaded<frmLMStart>())
        lm::Form<frmLMStart>()->panLoading->setValue(value);
}

QString setting(const char* section, const char* key, const QString& def = {})
{
    return lm::GetSetting(AppName, QString::fromLatin1(section), QString::fromLatin1(key), def);
}

// Runs one task; a failure goes to the error kit, whose Retry runs it again.
// A task that passed over a step of its own (the kit answered anything but
// Retry) did not succeed either. False when it did not succeed.
bool runTask(const std::function<void()>& task)
{
    const lm::ErrorPolicyFn outer = lm::errorPolicy();
    for (;;) {
        bool failed = false;
        lm::setErrorPolicy([&failed, outer](const lm::RuntimeError& e) {
            const lm::ErrorAnswer answer = outer ? outer(e) : lm::KitAnswer(e);
            if (answer != lm::ErrorAnswer::Retry)
                failed = true;
            return answer;
        });
        try {
            task();
            lm::setErrorPolicy(outer);
            return !failed;
        } catch (const lm::RuntimeError& e) {
            lm::setErrorPolicy(outer);
            if (lm::HandleError(e) != lm::ErrorAnswer::Retry)
                return false;
        } catch (const std::exception& e) {
            lm::setErrorPolicy(outer);
            if (lm::HandleError(lm::ToRuntimeError(e)) != lm::ErrorAnswer::Retry)
                return false;
        }
    }
}

bool g_endsProgram = true;

} // namespace

void mdiLM::SetEndsProgram(bool ends)
{
    g_endsProgram = ends;
}

mdiLM::mdiLM()
    : m_area(lm::Named(new QMdiArea(this), "mdiArea"))
{
    setObjectName(QStringLiteral("mdiLM"));
    setWindowTitle(QStringLiteral("Brightfen Corporation's . . . LOTMARK 2000"));
    m_area->setBackground(QColor(128, 128, 128));
    m_area->viewport()->setMouseTracking(true);
    m_area->viewport()->installEventFilter(this);
    setCentralWidget(m_area);
    resize(1024, 720);
    Form_Load();
}

mdiLM::~mdiLM() = default;

void mdiLM::AddChild(QWidget* form)
{
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (sub->widget() == form)
            return;
    }
    m_area->addSubWindow(form);
}

void mdiLM::Form_Load()
{
    lm::ProcScope scope("MDILM.FRM", "MDIForm_Load");
    if (!lm::Trap([this] {
            ContextIDs::Help_Init(this);
            // The help stays above the frame, and opens first beside the main menu's buttons.
            lm::setHelpOwner(this, [] { return frmMain::ButtonsArea(); });
        }))
        return;
    ErrorLogStarted = false;
    if (!lm::Trap([] { GetApp_Settings(); }))
        return;
    setProgress(20);
    CurrentDealNum = 0;
    if (!lm::Trap([] { Check_Fields(0); }))
        return;
    setProgress(30);
    if (!lm::Trap([] { shell::LoadShared(); }))
        return;
    setProgress(40);
    setProgress(50);
    RunUpgradeTasks();
    // The report files an earlier release put in the data folder, where the
    // dealer has not changed them, take this release's definitions.
    frameStep([] { lm::report::UpdateShippedReports(DataPath); });
    if (!lm::Trap([] { lm::Form<frmInfo>()->UpdateRuns(); }))
        return;
    // This run's own number, before another workstation's start moves the
    // shared counter on.
    frameStep([this] { m_ownRun = shell::GeneralProgRuns(); });
    if (!lm::Trap([] { lm::Form<frmInfo>()->CompactRuns(); }))
        return;
    if (!lm::Trap([] {
            if (shell::GeneralCompactRuns() >= 20 && shell::ConnectedWorkstations() < 2)
                CompactAll_Databases();
        }))
        return;
    ReportsTab = 4;
    setProgress(90);
    for (const char* folder : {"\\Credit", "\\Photos"}) {
        if (!lm::Trap([folder] {
                TempPath = GetFilePath(QString::fromLatin1(folder));
                if (!QDir(TempPath).exists() && !QDir().mkpath(TempPath))
                    lm::Raise(75, {}, QStringLiteral("Lotmark"));
            }))
            return;
    }
    if (!lm::Trap([] {
            if (setting("Options", "Next Update").isEmpty())
                lm::SaveSetting(AppName, QStringLiteral("Options"), QStringLiteral("Next Update"),
                                lm::Today().toString(QStringLiteral("MM/dd/yyyy")));
        }))
        return;
    for (void (frmInfo::*clean)() :
         {&frmInfo::Clean_CustDB, &frmInfo::Clean_VendDB, &frmInfo::Clean_EmpDB, &frmInfo::Clean_InvDB}) {
        if (!lm::Trap([clean] { (lm::Form<frmInfo>()->*clean)(); }))
            return;
    }
}

void mdiLM::RunUpgradeTasks(const std::function<void(const UpgradeTask&)>& run)
{
    lm::ProcScope scope("MDILM.FRM", "MDIForm_Load");
    static const UpgradeTask update_LAHID{"Update_LAHID", [] { lm::Form<frmInfo>()->Update_LAHID(); }};
    static const UpgradeTask set_RecordsActive{"Set_RecordsActive", [] { lm::Form<frmInfo>()->Set_RecordsActive(); }};
    static const UpgradeTask task4{"Task4", [] { lm::Form<frmInfo>()->Task4(); }};
    static const UpgradeTask task5{"Task5", [] { lm::Form<frmInfo>()->Task5(); }};
    static const UpgradeTask task6{"Task6", [] { lm::Form<frmInfo>()->Task6(); }};
    static const UpgradeTask task8{"Task8", [] { lm::Form<frmInfo>()->Task8(); }};
    static const UpgradeTask task9{"Task9", [] { lmbas::Task9(); }};
    static const UpgradeTask starterReports{"InstallStarterReports", [] {
        records::InstallStarterReports(lm::Database::open(lmbas::MainDBPath), lmbas::DataPath);
    }};
    // What each stored counter value still has to do. The counter moves on
    // only after its work succeeded, so a task that failed runs again at the
    // next start, and the ones after it wait for it.
    struct Row {
        int value;
        std::vector<const UpgradeTask*> work;
        bool placeScreen; // after the work: PlaceScreen := -1
        int progressAfter;
    };
    static const Row rows[] = {
        {0, {}, false, 60},
        {1, {}, false, 70},
        {2, {&update_LAHID, &set_RecordsActive}, true, 0},
        {3, {&task4}, false, 80},
        {4, {&task5}, false, 0},
        {5, {&task6}, false, 0},
        {6, {}, false, 0},
        {7, {&task4, &task8}, false, 0},
        {8, {&task9}, false, 0},
        {9, {}, false, 0},
        {10, {&starterReports}, false, 0},
    };
    int tasks = 0;
    if (!lm::Trap([&tasks] { tasks = shell::GeneralTasks(); }))
        return;
    for (const Row& row : rows) {
        const bool due = row.value == 0 ? tasks < 1 : tasks == row.value;
        if (due) {
            for (const UpgradeTask* task : row.work) {
                if (!runTask([&run, task] { run ? run(*task) : task->run(); }))
                    return;
            }
            if (row.placeScreen && !lm::Trap([] { shell::SetGeneralPlaceScreen(-1); }))
                return;
            if (!lm::Trap([] { lm::Form<frmInfo>()->Task_Add(); }))
                return;
            ++tasks;
        }
        if (row.progressAfter)
            setProgress(row.progressAfter);
    }
}

bool mdiLM::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        queueActivation();
    // The first modal screen opens: the window it was opened from is still the
    // active one (the screen itself is not yet), and is its caller.
    if (e->type() == QEvent::WindowBlocked) {
        QWidget* active = QApplication::activeWindow();
        // Not the splash picture either: it stays behind the frame.
        const bool caller = active && active != this && active != QApplication::activeModalWidget()
            && active->objectName() != QLatin1String("HelpWindow") && active->windowType() != Qt::SplashScreen
            && !active->windowFlags().testFlag(Qt::FramelessWindowHint);
        m_modalCaller = caller ? active : nullptr;
    }
    // The last modal screen has closed. As it closes no window of the program
    // is active yet (the window manager has not focused one), so the caller
    // is known from its opening: another window of the program (the payment
    // calculator) is raised and has the keys again; otherwise the main menu
    // comes back with them, though the help beside the screen took the
    // activation.
    if (e->type() == QEvent::WindowUnblocked && !m_closing)
        QTimer::singleShot(0, this, [this, caller = std::exchange(m_modalCaller, nullptr)] {
            if (m_closing || m_activating || !isVisible())
                return;
            if (QApplication::activeModalWidget()) {
                // Another modal screen followed at once, for the same caller.
                if (!m_modalCaller)
                    m_modalCaller = caller;
                return;
            }
            if (caller && caller->isVisible()) {
                caller->raise();
                caller->activateWindow();
                // Before the window manager says so, lest the frame's own
                // activation take the keys.
                QApplication::setActiveWindow(caller);
                return;
            }
            const QWidget* active = QApplication::activeWindow();
            if (active && active != this && active->isVisible() && active->objectName() != QLatin1String("HelpWindow"))
                return;
            frameStep([] { frmMain::ShowMenu(); });
            activateWindow();
        });
    return QMainWindow::event(e);
}

void mdiLM::queueActivation()
{
    if (m_activating || m_activationQueued || m_closing)
        return;
    m_activationQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_activationQueued = false;
        Form_Activate();
    });
}

void mdiLM::MenuClosed()
{
    if (m_closing)
        return;
    QTimer::singleShot(0, this, [this] {
        if (!m_closing && !lm::IsLoaded<frmMain>())
            frameStep([] { frmMain::ShowMenu(); });
    });
}

void mdiLM::KeysBack()
{
    if (m_closing)
        return;
    // The window manager hands the focus on from a closed screen in its own
    // time, to the frame or to none: looked at again once it has settled.
    for (const int wait : {0, 250, 1000}) {
        QTimer::singleShot(wait, this, [this] {
            if (m_closing || m_activating || !isVisible())
                return;
            // A window gone from the screen may still be the one the program
            // last heard had the keys.
            if (const QWidget* active = QApplication::activeWindow(); active && active->isVisible())
                return;
            QWidget* kept = QApplication::activeModalWidget();
            if (!kept) {
                if (!lm::IsLoaded<frmMain>())
                    frameStep([] { frmMain::ShowMenu(); });
                kept = this;
            }
            kept->raise();
            kept->activateWindow();
            QApplication::setActiveWindow(kept);
        });
    }
}

bool mdiLM::eventFilter(QObject* watched, QEvent* e)
{
    // The main menu comes back when the pointer moves over the empty frame.
    if (watched == m_area->viewport() && e->type() == QEvent::MouseMove && !m_closing
        && QGuiApplication::overrideCursor() == nullptr) {
        if (!lm::IsLoaded<frmMain>())
            frameStep([] { frmMain::ShowMenu(); });
    }
    return QMainWindow::eventFilter(watched, e);
}

void mdiLM::Form_Activate()
{
    if (m_activating || m_closing)
        return;
    m_activating = true;
    // Each step that fails is passed over.
    frameStep([] { QGuiApplication::restoreOverrideCursor(); });
    frameStep([this] {
        QString caption = QStringLiteral("Brightfen Corporation's . . . LOTMARK");
        if (CurrentUser.IsDeveloper)
            caption += QStringLiteral("   [Developers Mode]");
        setWindowTitle(caption);
    });
    frameStep([] { frmMain::ShowMenu(); });
    // Once for this run of the program, whatever the shared counter does
    // meanwhile: every other workstation's start moves it on, and a restore
    // reloads it. A run count that could not be read must not pass the login
    // over: the first activation of the frame is always the run's first.
    if (!m_onceDone) {
        m_onceDone = true;
        ActivatedRun = m_ownRun;
        if (SecurityOn) {
            frameStep([] { lm::ShowModal<frmLogin>(); });
            if (!LoggedIn) {
                m_activating = false;
                lm::Unload(this);
                return;
            }
        } else {
            LoggedIn = -1;
        }
        if (OptShowTips)
            frameStep([] { shell::OpenScreen(QStringLiteral("frmTip")); });
        if (OptReminders && (!SecurityOn || CurrentUser.Reminders == 1))
            frameStep([] {
                if (!shell::HasScreen(QStringLiteral("frmReminder")))
                    return;
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                lm::Unload<frmMain>();
                QGuiApplication::restoreOverrideCursor();
                shell::OpenScreen(QStringLiteral("frmReminder"));
            });
        if (ActivatedRun < 6)
            frameStep([] { ContextIDs::Help_Context(help::GettingStarted); });
        // The login or the reminders took the menu away; the frame is active
        // again once they close, and shows it.
        frameStep([] {
            if (!lm::IsLoaded<frmMain>())
                frmMain::ShowMenu();
        });
    }
    frameStep([] { QDir::setCurrent(DataPath); });
    frameStep([] {
        const lm::AppVersion v = lm::appVersion();
        if (shell::IsNewerVersion(setting("Settings", "UpdateVersion"), v.major, v.revision))
            shell::OpenScreen(QStringLiteral("frmUpdates"));
    });
    frameStep([] {
        if (!setting("Settings", "Server Message").isEmpty())
            shell::OpenScreen(QStringLiteral("frmSvrMsg"));
    });
    m_activating = false;
}

void mdiLM::closeEvent(QCloseEvent* event)
{
    // The frame never refuses to close; the shut-down ends the program.
    event->ignore();
    lm::Unload(this, lm::UnloadMode::User);
}

bool mdiLM::queryUnload(lm::UnloadMode)
{
    m_closing = true;
    // The screens close after the shared form at the program's end.
    core::SharedFormSettled();
    // Each step that fails is passed over.
    frameStep([] {
        const shell::ActiveCompany co = shell::Company();
        SaveDLR(co.name, co.state, co.phone, QString::number(shell::GeneralProgRuns()));
    });
    ReturnCode = 10911;
    frameStep([] {
        if (LoggedIn && OptBackupPrompt && (!SecurityOn || CurrentUser.Backup != 0)
            && shell::HasScreen(QStringLiteral("frmBackup"))
            && lm::MsgBox(QStringLiteral("Do You Wish To Back-Up Lotmark Before Exiting?"), lm::vbYesNo | lm::vbQuestion,
                          QStringLiteral("Back-Up"))
                == lm::vbYes) {
            lm::Unload<frmMain>();
            shell::OpenScreen(QStringLiteral("frmBackup"));
        }
    });
    frameStep([] { lm::Unload<frmMain>(); });
    return true;
}

void mdiLM::formUnload()
{
    frameStep([] { ContextIDs::Help_Quit(); });
    frameStep([] { lm::Unload<frmTcp>(); });
    frameStep([this] { UnloadAllForms(objectName()); });
    frameStep([] { lm::Unload<frmInfo>(); });
    // Once a day the data goes into the next archive of the rotation; the
    // databases are closed by now.
    frameStep([] { maint::AutoBackUp(); });
    if (g_endsProgram)
        EndProgram();
}
