#include "shell/launch.h"

#include "core/folders.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "core/dbcheck.h"
#include "core/newdata.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/launcher.h"
#include "platform/ownfiles.h"
#include "platform/settings.h"
#include "platform/settingsscratch.h"
#include "platform/volumes.h"
#include "shell/lmstart.h"
#include "shell/backupengine.h"
#include "shell/drives.h"
#include "shell/restoreswap.h"
#include "shell/startcheck.h"
#include "shell/svrconfig.h"
#include "shell/tcp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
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

QStringList g_commandLine;
bool g_commandLineSet = false;

void saveDefaults(const char* key, const QString& value)
{
    lm::SaveSetting(AppName, QStringLiteral("Defaults"), QString::fromLatin1(key), value);
}

// The switches, each a whole argument: /D, -D, /d or -d; /P and /O take their
// value right behind ("/P1500") or as the next argument ("-P 1500").
struct Switches {
    QCommandLineOption dde{{QStringLiteral("D"), QStringLiteral("d")},
                           QStringLiteral("Talk to the server over the local channel (stored).")};
    QCommandLineOption tcp{{QStringLiteral("T"), QStringLiteral("t")},
                           QStringLiteral("Talk to the server over TCP (stored; wins over /D).")};
    QCommandLineOption noServer{{QStringLiteral("N"), QStringLiteral("n")},
                                QStringLiteral("On the host, do not start LMServer.")};
    QCommandLineOption port{{QStringLiteral("P"), QStringLiteral("p")},
                            QStringLiteral("The server's TCP port, 1001 to 9999 (stored; any other value is passed over without a "
                                           "word). The connection dialog takes 1000 to 3000 only, so keep the server's "
                                           "port within 1000 to 3000."),
                            QStringLiteral("port")};
    QCommandLineOption timeOut{{QStringLiteral("O"), QStringLiteral("o")},
                               QStringLiteral("Seconds to wait for the server (stored)."), QStringLiteral("seconds")};

    void addTo(QCommandLineParser& parser) const
    {
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
        parser.addOptions({dde, tcp, noServer, port, timeOut});
    }
};

// "/D" is written "-D" for the parser. Only a whole switch counts, so a path
// such as /home/dave or /data is an argument and sets nothing.
QStringList dashed(const QStringList& arguments)
{
    static const QRegularExpression flag(QStringLiteral("^/([DTNdtn])$"));
    static const QRegularExpression valued(QStringLiteral("^/([POpo])([0-9]*)$"));
    QStringList out;
    for (const QString& a : arguments) {
        if (flag.match(a).hasMatch() || valued.match(a).hasMatch())
            out << QLatin1Char('-') + a.mid(1);
        else
            out << a;
    }
    return out;
}

struct ParsedSwitches {
    bool dde = false, tcp = false, noServer = false;
    QString port, timeOut;
    bool portGiven = false, timeOutGiven = false;
};

ParsedSwitches parseSwitches(const QStringList& arguments)
{
    const Switches sw;
    QCommandLineParser parser;
    sw.addTo(parser);
    parser.parse(QStringList{QCoreApplication::applicationName()} + dashed(arguments)); // an unknown switch is passed over
    ParsedSwitches p;
    p.dde = parser.isSet(sw.dde);
    p.tcp = parser.isSet(sw.tcp);
    p.noServer = parser.isSet(sw.noServer);
    p.portGiven = parser.isSet(sw.port);
    // Four characters are read: a longer value is no port cut short, it is no port.
    p.port = parser.value(sw.port);
    if (p.port.size() > 4)
        p.port.clear();
    p.timeOutGiven = parser.isSet(sw.timeOut);
    p.timeOut = parser.value(sw.timeOut).left(2);
    return p;
}

// The program's own command line: --help, --version and the switches. What
// it refuses is judged and told by the same options.
void addProgramOptions(QCommandLineParser& parser, const Switches& sw)
{
    parser.addHelpOption();
    parser.addVersionOption();
    sw.addTo(parser);
}

} // namespace

