/*
 * Starts the server program. SecurityFolder chooses where bfn.mdb and the log live. ServerMain
 * builds a desktop or headless application, reads --folder, starts frmLMServer and, on a desktop,
 * shows the tray or window menu whose Stop Service quits the event loop.
 */
#include "server/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

#include "platform/appversion.h"
#include "platform/prompter.h"
#include "platform/trappedevents.h"
#include "server/lmserver.h"
#include "server/tray.h"

namespace lmserver {

namespace {

bool HasDisplay()
{
    // Any one of these variables counts as a display, so a Qt platform named explicitly still gets
    // a QApplication.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

QString SecurityFolder(const QString& programFolder, bool programWritable, const QString& userFolder)
{
    const QString name = QStringLiteral("bfn.mdb");
    const auto holds = [&name](const QString& folder) { return QFileInfo::exists(QDir(folder).filePath(name)); };
    // A copy in the user's folder was moved there (or made there) later than
    // any in the program's folder: it wins.
    if (holds(userFolder))
        return userFolder;
    if (holds(programFolder) && programWritable)
        return programFolder;
    if (holds(programFolder)) {
        // The program's folder became read-only: its security database moves
        // along whole, so the owner's password is never reset by a fresh one.
        const QString copy = QDir(userFolder).filePath(name + QStringLiteral(".moving"));
        // A leftover .moving copy is removed first, and the copy takes its final name only by
        // rename, so bfn.mdb in the user's folder is never half written. On any failure the
        // partial copy is removed and the program folder's file is used where it is.
        QFile::remove(copy);
        if (QDir().mkpath(userFolder) && QFile::copy(QDir(programFolder).filePath(name), copy)
            && QFile::rename(copy, QDir(userFolder).filePath(name)))
            return userFolder;
        QFile::remove(copy);
        return programFolder;
    }
    // With no copy anywhere, the file is made in the program folder when it can be written, else
    // in the user's folder.
    return programWritable ? programFolder : userFolder;
}

int ServerMain(int argc, char** argv)
{
    const bool desktop = HasDisplay();
    std::unique_ptr<QCoreApplication> app;
    if (desktop)
        app = std::make_unique<lm::TrappedApplication<QApplication>>(argc, argv);
    else
        app = std::make_unique<lm::TrappedApplication<QCoreApplication>>(argc, argv);
    lm::NameProgram(QStringLiteral("LMServer"));
    if (desktop) {
        // The tray icon is no window, so closing the last window (Information, say) must not end
        // the program; only stopRequested quits it.
        QApplication::setQuitOnLastWindowClosed(false);
        lm::UseQtPrompter();
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("LOTMARK - Server"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Folder of bfn.mdb and lmserver.log."),
                              QStringLiteral("dir"));
    parser.addOption(folder);
    parser.process(*app);

    ServerConfig config;
    // An explicit --folder is made absolute; otherwise SecurityFolder decides, told whether the
    // program's own folder can be written.
    config.folder = parser.isSet(folder) ? QDir(parser.value(folder)).absolutePath() :
                         SecurityFolder(QCoreApplication::applicationDirPath(),
                                        QFileInfo(QCoreApplication::applicationDirPath()).isWritable(),
                                        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    config.messages = desktop;
    frmLMServer server(config);
    switch (server.Start()) {
    case frmLMServer::StartResult::AlreadyRunning:
        return 0; // a second copy ends silently
    case frmLMServer::StartResult::Failed:
        return 1;
    case frmLMServer::StartResult::Started:
        break;
    }

    std::unique_ptr<ServerMenu> menu;
    if (desktop) {
        menu = std::make_unique<ServerMenu>(server);
        // Stop Service ends app->exec(), and ServerMain then returns its exit code.
        QObject::connect(menu.get(), &ServerMenu::stopRequested, app.get(), &QCoreApplication::quit);
        menu->Show();
    }
    return app->exec();
}

} // namespace lmserver
