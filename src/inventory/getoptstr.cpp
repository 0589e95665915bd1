// frmGetOPTStr: the option string of the web-site upload, built from the
// two rows without the form's boxes.
#include "inventory/equipfeatures.h"

namespace inventory {

// Builds an option string for one company and stock number from the first matching Inventory row
// (InventType 1) and the first WSticker row, returning an empty string when either is missing. It
// appends entries in a fixed order: captions of set optional flags, filled Opt0 to Opt9 texts,
// captions of set standard flags, then filled Std0 to Std9 texts. Each entry is prefixed with '*',
// so entries "A" and "B" give "*A*B".
QString GetOptionSTR(lm::Database& main, lm::Database& sys, const EquipCaptions& captions, const QVariant& company,
                     const QString& stock)
{
    const lm::QueryResult vehicle = main.query(
        QStringLiteral("Select %1 From [Inventory] Where [Co_Link] = ? And [InventType] = 1 And [StkNum] = ? "
                       "Order By rowid Limit 1")
            .arg(BracketedColumns(OptionalColumns())),
        {company, stock});
    if (vehicle.isEmpty())
        return QString();
    const lm::QueryResult sticker = sys.query(
        QStringLiteral("Select * From [WSticker] Where [Co_ID] = ? And [StkNum] = ? Order By rowid Limit 1"),
        {company, stock});
    if (sticker.isEmpty())
        return QString();

    QString out;
    const auto add = [&](const QString& entry) { out += u'*' + entry; };
    // Index i is both the slot and the position of the column in the select list, so
    // OptionalColumns and captions.optional must share one order.
    for (int i = 0; i < kEquipSlots; ++i)
        if (EquipFlagSet(vehicle.rows[0].value(i)))
            add(captions.optional[size_t(i)]);
    for (int i = 0; i <= 9; ++i) {
        const QString t = sticker.value(0, QStringLiteral("Opt%1").arg(i)).toString();
        if (FilledText(t))
            add(t);
    }
    for (int i = 0; i < kEquipSlots; ++i)
        if (EquipFlagSet(sticker.value(0, StandardColumns()[size_t(i)])))
            add(captions.standard[size_t(i)]);
    for (int i = 0; i <= 9; ++i) {
        const QString t = sticker.value(0, QStringLiteral("Std%1").arg(i)).toString();
        if (FilledText(t))
            add(t);
    }
    return out;
}

} // namespace inventory