bool CommandLineFaulty(const QStringList& argumentsWithProgram)
{
    const Switches sw;
    QCommandLineParser parser;
    addProgramOptions(parser, sw);
    return !parser.parse(dashed(argumentsWithProgram));
}

void ProcessCommandLine(const QStringList& arguments)
{
    const Switches sw;
    QCommandLineParser parser;
    // Stored once the start has chosen its link, so not read by that start's link.
    parser.setApplicationDescription(
        QStringLiteral("LOTMARK - dealership management\n\nThe switches marked \"stored\" take effect at the next "
                       "start, or at a Retry of the \"Connection Error\" dialog of this one."));
    addProgramOptions(parser, sw);
    // --help and --version print and end the program; so does an unknown switch, with its error.
    parser.process(dashed(arguments));
    SetCommandLine(arguments.mid(1));
}

QStringList CommandLine()
{
    if (!g_commandLineSet) {
        QStringList args = QCoreApplication::arguments();
        if (!args.isEmpty())
            args.removeFirst();
        return args;
    }
    return g_commandLine;
}

void SetCommandLine(const QStringList& arguments)
{
    g_commandLine = arguments;
    g_commandLineSet = true;
}

SwitchEffects ReadSwitches(const QStringList& arguments)
{
    const ParsedSwitches p = parseSwitches(arguments);
    SwitchEffects e;
    e.noServer = p.noServer;
    if (p.dde)
        e.forceDDE = QStringLiteral("1");
    if (p.tcp)
        e.forceDDE = QStringLiteral("0"); // written after /D, so it wins
    if (p.portGiven && lm::Val(p.port) > 1000)
        e.hostPort = p.port;
    if (p.timeOutGiven && lm::Val(p.timeOut) > 0)
        e.timeOut = p.timeOut;
    return e;
}

void StoreSwitches(const QStringList& arguments)
{
    const SwitchEffects e = ReadSwitches(arguments);
    if (!e.forceDDE.isEmpty())
        saveDefaults("ForceDDE", e.forceDDE);
    if (!e.hostPort.isEmpty())
        saveDefaults("HostPort", e.hostPort);
    if (!e.timeOut.isEmpty())
        saveDefaults("TimeOut", e.timeOut);
}

bool StartServerProgram()
{
    return lm::launcher().start(BinaryFolder() + QStringLiteral("/LMServer"), {}, OwnDataFolder());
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
    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress(QHostAddress::LocalHost), HostPortOrDefault());
    const bool tcpUp = tcp.waitForConnected(kWaitMs);
    tcp.abort();
    return tcpUp;
}

QString DefaultBackupFolder()
{
    return QDir::homePath() + QStringLiteral("/Lotmark Backups");
}

void PrepareDataFolder()
{
    const QString own = OwnDataFolder();
    QDir().mkpath(own);
    // An unmapped "a:" would leave the backups nowhere: it stands for a folder
    // outside the data folder until the dealer maps it elsewhere.
    lm::Skip([] {
        if (lm::mounter().folderOf(QStringLiteral("A:")).isEmpty())
            lm::mounter().assign(QStringLiteral("A:"), DefaultBackupFolder());
    });
    const QString configured =
        lm::GetSetting(AppName, QStringLiteral("Network"), QStringLiteral("Path"), QString()).trimmed();
    if (!configured.isEmpty())
        return;
    // A dealer's database on a disk that is not mounted stays his.
    EndOnUnreachableDatabases(own);
    // A restore cut short is settled before the folder is judged empty or whole.
    maint::FinishInterruptedRestore(own);
    // A folder that lost its main database but holds other files of its set
    // (the .bak copies, the daily archives) is never filled anew: in time a
    // new set's compaction would replace those copies. Its data is offered
    // back from them instead.
    if (newdata::EnsureDataFolder(own))
        return;
    if (const QStringList earlier = newdata::EarlierData(own); !earlier.isEmpty())
        OfferMissingSet(own, earlier);
}

