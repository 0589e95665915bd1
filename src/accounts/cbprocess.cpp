/*
 * Shows a frameless dark-blue notice while an ordered credit report is still being prepared. Once
 * it is shown, the dialog polls the request screen's ReportStatus until that returns 2 or more,
 * then unloads itself. ReturnCode starts at 0; the Cancel button sets it to Cancelled (999) and
 * unloads. The loop checks ReturnCode and a QPointer to the dialog after every step that can run
 * events, because Cancel can act during the pauses.
 */
#include "accounts/cbprocess.h"

#include "accounts/bureau.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/errorkit.h"
#include "platform/forms.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

frmCBProcess::frmCBProcess()
{
    setObjectName(QStringLiteral("frmCBProcess"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    LM_NEW(Label1,
           QStringLiteral("The credit report has been ordered but it is still being processed.  The report will be "
                          "displayed in your web browser as soon as it is ready......"),
           this);
    Label1->setWordWrap(true);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setMinimumWidth(lm::Twips(0, 0, 4800, 0).width());
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    lm::HBox(panel, {{icon, 0, Qt::AlignTop}, {Label1, 1}});
    LM_NEW(cmdCancel, QStringLiteral("&Cancel - I'll View The Report Later"), this);
    cmdCancel->setDefault(true);
    QPalette buttonPal = cmdCancel->palette();
    buttonPal.setColor(QPalette::WindowText, Qt::black);
    cmdCancel->setPalette(buttonPal);
    lm::VBox(this, {panel, lm::ButtonRow({cmdCancel}, lm::Align::Right)});
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Clears a 999 left by an earlier use, which the loop would otherwise read as a cancel.
    lmbas::ReturnCode = 0;
}

void frmCBProcess::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // started_ keeps a second showing from starting a second polling loop.
    if (started_)
        return;
    started_ = true;
    // Polled once the dialog is up, so its Cancel button can be pressed in the pauses.
    QTimer::singleShot(0, this, [this] { WaitForReport(); });
}

void frmCBProcess::WaitForReport()
{
    lm::ProcScope scope("FRMCBPROCESS.FRM", "Form_Activate");
    // self becomes null if the dialog object is destroyed during a pause or event processing; the
    // loop then stops touching it.
    QPointer<frmCBProcess> self(this);
    // The first poll comes after 5 seconds and each later one after 3; a report ready at the third
    // poll closes the notice after about 11 seconds. There is no limit on the number of polls.
    lmbas::Pause_Secs(5, 0);
    int status = 0;
    while (self && status < 2) {
        if (lmbas::ReturnCode == Cancelled)
            return;
        status = lm::Form<frmBureau>()->ReportStatus();
        QApplication::processEvents();
        // The Cancel button may have been pressed during processEvents, so both checks are
        // repeated before the status is used.
        if (!self || lmbas::ReturnCode == Cancelled)
            return;
        if (status >= 2)
            break;
        lmbas::Pause_Secs(3, 0);
    }
    if (self)
        lm::Unload(this);
}

void frmCBProcess::cmdCancel_Click()
{
    lmbas::ReturnCode = Cancelled;
    lm::Unload(this);
}
