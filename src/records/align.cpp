/*
 * Builds the alignment dialog with two rows: the first moves Down or Up, the second Right or Left,
 * and each takes whole inches, a count of fractions and the fraction's size. On Ok,
 * records::AlignDistance gives the two distances, records::MoveOffset applies them to the billing
 * screen's top and left offset boxes, and SaveOffsets stores them. Both buttons unload the dialog.
 */
#include "records/align.h"

#include "platform/entryrules.h"
#include "platform/forms.h"
#include "records/billing.h"
#include "records/billingrules.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmAlign::frmAlign(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAlign"));
    setWindowTitle(QStringLiteral("Forms Alignment Wizard"));
    LM_NEW(labFormName, this);
    QFont bold = labFormName->font();
    bold.setBold(true);
    labFormName->setFont(bold);
    lm::AddElements(cboDir, 0, 1, this);
    lm::AddElements(txtInch, 0, 1, this);
    lm::AddElements(txtFrac, 0, 1, this);
    lm::AddElements(cboFrac, 0, 1, this);
    cboDir(0)->addItems({QStringLiteral("Down"), QStringLiteral("Up")});
    cboDir(1)->addItems({QStringLiteral("Right"), QStringLiteral("Left")});
    for (int i = 0; i < 2; ++i) {
        cboFrac(i)->addItems({QStringLiteral("4th's"), QStringLiteral("8th's"), QStringLiteral("16th's"), QStringLiteral("32th's")});
        cboDir(i)->setCurrentIndex(0);
        // Fractions start at 16ths. The combo's index, 0 to 3 for 4ths to 32nds, is what
        // AlignDistance receives.
        cboFrac(i)->setCurrentIndex(2);
        txtInch(i)->setMaximumWidth(50);
        txtFrac(i)->setMaximumWidth(50);
    }
    lm::AddElements(cmdDone, 0, {QStringLiteral("&Ok"), QStringLiteral("&Cancel")}, this);
    lm::VBox(this, {labFormName, new QLabel(QStringLiteral("The text on this form needs to be moved..."), this),
                    lm::Grid(nullptr, {{cboDir(0), "by", txtInch(0), "inches - plus", txtFrac(0), cboFrac(0), "of an inch."},
                                       {"and"},
                                       {cboDir(1), "by", txtInch(1), "inches - plus", txtFrac(1), cboFrac(1), "of an inch."}}),
                    lm::ButtonRow({cmdDone(0), cmdDone(1)}, lm::Align::Right)});
    // Enter moves through the eight entry controls in this order, and the two direction boxes take
    // no typing, only choices from their lists.
    const QList<QWidget*> order = {cboDir(0), txtInch(0), txtFrac(0), cboFrac(0), cboDir(1), txtInch(1), txtFrac(1), cboFrac(1)};
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(lm::EnterOrder::inOrder(order))
        .keys({cboDir(0), cboDir(1)}, lm::KeyRule::NoTyping);
    for (int i = 0; i < 2; ++i)
        connect(cmdDone(i), &QPushButton::clicked, this, [this, i] { cmdDone_Click(i); });
}

void frmAlign::cmdDone_Click(int index)
{
    const double down = records::AlignDistance(txtInch(0)->text(), txtFrac(0)->text(), cboFrac(0)->currentIndex());
    const double right = records::AlignDistance(txtInch(1)->text(), txtFrac(1)->text(), cboFrac(1)->currentIndex());
    // Only Ok, button 0, touches the billing screen; Cancel goes straight to unloading.
    if (index == 0) {
        frmBilling* billing = lm::Form<frmBilling>();
        // Each offset box is rewritten from its own current text, the chosen direction's word and
        // the distance for that row.
        billing->txtTop->setText(records::MoveOffset(billing->txtTop->text(), cboDir(0)->currentText(), down));
        billing->txtLeft->setText(records::MoveOffset(billing->txtLeft->text(), cboDir(1)->currentText(), right));
        billing->SaveOffsets();
    }
    lm::Unload(this);
}
