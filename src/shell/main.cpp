// The main program: reads its switches (--help and --version end here) and
// shows the start-up form, which does the rest.
#include "platform/appversion.h"
#include "platform/prompter.h"
#include "shell/launch.h"
#include "shell/screens.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    lm::UseQtPrompter();
    QApplication::setApplicationName(QStringLiteral("Lotmark"));
    QApplication::setOrganizationName(QStringLiteral("Lotmark"));
    QApplication::setApplicationVersion(lm::appVersionText());
    shell::ProcessCommandLine(QApplication::arguments());
    // The program ends through its frame's shut-down, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    shell::InstallHooks();
    shell::StartProgram();
    return app.exec();
}
