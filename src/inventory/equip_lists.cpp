// frmEquip's reset of a master list to its defaults.
#include "inventory/equipment.h"

#include "platform/basic.h"
#include "platform/prompter.h"

namespace inventory {

void ResetEquipList(lm::Database& features, EquipList list)
{
    lm::Transaction t(features);
    features.execute(QStringLiteral("Delete From [MasterEquipList] Where [Type] = ?"), {static_cast<int>(list)});
    for (const EquipItem& item : DefaultItems(list)) {
        features.execute(
            QStringLiteral("Insert Into [MasterEquipList] ([Type], [Item], [Abrev], [Selected]) Values (?, ?, ?, 0)"),
            {static_cast<int>(list), item.Item, item.Abrev});
    }
    t.commit();
}

bool Build_List(lm::Database& features, const QString& list, int confirm)
{
    const EquipList which = list.trimmed() == QStringLiteral("1") ? EquipList::Optional : EquipList::Standard;
    const QString word = which == EquipList::Optional ? QStringLiteral("optional") : QStringLiteral("standard");
    if (confirm == lm::vbTrue
        && lm::MsgBox(QStringLiteral("Reset all ") + word
                          + QStringLiteral(" equipment items to the default values?  Are you sure?"),
                      lm::vbYesNo | lm::vbQuestion, QStringLiteral("Confirm Reset"))
            != lm::vbYes)
        return false;
    ResetEquipList(features, which);
    if (confirm == lm::vbTrue)
        lm::MsgBox(QStringLiteral("The ") + word + QStringLiteral(" equipment list has been reset to the default values!"),
                   lm::vbInformation, QStringLiteral("Done"));
    return true;
}

} // namespace inventory
