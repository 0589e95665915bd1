#include "deals/amort_print.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "deals/amort.h"
#include "platform/basic.h"
#include "platform/currency.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "records/margin.h"

#include <QDate>
#include <QLineEdit>

namespace deals {

bool FinancedForSchedule(double lease, double payment)
{
    if (lease == 0 && payment != 0)
        return true;
    lm::Beep();
    lm::MsgBox(QStringLiteral("Amortization Schedules can only be printed on financed deals!"), lm::vbInformation,
               QStringLiteral("Notice"));
    return false;
}

void PrintDealSchedule(const QString& deal, const QString& delivered)
{
    // The deal's terms as stored: a print only reads the deal.
    lm::Skip([&] {
        lm::Currency amountFinanced, balloon;
        QString apr, term, payment, frequency, stock;
        QDate first, delivery;
        lm::Form<frmInfo>()->Get_DealInfo(deal, amountFinanced, balloon, apr, term, payment, first, frequency, delivery,
                                          stock);
        frmAmort* amort = lm::Form<frmAmort>();
        amort->txtA_AmtFin->setText(lm::Format(amountFinanced.toDouble(), QStringLiteral("0.00")));
        amort->txtA_APR->setText(apr);
        amort->txtA_Term->setText(term);
        amort->txtPayment->setText(payment);
        amort->txtPmt1->setText(first.isValid() ? first.toString(QStringLiteral("MM/dd/yyyy")) : QString());
        amort->txtFreq->setText(frequency);
        amort->txtBalloon->setText(lm::Format(balloon.toDouble(), QStringLiteral("0.00")));
    });
    // The deal and its delivery date name the schedule even when its terms cannot be read.
    lm::Skip([&] {
        frmAmort* amort = lm::Form<frmAmort>();
        amort->txtDeal->setText(deal);
        amort->txtDelDate->setText(delivered);
    });
    lmbas::CurrentDealNum = int(lm::Val(deal));
    // The schedule is built while the window shows; it closes itself.
    if (lm::IsLoaded<frmAmort>())
        lm::ShowModal<frmAmort>();
    PrintAmortSchedule();
}

} // namespace deals
