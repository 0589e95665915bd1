// frmWebMain's upkeep before the web site is worked on.
#include "inventory/equipment.h"

namespace inventory {

// Maps a 1-based equipment position to its web option code: positions 1 to kEquipSlots take
// StandardColumns in order, the next kEquipSlots take OptionalColumns (position kEquipSlots + 1
// gives OptionalColumns()[0]), and anything else gives an empty string.
QString WebOptionCode(int position)
{
    if (position >= 1 && position <= kEquipSlots)
        return StandardColumns()[size_t(position - 1)];
    if (position > kEquipSlots && position <= 2 * kEquipSlots)
        return OptionalColumns()[size_t(position - kEquipSlots - 1)];
    return QString();
}

// Runs its two steps in separate transactions, one per database.
void Record_Check(lm::Database& features, lm::Database& main)
{
    const lm::QueryResult ids
        = features.query(QStringLiteral("Select [ID], [Link] From [MasterEquipList] Order By [ID] Asc"));
    // Codes are handed out only when the first row by ID has no Link yet; rows are linked in ID
    // order, so the first row gets position 1's code.
    if (!ids.isEmpty() && ids.value(0, QStringLiteral("Link")).toString().isEmpty()) {
        lm::Transaction t(features);
        for (size_t i = 0; i < ids.rows.size(); ++i) {
            // Rows past the 56 codes get none.
            const QString code = WebOptionCode(int(i) + 1);
            // The empty code is what ends the loop, leaving the remaining rows without a Link.
            if (code.isEmpty())
                break;
            features.execute(QStringLiteral("Update [MasterEquipList] Set [Link] = ? Where [ID] = ?"),
                             {code, ids.value(i, QStringLiteral("ID"))});
        }
        t.commit();
    }
    // Null ImageSent or RX flags on in-stock vehicles become 0, so a test such as "[ImageSent] =
    // 0" also matches them; a Null never equals 0 in SQL.
    lm::Transaction t(main);
    main.execute(QStringLiteral("Update [Inventory] Set [ImageSent] = 0 Where [InventType] = 1 And [ImageSent] Is Null"));
    main.execute(QStringLiteral("Update [Inventory] Set [RX] = 0 Where [InventType] = 1 And [RX] Is Null"));
    t.commit();
}

} // namespace inventory
