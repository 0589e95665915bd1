#include "server/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

#include "platform/appversion.h"
#include "server/lmserver.h"
#include "server/tray.h"

namespace lmserver {

namespace {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// bfn.mdb and lmserver.log live in the program's folder when it can be
// written, else in the user's data folder for LMServer.
QString DefaultFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder).isWritable())
        return programFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

int ServerMain(int argc, char** argv)
{
    const bool desktop = HasDisplay();
    std::unique_ptr<QCoreApplication> app;
    if (desktop)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LMServer"));
    QCoreApplication::setOrganizationName(QStringLiteral("Lotmark"));
    QCoreApplication::setApplicationVersion(lm::appVersionText());
    if (desktop)
        QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("LOTMARK - Server"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Folder of bfn.mdb and lmserver.log."),
                              QStringLiteral("dir"));
    parser.addOption(folder);
    parser.process(*app);

    ServerConfig config;
    config.folder = parser.isSet(folder) ? QDir(parser.value(folder)).absolutePath() : DefaultFolder();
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
        QObject::connect(menu.get(), &ServerMenu::stopRequested, app.get(), &QCoreApplication::quit);
        menu->ShowTray();
    }
    return app->exec();
}

} // namespace lmserver
