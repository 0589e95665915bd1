// The main program: reads its switches (--help and --version end here) and
// shows the start-up form, which does the rest.
#include "platform/appversion.h"
#include "platform/prompter.h"
#include "shell/launch.h"
#include "shell/screens.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (lm::AsksForHelpOrVersion(argc, argv)) {
        QCoreApplication app(argc, argv);
        lm::NameProgram(QStringLiteral("Lotmark"));
        shell::ProcessCommandLine(QCoreApplication::arguments()); // prints and ends
        return 0;
    }
    QApplication app(argc, argv);
    lm::UseQtPrompter();
    lm::NameProgram(QStringLiteral("Lotmark"));
    shell::ProcessCommandLine(QApplication::arguments());
    // The program ends through its frame's shut-down, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    shell::InstallHooks();
    shell::StartProgram();
    return app.exec();
}
