#include <QApplication>
#include <QCommandLineParser>

#include "platform/appversion.h"
#include "platform/prompter.h"
#include "platform/trappedevents.h"
#include "repair/repair.h"

namespace {

void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("LOTMARK - database repair: repairs, compacts and cleans the database files of the data "
                       "folder named in the main program's settings, then starts the main program again."));
    parser.addHelpOption();
    parser.addVersionOption();
}

// A switch the program does not know, or a stray argument: judged by the same
// options that tell it.
bool CommandLineFaulty(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    addOptions(parser);
    return !parser.parse(arguments);
}

// --help and --version print and end the program here; so does an unknown
// switch, with its error.
void ProcessCommandLine(const QCoreApplication& app)
{
    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app);
}

} // namespace

int main(int argc, char** argv)
{
    // What only prints and ends runs without a display.
    if (lm::AsksForHelpOrVersion(argc, argv) || CommandLineFaulty(argc, argv)) {
        QCoreApplication app(argc, argv);
        lm::NameProgram(QStringLiteral("repair"));
        ProcessCommandLine(app); // prints and ends
        return 1;
    }
    lm::TrappedApplication<QApplication> app(argc, argv);
    lm::UseQtPrompter();
    lm::NameProgram(QStringLiteral("repair"));
    ProcessCommandLine(app);
    return repair::RunProgram();
}
