/*
 * The update notice: shows the announced version and its release notes from the stored settings,
 * and lets the user start the updater or put it off. Each showing of the window refills the
 * version label and the notes. Update Me Now launches the updater from the binary folder with the
 * user name and company id joined by "|", then unloads this window and the main frame; if the
 * updater cannot start, a message is shown and nothing closes. Remind Me Later stores the running
 * version as the announced one. CheckForUpdates asks the server link for news and opens this
 * screen only when the stored version is newer than the running one.
 */
#include "shell/updates.h"

#include "core/folders.h"
#include "core/lmbas.h"
#include "platform/appversion.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/launcher.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "shell/mdilm.h"
#include "shell/screens.h"
#include "shell/tcp.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace lmbas;

namespace {

QString setting(const char* key)
{
    // Every key read here comes from the "Settings" section of the program's stored settings.
    return lm::GetSetting(AppName, QStringLiteral("Settings"), QString::fromLatin1(key));
}

} // namespace

frmUpdates::frmUpdates()
{
    setObjectName(QStringLiteral("frmUpdates"));
    setWindowTitle(QStringLiteral("Update Notification"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    LM_NEW(labNotice, QStringLiteral("A newer version of this software is now available for download from our website!"),
           this)
        ->setWordWrap(true);
    LM_NEW(labVersion, QStringLiteral("Version (xxxx.xxx) includes the following changes..."), this);
    LM_NEW(txtNotes, this)->setReadOnly(true);
    txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LM_NEW(OKButton, QStringLiteral("&Update Me Now"), this)->setDefault(true);
    LM_NEW(CancelButton, QStringLiteral("&Remind Me Later"), this)->setAutoDefault(false);
    lm::VBox(this, {labNotice, labVersion, {txtNotes, 1}, lm::ButtonRow({OKButton, CancelButton})});
    resize(480, 360);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    lm::Skip([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmUpdates")); });
}

void frmUpdates::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lm::ProcScope scope("UPDATES.FRM", "Form_Activate");
    lm::Trap([this] {
        // Reread at each showing, so a version stored while the window was hidden appears the next
        // time it opens.
        labVersion->setText(QStringLiteral("Version (") + setting("UpdateVersion")
                            + QStringLiteral(") includes the following changes..."));
    });
    lm::Trap([this] { GetList(); });
}

QString frmUpdates::NotesText(const QString& stored)
{
    QString out;
    // Stops at the first "|" and puts a blank line before every "*" except a leading one. For
    // example, "*Fix A*Fix B|rest" gives "*Fix A\r\n\r\n*Fix B".
    for (int i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c == QLatin1Char('|'))
            break;
        if (c == QLatin1Char('*') && i > 0)
            out += QStringLiteral("\r\n\r\n");
        out += c;
    }
    return out;
}

void frmUpdates::GetList()
{
    // The box shows CR LF as one line break.
    txtNotes->setPlainText(NotesText(setting("UpdateNotes")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString frmUpdates::UpdaterArgument(const QString& userName, const QString& corpId)
{
    // For example, user "user" and id "42" give "user|42". A "|" inside either part would make the
    // split ambiguous.
    return userName + QLatin1Char('|') + corpId;
}

QString frmUpdates::UpdaterPath()
{
    return QDir(BinaryFolder()).filePath(QStringLiteral("skyfetch"));
}

void frmUpdates::OKButton_Click()
{
    lm::ProcScope scope("UPDATES.FRM", "OKButton_Click");
    QString user, corp;
    // The call is trapped, so if the user data cannot be read the updater still launches, with
    // empty parts.
    lm::Trap([&] { GetUserData(user, corp); });
    const QString program = UpdaterPath();
    // Without the updater the program keeps running; the user can fetch the
    // new version from the web site.
    if (!QFileInfo(program).isExecutable() || !lm::launcher().start(program, {UpdaterArgument(user, corp)})) {
        lm::MsgBox(QStringLiteral("The updater program could not be started:") + QLatin1Char('\r')
                       + QDir::toNativeSeparators(program) + QStringLiteral("\r\rPlease download the new version from "
                                                                            "our website."),
                   lm::vbExclamation, QStringLiteral("Update Notification"));
        return;
    }
    // This window is unloaded first. The main frame is unloaded only when it is loaded, so the
    // call also works when no frame is open.
    lm::Unload(this);
    if (lm::IsLoaded<mdiLM>())
        lm::Unload(lm::Form<mdiLM>());
}

void frmUpdates::CancelButton_Click()
{
    lm::ProcScope scope("UPDATES.FRM", "CancelButton_Click");
    // The running version: the notice waits until a newer one is announced.
    const lm::AppVersion v = lm::appVersion();
    lm::Trap([&] {
        // The running version is stored even when the announced one was newer. CheckForUpdates
        // then finds nothing newer and stays silent until a later version is announced.
        lm::SaveSetting(AppName, QStringLiteral("Settings"), QStringLiteral("UpdateVersion"),
                        shell::RunningVersionText(v.major, v.revision));
    });
    lm::Unload(this);
}

void frmUpdates::CheckForUpdates()
{
    // Errors here are reported under the main form's download menu entry.
    lm::ProcScope scope("MAIN.FRM", "mnuDownload_Click");
    // Called before the setting is read, so that a version it stores is the one compared below.
    lm::Form<frmTcp>()->CheckUpdates();
    const lm::AppVersion v = lm::appVersion();
    if (shell::IsNewerVersion(setting("UpdateVersion"), v.major, v.revision))
        shell::OpenScreen(QStringLiteral("frmUpdates"));
}

void frmUpdates::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmUpdates")); });
}
