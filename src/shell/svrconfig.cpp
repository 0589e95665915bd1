/*
 * Settings shared by the two connection-error dialogs, and frmSvrConfig, the one shown after a
 * failed TCP connection. Host port, time-out and Force DDE live in the "Defaults" section under
 * AppName. The dialog fills its boxes from there when it is made, and holds port and time-out to
 * their limits whenever a box is left. When it unloads it writes the boxes back, sets
 * ServerTimeOut and points frmTcp at the typed host and port. Retry only marks m_retry and
 * switches back to the launch; Cancel closes the other forms, unloads this one and ends the
 * program.
 */
#include "shell/svrconfig.h"

#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "core/serverlink.h"
#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/prompter.h"
#include "platform/serverlink/protocol.h"
#include "platform/settings.h"
#include "shell/launch.h"
#include "shell/tcp.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

using namespace lmbas;

namespace shell {

QString ClampText(const QString& text, int low, int high)
{
    // The text comes back exactly as typed when it is inside the limits, spaces included; only a
    // value outside is replaced. So ClampText("5000", 1000, 3000) gives "3000", while "2500" stays
    // "2500".
    const double v = lm::Val(text);
    if (v < low)
        return QString::number(low);
    if (v > high)
        return QString::number(high);
    return text;
}

quint16 PortValue(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // 0 lies outside 1 to 65535, so it doubles as "no port": "80" gives 80, while "0", "70000" and
    // "80x" all give 0.
    return ok && port >= 1 && port <= 65535 ? quint16(port) : 0;
}

quint16 StoredHostPort()
{
    // An unset key reads as "1125"; the warning is shown on each call for as long as the stored
    // text stays bad.
    const QString stored = DefaultsSetting("HostPort", "1125");
    if (const quint16 port = PortValue(stored))
        return port;
    lm::MsgBox(QStringLiteral("The stored Host Listening Port \"") + stored
                   + QStringLiteral("\" is not a port (1 to 65535)!  The standard port 1125 is used; "
                                    "correct it in the network set-up."),
               lm::vbExclamation, QStringLiteral("Network Error"));
    return lm::serverlink::DefaultPort;
}

quint16 HostPortOrDefault()
{
    const quint16 port = PortValue(DefaultsSetting("HostPort", "1125"));
    return port ? port : lm::serverlink::DefaultPort;
}

QString DefaultsSetting(const char* key, const char* def)
{
    return lm::GetSetting(AppName, QStringLiteral("Defaults"), QString::fromLatin1(key), QString::fromLatin1(def));
}

void SaveDefaultsSetting(const char* key, const QString& value)
{
    lm::SaveSetting(AppName, QStringLiteral("Defaults"), QString::fromLatin1(key), value);
}

void FillForceBox(QCheckBox* box)
{
    // Checked only when the stored value reads as exactly 1; away from the host the box is shown
    // but greyed.
    box->setChecked(lm::Val(DefaultsSetting("ForceDDE", "0")) == 1);
    box->setEnabled(IsHost());
}

void TransportFromSetting()
{
    UseDDE = lm::Val(DefaultsSetting("ForceDDE", "0")) == 1;
}

QWidget* ConnectionMessageRow(QWidget* parent, const QString& text)
{
    auto* row = new QWidget(parent);
    auto* icon = new QLabel(row);
    icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    QLabel* lblMessage;
    LM_NEW(lblMessage, text, row)->setWordWrap(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(11.25);
    lblMessage->setFont(f);
    lm::HBox(row, {{icon, 0, Qt::AlignTop}, {lblMessage, 1}});
    return row;
}

void LayOutConnectionDialog(QDialog* dialog, QWidget* frame, const QString& message, QPushButton*& cmdRetry,
                            QPushButton*& cmdCancel)
{
    // With auto-default off on both buttons, a focused Cancel does not take over Enter, so Enter
    // keeps meaning Retry.
    LM_NEW(cmdRetry, QStringLiteral("&Retry"), dialog)->setAutoDefault(false);
    cmdRetry->setDefault(true);
    LM_NEW(cmdCancel, QStringLiteral("&Cancel"), dialog)->setAutoDefault(false);
    auto* lower = new QHBoxLayout;
    lower->addWidget(frame, 1);
    lower->addLayout(lm::ButtonColumn({cmdRetry, cmdCancel}));
    lm::VBox(dialog, {ConnectionMessageRow(dialog, message), lower});
}

} // namespace shell

// ---------------------------------------------------------------------------

frmSvrConfig::frmSvrConfig()
{
    setObjectName(QStringLiteral("frmSvrConfig"));
    setWindowTitle(QStringLiteral("Connection Error"));
    // The window has only a title bar and no close button, and reject() does nothing, so Escape
    // and the title bar cannot close the dialog; Retry and Cancel are the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* frame = new QGroupBox(this);
    LM_NEW(txtIP, frame);
    LM_NEW(txtPort, frame);
    LM_NEW(txtTimeOut, frame);
    LM_NEW(chkDDE, QStringLiteral("Force DDE Connection"), frame);
    LM_NEW(Command1, QStringLiteral("&Default"), frame)->setAutoDefault(false);
    lm::LabelledRows(frame, {{"Host IP Address", txtIP},
                             {"Host Listening Port", txtPort},
                             {"Time Out", txtTimeOut},
                             {chkDDE, Command1}});

    shell::LayOutConnectionDialog(this, frame, MessageText(), cmdRetry, cmdCancel);
    // At least 196 pixels high, and taller when the wrapped message needs more room at a width of
    // 449.
    resize(449, std::max(136 + 60, heightForWidth(449))); // larger fonts wrap onto more lines

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdRetry, &QPushButton::clicked, this, [this] { cmdRetry_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The filter sees these two boxes lose focus and holds them to their limits.
    txtPort->installEventFilter(this);
    txtTimeOut->installEventFilter(this);

    lm::ProcScope scope("SVRCONFIG.FRM", "Form_Load");
    lm::Trap([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmSvrConfig")); });
    lm::Trap([] {
        // The mapping is tried only when no data folder is known or that folder holds no
        // lotmark.mdb.
        if (DataPath.isEmpty() || !FileExists(DataPath + QStringLiteral("/lotmark.mdb")))
            Try_AutoMap();
    });
    lm::Trap([this] { txtIP->setText(TheHostIP()); });
    lm::Trap([this] { txtPort->setText(shell::DefaultsSetting("HostPort", "1125")); });
    lm::Trap([this] { txtTimeOut->setText(shell::DefaultsSetting("TimeOut", "30")); });
    lm::Trap([this] { shell::FillForceBox(chkDDE); });
}

QString frmSvrConfig::MessageText()
{
    return QStringLiteral("Connection to the LOTMARK server could not be established! Make sure LMServer is running "
                          "on the host machine and that the network connection is available!");
}

bool frmSvrConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Example: a port of "80" left by Tab becomes "1000", and a time-out of "0" becomes "2".
        if (watched == txtPort)
            txtPort->setText(shell::ClampText(txtPort->text(), 1000, 3000));
        else if (watched == txtTimeOut)
            txtTimeOut->setText(shell::ClampText(txtTimeOut->text(), 2, 30));
    }
    return QDialog::eventFilter(watched, event);
}

void frmSvrConfig::Command1_Click()
{
    // Default takes the address frmTcp reports when it is loaded, else LocalAddress(), together
    // with the standard port 1125 and 30 seconds.
    txtIP->setText(lm::IsLoaded<frmTcp>() ? lm::Form<frmTcp>()->LocalIP() : LocalAddress());
    txtPort->setText(QStringLiteral("1125"));
    txtTimeOut->setText(QStringLiteral("30"));
    txtIP->setFocus();
}

void frmSvrConfig::cmdRetry_Click()
{
    m_retry = true;
    lmbas::SwitchToLaunch();
}

void frmSvrConfig::cmdCancel_Click()
{
    lm::ProcScope scope("SVRCONFIG.FRM", "cmdCancel_Click");
    CloseAllForms(objectName());
    lm::Unload(this);
    EndProgram();
}

bool frmSvrConfig::queryUnload(lm::UnloadMode)
{
    lm::ProcScope scope("SVRCONFIG.FRM", "Form_QueryUnload");
    // Retry by Enter straight from the box never leaves it: the limits hold
    // for whatever is taken, or a time-out of 0 would fail every request.
    lm::Trap([this] { txtTimeOut->setText(shell::ClampText(txtTimeOut->text(), 2, 30)); });
    lm::Trap([this] { Save_IPAddr(txtIP->text()); });
    lm::Trap([this] { shell::SaveDefaultsSetting("HostPort", txtPort->text()); });
    lm::Trap([this] { shell::SaveDefaultsSetting("TimeOut", txtTimeOut->text()); });
    lm::Trap([this] { shell::SaveDefaultsSetting("ForceDDE", chkDDE->isChecked() ? QStringLiteral("1") : QStringLiteral("0")); });
    // Taken from the box just clamped, so the run-time time-out lies from 2 to 30.
    lm::Trap([this] { ServerTimeOut = lm::CInt(lm::Val(txtTimeOut->text())); });
    lm::Trap([this] {
        frmTcp* link = lm::Form<frmTcp>();
        // Closed before the new host and port are set, so no open connection is left on the old
        // address.
        link->CloseTcp();
        link->SetRemoteHost(txtIP->text());
        // The box is held to 1000-3000 only when left; a text that is no
        // port at all gets those limits here rather than being cut to 16 bits.
        const quint16 port = shell::PortValue(txtPort->text());
        // Example: "2500" is used as 2500 and "80" as 80, since the box was never left; "99999" is
        // no port and becomes 3000.
        link->SetRemotePort(port ? port : quint16(lm::CLng(lm::Val(shell::ClampText(txtPort->text(), 1000, 3000)))));
    });
    return true;
}

void frmSvrConfig::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmSvrConfig")); });
    // The next attempt's transport is decided by the Force DDE value just saved.
    lm::Skip(shell::TransportFromSetting);
}

