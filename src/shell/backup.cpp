/*
 * Runs the backup and restore screens and the daily automatic backup. frmBackup reads the backup
 * destination once on construction and closes every other form when it is first shown. On Start it
 * hands the archive path to maint::WriteBackup or maint::RestoreBackup, feeding their progress and
 * file callbacks into its bar and status label. Done reopens the shared frmInfo. frmAutBU is the
 * borderless progress box of AutoBackUp, which skips the day's backup when damage is known and
 * otherwise runs RunDailyBackup. frmZipDetails lists the archive entries passed to AddEntry.
 */
#include "platform/hourglass.h"
#include "core/folders.h"
#include "shell/backup.h"

#include "core/contextids.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "core/check_fields.h"
#include "core/dbcheck.h"
#include "shell/backupengine.h"
#include "shell/drives.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "platform/volumes.h"
#include "shell/mdilm.h"
#include "shell/svrconfig.h"
#include "shell/startcheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace lmbas;

namespace {

QString option(const char* key, const QString& def)
{
    // Reads a key of the Options section of the program's settings, with def as the fallback.
    return lm::GetSetting(AppName, QStringLiteral("Options"), QString::fromLatin1(key), def);
}

void paintNow(QWidget* w)
{
    w->repaint();
    // repaint paints at once, and processing events without user input lets the change show during
    // long work while no click can start another command.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Whether another workstation is connected: the server lists one address a
// workstation, this one included. A server that cannot be asked counts as
// shared, so a restore is never run blind; `unreachable` tells that case apart.
bool othersConnected(bool& unreachable)
{
    const std::optional<int> count = shell::CountConnectedWorkstations();
    unreachable = !count;
    // For example, a count of 1 is this workstation alone and gives false; a count of 2, or no
    // answer, gives true.
    return !count || *count > 1;
}

// A restore held back because the server could not be asked is no fault of
// other users: the stored port is the usual cause, so the text names it.
QString unreachableText()
{
    return QStringLiteral("LMServer could not be reached at port %1, so the workstations using the data could not be "
                          "counted; nothing was restored.")
               .arg(shell::HostPortOrDefault())
        + QStringLiteral("\r\r")
        + QStringLiteral("Check that LMServer is running on the host and that Utilities, Network Settings give the "
                         "port it listens on (the Information item of its tray menu, or of the Menu of its \"LOTMARK - Server\" "
                         "window, shows it), then restore again.");
}

QString failureText(int result, const QString& operation, const QString& reason = QString())
{
    // For example, result 7 for "Backup" gives "Error #7... Backup Operation Unsuccessful!". The
    // reason, or the zip error text when no reason is given, follows after a blank line.
    QString text = QStringLiteral("Error #") + QString::number(result) + QStringLiteral("... ") + operation
                   + QStringLiteral(" Operation Unsuccessful!");
    const QString why = reason.isEmpty() ? maint::ZipErrorText(result) : reason;
    if (!why.isEmpty())
        text += QStringLiteral("\r\r") + why;
    return text;
}

} // namespace

frmBackup::frmBackup()
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup/Restore"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    QLabel* intro = Label1.add(2, this);
    intro->setText(QStringLiteral("Use the Backup/Restore screen to create backups or restore your data if disaster "
                                  "strikes."));
    intro->setWordWrap(true);
    LM_NEW(Label2, QStringLiteral("What would you like to do?"), this);
    LM_NEW(Combo1, this);
    Combo1->addItems({QStringLiteral("Backup all my important data to floppy disks"),
                      QStringLiteral("Restore data from a previously created backup")});
    Combo1->setToolTip(QStringLiteral("Use this combo to choose between backing up or restoring data."));
    LM_NEW(chkDBs, QStringLiteral("Backup databases only"), this);
    LM_NEW(SSCommand1, QStringLiteral("Start"), this)
        ->setToolTip(QStringLiteral("Click this button to start the backup or restore operation."));
    LM_NEW(SSCommand2, QStringLiteral("&Done"), this)
        ->setToolTip(QStringLiteral("Click this button to exit the Backup/Restore screen."));
    LM_NEW(cmdHelp, this)->setToolTip(QStringLiteral("Display help for this screen."));
    cmdHelp->setText(QStringLiteral("?"));
    LM_NEW(SSFrame1, QStringLiteral("Status"), this);
    LM_NEW(ProgressBar, SSFrame1)->setRange(0, 100);
    ProgressBar->setValue(0);
    LM_NEW(labStat, SSFrame1)->setWordWrap(true);
    lm::VBox(SSFrame1, {labStat, ProgressBar});
    lm::VBox(this, {intro, Label2, Combo1, chkDBs, SSFrame1,
                    lm::ButtonRow({cmdHelp, SSCommand1, SSCommand2}, lm::Align::Right)});
    resize(460, 300);

