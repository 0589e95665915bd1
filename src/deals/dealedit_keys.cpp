// The deal editor's keys and small entry rules, the vendor pick and the
// status, deal type and recourse choices.
#include "deals/dealedit.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "deals/deal_status.h"
#include "deals/dealrecord.h"
#include "platform/basic.h"
#include "platform/db/dberror.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/dbsave.h"
#include "platform/hourglass.h"
#include "platform/namedwidgets.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <optional>

void frmDeals::installEntryRules()
{
    lm::EnterOrder order;
    const lm::NamedWidgets named(this);
    for (const auto& [position, name] : deals::TabPositions())
        if (QWidget* w = named.widget<QWidget>(name))
            order.at(position, w);
    // Enter cycles within the page shown (the Finance page by its sub-page).
    const int pages[][2] = {{deals::PageBuyers, 0},    {deals::PageVehicles, 0}, {deals::PageVendors, 0},
                            {deals::PageFinance, 0},   {deals::PageFinance, 1},  {deals::PagePickUps, 0},
                            {deals::PageSalesReps, 0}, {deals::PageMisc, 0}};
    for (const auto& p : pages) {
        const deals::EnterRange r = deals::PageRange(p[0], p[1]);
        order.wrap(r.first, r.last, r.first);
    }
    order.skipUnavailable();

    rules_ = new lm::EntryRules(this);
    rules_->capitals()
        .enterMoves(order)
        // The Finance page takes figures and dates only.
        .formKeys([this](QWidget*) {
            return tabDeal->currentIndex() == deals::PageFinance ? lm::KeyRule::Numeric : lm::KeyRule::Any;
        })
        .keys({txtBuyRate, txtVSI(0), txtVSI(1), txtResvPct, txtPO1, txtPO2, txtWarrCost, txtWarrDed, txtWarrMiles,
               txtWarrMos, txtLife, txtAH, txtDays},
              lm::KeyRule::Numeric)
        .keys({cboStatus, cboFreq, cboRecourse, cboRetWhsl, cboConjunctive}, lm::KeyRule::NoTyping)
        .keys({dbcBuyers(0), dbcBuyers(1), dbcBuyers(2), dbcVendors(0), dbcVendors(1), dbcVendors(2), dbcVendors(3),
               dbcVendors(4), dbcVendors(5), dbcMemo, cboRep(0), cboRep(1), cboRep(2)},
              lm::KeyRule::NoTyping);
    // A commission is worked from these percents and paid from the deal's
    // amounts: a percent beyond a rate's, or a bonus beyond an amount, is
    // one no commission can carry.
    for (int i = 0; i < 3; ++i) {
        rules_->figures(txtGross(i), lm::RateRange(), QStringLiteral("Gross%"))
            .figures(txtWarr(i), lm::RateRange(), QStringLiteral("Warr%"))
            .figures(txtFin(i), lm::RateRange(), QStringLiteral("Fin%"))
            .figures(txtLAH(i), lm::RateRange(), QStringLiteral("LA&H%"))
            .figures(txtGap(i), lm::RateRange(), QStringLiteral("Gap%"))
            .figures(txtBonus(i), lm::AmountRange(true), QStringLiteral("Bonus$"));
    }

    connect(txtLEV, &QLineEdit::textEdited, this, [this] {
        // A typed residual value replaces the excess-miles charge.
        if (!txtXMiChg->text().isEmpty())
            txtXMiChg->clear();
    });
    txtLEV->installEventFilter(this);
    txtGross(1)->installEventFilter(this);
    // An editable drop-down (Days Til 1st Pmt) takes the keys itself and hands
    // them to its line edit past any watcher there: it is watched as well.
    for (QWidget* w : findChildren<QLineEdit*>())
        w->installEventFilter(this);
    for (QComboBox* combo : findChildren<QComboBox*>())
        combo->installEventFilter(this);

}

