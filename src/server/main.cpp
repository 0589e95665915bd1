#include <QApplication>
#include <QTextStream>
#include "platform/appversion.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LMServer"));
    QApplication::setOrganizationName(QStringLiteral("Lotmark"));
    QTextStream(stderr) << "LMServer " << lm::appVersionText() << ": this program is not built yet.\n";
    return 1;
}
