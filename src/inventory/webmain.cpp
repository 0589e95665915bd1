#include "inventory/webmain.h"

frmWebMain::frmWebMain()
{
    setObjectName(QStringLiteral("frmWebMain"));
    setWindowTitle(QStringLiteral("My Website"));
}