    // activated fires only on a user's choice, so setting the index in code does not toggle
    // chkDBs.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { lm::Trap([this] { SSCommand1_Click(); }); });
    connect(SSCommand2, &QPushButton::clicked, this, [this] { SSCommand2_Click(); });
    connect(cmdHelp, &QToolButton::clicked, this, [] { ContextIDs::Help_Context(help::Backup); });

    lm::ProcScope scope("BACKUP.FRM", "Form_Load");
    m_destination = maint::BackupDriveAndPath();
    // m_archiveText joins the destination as given with a backslash. m_archive is set only if
    // DriveFolder succeeds, and is built from the folder it resolves.
    m_archiveText = m_destination + QStringLiteral("\\LOTMARK.ZIP");
    lm::Skip([&] {
        m_folder = maint::DriveFolder(m_destination);
        m_archive = QDir(m_folder).filePath(QStringLiteral("LOTMARK.ZIP"));
    });
    Combo1->setCurrentIndex(0);
    lm::Skip([&] {
        // Disks are cleared only for a removable drive, and only while the Clear Disks option is
        // 1, which is its default.
        m_eraseDisks = Drive_Type(m_folder) == lm::DriveRemovable && option("Clear Disks", QStringLiteral("1")) == u"1";
    });
    lm::Skip([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmBackup")); });
}

void frmBackup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag makes activation run once per form. The zero-delay timer lets the window paint
    // before CloseAllForms runs.
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
    }
}

void frmBackup::Form_Activate()
{
    Chk_ShutOffTips(this);
    // No data control may hold a database while it is copied or replaced.
    lm::Skip([this] { CloseAllForms(objectName()); });
}

void frmBackup::Combo1_Click()
{
    // The databases-only choice has a meaning only for a backup.
    chkDBs->setVisible(Combo1->currentIndex() == 0);
}

