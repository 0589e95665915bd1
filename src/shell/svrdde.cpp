/*
 * frmSvrDDE is the connection-error dialog shown when the local-channel hello gets no answer,
 * built on the shared helpers with only a time-out box and Force DDE. Retry first insists on a
 * time-out of whole seconds above 0. It then marks m_retry, starts the server program and switches
 * back to the local-channel launch. On unload it saves the time-out only when accepted and always
 * saves Force DDE. Unlike frmSvrConfig, it sets no run-time time-out and leaves frmTcp alone.
 */
#include "shell/svrdde.h"

#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/prompter.h"
#include "shell/launch.h"
#include "shell/svrconfig.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

using namespace lmbas;

frmSvrDDE::frmSvrDDE()
{
    setObjectName(QStringLiteral("frmSvrDDE"));
    setWindowTitle(QStringLiteral("Connection Error"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* frame = new QGroupBox(this);
    LM_NEW(txtTimeOut, frame);
    LM_NEW(chkDDE, QStringLiteral("Force DDE"), frame);
    LM_NEW(Command1, QStringLiteral("&Default"), frame)->setAutoDefault(false);
    lm::LabelledRows(frame, {{"Connection Timeout", txtTimeOut}, {chkDDE, Command1}});

    shell::LayOutConnectionDialog(this, frame, MessageText(), cmdRetry, cmdCancel);
    resize(379, std::max(118 + 40, heightForWidth(379))); // larger fonts wrap onto more lines

    // Default here resets only the time-out, to 30 seconds.
    connect(Command1, &QPushButton::clicked, this, [this] { txtTimeOut->setText(QStringLiteral("30")); });
    connect(cmdRetry, &QPushButton::clicked, this, [this] { cmdRetry_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    lm::ProcScope scope("SVRDDE.FRM", "Form_Load");
    lm::Trap([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmSvrDDE")); });
    lm::Trap([this] { txtTimeOut->setText(shell::DefaultsSetting("TimeOut", "30")); });
    lm::Trap([this] { shell::FillForceBox(chkDDE); });
}

QString frmSvrDDE::MessageText()
{
    return QStringLiteral(
        "Connection to the LOTMARK server could not be established! Make sure LMServer is running on the host machine!");
}

bool frmSvrDDE::TimeOutAccepted() const
{
    // The pattern turns away text that toInt() would take, such as "+30"; toInt() turns away
    // numbers too big for an int, and the last test turns away "0".
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    const QString text = txtTimeOut->text().trimmed();
    bool ok = false;
    const int seconds = text.toInt(&ok);
    return whole.match(text).hasMatch() && ok && seconds > 0;
}

void frmSvrDDE::cmdRetry_Click()
{
    // A time-out of 0 or no number would make every request fail at once.
    if (!TimeOutAccepted()) {
        lm::MsgBox(QStringLiteral("The Connection Timeout must be a whole number of seconds above 0!"),
                   lm::vbExclamation, QStringLiteral("Connection Timeout"));
        // Focus and selection go back to the box so the value can be typed over at once.
        txtTimeOut->setFocus();
        txtTimeOut->selectAll();
        return;
    }
    m_retry = true;
    // A server that already runs refuses the second copy by itself.
    lm::Skip([] { shell::StartServerProgram(); });
    lmbas::SwitchToLaunchDDE();
}

void frmSvrDDE::cmdCancel_Click()
{
    lm::ProcScope scope("SVRDDE.FRM", "cmdCancel_Click");
    CloseAllForms(objectName());
    lm::Unload(this);
    EndProgram();
}

bool frmSvrDDE::queryUnload(lm::UnloadMode)
{
    lm::ProcScope scope("SVRDDE.FRM", "Form_QueryUnload");
    // Cancel ends the program; a time-out it was refused is not kept for the next start.
    lm::Trap([this] {
        // A refused value is not written, so the time-out stored before stays.
        if (TimeOutAccepted())
            shell::SaveDefaultsSetting("TimeOut", txtTimeOut->text().trimmed());
    });
    lm::Trap([this] { shell::SaveDefaultsSetting("ForceDDE", chkDDE->isChecked() ? QStringLiteral("1") : QStringLiteral("0")); });
    return true;
}

void frmSvrDDE::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmSvrDDE")); });
    lm::Skip(shell::TransportFromSetting);
}
