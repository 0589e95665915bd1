#include <QApplication>

#include "repair/repair.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("repair"));
    QApplication::setOrganizationName(QStringLiteral("Lotmark"));
    return repair::RunProgram();
}