void frmBackup::progress(int percent)
{
    ProgressBar->setValue(percent);
    // The bar repaints during the copy without letting clicks in.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmBackup::status(const QString& text)
{
    labStat->setText(text);
    paintNow(labStat);
}

void frmBackup::SSCommand1_Click()
{
    lm::ProcScope scope("BACKUP.FRM", "SSCommand1_Click");
    if (Combo1->currentIndex() == 0)
        backUp();
    else if (Combo1->currentIndex() == 1)
        restore();
    // Any index other than 0 or 1 does nothing. Once either operation returns, successful or not,
    // the status frame is reset for the next run.
    labStat->clear();
    ProgressBar->setValue(0);
    SSFrame1->setTitle(QStringLiteral("Status"));
}

void frmBackup::backUp()
{
    // A backup beside the data, or in a folder no drive stands for, would not
    // survive the disk it is meant to replace.
    const QString refusal = maint::BackupRefusal(m_destination, {DataPath, OwnDataFolder()});
    if (!refusal.isEmpty()) {
        lm::MsgBox(refusal, lm::vbExclamation, QStringLiteral("WARNING"));
        return;
    }
    if (!QDir(m_folder).exists())
        QDir().mkpath(m_folder);
    SSFrame1->setTitle(QStringLiteral("Backing Up Data ..."));
    status(QStringLiteral("Backing Up Data ..."));
    ProgressBar->setValue(0);
    int result = 0;
    QString why;
    // The real path, in its own case: upper-cased it would name another file.
    const QString shown = QDir::toNativeSeparators(m_archive);
    {
        lm::Hourglass busy;
        maint::BackupContents contents;
        // Unchecked, the archive also takes the templates; checked, it takes the databases only.
        contents.templates = !chkDBs->isChecked();
        result = maint::WriteBackup(
            DataPath, m_archive, contents, QString(), [this](int p) { progress(p); },
            [this, shown](const QString& file) {
                status(QStringLiteral("Archiving ... ") + file + QStringLiteral(" ... to ... (") + shown
                       + QLatin1Char(')'));
            },
            &why);
    }
    if (result != 0) {
        QString text = QStringLiteral("The backup was not made.  ") + (why.isEmpty() ? maint::ZipErrorText(result) : why);
        // A file still found at the path after a failure is reported as the older backup, left
        // untouched.
        if (QFileInfo::exists(m_archive))
            text += QStringLiteral("\r\r") + QStringLiteral("The older backup %1 was kept as it was.").arg(shown);
        // The reason already sits in the text, and failureText receives that text as its own
        // reason, so the zip error text is not added a second time.
        lm::MsgBox(failureText(result, QStringLiteral("Backup"), text), lm::vbCritical, QStringLiteral("WARNING"));
        return;
    }
    lm::MsgBox(QStringLiteral("Backup Operation Successful!") + QStringLiteral("\r\r")
                   + QStringLiteral("Files were backed up to ") + QDir::toNativeSeparators(m_archive),
               lm::vbInformation, QStringLiteral("Done!"));
}

void frmBackup::restore()
{
    if (lm::MsgBox(QStringLiteral("RESTORE DATA FILES?  ARE YOU SURE?") + QStringLiteral("\r\r")
                       + QStringLiteral("All data files will be overwritten!"),
                   lm::vbOKCancel | lm::vbExclamation, QStringLiteral("Confirmation Required"))
        != lm::vbOK)
        return;
    SSFrame1->setTitle(QStringLiteral("Restoring Data ..."));
    status(QStringLiteral("Restoring Data ..."));
    ProgressBar->setValue(0);
    int result = 0;
    QString why;
    bool unreachable = false;
    {
        lm::Hourglass busy;
        // The fourth argument is the check handed to RestoreBackup. It returns true when others
        // are connected or the server cannot be reached, and records which case it was in
        // unreachable for the message below.
        result = maint::RestoreBackup(
            m_archive, DataPath, maint::ArchivePassword(), [&unreachable] { return othersConnected(unreachable); },
            [this](int p) { progress(p); },
            [this](const QString& file) { status(QStringLiteral("Restoring ... (") + file + QLatin1Char(')')); },
            &why);
    }
    // ZipInUse with unreachable set means no count came back, not that other users are on, so the
    // text points at the port instead.
    if (result == maint::ZipInUse && unreachable) {
        lm::MsgBox(failureText(result, QStringLiteral("Restore"), unreachableText()), lm::vbCritical,
                   QStringLiteral("WARNING"));
        return;
    }
    if (result != 0) {
        // Here failureText supplies the zip error text itself, and any reason from RestoreBackup
        // follows after it.
        lm::MsgBox(failureText(result, QStringLiteral("Restore")) + (why.isEmpty() ? QString() : QStringLiteral("\r\r") + why),
                   lm::vbCritical, QStringLiteral("WARNING"));
        return;
    }
    // An older release's backup is brought up to date before the shared form
    // opens it again; nobody else is on (the restore made sure), so the
    // upgrade runs whichever computer restored.
    lm::Trap([] { schema::CheckFieldsIn(DataPath, true, false); });
    // Trap catches a failed upgrade, so this success message still follows; the files themselves
    // were restored.
    lm::MsgBox(QStringLiteral("Restore Operation Successful!"), lm::vbInformation, QStringLiteral("Notice"));
}

void frmBackup::SSCommand2_Click()
{
    // The shared form opens the databases again, restored or not.
    lm::Skip([] { lm::Form<frmInfo>(); });
    lm::Unload(this);
}

bool frmBackup::queryUnload(lm::UnloadMode mode)
{
    // Closed from its frame, the screen takes the Done path: the shared form
    // opens the databases again and the main menu shows the company.
    if (mode == lm::UnloadMode::User)
        lm::Skip([] { lm::Form<frmInfo>(); });
    return true;
}

void frmBackup::reject()
{
    // Esc takes the same path as Done: frmInfo opens again and the screen unloads.
    SSCommand2_Click();
}

void frmBackup::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmBackup")); });
}

// ---------------------------------------------------------------------------

