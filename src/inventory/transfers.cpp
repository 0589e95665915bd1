/*
 * Runs the Inventory Transfers dialog: two frames, side 0 "from" and side 1 "to", each with a
 * company combo, a label holding the chosen company's code and a stock box. Companies fill each
 * combo together with the hidden lstDlr, whose item at the combo's position becomes the code
 * label's text. chk_XferEnable runs after each edit and enables Transfer only when both codes and
 * both stock numbers are non-empty. cmdXFer_Click checks the vehicle through frmInfo before
 * Vehicle_XFer moves it, and unloading refreshes the inventory list when it is open.
 */
#include "inventory/transfers.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/invent.h"
#include "inventory/invent_rules.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString kFormName = QStringLiteral("frmTransfers");
const char kModule[] = "TRANSFERS.FRM";
// Carriage return; two of them put a blank line between a message's sentences.
const QChar kCR(13);

} // namespace

frmTransfers::frmTransfers()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Inventory Transfers"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Only index 11 of the lab array is made: the introduction text.
    lab.add(11, this)->setText(QStringLiteral(
        "This utility can be used to transfer inventory between two companies.  You can also use the utility to "
        "change a stock# by selecting the same company in both of the transfer combos below."));
    lab(11)->setWordWrap(true);
    LM_NEW(lstDlr, this)->hide();
    const char* const kTitles[] = {"Transfer From", "Transfer To"};
    const char* const kStockLabels[] = {"Enter the stock# of the vehicle to transfer",
                                        "Enter the new stock# for the transfered unit"};
    for (int side = 0; side <= 1; ++side) {
        QGroupBox* frame = fraTrans.add(side, this);
        frame->setTitle(QLatin1String(kTitles[side]));
        cboDlr.add(side, frame)->setMinimumWidth(240);
        labCO.add(side, frame)->setFrameShape(QFrame::Panel);
        labCO(side)->setFrameShadow(QFrame::Sunken);
        labCO(side)->setMinimumWidth(40);
        // 10 characters, the width of the stock number field.
        txtXStock.add(side, frame)->setMaxLength(10);
        // Room for the longest stock number in its widest capitals.
        txtXStock(side)->setMinimumWidth(txtXStock(side)->fontMetrics().horizontalAdvance(QString(10, QLatin1Char('W'))) + 12);
        lm::Grid(frame, {{"Company", cboDlr(side), labCO(side)},
                         {lm::Cell(QLatin1String(kStockLabels[side]), 2), txtXStock(side)}});
        connect(cboDlr(side), &QComboBox::activated, this, [this, side] { cboDlr_Click(side); });
        connect(txtXStock(side), &QLineEdit::textChanged, this, [this, side] {
            // Only the from side looks up a vehicle: labVehicle is refilled by Get_XferFrom from
            // the from company code and stock number as either changes.
            if (side == 0)
                lm::Form<frmInfo>()->Get_XferFrom(labCO(0)->text(), txtXStock(0)->text(), labVehicle);
            chk_XferEnable();
        });
    }
    LM_NEW(labVehicle, this)->setFrameShape(QFrame::Panel);
    labVehicle->setFrameShadow(QFrame::Sunken);
    LM_NEW(Label8, QStringLiteral("Transfer Requirements : The 'Transfer From' vehicle cannot be linked to any deals and "
                                  "must be in-stock.  The 'Tranfer To' stock number must be an unused stock number."),
           this)
        ->setWordWrap(true);
    LM_NEW(panStatus, this)->setFrameShape(QFrame::Panel);
    panStatus->setFrameShadow(QFrame::Sunken);
    LM_NEW(cmdClr, QStringLiteral("<< Clear >>"), this)->setAutoDefault(false);
    LM_NEW(cmdXFer, QStringLiteral("&Transfer >>"), this)->setAutoDefault(false);
    LM_NEW(Command1, QStringLiteral("&Done"), this)->setAutoDefault(false);
    lm::VBox(this, {lab(11), lm::HBox(nullptr, {fraTrans(0), fraTrans(1)}), labVehicle, Label8, panStatus,
                    lm::ButtonRow({cmdClr, cmdXFer, Command1}, lm::Align::Right)});

    // Enter and Tab run through the from combo and stock box, then the to combo and stock box,
    // then Transfer; Clear and Done are outside this path.
    const QList<QWidget*> order{cboDlr(0), txtXStock(0), cboDlr(1), txtXStock(1), cmdXFer};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    (new lm::EntryRules(this))->capitals().enterMoves(lm::EnterOrder::inOrder(order));

    connect(cmdClr, &QPushButton::clicked, this, [this] { cmdClr_Click(); });
    connect(cmdXFer, &QPushButton::clicked, this, [this] { cmdXFer_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { lm::Unload(this); });

    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    // Both combos start with nothing chosen, so both code labels are empty and Transfer starts
    // disabled.
    fillCompanies(0);
    fillCompanies(1);
    chk_XferEnable();
}

void frmTransfers::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    lm::Trap([this] { lmbas::Chk_ShutOffTips(this); });
}

