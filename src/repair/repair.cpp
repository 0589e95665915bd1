#include "repair/repair.h"

#include "core/browse.h"
#include "core/folders.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/formkit.h"
#include "platform/launcher.h"
#include "platform/settingsscratch.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "repair/run.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace repair {

namespace {

const QString kOwnName = QStringLiteral("repair");
const QString kMainName = QStringLiteral("Lotmark");

} // namespace

QString Get_DataPath()
{
    QString path = lm::GetSetting(kOwnName, QStringLiteral("Network"), QStringLiteral("Path"));
    if (path.isEmpty())
        path = lm::GetSetting(kMainName, QStringLiteral("Network"), QStringLiteral("Path"));
    if (path.trimmed().isEmpty())
        path = lmbas::OwnDataFolder();
    return path;
}

QString MainProgramFile()
{
    // Only the program installed beside this one: the data folder is shared,
    // and whatever anyone put there must not run with the rights of whoever
    // runs the repair.
    const QString beside = QDir(lmbas::BinaryFolder()).filePath(kMainName);
    if (const QFileInfo fi(beside); fi.isFile() && fi.isExecutable())
        return fi.absoluteFilePath();
    return {};
}

int RunProgram()
{
    frmRepair* window = lm::Form<frmRepair>();
    // What a killed write of its own settings left is cleared first; then
    // its settings, and the main program's it may have read for the folder.
    lm::Skip([] { lm::RemoveStaleSettingsScratch(kOwnName); });
    lm::Skip([] { lmbas::TellDamagedSettings(kOwnName); });
    // However the window goes, the program goes with it (a window closed
    // while a message box was up is not the last one to close).
    const QObject run;
    QObject::connect(window, &QObject::destroyed, &run, [] { QCoreApplication::exit(0); });
    window->show();
    return QApplication::exec();
}

frmRepair::frmRepair()
{
    setObjectName(QStringLiteral("frmRepair"));
    setWindowTitle(QStringLiteral("LOTMARK Database Repair Utility"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    LM_NEW(cmdPath, QStringLiteral("Database Path"), this);
    LM_NEW(txtPath, this);
    // The folder is chosen with "Database Path"; the box only shows it, and
    // its text can still be selected and copied.
    txtPath->setReadOnly(true);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* icon1 = new QLabel(panel);
    icon1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    auto* icon2 = new QLabel(panel);
    icon2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    LM_NEW(Label1,
           QStringLiteral("This utility will attempt to repair any problems with your LOTMARK databases.  "
                          "Once finished, LOTMARK will restart automatically.  If you are running the "
                          "application over a network, make sure any other users exit the program "
                          "before proceeding!"),
           panel);
    Label1->setWordWrap(true);
    LM_NEW(labStatus, QStringLiteral("Click 'Continue' to begin..."), panel);
    QFont bold = labStatus->font();
    bold.setBold(true);
    labStatus->setFont(bold);
    labStatus->setAlignment(Qt::AlignCenter);
    LM_NEW(panGauge, panel);
    panGauge->setRange(0, 100);
    panGauge->setValue(0);
    panGauge->setVisible(false);
    lm::VBox(panel, {lm::HBox(nullptr, {{icon1, 0, Qt::AlignTop}, {Label1, 1}, {icon2, 0, Qt::AlignTop}}), labStatus,
                     panGauge});

    LM_NEW(cmdCancel, QStringLiteral("Ca&ncel"), this);
    cmdCancel->setToolTip(QStringLiteral("Exit the Repair Utility screen."));
    cmdCancel->setAutoDefault(false);
    LM_NEW(cmdContinue, QStringLiteral("&Continue"), this);
    cmdContinue->setToolTip(QStringLiteral("Start repair operation."));
    cmdContinue->setDefault(true);
    lm::VBox(this, {lm::HBox(nullptr, {cmdPath, {txtPath, 1}}), panel,
                    lm::ButtonRow({cmdCancel, cmdContinue}, lm::Align::Right)})
        ->setSizeConstraint(QLayout::SetFixedSize);
    panel->setFixedWidth(460);
    showRunOn(labStatus, panGauge);

    connect(cmdPath, &QPushButton::clicked, this, [this] { cmdPath_Click(); });
    connect(cmdContinue, &QPushButton::clicked, this, [this] { cmdContinue_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    Form_Activate();
}

void frmRepair::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmRepair::Form_Activate()
{
    DataPath = Get_DataPath();
    txtPath->setText(DataPath);
}

QString frmRepair::GetFilePath(const QString& fileName) const
{
    return RepairEngine::JoinFilePath(DataPath, fileName);
}

void frmRepair::cmdPath_Click()
{
    lmbas::BrowsePath = DataPath;
    lm::Form<frmBrowse>()->exec();
    // The chosen folder becomes the main program's data folder too.
    if (!lmbas::BrowsePath.isEmpty())
        lm::SaveSetting(kMainName, QStringLiteral("Network"), QStringLiteral("Path"), lmbas::BrowsePath);
    Form_Activate();
}

void frmRepair::cmdCancel_Click()
{
    CancelFlag = 1;
    close();
}

void frmRepair::closeEvent(QCloseEvent* event)
{
    event->accept();
}

bool frmRepair::queryUnload(lm::UnloadMode)
{
    // Only a run that went through to its end brings the main program back:
    // Cancel, or the window frame before or during a run, starts nothing.
    if (m_runFinished && CancelFlag != 1 && !m_unloaded) {
        m_unloaded = true;
        // A main program that cannot be started is not reported.
        const QString program = MainProgramFile();
        if (!program.isEmpty())
            lm::launcher().start(program, {}, DataPath);
    }
    return true;
}

void frmRepair::cmdContinue_Click()
{
    RepairEngine engine(DataPath, *this);
    RunOptions options;
    options.databases = ProgramDatabases();
    options.checkFolder = true;
    // A busy wait: no events are handled meanwhile.
    options.pause = [] { lm::WaitBlocking(1); };
    options.errorText = [](const lm::RuntimeError& e) {
        return QStringLiteral("Error# :") + lm::Str(e.number()) + QStringLiteral(" (") + e.description()
               + QLatin1Char(')');
    };
    if (!Run(engine, *this, options))
        return;
    m_runFinished = true;
    close();
}

} // namespace repair
