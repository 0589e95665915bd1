#include "accounts/payoff.h"

#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/datetyping.h"
#include "platform/errorkit.h"
#include "platform/forms.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace accounts {

QString CalculatedPayoff(const AccountRecord& data, const QDate& payoffDate)
{
    if (!payoffDate.isValid() || !data.LastPmtDate.isValid())
        return {};
    const Currency payoff = data.PrinOwed + data.DailyInt * static_cast<std::int64_t>(data.LastPmtDate.daysTo(payoffDate));
    return lm::Format(payoff, QStringLiteral("######0.00"));
}

void UpdatePayoff(PayoffBoxes& b, const AccountRecord& data, const QDate& payoffDate)
{
    b.labPO = CalculatedPayoff(data, payoffDate);
    b.labTotPO = lm::Format(Currency::fromVal(b.labPO) + Currency::fromVal(b.labUnpaidAdjust)
                                + Currency::fromVal(b.labUnpaidLate),
                            QStringLiteral("######0.00"));
}

} // namespace accounts

namespace {

const QString kFormName = QStringLiteral("frmPO");

const lm::FieldTable<accounts::PayoffBoxes>& payoffFields()
{
    static const auto table = [] {
        lm::FieldTable<accounts::PayoffBoxes> t;
        LM_FIELD(t, labPO);
        LM_FIELD(t, labUnpaidLate);
        LM_FIELD(t, labUnpaidAdjust);
        LM_FIELD(t, labTotPO);
        return t;
    }();
    return table;
}

} // namespace

frmPO::frmPO()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Payoff Calculator"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* frame = new QGroupBox(this);
    LM_NEW(SSDateCombo1, frame);
    SSDateCombo1->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    SSDateCombo1->setCalendarPopup(true);
    SSDateCombo1->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    SSDateCombo1->setDate(lm::Today());
    lm::TypeWholeDates(SSDateCombo1);
    lm::Figure(LM_NEW(labPO, frame), lm::Twips(0, 0, 1335, 0).width());
    lm::Figure(LM_NEW(labUnpaidLate, frame), lm::Twips(0, 0, 1335, 0).width());
    lm::Figure(LM_NEW(labUnpaidAdjust, frame), lm::Twips(0, 0, 1335, 0).width());
    lm::Figure(LM_NEW(labTotPO, frame), lm::Twips(0, 0, 1335, 0).width());
    QFont bold = labTotPO->font();
    bold.setBold(true);
    labTotPO->setFont(bold);
    lm::LabelledRows(frame, {{"Payoff as of ...", SSDateCombo1},
                             {"Calculated Payoff", labPO},
                             {"Unpaid Lates", labUnpaidLate},
                             {"Unpaid Adjusts", labUnpaidAdjust},
                             {"Total Payoff", labTotPO}});
    LM_NEW(SSCommand1, QStringLiteral("&Done"), this)->setAutoDefault(false);
    lm::VBox(this, {frame, lm::ButtonRow({SSCommand1}, lm::Align::Right)});

    // Typing, picking a day and closing the calendar all end in a new date;
    // a date only partly typed keeps the last whole one.
    connect(SSDateCombo1, &QDateEdit::dateChanged, this, [this] { DateChanged(); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { lm::Unload(this); });

    lm::ProcScope scope("FRMPO.FRM", "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
}

void frmPO::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    lmbas::Chk_ShutOffTips(this);
}

void frmPO::DateChanged()
{
    lm::ProcScope scope("FRMPO.FRM", "SSDateCombo1_Change");
    lm::Trap([this] {
        accounts::PayoffBoxes boxes;
        payoffFields().copyIn(this, boxes);
        accounts::UpdatePayoff(boxes, accounts::AccountData, SSDateCombo1->date());
        payoffFields().copyOut(boxes, this);
    });
}

void frmPO::formUnload()
{
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}
