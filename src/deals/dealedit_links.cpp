#include "deals/dealedit_links.h"

#include "core/info.h"
#include "platform/forms.h"

#include <QComboBox>
#include <QLineEdit>

// Call point: the shared form's deal routines (deals/info_deals.cpp) are being
// added beside this editor; until they are on this branch the editor shows
// what its own rows hold and changes no status.
#if __has_include("deals/deal_status.h")
#define LM_DEAL_ROUTINES 1
#endif

namespace dealedit {

bool IsBHPH(const QString& dealNumber)
{
#ifdef LM_DEAL_ROUTINES
    return lm::Form<frmInfo>()->IsBHPH(dealNumber) != 0;
#else
    Q_UNUSED(dealNumber);
    return false;
#endif
}

void RepName(const QString& employeeId, QComboBox* combo)
{
#ifdef LM_DEAL_ROUTINES
    lm::Form<frmInfo>()->Get_RepName(employeeId, combo);
#else
    Q_UNUSED(employeeId);
    combo->setCurrentIndex(combo->findText(QStringLiteral("NONE")));
#endif
}

void VehData(const QString& stock, QWidget* year, QWidget* make, QWidget* model, QWidget* vin, QWidget* type,
             QWidget* color, QLineEdit* miles, QString& retail, bool inStockOnly)
{
#ifdef LM_DEAL_ROUTINES
    lm::Form<frmInfo>()->Get_VehData(stock, year, make, model, vin, type, color, miles, retail, inStockOnly);
#else
    Q_UNUSED(stock);
    Q_UNUSED(year);
    Q_UNUSED(make);
    Q_UNUSED(model);
    Q_UNUSED(vin);
    Q_UNUSED(type);
    Q_UNUSED(color);
    Q_UNUSED(miles);
    Q_UNUSED(retail);
    Q_UNUSED(inStockOnly);
#endif
}

int StatusChange(const QString& newStatus, const QString& dealNumber, const QVariant& deliveryDate)
{
#ifdef LM_DEAL_ROUTINES
    return lm::Form<frmInfo>()->Deal_StatusChange(newStatus, dealNumber, deliveryDate);
#else
    Q_UNUSED(newStatus);
    Q_UNUSED(dealNumber);
    Q_UNUSED(deliveryDate);
    return 0;
#endif
}

bool LAHSetup(const QString& brokerId)
{
#ifdef LM_DEAL_ROUTINES
    return lm::Form<frmInfo>()->LAH_Setup(brokerId) != 0;
#else
    Q_UNUSED(brokerId);
    return true;
#endif
}

QString VendorName(const QString& vendorId)
{
#ifdef LM_DEAL_ROUTINES
    return lm::Form<frmInfo>()->GetVendor_Name(vendorId);
#else
    Q_UNUSED(vendorId);
    return QStringLiteral("NONE");
#endif
}

} // namespace dealedit
