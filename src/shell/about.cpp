/*
 * Builds and runs the About dialog. The constructor lays out the labels and buttons and wires
 * them, and every showEvent fills the texts through Form_Activate and then resizes. The buttons
 * open the maker's site, open the support ticket screen, or run Check_Fields over the databases.
 * Each handler runs inside a ProcScope that names the form and the procedure, with Trap around
 * work that may fail and Skip around steps whose failure is passed over. Usage is logged IN on
 * construction and OUT on unload.
 */
#include "shell/about.h"

#include "core/check_fields.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "shell/screens.h"
#include "shell/shareddata.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

using namespace lmbas;

frmAbout::frmAbout()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("ABOUT LOTMARK"));
    // The title bar has a close button only, with no minimise or maximise, and that close goes
    // through reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LM_NEW(Label1, QStringLiteral("LOTMARK"), this);
    QFont big = Label1->font();
    big.setPointSize(28);
    big.setBold(true);
    Label1->setFont(big);
    // A QLabel has no clicked signal, so the event filter turns a mouse release on it into
    // Label1_Click.
    Label1->installEventFilter(this);
    LM_NEW(panResv, this)->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* panVer = lm::Named(new QGroupBox(this), "panVer");
    LM_NEW(labVer, panVer);
    LM_NEW(labRel, panVer);
    LM_NEW(labRuns, panVer);
    lm::VBox(panVer, {labVer, labRel, labRuns});

    LM_NEW(panNotice, this)->setWordWrap(true);
    panNotice->setFrameShape(QFrame::StyledPanel);

    auto* panBFN = lm::Named(new QGroupBox(this), "panBFN");
    LM_NEW(labBFN, panBFN)->setAlignment(Qt::AlignCenter);
    LM_NEW(cmdInternet, QStringLiteral("&Internet :  ") + MakerWebSite(), panBFN)->setAutoDefault(false);
    cmdInternet->setToolTip(QStringLiteral("Click to access the LOTMARK home page on the Internet."));
    LM_NEW(cmdEmail, QStringLiteral("Open a Support Ticket to report a problem"), panBFN)->setAutoDefault(false);
    cmdEmail->setToolTip(QStringLiteral("Click to send our support staff an email."));
    lm::VBox(panBFN, {labBFN, cmdInternet, cmdEmail});

    LM_NEW(cmdVerify, QStringLiteral("&Verify All Databases"), this)->setAutoDefault(false);
    LM_NEW(cmdOK, QStringLiteral("&Ok"), this)->setDefault(true);

    lm::VBox(this, {lm::HBox(nullptr, {Label1, {panResv, 1}, panVer}), panNotice, panBFN,
                    lm::ButtonRow({cmdVerify, cmdOK}, lm::Align::Spread)});

    connect(cmdInternet, &QPushButton::clicked, this, [] {
        lm::ProcScope scope("ABOUT.FRM", "cmdInternet_Click");
        lm::Trap([] { GoToWebSite(MakerWebSite()); });
    });
    connect(cmdEmail, &QPushButton::clicked, this, [this] { cmdEmail_Click(); });
    connect(cmdVerify, &QPushButton::clicked, this, [this] { cmdVerify_Click(); });
    // OK unloads through lm::Unload, which is the same path as reject, so formUnload logs the exit
    // either way.
    connect(cmdOK, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    // The support ticket is its own screen; until it exists there is none to open.
    cmdEmail->setEnabled(shell::HasScreen(QStringLiteral("frmEmail")));

    lm::Skip([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmAbout")); });
}

void frmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This runs on every show, not only the first, so the texts are refreshed each time the dialog
    // appears.
    Form_Activate();
    // The texts arrive with the activation: the box grows to hold them.
    adjustSize();
}

void frmAbout::Form_Activate()
{
    lm::ProcScope scope("ABOUT.FRM", "Form_Activate");
    lm::Trap([this] { Chk_ShutOffTips(this); });
    // Each step that fails leaves its label empty.
    lm::Skip([this] { panResv->setText(QString(QChar(174))); });
    lm::Skip([this] { labBFN->setText(MakerName() + QStringLiteral("\n") + MakerPhone()); });
    lm::Skip([this] {
        // The year comes from today's date, so the notice names the year in which the dialog is
        // shown.
        panNotice->setText(QStringLiteral("Copyright ") + QString(QChar(169)) + QLatin1Char(' ')
                           + lm::Format(lm::Today(), QStringLiteral("yyyy")) + QLatin1Char(' ') + MakerName()
                           + QStringLiteral(".  All rights reserved.  This program is protected by copyright law; "
                                            "copying or distributing it, or any part of it, without the maker's "
                                            "permission is not allowed."));
    });
    lm::Skip([this] { labVer->setText(Get_Version()); });
    lm::Skip([this] { labRel->setText(Get_Release()); });
    lm::Skip([this] {
        labRuns->setText(QStringLiteral("Run Number ") + QString::number(shell::GeneralProgRuns()).trimmed());
    });
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease)
        Label1_Click();
    // The event is still passed on, so the label handles the release as usual as well.
    return QDialog::eventFilter(watched, event);
}

void frmAbout::Label1_Click()
{
    lm::ProcScope scope("ABOUT.FRM", "Label1_Click");
    lm::Trap([] { lm::MsgBox(QStringLiteral("Free Memory = ") + Free_Memory(), lm::vbOKOnly); });
}

void frmAbout::cmdVerify_Click()
{
    lm::ProcScope scope("ABOUT.FRM", "cmdVerify_Click");
    // The other screens close first: the upgrade may change their tables.
    schema::UpgradeOutcome outcome;
    bool ok = false;
    {
        const lm::Hourglass busy;
        // The && stops at the first step that Trap reports as failed, so Check_Fields never runs
        // while the other screens are still open. The inner block ends the hourglass before any
        // result is shown.
        ok = lm::Trap([this] { CloseAllForms(objectName()); }) && lm::Trap([&outcome] { outcome = Check_Fields(-1); });
    }
    if (!ok)
        return;
    TellVerifyResult(outcome);
}

void frmAbout::cmdEmail_Click()
{
    lm::ProcScope scope("ABOUT.FRM", "cmdEmail_Click");
    // Checked again because the button's enabled state was set only at construction.
    if (!shell::HasScreen(QStringLiteral("frmEmail")))
        return;
    // The About box unloads before the ticket screen opens, so the two are never shown together.
    lm::Trap([this] { lm::Unload(this); });
    lm::Trap([] { shell::OpenScreen(QStringLiteral("frmEmail")); });
}

void frmAbout::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmAbout")); });
}
