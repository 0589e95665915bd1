// The main program: reads its switches (--help and --version end here) and
// shows the start-up form, which does the rest.
#include "platform/appversion.h"
#include "platform/prompter.h"
#include "platform/trappedevents.h"
#include "shell/launch.h"
#include "shell/screens.h"

#include <QApplication>

namespace {

QStringList Arguments(int argc, char** argv)
{
    QStringList out;
    for (int i = 0; i < argc; ++i)
        out << QString::fromLocal8Bit(argv[i]);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // What only prints and ends runs without a display.
    if (lm::AsksForHelpOrVersion(argc, argv) || shell::CommandLineFaulty(Arguments(argc, argv))) {
        QCoreApplication app(argc, argv);
        lm::NameProgram(QStringLiteral("Lotmark"));
        shell::ProcessCommandLine(QCoreApplication::arguments()); // prints and ends
        return 1;
    }
    // No error a handler lets out ends the program: the policy answers it.
    lm::TrappedApplication<QApplication> app(argc, argv);
    lm::UseQtPrompter();
    lm::NameProgram(QStringLiteral("Lotmark"));
    shell::ProcessCommandLine(QApplication::arguments());
    // The program ends through its frame's shut-down, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    shell::InstallHooks();
    shell::StartProgram();
    return app.exec();
}