frmAutBU::frmAutBU()
{
    setObjectName(QStringLiteral("frmAutBU"));
    // A frameless tool window, with no title bar or close button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    LM_NEW(SSPanel1, QStringLiteral("Performing Daily Backup ..."), this)->setFrameShape(QFrame::Panel);
    SSPanel1->setAlignment(Qt::AlignCenter);
    LM_NEW(ProgressBar, this)->setRange(0, 100);
    lm::VBox(this, {SSPanel1, ProgressBar});
    // The size is 3615 by 675 twips, and expandedTo keeps each side at least 241 by 45.
    setFixedSize(lm::Twips(0, 0, 3615, 675).size().expandedTo(QSize(241, 45)));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The box is centred on the primary screen's full geometry; with no screen it stays where
        // Qt places it.
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
    lm::Skip([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmAutBU")); });
}

void frmAutBU::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmAutBU")); });
}

// ---------------------------------------------------------------------------

frmZipDetails::frmZipDetails()
{
    setObjectName(QStringLiteral("frmZipDetails"));
    setWindowTitle(QStringLiteral("Zip File Details"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* caption = new QLabel(QStringLiteral("ZIP FILE DETAILS"), this);
    caption->setAlignment(Qt::AlignCenter);
    // The table starts with no rows and the three columns named below.
    LM_NEW(dbgOther, 0, 3, this);
    dbgOther->setHorizontalHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Size (kb)"),
                                         QStringLiteral("Modified")});
    dbgOther->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgOther->horizontalHeader()->setStretchLastSection(true);
    dbgOther->verticalHeader()->hide();
    lm::VBox(this, {caption, dbgOther});
    resize(lm::Twips(0, 0, 5790, 3870).size());
    lm::Skip([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmZipDetails")); });
}

void frmZipDetails::Clear()
{
    dbgOther->setRowCount(0);
}

void frmZipDetails::AddEntry(const QString& name, qint64 size, const QDateTime& modified)
{
    const int row = dbgOther->rowCount();
    dbgOther->insertRow(row);
    dbgOther->setItem(row, 0, new QTableWidgetItem(name));
    // Sizes are rounded up to whole kilobytes of 1000 bytes: 1 byte shows 1, 1000 shows 1, 1001
    // shows 2, and 0 shows 0.
    dbgOther->setItem(row, 1, new QTableWidgetItem(QString::number((size + 999) / 1000)));
    dbgOther->setItem(row, 2, new QTableWidgetItem(maint::ListingDateText(modified)));
}

void frmZipDetails::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first entry is selected when the listing appears, if there is one.
    if (dbgOther->rowCount() > 0)
        dbgOther->setCurrentCell(0, 0);
}

void frmZipDetails::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmZipDetails")); });
}

namespace maint {

QString ListingDateText(const QDateTime& modified)
{
    // An invalid time gives an empty cell; a valid one shows month, day, two-digit year and
    // 24-hour time.
    return modified.isValid() ? modified.toString(QStringLiteral("MM/dd/yy HH:mm")) : QString();
}

void AutoBackUp()
{
    // Without a data folder there is nothing of the dealer's to keep.
    if (DataPath.trimmed().isEmpty() || !DailyBackupDue(lm::Today()))
        return;
    // An archive of a file known damaged would in time rotate out the whole
    // ones the dealer may need to put it back. A declined repair knows of
    // damage the layout check may not see.
    bool damaged = RepairDeclined();
    // The || short-circuits, so the layout check runs only when no declined repair is known
    // already; a failed check leaves the earlier answer in place.
    lm::Skip([&damaged] { damaged = damaged || shell::HoldsDamagedDatabase(DataPath); });
    if (damaged) {
        // SkipDailyBackup is told today's date, and no archive is written.
        lm::Skip([] { SkipDailyBackup(lm::Today()); });
        return;
    }
    // The hourglass stays for the rest of the function, through the unload of the box.
    lm::Hourglass busy;
    frmAutBU* window = nullptr;
    // The box is shown and painted before CloseAllForms, so the user sees it while the other forms
    // close.
    lm::Skip([&window] {
        window = lm::Form<frmAutBU>();
        window->show();
        paintNow(window);
    });
    // Every form except the progress box closes, so none of them holds a database while it is
    // archived.
    lm::Skip([] { CloseAllForms(QStringLiteral("frmAutBU")); });
    const auto progress = [](int percent) {
        // Each callback looks the box up again and skips it when it is not loaded, so progress
        // still works when showing the box failed.
        if (lm::IsLoaded<frmAutBU>()) {
            lm::Form<frmAutBU>()->ProgressBar->setValue(percent);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    int result = 0;
    // A failure inside RunDailyBackup leaves result at 0, so no repair is offered then.
    lm::Skip([&] { result = RunDailyBackup(DataPath, OwnDataFolder(), lm::Today(), progress); });
    lm::Skip([] { lm::Unload<frmAutBU>(); });
    // Damage the archive's check found where the program did not read (a
    // bad sector in a table not opened today) left the archive unwritten,
    // and is told as the start tells a damaged set: with the repair offered.
    if (result == ZipDamagedDatabase)
        lm::Skip([] { OfferRepair(); });
}

} // namespace maint
