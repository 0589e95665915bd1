/*
 * Builds the SQL that picks which vehicles an inventory upload sends, and turns one vehicle's
 * fields into the ordered values of its VehicleInfo call. NewPicturesSource narrows the upload
 * query. VehicleInfoValues reads each field through the caller's lookup and formats the numeric
 * ones with NumberText.
 */
#include "inventory/webupload.h"

#include "platform/basic.h"

namespace inventory::site {

QString UploadSource()
{
    // The single ? placeholder is the company; only type-1 retail vehicles are chosen.
    return QStringLiteral(
        "Select * From [Inventory] Where [Co_Link] = ? and [InventType] = 1 And [Ret/Wsl] = 'RETAIL'");
}

QString NewPicturesSource()
{
    // Appends to the upload query, so it still takes exactly the one company parameter.
    return UploadSource() + QStringLiteral(" and [ImageSent] = 0");
}

QString NumberText(const QVariant& value)
{
    // An invalid or Null value gives an empty string, not zero.
    if (!value.isValid() || value.isNull())
        return QString();
    bool ok = false;
    const double n = value.toDouble(&ok);
    // A value that does not convert to a number, such as free text, also gives an empty string.
    return ok ? lm::Str(n) : QString();
}

QStringList VehicleInfoValues(const Account& account, const std::function<QVariant(const QString&)>& field,
                              const QString& options)
{
    const auto text = [&](const char* name) {
        const QVariant v = field(QString::fromLatin1(name));
        // A Null field becomes an empty string rather than the QVariant's text.
        return v.isNull() ? QString() : v.toString();
    };
    const auto number = [&](const char* name) { return NumberText(field(QString::fromLatin1(name))); };
    // The account credentials come first and the literal NA comes last; the position of each value
    // is its place in the call, so inserting one shifts every later value.
    return {account.user,   account.password, text("StkNum"),  number("Year"),  text("Make"),
            text("Model"),  text("Type"),     text("Color"),   number("Miles"), number("Doors"),
            number("Cylinders"), text("VIN"), number("Retail"), options,        text("Trans"),
            text("CarTrk"), text("N/U"),      number("Amt3"),  QStringLiteral("NA")};
}

} // namespace inventory::site
