/*
 * Builds the Payment Criteria dialog: one term box and one APR box per vehicle age from 0 to
 * kCriteriaAges - 1, a mark-up choice with its box, and a frequency label that steps through
 * values when clicked. The constructor loads deals::LoadPaymentCriteria into the widgets through
 * the criteriaFields table, and formUnload copies them back through the same table before saving.
 * That table is the one field list both directions share. Combo1 is outside it and is set and read
 * by hand.
 */
#include "inventory/pmt.h"

#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "deals/calc/pmtcriteria.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kFormName = QStringLiteral("frmPmt");

// Built once, on the first call. Besides the values, the mark-up box's enabled state is tied to
// txtMUEnabled, so it is loaded and saved with the other fields.
const lm::FieldTable<deals::PaymentCriteria>& criteriaFields()
{
    static const auto table = [] {
        lm::FieldTable<deals::PaymentCriteria> t;
        LM_FIELD(t, txtTerm);
        LM_FIELD(t, txtRate);
        LM_FIELD(t, txtMU);
        LM_FIELD(t, labFreq);
        t.enabled(QStringLiteral("txtMU"), &deals::PaymentCriteria::txtMUEnabled);
        return t;
    }();
    return table;
}

// Age 0 gives "Current model year/New", and age 2 gives "2 Year old used".
QString rowCaption(int age)
{
    if (age == 0)
        return QStringLiteral("Current model year/New");
    return QStringLiteral("%1 Year old used").arg(age);
}

} // namespace

frmPmt::frmPmt()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Payment Criteria"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* frame = new QGroupBox(QStringLiteral("Default Payment Terms"), this);
    lm::AddElements(txtTerm, 0, deals::kCriteriaAges - 1, frame);
    lm::AddElements(txtRate, 0, deals::kCriteriaAges - 1, frame);
    // The header takes grid row 0, so age rows start at row 1. The mark-up row (kCriteriaAges + 1)
    // and the frequency row (kCriteriaAges + 2) fall just below the last age.
    auto* grid = lm::Grid(frame, {{nullptr, "Max Term", "Est. APR%"}});
    for (int age = 0; age < deals::kCriteriaAges; ++age) {
        txtTerm(age)->setToolTip(QStringLiteral("Enter maximum term (number of payments)."));
        txtRate(age)->setToolTip(QStringLiteral("Enter estimated APR%"));
        grid->addWidget(new QLabel(rowCaption(age), frame), age + 1, 0);
        grid->addWidget(txtTerm(age), age + 1, 1);
        grid->addWidget(txtRate(age), age + 1, 2);
    }
    LM_NEW(Combo1, frame);
    Combo1->addItems({QStringLiteral("Calculating payments using this default mark-up"),
                      QStringLiteral("Calculating payments using the stored Retail")});
    LM_NEW(txtMU, frame);
    grid->addWidget(Combo1, deals::kCriteriaAges + 1, 0, 1, 2);
    grid->addWidget(txtMU, deals::kCriteriaAges + 1, 2);
    LM_NEW(labFreq, QStringLiteral("Monthly"), frame);
    labFreq->setToolTip(QStringLiteral("Click to change"));
    labFreq->setCursor(Qt::PointingHandCursor);
    labFreq->setFrameShape(QFrame::Panel);
    labFreq->setFrameShadow(QFrame::Sunken);
    // QLabel has no click signal; the filter below turns a mouse release on it into labFreq_Click.
    labFreq->installEventFilter(this);
    grid->addWidget(new QLabel(QStringLiteral("Default payment frequency"), frame), deals::kCriteriaAges + 2, 0);
    grid->addWidget(labFreq, deals::kCriteriaAges + 2, 1, 1, 2);

    LM_NEW(Command1, QStringLiteral("&Done"), this)->setToolTip(QStringLiteral("Save & exit."));
    // With auto-default off, Done does not become the button that Enter presses, so Enter is left
    // to move between the boxes.
    Command1->setAutoDefault(false);
    lm::VBox(this, {frame, lm::ButtonRow({Command1}, lm::Align::Right)});

    // Enter walks the boxes row by row and comes back to the first after the
    // mark-up box.
    QList<QWidget*> order;
    for (int age = 0; age < deals::kCriteriaAges; ++age)
        order << txtTerm(age) << txtRate(age);
    order << txtMU;
    // Chains the tab order pair by pair, so Tab follows the same path as Enter.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    (new lm::EntryRules(this))->capitals().enterMoves(lm::EnterOrder::inOrder(order));

    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { lm::Unload(this); });

    lm::ProcScope scope("PMT.FRM", "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    lm::Trap([this] {
        const deals::PaymentCriteria c = deals::LoadPaymentCriteria();
        criteriaFields().copyOut(c, this);
        // setCurrentIndex does not emit activated, so Combo1_Click does not run here. txtMU's
        // enabled state comes from the table instead.
        Combo1->setCurrentIndex(c.Combo1);
    });
}

void frmPmt::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    lmbas::Chk_ShutOffTips(this);
}

bool frmPmt::eventFilter(QObject* watched, QEvent* e)
{
    // The base result is returned, so the label still receives its own release event.
    if (watched == labFreq && e->type() == QEvent::MouseButtonRelease)
        labFreq_Click();
    return QDialog::eventFilter(watched, e);
}

void frmPmt::Combo1_Click()
{
    lm::ProcScope scope("PMT.FRM", "Combo1_Click");
    // Index 0, the default mark-up, enables the mark-up box; index 1, the stored Retail, disables
    // it.
    lm::Trap([this] { txtMU->setEnabled(Combo1->currentIndex() == 0); });
}

void frmPmt::labFreq_Click()
{
    lm::ProcScope scope("PMT.FRM", "labFreq_Click");
    // The label's current text is the frequency, and NextCriteriaFrequency gives the one after it.
    lm::Trap([this] { labFreq->setText(deals::NextCriteriaFrequency(labFreq->text())); });
}

void frmPmt::formUnload()
{
    lm::ProcScope scope("PMT.FRM", "Form_QueryUnload");
    lm::Trap([this] {
        deals::PaymentCriteria c;
        criteriaFields().copyIn(this, c);
        // A combo with no selection reports -1, and that is saved as 0.
        c.Combo1 = Combo1->currentIndex() < 0 ? 0 : Combo1->currentIndex();
        deals::SavePaymentCriteria(c);
    });
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}
