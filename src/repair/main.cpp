#include <QApplication>

#include "platform/forms.h"
#include "repair/repair.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("repair"));
    QApplication::setOrganizationName(QStringLiteral("Lotmark"));
    auto* window = lm::Form<repair::frmRepair>();
    window->show();
    return app.exec();
}
