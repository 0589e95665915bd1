// The main program: prepares the data folder on a first start and shows the
// start-up form, which does the rest.
#include "shell/launch.h"
#include "shell/screens.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lotmark"));
    QApplication::setOrganizationName(QStringLiteral("Lotmark"));
    // The program ends through its frame's shut-down, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    shell::InstallHooks();
    shell::PrepareDataFolder();
    shell::StartProgram();
    return app.exec();
}
