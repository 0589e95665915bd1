#include "shell/svrdde.h"

#include "core/lmbas.h"
#include "platform/errorkit.h"
#include "shell/launch.h"
#include "shell/svrconfig.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace lmbas;

frmSvrDDE::frmSvrDDE()
{
    setObjectName(QStringLiteral("frmSvrDDE"));
    setWindowTitle(QStringLiteral("Connection Error"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* frame = new QGroupBox(this);
    txtTimeOut = new QLineEdit(frame);
    txtTimeOut->setObjectName(QStringLiteral("txtTimeOut"));
    chkDDE = new QCheckBox(QStringLiteral("Force DDE"), frame);
    chkDDE->setObjectName(QStringLiteral("chkDDE"));
    Command1 = shell::DialogButton(frame, "Command1", QStringLiteral("&Default"));
    auto* form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Connection Timeout"), txtTimeOut);
    form->addRow(chkDDE, Command1);

    shell::LayOutConnectionDialog(this, frame, MessageText(), &cmdRetry, &cmdCancel);
    resize(379, std::max(118 + 40, heightForWidth(379))); // larger fonts wrap onto more lines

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

void frmSvrDDE::cmdRetry_Click()
{
    m_retry = true;
    // A server that already runs refuses the second copy by itself.
    lm::Skip([] { shell::StartServerProgram(); });
    shell::SwitchToLaunchDDE();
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
    lm::Trap([this] { shell::SaveDefaultsSetting("TimeOut", txtTimeOut->text()); });
    lm::Trap([this] { shell::SaveDefaultsSetting("ForceDDE", chkDDE->isChecked() ? QStringLiteral("1") : QStringLiteral("0")); });
    return true;
}

void frmSvrDDE::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmSvrDDE")); });
    lm::Skip(shell::TransportFromSetting);
}
