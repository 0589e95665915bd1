#include <QApplication>
#include <QTextStream>
#include "platform/appversion.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("repair"));
    QApplication::setOrganizationName(QStringLiteral("Lotmark"));
    QTextStream(stderr) << "repair " << lm::appVersionText() << ": this program is not built yet.\n";
    return 1;
}
