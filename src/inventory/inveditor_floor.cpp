// The full vehicle editor's Floor Plan tab: the lender, the floor-plan dates
// and amounts, and the figures that follow from them.
#include "inventory/inveditor.h"
#include "inventory/inveditor_parts.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/invent_rules.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/recordset.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using inveditor::kModule;

namespace {

// The carriage return that breaks the lines of the balance adjustment prompt.
const QChar kCR(13);

} // namespace

// Binds the lender, dates, original amount and balance to Data1. The lender's rate, days, limit
// and the computed figures are plain widgets filled by showLender and Recalc_Floor.
void frmInvEditor::buildFloor(QWidget* page)
{
    LM_NEW(dbcFloor, page)->setDataSource(Data1, QStringLiteral("FlrVend_ID"));
    dbcFloor->setToolTip(QStringLiteral("Used to select a floor plan company."));
    LM_NEW(dteFloor, page)->setDataSource(Data1, QStringLiteral("FloorDate"));
    LM_NEW(dteDue, page)->setDataSource(Data1, QStringLiteral("DueDate"));
    for (lm::BoundDateEdit* box : {dteFloor, dteDue})
        box->setCalendarPopup(true);
    LM_NEW(txtAmount, page)->setDataSource(Data1, QStringLiteral("OrgFloor"));
    txtAmount->setMaxLength(10);
    LM_NEW(labBalance, page)->setDataSource(Data1, QStringLiteral("FloorBal"));
    for (QLabel* l : std::initializer_list<QLabel*>{labBalance}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    LM_NEW(txtInt, page)->setReadOnly(true);
    LM_NEW(txtDays, page)->setReadOnly(true);
    LM_NEW(labLimit, page);
    LM_NEW(labAvail, page);
    LM_NEW(labDaysTil, QStringLiteral("N/A"), page);
    LM_NEW(labFinChg, page);
    for (QLabel* l : {labLimit, labAvail, labDaysTil, labFinChg}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    LM_NEW(cmdNoFloor, QStringLiteral("&None"), page)
        ->setToolTip(QStringLiteral("Removes the floor plan info from the current record."));
    LM_NEW(cmdAdjust, QStringLiteral("  &Adjust Balance"), page)
        ->setToolTip(QStringLiteral("Click to make adjustments to the principal balance for the current record."));
    for (QPushButton* b : {cmdNoFloor, cmdAdjust})
        b->setAutoDefault(false);
    // Every field except the lender combo and None is moved into this frame. coverFloor finds it
    // by the name "fraFloorFields" to enable or disable all of them at once.
    QWidget* fraFloorFields;
    LM_NEW(fraFloorFields, page);
    dteFloor->setParent(fraFloorFields);
    dteDue->setParent(fraFloorFields);
    txtAmount->setParent(fraFloorFields);
    labBalance->setParent(fraFloorFields);
    txtInt->setParent(fraFloorFields);
    txtDays->setParent(fraFloorFields);
    labLimit->setParent(fraFloorFields);
    labAvail->setParent(fraFloorFields);
    labDaysTil->setParent(fraFloorFields);
    labFinChg->setParent(fraFloorFields);
    cmdAdjust->setParent(fraFloorFields);
    lm::Grid(fraFloorFields, {{"Floor Date", dteFloor, "Balance Due", dteDue},
                      {"Original Floor Amt.", txtAmount, "Principal Balance", labBalance},
                      {"Fin%", txtInt, "Max Days", txtDays},
                      {"Floor Limit", labLimit, "Available Funds", labAvail},
                      {"Balance Due in ...", labDaysTil, "Days.", cmdAdjust},
                      {lm::Cell(new QLabel(QStringLiteral("The Total Finance Charges For This Unit : $"), fraFloorFields), 3),
                       labFinChg}});
    // The cover lies over every field of the lender and the vehicle's floor
    // plan, in the same cell of a grid, so it covers them at any size.
    QWidget* fraFloorArea;
    LM_NEW(fraFloorArea, page);
    fraFloorFields->setParent(fraFloorArea);
    // The cover is created after the fields and placed in the same grid cell, so it lies above
    // them.
    panFloorCover = lm::Named(coverPanel(fraFloorArea), "panFloorCover");
    auto* stack = new QGridLayout(fraFloorArea);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(fraFloorFields, 0, 0);
    stack->addWidget(panFloorCover, 0, 0);
    lm::VBox(page, {lm::HBox(nullptr, {new QLabel(QStringLiteral("Floor Plan Company"), page), {dbcFloor, 1}, cmdNoFloor}),
                    fraFloorArea, lm::Item::Stretch(1)});

    connect(dbcFloor, &lm::DataCombo::Click, this, [this] { dbcFloor_Click(); });
    connect(dbcFloor, &QComboBox::activated, this, [this] { dbcFloor_Click(); });
    // An empty or NONE lender covers the fields at once; uncovering waits for dbcFloor_Click,
    // which also reads the lender's figures.
    connect(dbcFloor, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (t.isEmpty() || t == QLatin1String("NONE"))
            coverFloor(true);
    });
    // Leaving the floor date with no valid due date fills the due date from the lender's days,
    // then shows the days left.
    connect(dteFloor, &QLineEdit::editingFinished, this, [this] {
        if (!rowCurrent())
            return;
        if (!lm::CDate(dteDue->text()).isValid())
            Paste_DueDate();
        Get_DaysTil();
    });
    connect(dteFloor, &lm::BoundDateEdit::CloseUp, this, [this] { dteFloor_CloseUp(); });
    connect(dteDue, &QLineEdit::textChanged, this, [this] {
        if (rowCurrent())
            Get_DaysTil();
    });
    // Typing an original amount resets the principal balance to that amount, but not while a
    // record is loading, so stored balances are not overwritten.
    connect(txtAmount, &QLineEdit::textChanged, this, [this] {
        if (!rowCurrent() || m_loading)
            return;
        labBalance->setText(txtAmount->text());
        Recalc_Floor();
    });
    connect(txtAmount, &QLineEdit::editingFinished, this, [this] { lmbas::No_Blank(txtAmount, 0); });
    connect(labBalance, &lm::BoundLabel::Change, this, [this] { Recalc_Floor(); });
    connect(cmdNoFloor, &QPushButton::clicked, this, [this] { cmdNoFloor_Click(); });
    connect(cmdAdjust, &QPushButton::clicked, this, [this] { cmdAdjust_Click(); });
}

void frmInvEditor::showLender()
{
    // Rate, days and limit are those of the vehicle's own lender; a lender
    // the list does not hold shows none.
    lm::Recordset* rs = Data5->recordset();
    // No recordset, an empty lender list, or a lender the list does not hold all clear the rate,
    // days and limit.
    if (!rs || rs->RecordCount() == 0 || !rs->FindFirst({{QStringLiteral("Vend_ID"), dbcFloor->BoundText()}})) {
        txtInt->clear();
        txtDays->clear();
        labLimit->clear();
        return;
    }
    // Each figure goes through lm::Val and then lm::Str and is trimmed, so it shows as a number
    // rather than the stored text.
    txtInt->setText(lm::Str(lm::Val(rs->value(QStringLiteral("FloorInt")).toString())).trimmed());
    txtDays->setText(lm::Str(lm::Val(rs->value(QStringLiteral("FloorDays")).toString())).trimmed());
    labLimit->setText(lm::Str(lm::Val(rs->value(QStringLiteral("FloorLimit")).toString())).trimmed());
}

void frmInvEditor::Recalc_Floor()
{
    // No figures are worked while a record loads.
    if (m_loading)
        return;
    // The available funds and the finance charge are worked in separate Skip calls, so each one is
    // attempted on its own.
    lm::Skip([this] {
        // FloorAvailable takes the lender's limit, the total Get_FloorTot gives for this lender
        // and stock, and this vehicle's balance.
        const lm::Currency others = lm::Form<frmInfo>()->Get_FloorTot(dbcFloor->BoundText().toString(), m_stock);
        labAvail->setText(lm::Str(inventory::FloorAvailable(labLimit->text(), others, labBalance->text())).trimmed());
    });
    lm::Skip([this] {
        const lm::Currency charge = lmbas::Get_FloorChrg(txtAmount->text(), txtInt->text(), dteFloor->text());
        labFinChg->setText(lm::Str(charge.toDouble()).trimmed());
    });
}

void frmInvEditor::Get_DaysTil()
{
    // The text comes from DaysUntil, given the due date and today's date.
    lm::Skip([this] { labDaysTil->setText(inventory::DaysUntil(dteDue->text(), lm::Today())); });
}

void frmInvEditor::Paste_DueDate()
{
    lm::Skip([this] {
        // The due box changes only when DueFromLender yields a date from the floor date and the
        // lender's days.
        if (const auto due = inventory::DueFromLender(dteFloor->text(), txtDays->text()))
            dteDue->setDate(*due);
    });
}

// Choosing a floor date from the calendar fills the due date the same way leaving the box does.
void frmInvEditor::dteFloor_CloseUp() { Paste_DueDate(); }

void frmInvEditor::coverFloor(bool covered)
{
    panFloorCover->setVisible(covered);
    // Covered fields take no keys either: Tab never reaches another lender's figures.
    if (auto* fields = findChild<QWidget*>(QStringLiteral("fraFloorFields")))
        fields->setEnabled(!covered);
}

void frmInvEditor::dbcFloor_Click()
{
    // With no current row the choice is ignored, so no cover changes and no figures are worked.
    if (!rowCurrent())
        return;
    lm::ProcScope scope(kModule, "dbcFloor_Click");
    const QString text = dbcFloor->currentText();
    // An empty or NONE lender covers the fields. Any other lender uncovers them and shows its
    // figures. The figures are worked again in both cases.
    if (text.isEmpty() || text == QLatin1String("NONE")) {
        coverFloor(true);
    } else {
        coverFloor(false);
        lm::Trap([this] { showLender(); });
    }
    Recalc_Floor();
}

void frmInvEditor::cmdNoFloor_Click()
{
    lm::ProcScope scope(kModule, "cmdNoFloor_Click");
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    // None sets the lender to 0, clears both dates, zeroes the amount and balance, covers the
    // fields, and stores the vehicle at once.
    dbcFloor->setBoundText(0);
    dteFloor->setDate(QDate());
    dteDue->setDate(QDate());
    txtAmount->setText(QStringLiteral("0"));
    labBalance->setText(QStringLiteral("0"));
    coverFloor(true);
    storeVehicle();
}

void frmInvEditor::cmdAdjust_Click()
{
    lm::ProcScope scope(kModule, "cmdAdjust_Click");
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    // The prompt repeats until the user cancels or gives a usable adjustment. A cancel, where
    // AdjustBalance yields nothing, returns focus to the lender. A retry explains the rule and
    // asks again. Anything else shows the new balance and works the figures again.
    for (;;) {
        // The prompt is rebuilt on each pass from the balance shown; two carriage returns leave a
        // blank line before the instructions.
        const QString prompt = QStringLiteral("The current principal balance on this vehicle is : $") + labBalance->text() +
                               QString(2, kCR) +
                               QStringLiteral("Enter the principal (credit or debit) adjustment below and click 'Ok'.") + kCR +
                               QStringLiteral("Example: (Credit = 200) / (Debit = -200)");
        const auto adj = inventory::AdjustBalance(labBalance->text(),
                                                  lm::InputBox(prompt, QStringLiteral("Principal Balance Adjustment")));
        if (!adj) {
            dbcFloor->setFocus();
            return;
        }
        if (adj->retry) {
            lm::MsgBox(QStringLiteral("The adjustment must be an amount greater then zero!  Please try again."),
                       lm::vbInformation, QStringLiteral("Note"));
            continue;
        }
        labBalance->setText(adj->balance);
        Recalc_Floor();
        cmdNoFloor->setFocus();
        return;
    }
}

