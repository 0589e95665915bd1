#include "shell/launch.h"

#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "core/newdata.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/launcher.h"
#include "platform/serverlink/protocol.h"
#include "platform/settings.h"
#include "shell/lmstart.h"
#include "shell/restoreswap.h"
#include "shell/svrconfig.h"
#include "shell/tcp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocalSocket>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

using namespace lmbas;

namespace shell {

namespace {

QString g_commandLine;
bool g_commandLineSet = false;

void saveDefaults(const char* key, const QString& value)
{
    lm::SaveSetting(AppName, QStringLiteral("Defaults"), QString::fromLatin1(key), value);
}

// The characters right behind the first occurrence of a switch, as typed.
QString valueBehind(const QString& commandLine, const QString& upper, const char* sw, int length, bool* found)
{
    const int at = int(upper.indexOf(QLatin1String(sw)));
    *found = at >= 0;
    return at >= 0 ? commandLine.mid(at + 2, length) : QString();
}

} // namespace

QString CommandLine()
{
    if (!g_commandLineSet) {
        QStringList args = QCoreApplication::arguments();
        if (!args.isEmpty())
            args.removeFirst();
        return args.join(QLatin1Char(' '));
    }
    return g_commandLine;
}

void SetCommandLine(const QStringList& arguments)
{
    g_commandLine = arguments.join(QLatin1Char(' '));
    g_commandLineSet = true;
}

SwitchEffects ReadSwitches(const QString& commandLine)
{
    const QString upper = commandLine.toUpper();
    SwitchEffects e;
    e.noServer = upper.contains(QLatin1String("/N"));
    if (upper.contains(QLatin1String("/D")))
        e.forceDDE = QStringLiteral("1");
    if (upper.contains(QLatin1String("/T")))
        e.forceDDE = QStringLiteral("0"); // written after /D, so it wins
    bool found = false;
    const QString port = valueBehind(commandLine, upper, "/P", 4, &found);
    if (found && lm::Val(port) > 1000)
        e.hostPort = port;
    const QString timeOut = valueBehind(commandLine, upper, "/O", 2, &found);
    if (found && lm::Val(timeOut) > 0)
        e.timeOut = timeOut;
    return e;
}

void StoreSwitches(const QString& commandLine)
{
    const QString upper = commandLine.toUpper();
    const SwitchEffects e = ReadSwitches(commandLine);
    if (upper.contains(QLatin1String("/D")))
        saveDefaults("ForceDDE", QStringLiteral("1"));
    if (upper.contains(QLatin1String("/T")))
        saveDefaults("ForceDDE", QStringLiteral("0"));
    if (!e.hostPort.isEmpty())
        saveDefaults("HostPort", e.hostPort);
    if (!e.timeOut.isEmpty())
        saveDefaults("TimeOut", e.timeOut);
}

bool StartServerProgram()
{
    return lm::launcher().start(ProgramFolder() + QStringLiteral("/LMServer"), {}, ProgramFolder());
}

bool ServerRunsHere()
{
    // Both answer or refuse at once on this computer; the wait is only a bound.
    constexpr int kWaitMs = 1000;
    QLocalSocket local;
    local.connectToServer(frmTcp::LocalChannelName());
    const bool localUp = local.waitForConnected(kWaitMs);
    local.abort();
    if (localUp)
        return true;
    quint16 port = PortValue(DefaultsSetting("HostPort", "1125"));
    if (!port)
        port = lm::serverlink::DefaultPort;
    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    const bool tcpUp = tcp.waitForConnected(kWaitMs);
    tcp.abort();
    return tcpUp;
}

void PrepareDataFolder()
{
    const QString configured =
        lm::GetSetting(AppName, QStringLiteral("Network"), QStringLiteral("Path"), QString()).trimmed();
    if (!configured.isEmpty() || IsHost())
        return;
    // A set of its own would keep a workstation apart from the others' data.
    if (!ServerRunsHere())
        return;
    QString folder = qEnvironmentVariable("LOTMARK_DATA");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Lotmark/data");
    folder = QDir(folder).absolutePath();
    QString error;
    if (newdata::EnsureDataFolder(folder, &error))
        lm::SaveSetting(AppName, QStringLiteral("Network"), QStringLiteral("Path"), folder);
}

void StartProgram()
{
    lm::Form<frmLaunch>()->show();
}

} // namespace shell

