// The full vehicle editor's Equipment tab: the optional equipment of the
// vehicle row and the standard equipment of its sticker row.
#include "inventory/inveditor.h"
#include "inventory/inveditor_parts.h"

#include "inventory/equip.h"
#include "inventory/equipment.h"
#include "platform/errorkit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

using inveditor::kModule;

// Builds one checkbox per equipment slot in each of two groups. Optional boxes bind to Data1, the
// vehicle row; standard boxes bind to Data2, the sticker row. Slot i takes index i - 1 of its
// caption list and column list.
void frmInvEditor::buildEquipment(QWidget* page)
{
    auto* fraOpt = new QGroupBox(QStringLiteral("Optional Equipment"), page);
    auto* fraStd = new QGroupBox(QStringLiteral("Standard Equipment"), page);
    const inventory::EquipCaptions initial = inventory::EquipCaptions::Initial();
    QList<QWidget*> opt, std;
    for (int i = 1; i <= inventory::kEquipSlots; ++i) {
        SSCheck1.add(i, fraOpt)->setText(initial.optional[i - 1]);
        SSCheck1(i)->setDataSource(Data1, inventory::OptionalColumns()[i - 1]);
        SSCheck2.add(i, fraStd)->setText(initial.standard[i - 1]);
        SSCheck2(i)->setDataSource(Data2, inventory::StandardColumns()[i - 1]);
        opt << SSCheck1(i);
        std << SSCheck2(i);
    }
    lm::Flow(new QGridLayout(fraOpt), opt, 2, 0);
    lm::Flow(new QGridLayout(fraStd), std, 2, 0);
    LM_NEW(cmdEquip, QStringLiteral("Edit Eq&uipment Lists"), page)->setAutoDefault(false);
    connect(cmdEquip, &QPushButton::clicked, this, [this] { cmdEquip_Click(); });
    lm::VBox(page, {lm::HBox(nullptr, {fraOpt, fraStd}), lm::ButtonRow({cmdEquip}, lm::Align::Right)});
}

void frmInvEditor::cmdEquip_Click()
{
    lm::ProcScope scope(kModule, "cmdEquip_Click");
    // frmEquip runs modal, so the Form_Activate call below only runs after the list edits are
    // finished.
    lm::ShowModal<frmEquip>();
    // The captions follow the edited lists at once.
    Form_Activate();
}

