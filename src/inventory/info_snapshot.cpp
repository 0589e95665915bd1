// The equipment description snapshot the selected-vehicle reports read.
#include "inventory/equipfeatures.h"

#include <QHash>

namespace inventory {
namespace {

// A joined list without its last ","; a lone character left over is no item.
QString joined(QString text)
{
    // Example: "A,B," loses its final comma to give "A,B"; an input of "X," would leave "X", which
    // the next check clears.
    if (!text.isEmpty())
        text.chop(1);
    if (text.size() == 1)
        text.clear();
    return text;
}

} // namespace

// Rebuilds the Descriptions table of the features database for one company and returns the number
// of vehicles it wrote rows for.
int TakeSnapShot(lm::Database& main, lm::Database& sys, lm::Database& features, const QVariant& company,
                 const std::function<void()>& perVehicle)
{
    // The master lists once per run, not per vehicle.
    const auto standard = ReadSlots(features, EquipList::Standard);
    const auto optional = ReadSlots(features, EquipList::Optional);

    const lm::QueryResult vehicles = main.query(
        QStringLiteral("Select [StkNum], %1 From [Inventory] Where [Co_Link] = ? And [Int1] = -1 Order By rowid")
            .arg(BracketedColumns(OptionalColumns())),
        {company});
    // The company's sticker rows by stock number, the first of each.
    QHash<QString, QVariantList> stickers;
    // Sticker rows are read only when there is at least one vehicle to describe.
    if (!vehicles.isEmpty()) {
        const lm::QueryResult r = sys.query(
            QStringLiteral("Select [StkNum], %1 From [WSticker] Where [Co_ID] = ? Order By rowid")
                .arg(BracketedColumns(StandardColumns())),
            {company});
        for (const QVariantList& row : r.rows) {
            const QString key = row.value(0).toString().toUpper();
            // Rows arrive in rowid order, so the earliest sticker row for each stock number wins.
            // Keys are upper-cased here and at the lookup, so case differences still match.
            if (!stickers.contains(key))
                stickers.insert(key, row);
        }
    }

    // The delete and every insert share one transaction, committed only after the last vehicle.
    lm::Transaction t(features);
    features.execute(QStringLiteral("Delete From [Descriptions]"));
    for (const QVariantList& v : vehicles.rows) {
        if (perVehicle)
            perVehicle();
        QString stdNames, stdAbrevs, optNames, optAbrevs;
        const auto collect = [](const QVariantList& row, const std::array<EquipItem, kEquipSlots>& items,
                                QString& names, QString& abrevs) {
            for (int i = 0; i < kEquipSlots; ++i) {
                // Column 0 is StkNum, so slot i reads column i + 1. Unset slots add nothing.
                if (!EquipFlagSet(row.value(i + 1)))
                    continue;
                names += items[size_t(i)].Item + u',';
                abrevs += items[size_t(i)].Abrev + u',';
            }
        };
        collect(v, optional, optNames, optAbrevs);
        const auto sticker = stickers.constFind(v.value(0).toString().toUpper());
        // A vehicle with no sticker row gets only its optional items. In both strings, standard
        // names come before optional ones.
        if (sticker != stickers.constEnd())
            collect(*sticker, standard, stdNames, stdAbrevs);
        features.execute(QStringLiteral("Insert Into [Descriptions] ([Stock#], [DescLong], [DescShort]) Values (?, ?, ?)"),
                         {v.value(0), joined(stdNames + optNames), joined(stdAbrevs + optAbrevs)});
    }
    t.commit();
    return int(vehicles.rows.size());
}

} // namespace inventory
