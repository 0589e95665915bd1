#include "accounts/bhph_edit1.h"

frmBHPH_Edit::frmBHPH_Edit()
{
    setObjectName(QStringLiteral("frmBHPH_Edit"));
    setWindowTitle(QStringLiteral("Account Details"));
}

void frmBHPH_Edit::Set_CurrentDeal(const QString& deal)
{
    deal_ = deal.trimmed().toInt();
}
