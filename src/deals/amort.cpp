/*
 * A progress dialog that turns the financing figures in its boxes into an amortization schedule.
 * The constructor builds read-only figure boxes, hidden input boxes and a progress bar. showEvent
 * runs Form_Activate once through a zero timer, and Form_Activate runs CalcAmort under an
 * hourglass, then unloads the window. CalcAmort copies the boxes into AmortBoxes through the
 * amortFields table, opens Amort.mdb and runs deals::CalcAmort with a progress callback. It then
 * copies the results back. Usage is logged as IN at construction and as OUT in formUnload.
 */
#include "deals/amort.h"

#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "deals/calc/amortization.h"
#include "deals/calc/dbsources.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

namespace {

const QString kFormName = QStringLiteral("frmAmort");

const lm::FieldTable<deals::AmortBoxes>& amortFields()
{
    // Built once on first use and shared by copyIn and copyOut, so both move the same set of
    // boxes.
    static const auto table = [] {
        lm::FieldTable<deals::AmortBoxes> t;
        LM_FIELD(t, txtDeal);
        LM_FIELD(t, txtA_AmtFin);
        LM_FIELD(t, txtA_APR);
        LM_FIELD(t, txtA_Term);
        LM_FIELD(t, txtPayment);
        LM_FIELD(t, txtPmt1);
        LM_FIELD(t, txtDelDate);
        LM_FIELD(t, txtFreq);
        LM_FIELD(t, txtBalloon);
        LM_FIELD(t, txtEstBal);
        return t;
    }();
    return table;
}

// A box in a captioned frame, as the window shows its figures.
QGroupBox* framed(const char* caption, QLineEdit* box, QWidget* parent)
{
    auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
    lm::VBox(frame, {box});
    return frame;
}

} // namespace

frmAmort::frmAmort()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Processing Data ..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    LM_NEW(txtDeal, this);
    LM_NEW(txtPayment, this);
    LM_NEW(txtA_AmtFin, this);
    LM_NEW(txtA_Term, this);
    LM_NEW(txtA_APR, this);
    LM_NEW(txtBalloon, this);
    LM_NEW(txtEstBal, this);
    // Hidden, but the caller still fills these and copyIn reads them.
    LM_NEW(txtPmt1, this)->hide();
    LM_NEW(txtFreq, this)->hide();
    LM_NEW(txtDelDate, this)->hide();
    for (QLineEdit* box : {txtDeal, txtPayment, txtA_AmtFin, txtA_Term, txtA_APR, txtBalloon, txtEstBal})
        box->setReadOnly(true);
    LM_NEW(panProgress, this);
    panProgress->setRange(0, 100);
    panProgress->setValue(0);

    lm::VBox(this, {lm::HBox(nullptr, {framed("Deal#", txtDeal, this), framed("Payment", txtPayment, this),
                                       framed("Amt Financed", txtA_AmtFin, this), framed("Term", txtA_Term, this)}),
                    lm::HBox(nullptr, {framed("APR%", txtA_APR, this), framed("Balloon", txtBalloon, this),
                                       framed("Est. Bal", txtEstBal, this)}),
                    panProgress});

    lm::ProcScope scope("AMORT.FRM", "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
}

void frmAmort::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // ran_ stops a second show from building the schedule again.
    if (ran_)
        return;
    ran_ = true;
    // Once the window is up, so the user sees the progress.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void frmAmort::Form_Activate()
{
    // The window is drawn before the blocking computation starts.
    repaint();
    {
        // The hourglass covers only the computation and is gone before the unload.
        const lm::Hourglass busy;
        lm::Skip([this] { CalcAmort(); });
    }
    lm::Skip([this] { lm::Unload(this); });
}

void frmAmort::CalcAmort()
{
    lm::ProcScope scope("AMORT.FRM", "CalcAmort");
    deals::AmortBoxes boxes;
    amortFields().copyIn(this, boxes);
    deals::DbAmortStore store(lm::Database::open(lmbas::GetFilePath(QStringLiteral("\\Amort.mdb"))));
    deals::AmortContext ctx;
    ctx.store = &store;
    ctx.rateBasis = lmbas::OptRateBasis;
    ctx.today = lm::Today();
    ctx.progress = [this](int percent) {
        panProgress->setValue(percent);
        // The computation holds the event loop, so the bar is repainted directly to show each
        // step.
        panProgress->repaint();
    };
    deals::CalcAmort(boxes, lmbas::Finance, ctx);
    amortFields().copyOut(boxes, this);
    // After copyOut, the bar takes the final value the computation left in boxes.
    panProgress->setValue(boxes.panProgress);
}

void frmAmort::formUnload()
{
    lm::Skip([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}
