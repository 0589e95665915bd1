#include <QApplication>
#include <QCommandLineParser>

#include "platform/appversion.h"
#include "platform/prompter.h"
#include "repair/repair.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    lm::UseQtPrompter();
    QApplication::setApplicationName(QStringLiteral("repair"));
    QApplication::setOrganizationName(QStringLiteral("Lotmark"));
    QApplication::setApplicationVersion(lm::appVersionText());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("LOTMARK - database repair: repairs, compacts and cleans the database files of the data "
                       "folder named in the main program's settings, then starts the main program again."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
    return repair::RunProgram();
}