void frmDeals::dbcVendors_Click(int slot)
{
    lm::ProcScope scope("DEALS.FRM", "dbcVendors_Click");
    // Refused, the slot keeps the vendor it had and brings nothing with it.
    if (!ChecksPass()) {
        lm::Trap([this, slot] { showStored({dbcVendors(slot)}); });
        return;
    }
    Show_Reminder(slot + 2);
    const QVariant id = dbcVendors(slot)->BoundText();
    bool found = false;
    QVariant a, b;
    QString name;
    lm::Trap([&] {
        lm::Recordset* rs = Data4(slot)->recordset();
        if (!rs)
            return;
        if (!rs->FindFirst({{QStringLiteral("Vend_ID"), id}}))
            return;
        found = true;
        name = rs->value(QStringLiteral("Name")).toString();
        if (slot == deals::kLienholderSlot) {
            a = rs->value(QStringLiteral("BnkVSI"));
            b = rs->value(QStringLiteral("BnkReserve"));
        } else if (slot == deals::kBrokerSlot) {
            a = rs->value(QStringLiteral("InsLife"));
            b = rs->value(QStringLiteral("InsAH"));
        }
    });
    lm::Trap([&] {
        if (QWidget* w = findChild<QWidget*>(deals::VendorFocusControl(slot)); w && w->isEnabled())
            w->setFocus();
    });
    if (slot == deals::kLienholderSlot && found) {
        txtVSI(0)->setText(a.toString());
        txtResvPct->setText(b.toString());
    } else if (slot == deals::kBrokerSlot) {
        lm::Trap([&] {
            if (lm::Form<frmInfo>()->LAH_Setup(id.toString()) == 0)
                lm::MsgBox(deals::MissingRatesMessage(found ? name : lm::Form<frmInfo>()->GetVendor_Name(id.toString())),
                           lm::vbExclamation, QStringLiteral("Note"));
        });
        if (found) {
            txtLife->setText(a.toString());
            txtAH->setText(b.toString());
        }
    }
    lm::Trap([this] {
        // The link and its presets are kept at once.
        SaveDeal();
    });
}

void frmDeals::cboRecourse_Click()
{
    lm::Skip([this] { chkRecourse->setChecked(deals::RecourseFromChoice(cboRecourse->currentIndex())); });
}

void frmDeals::cboRetWhsl_Click()
{
    lm::Skip([this] { chkWhsl->setChecked(deals::WholesaleFromType(cboRetWhsl->currentIndex())); });
}

void frmDeals::cboStatus_Click()
{
    lm::ProcScope scope("DEALS.FRM", "cboStatus_Click");
    // A change the checks refuse moves nothing: the status goes back to the one before.
    if (cboStatus->currentText() != PriorStatus && !ChecksPass()) {
        cboStatus->setCurrentIndex(cboStatus->findText(PriorStatus));
        return;
    }
    std::optional<lm::Hourglass> busy(std::in_place);
    lmbas::CurrentDealNum = int(lm::Val(labDealNum->text()));
    const QString chosen = cboStatus->currentText();
    QString heldBy;
    if (PriorStatus == QLatin1String("Delivered"))
        lm::Skip([&] {
            heldBy = deals::DeliveredOnAnotherDeal(*Data1->database(), lm::Form<frmInfo>()->companyValue(),
                                                   labStk->text().trimmed(), labDealNum->text());
        });
    const deals::StatusChoice plan = deals::PlanStatusChoice(PriorStatus, chosen, heldBy);
    if (plan.kind == deals::StatusChoice::Rewrite) {
        lm::Trap([&] {
            labPend->setText(QString::number(plan.pending));
            SaveDeal();
        });
    } else if (plan.kind == deals::StatusChoice::Confirm) {
        busy.reset();
        const int answer = lm::MsgBox(plan.message, lm::vbYesNo | lm::vbQuestion,
                                      QString::fromLatin1(deals::kStatusChangeTitle));
        busy.emplace();
        if (answer == lm::vbYes) {
            lm::Trap([&] {
                // What the screen holds is kept before the vehicles move.
                SaveDeal();
                const QVariant date = plan.withDate ? QVariant(lm::CDate(labDelDate->text())) : QVariant();
                // Decided on the status as stored: another workstation may
                // have changed it since this editor read it.
                bool changed = false;
                const int done = lm::Form<frmInfo>()->Deal_StatusChange(
                    chosen, labDealNum->text().trimmed(), date, deals::PendingOf(PriorStatus), &changed);
                if (changed)
                    lm::Trap([] { lm::throwDbError(lm::dbErrChangedElsewhere, deals::StatusChangedElsewhereText()); });
                if (done == -1 || changed)
                    Data1->Refresh();
            });
        }
    }
    const QString shown = deals::StatusOfLabel(labPend->text());
    if (!shown.isEmpty())
        cboStatus->setCurrentIndex(cboStatus->findText(shown));
    PriorStatus = cboStatus->currentText();
    labStatus->setText(PriorStatus);
    statusShown();
    lm::Skip([this] {
        // "Days From Delivery" is on its own page: show the page, then the box.
        tabDeal->setCurrentIndex(deals::PageMisc);
        txtDays->setFocus();
    });
}

void frmDeals::cboStatus_LostFocus()
{
    const QString shown = deals::StatusOfLabel(labPend->text());
    if (!shown.isEmpty() && cboStatus->currentText() != shown)
        cboStatus->setCurrentIndex(cboStatus->findText(shown));
    PriorStatus = cboStatus->currentText();
    labStatus->setText(PriorStatus);
}
