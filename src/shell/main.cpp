#include <QApplication>
#include <QTextStream>
#include "platform/appversion.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lotmark"));
    QApplication::setOrganizationName(QStringLiteral("Lotmark"));
    QTextStream(stderr) << "Lotmark " << lm::appVersionText() << ": this program is not built yet.\n";
    return 1;
}