// ---------------------------------------------------------------------------

frmLaunch::frmLaunch()
{
    setObjectName(QStringLiteral("frmLaunch"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    LM_NEW(lblTitle, QStringLiteral("LOTMARK"), panel)->setAlignment(Qt::AlignCenter);
    QFont tf(QStringLiteral("Times New Roman"));
    tf.setPointSize(12);
    tf.setBold(true);
    lblTitle->setFont(tf);
    auto* icon = new QLabel(panel);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    LM_NEW(lblStatus, QStringLiteral("Connecting to the LOTMARK server..."), panel)->setAlignment(Qt::AlignCenter);
    lblStatus->setWordWrap(true);
    lm::HBox(panel, {icon, {lm::VBox(nullptr, {lblTitle, lblStatus}), 1}});
    lm::VBox(this, {panel})->setContentsMargins(0, 0, 0, 0);
    resize(401, 81);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    lm::ProcScope scope("LAUNCH.FRM", "Form_Load");
    // Another copy is looked for once: a pass after Retry is this same copy.
    static bool checked = false;
    if (!checked) {
        Run_Check();
        checked = true;
    }
    lm::Form<frmTcp>(); // chooses the transport once for the process
    lm::Trap([] {
        ServerTimeOut = lm::CInt(lm::Val(
            lm::GetSetting(AppName, QStringLiteral("Defaults"), QStringLiteral("TimeOut"), QStringLiteral("5"))));
    });
    lm::Trap([] {
        const QString mode =
            lm::GetSetting(AppName, QStringLiteral("Options"), QStringLiteral("Error Tracking"), QStringLiteral("1"));
        const int m = mode == QLatin1String("1") ? 1 : mode == QLatin1String("2") ? 2 : 0;
        lm::setErrorKitOptions(lm::ErrorKitOptions::forTrackingMode(ProgramFolder() + QStringLiteral("/Fserror.log"), m));
        InstallErrorPolicy();
    });
    lm::Trap([] {
        OptFormsDrive =
            lm::GetSetting(AppName, QStringLiteral("Options"), QStringLiteral("Forms Drive"), QStringLiteral("a:"));
    });
    CallerForm = objectName();
    lm::Trap([] { Set_ThePath(); });
    lm::Trap([] { maint::FinishInterruptedRestore(DataPath); }); // before anything opens a database
    ActivatedRun = 0;
    lm::Trap([] {
        if (IsHost() && !shell::ReadSwitches(shell::CommandLine()).noServer)
            shell::StartServerProgram();
    });
    lm::Trap([] { shell::StoreSwitches(shell::CommandLine()); });
}

void frmLaunch::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, &frmLaunch::Form_Activate);
    }
}

void frmLaunch::Form_Activate()
{
    // Each step that fails is passed over.
    frmTcp* link = lm::Form<frmTcp>();
    if (UseDDE) {
        lm::Skip([link] { link->OpenLocalLink(); });
        lm::WaitWithEvents(ServerTimeOut, [link] { return link->Acknowledged(); });
        if (!link->Acknowledged()) {
            SwitchToRetryDDE();
            return; // this form is gone
        }
    } else {
        lm::Skip([link] { link->ConnectTcp(); });
        lm::WaitWithEvents(ServerTimeOut, [link] { return link->Connected(); });
        if (!link->Connected()) {
            SwitchToRetry();
            return;
        }
    }
    lm::Skip([] { CheckNetworkConnection(); });
    lm::Skip([] { GetApp_Settings(); });
    hide();
    lm::Skip([] { lm::Form<frmLMStart>(); });
    lm::Unload(this);
}