void frmTransfers::fillCompanies(int side)
{
    lm::Trap([&] {
        lm::Form<frmInfo>()->Get_Companies(QString(), cboDlr(side), lstDlr);
        // No company is preselected: the code label stays empty until the user picks one.
        cboDlr(side)->setCurrentIndex(-1);
    });
}

void frmTransfers::cboDlr_Click(int side)
{
    const int i = cboDlr(side)->currentIndex();
    // A combo position with no lstDlr item at that index leaves the code label as it was.
    if (i >= 0 && i < lstDlr->count())
        labCO(side)->setText(lstDlr->item(i)->text());
    if (side == 0)
        lm::Form<frmInfo>()->Get_XferFrom(labCO(0)->text(), txtXStock(0)->text(), labVehicle);
    chk_XferEnable();
}

void frmTransfers::chk_XferEnable()
{
    // Only emptiness is tested here, so a stock number of spaces still enables Transfer. The real
    // checks run in cmdXFer_Click.
    cmdXFer->setEnabled(!labCO(0)->text().isEmpty() && !labCO(1)->text().isEmpty() &&
                        !txtXStock(0)->text().isEmpty() && !txtXStock(1)->text().isEmpty());
}

void frmTransfers::cmdClr_Click()
{
    for (int side = 0; side <= 1; ++side) {
        cboDlr(side)->setCurrentIndex(-1);
        labCO(side)->clear();
        txtXStock(side)->clear();
    }
    // Focus returns to the from company, ready for the next transfer.
    cboDlr(0)->setFocus();
    chk_XferEnable();
}

void frmTransfers::cmdXFer_Click()
{
    lm::ProcScope scope(kModule, "cmdXFer_Click");
    frmInfo* info = lm::Form<frmInfo>();
    const QString fromCo = labCO(0)->text(), toCo = labCO(1)->text();
    // The from number is only upper-cased; the to number is also trimmed, so " a12 " is checked
    // and stored as "A12".
    const QString fromStock = txtXStock(0)->text().toUpper(), toStock = txtXStock(1)->text().trimmed().toUpper();
    // Beeps, shows the note and puts focus on the stock box of the side at fault. It returns void,
    // so each return refuse(...) ends the click there.
    const auto refuse = [this](const QString& text, int side) {
        lm::Beep();
        lm::MsgBox(text, lm::vbExclamation, QStringLiteral("Note"));
        txtXStock(side)->setFocus();
    };
    // A zero count for the from company means no such vehicle to move.
    if (info->Global_Dup_Stk(fromCo, fromStock) == 0)
        return refuse(QStringLiteral("The 'TRANSFER FROM' stock# was not found!") + QString(2, kCR) +
                          QStringLiteral("Please enter a different stock#."),
                      0);
    // Same company on both sides is a renumbering. The in-stock and deal checks apply only to a
    // move between companies: Is_Instock must return -1 and Global_VehLinked 0.
    if (fromCo != toCo) {
        if (info->Is_Instock(fromCo, fromStock) != -1)
            return refuse(QStringLiteral("The 'TRANSFER FROM' vehicle is not in stock!") + QString(2, kCR) +
                              QStringLiteral("Please enter a different stock#."),
                          0);
        if (info->Global_VehLinked(fromCo, fromStock) != 0)
            return refuse(QStringLiteral("This Vehicle is linked to one or more deals and cannot be transferred!"), 0);
    }
    // Blank, "0" and "NONE" are what a deal's empty vehicle slots hold.
    if (inventory::NoVehicleStock(toStock))
        return refuse(QStringLiteral("The 'TRANSFER TO' stock# cannot be blank, 0 or NONE!  Please enter a different "
                                     "stock#."),
                      1);
    // Any vehicle under the to number in the to company refuses. This includes renumbering a
    // vehicle to the number it already has.
    if (info->Global_Dup_Stk(toCo, toStock) != 0)
        return refuse(QStringLiteral("The 'TRANSFER TO' stock# is already in use!  Please enter a different stock#."), 1);
    panStatus->setText(QStringLiteral("Transferring Unit..."));
    // On failure only the status is cleared. No completion note is shown, and both sides keep
    // their entries.
    if (!info->Vehicle_XFer(fromCo, fromStock, toCo, toStock)) {
        panStatus->clear();
        return;
    }
    lm::MsgBox(QStringLiteral("Transfer Complete!"), lm::vbExclamation, QStringLiteral("Note"));
    panStatus->clear();
    // Clearing empties both sides and disables Transfer, so a second click cannot send the same
    // vehicle again.
    cmdClr_Click();
}

bool frmTransfers::queryUnload(lm::UnloadMode)
{
    // The inventory list's data is re-read so it shows the moved or renumbered vehicle. It is
    // refreshed only when already loaded, so closing this dialog never opens the list.
    lm::Trap([] {
        if (lm::IsLoaded<frmInvent>())
            lm::Form<frmInvent>()->Data0->Refresh();
    });
    // Closing is never refused.
    return true;
}

void frmTransfers::formUnload()
{
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}
