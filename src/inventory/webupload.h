#pragma once
// What the inventory upload sends: the vehicles it picks and the values of
// each vehicle's VehicleInfo call.

#include "inventory/websoap.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace inventory::site {

// The company's retail in-stock vehicles; the one parameter is the company.
QString UploadSource();
// The pictures not sent yet of the same vehicles, and all of them.
QString NewPicturesSource();

// A number as the site reads it: a blank before a value that is not
// negative, no trailing zeros; empty for Null.
QString NumberText(const QVariant& value);

// The VehicleInfo values of one vehicle in the call's order; `field` reads
// the vehicle's fields by name, `options` is its option text.
QStringList VehicleInfoValues(const Account& account, const std::function<QVariant(const QString&)>& field,
                              const QString& options);

} // namespace inventory::site
