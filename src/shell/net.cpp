/*
 * Runs the Networking screen, where the user maps a network drive, chooses the database folder by
 * browsing, sees whether this PC is host or client, and sets the server's IP, port, time-out and
 * forced DDE. Its first show runs Form_Activate, which fills the fields from stored settings. The
 * Connect, Disconnect and Browse buttons act at once. A change to txtPath also sets DataPath right
 * away. When the screen closes, queryUnload stores the fields, but only if the path is filled and
 * the port is valid. formUnload then recomputes the database paths, brings back the calling screen
 * or loads the shared data, and applies the stored DDE choice to the transport form.
 */
#include "shell/net.h"

#include "core/contextids.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "platform/volumes.h"
#include "shell/launch.h"
#include "shell/lmstart.h"
#include "shell/shareddata.h"
#include "shell/svrconfig.h"
#include "shell/tcp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace lmbas;

namespace {

// Reads one value of the "Network" section, or an empty string when none is stored.
QString network(const char* key)
{
    return lm::GetSetting(AppName, QStringLiteral("Network"), QString::fromLatin1(key), QString());
}

void saveNetwork(const char* key, const QString& value)
{
    lm::SaveSetting(AppName, QStringLiteral("Network"), QString::fromLatin1(key), value);
}

} // namespace

