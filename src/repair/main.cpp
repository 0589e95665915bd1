#include <QApplication>
#include <QCommandLineParser>

#include "platform/appversion.h"
#include "platform/prompter.h"
#include "repair/repair.h"

namespace {

// --help and --version print and end the program here.
void ProcessCommandLine(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("LOTMARK - database repair: repairs, compacts and cleans the database files of the data "
                       "folder named in the main program's settings, then starts the main program again."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
}

} // namespace

int main(int argc, char** argv)
{
    if (lm::AsksForHelpOrVersion(argc, argv)) {
        QCoreApplication app(argc, argv);
        lm::NameProgram(QStringLiteral("repair"));
        ProcessCommandLine(app);
        return 0;
    }
    QApplication app(argc, argv);
    lm::UseQtPrompter();
    lm::NameProgram(QStringLiteral("repair"));
    ProcessCommandLine(app);
    return repair::RunProgram();
}
