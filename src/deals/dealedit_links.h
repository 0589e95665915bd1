#pragma once
// The deal routines of the shared data form that the deal editor calls,
// reached through one place so the editor reads the same whatever the caller.
#include <QString>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QWidget;

namespace dealedit {

bool IsBHPH(const QString& dealNumber);
void RepName(const QString& employeeId, QComboBox* combo);
// The vehicle's details into the slot's labels; its retail price into `retail`.
void VehData(const QString& stock, QWidget* year, QWidget* make, QWidget* model, QWidget* vin, QWidget* type,
             QWidget* color, QLineEdit* miles, QString& retail, bool inStockOnly);
// -1 when the status changed (vehicles moved with it), anything else when refused.
int StatusChange(const QString& newStatus, const QString& dealNumber, const QVariant& deliveryDate);
bool LAHSetup(const QString& brokerId);
QString VendorName(const QString& vendorId);

} // namespace dealedit
