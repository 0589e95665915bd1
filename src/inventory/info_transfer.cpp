// The shared form's transfer and advertised-payment routines.
#include "core/info.h"

#include "core/info_steps.h"
#include "core/lmbas.h"
#include "inventory/advpayments.h"
#include "inventory/transfer.h"
#include "inventory/vehiclefiles.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"

#include <QApplication>

namespace {
const char kModule[] = "INFO.FRM";
}

bool frmInfo::Vehicle_XFer(const QString& oldCompany, const QString& oldStock, const QString& newCompany,
                           const QString& newStock)
{
    lm::ProcScope scope(kModule, "Vehicle_XFer");
    bool moved = false;
    // moved stays false if the transfer throws.
    lm::Trap([&] {
        moved = inventory::TransferVehicle(*infosteps::Opened(mainDb()), *infosteps::Opened(sysDb()),
                                           inventory::CompanyValue(oldCompany), oldStock,
                                           inventory::CompanyValue(newCompany), newStock);
    });
    // The three data controls reload whether or not the transfer succeeded, each under its own
    // Skip.
    for (lm::DataControl* d : {Data6, Data11, Data12}) {
        lm::Skip([&] {
            if (d->recordset())
                d->Refresh();
        });
    }
    return moved;
}

void frmInfo::Calc_Pmts()
{
    lm::ProcScope scope(kModule, "Calc_Pmts");
    {
        // The hourglass ends with this block, before the completion message appears.
        const lm::Hourglass busy;
        const deals::PaymentCriteria criteria = deals::LoadPaymentCriteria();
        // PmtsPerYear is set from the criteria before, and outside, the trapped run, so it changes
        // even when the run fails.
        lmbas::Finance.PmtsPerYear = deals::CriteriaPaymentsPerYear(criteria.labFreq);
        lm::Trap([&] {
            const inventory::PaymentRun run = inventory::AdvertisedPayments(
                *infosteps::Opened(mainDb()), companyValue(), criteria, lm::Today().year());
            // CalcPayment keeps its previous value unless at least one payment was written.
            if (run.written > 0)
                lmbas::Finance.CalcPayment = run.lastPayment;
        });
    }
    // Shown after every run, including one whose trapped step failed.
    lm::MsgBox(QStringLiteral("Payment calculations completed!"), lm::vbInformation, QStringLiteral("Done"));
}