void SettleDataFolder(const QString& folder)
{
    EndOnUnreachableDatabases(folder);
    maint::FinishInterruptedRestore(folder);
    // What killed backups, killed two-file writes and killed replacements of
    // the program's own files left behind.
    lm::Skip([&folder] {
        maint::RemoveStaleSuperJournals(folder);
        QStringList folders{folder};
        if (OwnDataFolder() != folder)
            folders << OwnDataFolder();
        for (const QString& f : std::as_const(folders)) {
            maint::RemoveBackupLeftovers(f);
            lm::RemoveStaleOwnFileScratch(f);
        }
        // The backup screen's folder, where its backups work: a drive that is
        // not there now is cleared at the next start that finds it.
        const QString backup = maint::DriveFolder(maint::BackupDriveAndPath());
        if (QDir::isAbsolutePath(backup) && QFileInfo(backup).isDir() && !folders.contains(QDir::cleanPath(backup)))
            maint::RemoveBackupLeftovers(backup);
    });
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
        // The local channel's dialog sets no upper limit.
        ServerTimeOut = lm::CLng(lm::Val(
            lm::GetSetting(AppName, QStringLiteral("Defaults"), QStringLiteral("TimeOut"), QStringLiteral("5"))));
    });
    // Before the error log can be written there, and before anything opens a
    // database: the data folder is made ready first.
    lm::Skip([] { shell::PrepareDataFolder(); });
    lm::Trap([] {
        const QString mode =
            lm::GetSetting(AppName, QStringLiteral("Options"), QStringLiteral("Error Tracking"), QStringLiteral("1"));
        const int m = mode == QLatin1String("1") ? 1 : mode == QLatin1String("2") ? 2 : 0;
        lm::setErrorKitOptions(lm::ErrorKitOptions::forTrackingMode(OwnDataFolder() + QStringLiteral("/Fserror.log"), m));
        InstallErrorPolicy();
    });
    // A settings write killed midway leaves Qt's save file beside the
    // program's own settings, and whatever stands under the names a write
    // makes is found here. Settings read so far (the link's, the time-out)
    // came from a file that may have been found damaged and set aside: all
    // told now that the log is known.
    lm::Skip([] { lm::RemoveStaleSettingsScratch(AppName); });
    lm::Skip([] { TellDamagedSettings(AppName); });
    lm::Trap([] {
        OptFormsDrive =
            lm::GetSetting(AppName, QStringLiteral("Options"), QStringLiteral("Forms Drive"), QStringLiteral("a:"));
    });
    CallerForm = objectName();
    lm::Trap([] { Set_ThePath(); });
    lm::Trap([] { shell::SettleDataFolder(DataPath); }); // before anything opens a database
    ActivatedRun = 0;
    SetRepairDeclined(false);
    // The host runs the server: started here when none answers yet, and again
    // at each Retry of the connection-error dialog.
    lm::Trap([this] {
        if (IsHost() && !shell::ReadSwitches(shell::CommandLine()).noServer && !shell::ServerRunsHere())
            m_serverStarted = shell::StartServerProgram();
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
    const lmbas::ProgramStep starting;
    // Each step that fails is passed over.
    frmTcp* link = lm::Form<frmTcp>();
    // A server just started needs a moment before it listens.
    if (m_serverStarted)
        lm::WaitWithEvents(ServerTimeOut, [] { return shell::ServerRunsHere(); });
    if (UseDDE) {
        lm::Skip([link] { link->OpenLocalLink(); });
        // A server that is still starting (Retry starts it and goes on at
        // once) has no channel yet: it is tried until it answers.
        lm::WaitWithEvents(ServerTimeOut, [link] {
            if (!link->LocalLinkOpen())
                lm::Skip([link] { link->OpenLocalLink(); });
            return link->Acknowledged();
        });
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
    // A check that fails is passed over; the end of the program either may
    // choose (No to its question) is no failure and goes through.
    try {
        CheckNetworkConnection();
    } catch (const std::exception&) {
    }
    try {
        shell::CheckDatabases();
    } catch (const std::exception&) {
    }
    lm::Skip([] { GetApp_Settings(); });
    hide();
    lm::Skip([] { lm::Form<frmLMStart>(); });
    lm::Unload(this);
}