frmNet::frmNet()
{
    setObjectName(QStringLiteral("frmNet"));
    setWindowTitle(QStringLiteral("Networking"));

    auto* mapping = new QGroupBox(QStringLiteral("Network Drive Mapping"), this);
    LM_NEW(Combo1, mapping)->setEditable(true);
    lm::AddElements(Text1, 1, 3, mapping);
    // The third text box holds the share password, so its text is masked.
    Text1(3)->setEchoMode(QLineEdit::Password);
    LM_NEW(cmdConnect, QStringLiteral("Connect"), mapping);
    LM_NEW(cmdDisconnect, QStringLiteral("Disconnect"), mapping);
    lm::LabelledRows(mapping, {{"Local Name", Combo1},
                               {"Remote Name", Text1(1)},
                               {"User Name", Text1(2)},
                               {"Password", Text1(3)},
                               {cmdConnect, cmdDisconnect}});

    auto* pathBox = new QGroupBox(QStringLiteral("Database Path"), this);
    LM_NEW(txtPath, pathBox)->setToolTip(QStringLiteral("Indicates the path over your network to your databases."));
    txtPath->installEventFilter(this);
    // Room for a whole data folder path, a user's default one under the home folder included.
    txtPath->setMinimumWidth(txtPath->fontMetrics().averageCharWidth() * 48 + 12);
    LM_NEW(cmdBrowse, QStringLiteral("&Browse"), pathBox)
        ->setToolTip(QStringLiteral("Click this button to browse to your databases over your mapped network."));
    lm::Grid(pathBox, {{txtPath, cmdBrowse}, {lm::Cell("(This is the full path to your database files) ", 2)}});

    auto* roll = new QGroupBox(QStringLiteral("ROLL OF THIS PC"), this);
    lm::AddElements(optRoll, 0, {QStringLiteral("HOST"), QStringLiteral("CLIENT")}, roll);
    lm::HBox(roll, {optRoll(0), optRoll(1)});
    roll->setEnabled(false); // display only

    auto* server = new QGroupBox(QStringLiteral("Server Configuration"), this);
    LM_NEW(chkDDE, QStringLiteral("Force DDE Connection"), server);
    LM_NEW(txtIP, server);
    LM_NEW(txtPort, server);
    // The filter on this box applies the 2-to-30 bounds when focus leaves it.
    LM_NEW(txtTimeOut, server)->installEventFilter(this);
    lm::LabelledRows(server, {{chkDDE},
                              {"Host IP Address", txtIP},
                              {"Host Listening Port", txtPort},
                              {"Time Out", txtTimeOut}});

    LM_NEW(cmdHelp, QStringLiteral("Help"), this)->setToolTip(QStringLiteral("Display help for this screen."));
    LM_NEW(cmdDone, QStringLiteral("&Done"), this)->setToolTip(QStringLiteral("Exit the Networking screen."));

    lm::Grid(this, {{mapping, pathBox}, {roll, server}, {lm::Cell(lm::ButtonRow({cmdHelp, cmdDone}, lm::Align::Right), 2)}});

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdConnect, &QPushButton::clicked, this, [this] { cmdConnect_Click(); });
    connect(cmdDisconnect, &QPushButton::clicked, this, [this] { cmdDisconnect_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { ContextIDs::Help_Context(help::NetworkSetup); });
    // Each change of the path (by browsing) moves the data folder at once.
    connect(txtPath, &QLineEdit::textChanged, this, [](const QString& text) { DataPath = text; });

    lm::Skip([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmNet")); });
}

void frmNet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Form_Activate runs only on the first show, so hiding and showing the screen again keeps what
    // the user has edited.
    if (!m_activated) {
        m_activated = true;
        Form_Activate();
    }
}

void frmNet::Form_Activate()
{
    // Each step that fails is passed over.
    lm::Skip([this] { optRoll(IsHost() ? 0 : 1)->setChecked(true); });
    lm::Skip([this] {
        if (CallerForm == QLatin1String("frmLaunch"))
            ContextIDs::Help_Init(this);
    });
    lm::Skip([this] {
        {
            // The blocker keeps this load from running the textChanged handler that writes
            // DataPath.
            const QSignalBlocker block(txtPath);
            txtPath->setText(DataPath);
        }
        Combo1->setEditText(network("Local Name"));
        Text1(1)->setText(network("Remote Name"));
        Text1(2)->setText(network("User Name"));
        txtIP->setText(TheHostIP());
        // With nothing stored, the port shows 1125 and the time-out shows 5.
        txtPort->setText(shell::DefaultsSetting("HostPort", "1125"));
        txtTimeOut->setText(shell::DefaultsSetting("TimeOut", "5"));
        chkDDE->setChecked(lm::Val(shell::DefaultsSetting("ForceDDE", "0")) == 1);
        // Only a host may change the forced-DDE choice.
        chkDDE->setEnabled(IsHost());
    });
    lm::Skip([this] { Get_NetDrives(Combo1); });
}

// Lists the drive letters C: to Z: that no volume uses and the mounter has not mapped, and keeps
// the text that was typed. For example, with volumes "C:\" and "D:\" and E: mapped to a folder,
// the list starts at F:.
void frmNet::Get_NetDrives(QComboBox* combo)
{
    const QString kept = combo->currentText();
    QStringList used;
    for (const lm::Volume& v : lm::volumeList().volumes())
        used << v.name.left(2).toUpper();
    combo->clear();
    for (char c = 'C'; c <= 'Z'; ++c) {
        const QString drive = QString(QChar::fromLatin1(c)) + QLatin1Char(':');
        if (!used.contains(drive) && lm::mounter().folderOf(drive).isEmpty())
            combo->addItem(drive);
    }
    combo->setEditText(kept);
}

bool frmNet::eventFilter(QObject* watched, QEvent* event)
{
    // The path is chosen by browsing only; Tab still moves on.
    if (watched == txtPath && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Any printable key other than Tab is swallowed, and so are Backspace and Delete. Tab
        // carries text too, so it is let through explicitly.
        if ((!key->text().isEmpty() && !tab) || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            return true;
    }
    if (watched == txtTimeOut && event->type() == QEvent::FocusOut)
        txtTimeOut->setText(shell::ClampText(txtTimeOut->text(), 2, 30));
    return QDialog::eventFilter(watched, event);
}

void frmNet::cmdBrowse_Click()
{
    lm::ProcScope scope("NET.FRM", "cmdBrowse_Click");
    lm::FileDialogOptions options;
    options.title = QStringLiteral("Open");
    options.fileName = QStringLiteral("*.mdb");
    options.folder = DataPath;
    options.filter = QStringLiteral("Databases (*.mdb)|*.mdb");
    const QString chosen = lm::OpenFileDialog(options);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // The name is compared in upper case, so "lotmark.mdb" is accepted as well.
    if (info.fileName().toUpper() != QLatin1String("LOTMARK.MDB")) {
        lm::MsgBox(QStringLiteral("The file that you selected was not {LOTMARK.MDB}.  Please try again!"),
                   lm::vbExclamation, QStringLiteral("Network Path"));
        return;
    }
    // Setting the text also sets DataPath through the textChanged handler.
    txtPath->setText(info.absolutePath()); // the folder, without the file name
}

void frmNet::cmdConnect_Click()
{
    lm::ProcScope scope("NET.FRM", "cmdConnect_Click");
    QString user = Text1(2)->text();
    QString password = Text1(3)->text();
    // A blank user name or password is passed to the mapper as "0".
    if (user.trimmed().isEmpty())
        user = QStringLiteral("0");
    if (password.trimmed().isEmpty())
        password = QStringLiteral("0");
    const int code = lm::mounter().map(Combo1->currentText(), Text1(1)->text(), user, password);
    if (code != lm::MapOk) {
        lm::MsgBox(QStringLiteral("ERROR: ") + lm::Str(code) + QLatin1Char(' ') + lm::DescriptionOf(code)
                       + QStringLiteral(" - Unable to map network drive!  Make sure that you have entered the remote "
                                        "name correctly and that the Host machine is available!"),
                   lm::vbExclamation, QStringLiteral("Network Mapping Error"));
        return;
    }
    // The share's password serves this run only; it is never stored.
    SetSharePassword(Text1(3)->text());
    lm::MsgBox(QStringLiteral("Network connection successful!"), lm::vbInformation, QStringLiteral("Network Mapping"));
}

void frmNet::cmdDisconnect_Click()
{
    lm::ProcScope scope("NET.FRM", "cmdDisconnect_Click");
    const QString drive = Combo1->currentText().trimmed().toUpper();
    if (lm::mounter().folderOf(drive).isEmpty()) {
        // When the mounter has no folder for the drive, this fixed code is shown.
        const int code = 2250; // the connection does not exist
        lm::MsgBox(QStringLiteral("ERROR: ") + lm::Str(code) + QStringLiteral(" - Network disconnection unsuccessful!"),
                   lm::vbExclamation, QStringLiteral("Notice"));
        return;
    }
    // Disconnecting removes the drive's entry from the stored "Mapped Drives" section.
    lm::DeleteSetting(AppName, QStringLiteral("Mapped Drives"), drive);
    lm::MsgBox(QStringLiteral("Network disconnection successful!"), lm::vbInformation, QStringLiteral("Notice"));
}

bool frmNet::PortAccepted()
{
    if (shell::PortValue(txtPort->text()))
        return true;
    lm::MsgBox(QStringLiteral("The Host Listening Port must be a whole number from 1 to 65535!"), lm::vbExclamation,
               QStringLiteral("Networking"));
    // The port box gets focus with its text selected, ready for a new value.
    txtPort->setFocus();
    txtPort->selectAll();
    return false;
}

void frmNet::cmdDone_Click()
{
    lm::ProcScope scope("NET.FRM", "cmdDone_Click");
    if (!PortAccepted())
        return;
    // The screen closes only when lotmark.mdb exists in the chosen folder.
    if (FileExists(txtPath->text() + QStringLiteral("/lotmark.mdb"))) {
        hide();
        lm::Unload(this);
        return;
    }
    const int answer = lm::MsgBox(
            QStringLiteral("The path you have specified is not a valid network path!  Make sure that the Host computer "
                           "is running and that your computer is mapped to the Host!")
                + QStringLiteral("\r\r") + QStringLiteral("Do you wish to reselect a new path now?"),
            lm::vbYesNo | lm::vbQuestion, QStringLiteral("Network Error"));
    // On a No, the start screen and this one are unloaded and the program ends. On a Yes, the
    // browse dialog opens again and the screen stays.
    if (answer != lm::vbYes) {
        lm::Skip([] { lm::Unload<frmLMStart>(); });
        lm::Unload(this);
        EndProgram();
    }
    cmdBrowse_Click();
}

bool frmNet::queryUnload(lm::UnloadMode)
{
    lm::ProcScope scope("NET.FRM", "Form_QueryUnload");
    if (txtPath->text().trimmed().isEmpty())
        return true; // nothing is stored without a path
    // A port that is no port is never stored: the screen stays open on it.
    if (!PortAccepted())
        return false;
    // Each group is trapped on its own, so a failure in one group does not stop the later ones
    // from being saved.
    lm::Trap([this] {
        saveNetwork("Path", txtPath->text());
        saveNetwork("Local Name", Combo1->currentText());
        saveNetwork("Remote Name", Text1(1)->text());
        saveNetwork("User Name", Text1(2)->text());
    });
    lm::Trap([this] { Save_IPAddr(txtIP->text()); });
    lm::Trap([this] {
        shell::SaveDefaultsSetting("HostPort", txtPort->text());
        shell::SaveDefaultsSetting("TimeOut", txtTimeOut->text());
        shell::SaveDefaultsSetting("ForceDDE", chkDDE->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        // The new time-out takes effect for this run as well as being stored.
        ServerTimeOut = lm::CInt(lm::Val(txtTimeOut->text()));
    });
    return true;
}

void frmNet::formUnload()
{
    lm::Skip([] {
        // Both database paths are recomputed after the data folder may have moved.
        MainDBPath = GetFilePath(QStringLiteral("\\lotmark.mdb"));
        SysDBPath = GetFilePath(QStringLiteral("\\lotmark1.mdb"));
    });
    lm::Skip([] {
        // When the screen was opened from frmLaunch, that screen is shown again. Otherwise the
        // shared data is loaded, unless frmInfo is already loaded.
        if (CallerForm == QLatin1String("frmLaunch")) {
            if (lm::IsLoaded<frmLaunch>())
                lm::Form<frmLaunch>()->show();
        } else if (!lm::IsLoaded<frmInfo>()) {
            shell::LoadShared();
        }
    });
    lm::Skip([] {
        // UseDDE is read back from the stored setting, which queryUnload has just written when the
        // path was filled. The transport form, if loaded, is then switched to match it.
        UseDDE = lm::Val(shell::DefaultsSetting("ForceDDE", "0")) == 1;
        if (lm::IsLoaded<frmTcp>())
            lm::Form<frmTcp>()->UseTransport(UseDDE);
    });
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmNet")); });
}
