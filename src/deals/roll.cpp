#include "deals/roll.h"

#include "core/contextids.h"
#include "core/help.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/errorkit.h"
#include "platform/forms.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWindow>

namespace {

const QString kFormName = QStringLiteral("frmRoll");

} // namespace

frmRoll::frmRoll()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Payment Roll"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    LM_NEW(labOld, this);
    labOld->setFrameShape(QFrame::Panel);
    labOld->setFrameShadow(QFrame::Sunken);
    LM_NEW(txtNew, this);
    QFont bold = txtNew->font();
    bold.setBold(true);
    txtNew->setFont(bold);
    txtNew->setStyleSheet(QStringLiteral("color: darkgreen;"));

    QFrame* panRoll;
    LM_NEW(panRoll, this);
    LM_NEW(grdRoll, deals::RollRows, 4, panRoll);
    grdRoll->setHorizontalHeaderLabels(
        {QStringLiteral("Roll Pmt To.."), QStringLiteral("Before Roll"), QStringLiteral("After Roll"), QStringLiteral("Difference")});
    grdRoll->verticalHeader()->hide();
    grdRoll->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRoll->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRoll->setSelectionMode(QAbstractItemView::SingleSelection);
    grdRoll->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The row names are read whole ("Trade Allowance"); the figures share the rest.
    grdRoll->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    LM_NEW(panStatus, this);
    panStatus->setFrameShape(QFrame::Panel);
    panStatus->setFrameShadow(QFrame::Sunken);
    LM_NEW(cmdOk, QStringLiteral("&OK"), this);
    LM_NEW(cmdCancel, QStringLiteral("&Cancel"), this);
    LM_NEW(cmdHelp, QStringLiteral("?"), this)->setToolTip(QStringLiteral("Display help for this screen."));
    for (QPushButton* b : {cmdOk, cmdCancel, cmdHelp})
        b->setAutoDefault(false);
    cmdOk->setEnabled(false);

    // The window keeps its fixed size: the six rows fit with rows of one
    // text line, the buttons beside the grid rather than over it.
    const int line = grdRoll->fontMetrics().height() + 6;
    grdRoll->verticalHeader()->setDefaultSectionSize(line);
    grdRoll->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdRoll->horizontalHeader()->setFixedHeight(line);
    grdRoll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdRoll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdRoll->setMinimumHeight(line * (deals::RollRows + 1) + 2 * grdRoll->frameWidth());
    lm::VBox(panRoll, {grdRoll})->setContentsMargins(0, 0, 0, 0);
    auto* outer = lm::VBox(this, {lm::HBox(nullptr, {lm::LabelledRows(nullptr, {{"Old Payment", labOld}}),
                                                     lm::LabelledRows(nullptr, {{"New Payment", txtNew}})}),
                                  lm::HBox(nullptr, {{panRoll, 1}, lm::ButtonColumn({cmdOk, cmdCancel, cmdHelp})}),
                                  panStatus});
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(4);
    setFixedSize(lm::Twips(0, 0, 6630, 3675).size());

    for (QWidget* w : {static_cast<QWidget*>(labOld), static_cast<QWidget*>(txtNew), static_cast<QWidget*>(grdRoll),
                       static_cast<QWidget*>(cmdHelp), static_cast<QWidget*>(cmdCancel), static_cast<QWidget*>(cmdOk),
                       static_cast<QWidget*>(this)})
        w->installEventFilter(this);
    grdRoll->viewport()->installEventFilter(this);

    connect(txtNew, &QLineEdit::textChanged, this, [this] { Roll_Fin(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { lm::Skip([] { ContextIDs::Help_Context(help::PaymentRoll); }); });

    lm::ProcScope scope("ROLL.FRM", "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
}

void frmRoll::OpenOver(QWidget* caller)
{
    QWidget* owner = caller ? caller->window() : nullptr;
    frmRoll* roll = lm::Form<frmRoll>();
    // The window manager learns the owner as the roll maps, and keeps the roll
    // over the calling screen.
    if (owner) {
        roll->winId();
        owner->winId();
        if (QWindow* own = roll->windowHandle())
            own->setTransientParent(owner->windowHandle());
    }
    // Once it has closed the caller has the keys again, as after any modal
    // screen: the frame hands them back to it, or the window manager does
    // when the caller is itself modal.
    lm::ShowModal(roll);
}

RollCaller* frmRoll::caller() const
{
    const QString name = lmbas::CallerForm == QLatin1String("frmDeals") ? QStringLiteral("frmDeals") : QStringLiteral("frmQuote");
    return dynamic_cast<RollCaller*>(lm::LoadedForm(name));
}

void frmRoll::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void frmRoll::Form_Activate()
{
    lm::Skip([this] { lmbas::Chk_ShutOffTips(this); });
    lm::Skip([this] {
        RollCaller* from = caller();
        if (!from)
            return;
        deals::Init_Grid(screen_, from->rollFigures(), lmbas::Finance, lmbas::OptRateBasis);
        showScreen();
        grdRoll->setCurrentCell(0, 0);
    });
    lm::Skip([this] { txtNew->setFocus(); });
}

void frmRoll::showScreen()
{
    labOld->setText(screen_.labOld);
    for (int row = 0; row < deals::RollRows; ++row)
        for (int col = 0; col < 4; ++col) {
            QTableWidgetItem* item = grdRoll->item(row, col);
            if (!item)
                grdRoll->setItem(row, col, item = new QTableWidgetItem);
            item->setText(screen_.grdRoll[row][col]);
            if (col > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    cmdOk->setEnabled(screen_.cmdOkEnabled);
}

void frmRoll::Roll_Fin()
{
    lm::ProcScope scope("ROLL.FRM", "Roll_Fin");
    lm::Trap([this] {
        screen_.txtNew = txtNew->text();
        deals::Roll_Fin(screen_, lmbas::Finance);
        showScreen();
        grdRoll->setCurrentCell(0, grdRoll->currentColumn() < 0 ? 0 : grdRoll->currentColumn());
    });
}

void frmRoll::cmdOk_Click()
{
    lm::ProcScope scope("ROLL.FRM", "cmdOK_Click");
    const int row = grdRoll->currentRow();
    const std::optional<QString> value = deals::Roll_Choice(screen_, row);
    hide();
    if (value) {
        if (RollCaller* to = caller())
            lm::Trap([&] { to->takeRoll(static_cast<deals::RollRow>(row), *value); });
    }
    lm::Unload(this);
}

bool frmRoll::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove) {
        QString text;
        if (watched == labOld)
            text = QStringLiteral("Old finance Pmt.");
        else if (watched == txtNew)
            text = QStringLiteral("Enter desired new Pmt.");
        else if (watched == grdRoll || watched == grdRoll->viewport())
            text = QStringLiteral("Select a roll option.");
        else if (watched == cmdHelp)
            text = QStringLiteral("Display the help topic for this screen.");
        else if (watched == cmdCancel)
            text = QStringLiteral("Exit Pmt roll screen, no changes are made to finance screen.");
        else if (watched == cmdOk)
            text = QStringLiteral("Change values on the finance screen to the values selected in the grid below and exit.");
        lm::Skip([&] { panStatus->setText(text); });
    }
    return QDialog::eventFilter(watched, e);
}

void frmRoll::formUnload()
{
    lm::Skip([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}

deals::RollOpener RollBoxes::figures() const
{
    deals::RollOpener o;
    o.sellingPrice = sell->text();
    o.apr = apr->text();
    o.term = term->text();
    o.allowance = allowance->text();
    o.cod = cod->text();
    o.balloon = balloon->text();
    o.payment = payment->text();
    o.daysTil = daysTil->currentText();
    return o;
}

bool RollBoxes::take(deals::RollRow row, const QString& value) const
{
    QLineEdit* box = nullptr;
    switch (row) {
    case deals::RollSellingPrice: box = sell; break;
    case deals::RollAPR: box = apr; break;
    case deals::RollTerm: box = term; break;
    case deals::RollAllowance: box = allowance; break;
    case deals::RollCOD: box = cod; break;
    case deals::RollBalloon: box = balloon; break;
    case deals::RollRows: break;
    }
    if (!box)
        return false;
    box->setText(value);
    box->setFocus();
    return true;
}
