#include "repair/repair.h"

#include "core/browse.h"
#include "core/folders.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/formkit.h"
#include "platform/launcher.h"
#include "platform/prompter.h"
#include "platform/settings.h"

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

void Pause_It(double seconds)
{
    lm::WaitBlocking(seconds);
}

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

QString MainProgramFile(const QString& dataFolder)
{
    // An installation may keep the programs apart from the shared data.
    const QString inData = lm::ResolveFileCI(dataFolder, kMainName);
    if (const QFileInfo fi(inData); fi.isFile() && fi.isExecutable())
        return fi.absoluteFilePath();
    const QString beside = QDir(lmbas::BinaryFolder()).filePath(kMainName);
    if (const QFileInfo fi(beside); fi.isFile() && fi.isExecutable())
        return fi.absoluteFilePath();
    return {};
}

int RunProgram()
{
    frmRepair* window = lm::Form<frmRepair>();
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
        const QString program = MainProgramFile(DataPath);
        if (!program.isEmpty())
            lm::launcher().start(program, {}, DataPath);
    }
    return true;
}

void frmRepair::setStatus(const QString& text)
{
    labStatus->setText(text);
    labStatus->repaint();
}

int frmRepair::progress() const
{
    return panGauge->value();
}

void frmRepair::setProgress(int percent)
{
    panGauge->setValue(percent);
    panGauge->repaint();
}

void frmRepair::notice(const QString& text)
{
    lm::MsgBox(text, lm::vbExclamation, QStringLiteral("NOTICE"));
}

void frmRepair::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmRepair::showError(int number, const QString& description)
{
    setBusy(false);
    const QString text = number == lm::dbErrInUse
                             ? QStringLiteral("To perform this operation, you must first have all other networked "
                                              "users exit the application!")
                             : QStringLiteral("Error# :") + lm::Str(number) + QStringLiteral(" (") + description
                                   + QLatin1Char(')');
    lm::MsgBox(text, lm::vbExclamation, QStringLiteral("NOTICE"));
}

void frmRepair::step(const std::function<void()>& statement)
{
    try {
        statement();
    } catch (const lm::RuntimeError& e) {
        showError(e.number(), e.description());
    } catch (const std::exception& e) {
        showError(lm::dbErrSyntax, QString::fromLocal8Bit(e.what()));
    }
}

void frmRepair::cmdContinue_Click()
{
    if (!lmbas::FileExists(GetFilePath(QStringLiteral("lotmark.mdb")))) {
        lm::MsgBox(QStringLiteral("The specified database path is not valid!  Please browse to your LOTMARK database "
                                  "(lotmark.mdb)."),
                   lm::vbCritical, QStringLiteral("Notice"));
        return;
    }
    setBusy(true);
    panGauge->setValue(0);
    panGauge->setVisible(true);

    RepairEngine engine(DataPath, *this);
    const struct {
        const char* name;
        int resetFlag;
        int progressAfter; // 0: none
    } databases[] = {{"lotmark", 0, 5}, {"lotmark1", -1, 10}, {"amort", 0, 15}, {"credit", 0, 20}, {"features", 0, 0}};
    for (const auto& d : databases) {
        step([&] { engine.FIX_DB(QString::fromLatin1(d.name), d.resetFlag); });
        step([&] { engine.OfferRestoreFromBak(); });
        if (d.progressAfter)
            setProgress(d.progressAfter);
    }

    setStatus(QStringLiteral("Restoring default values ..."));
    Pause_It(1);
    lm::DatabasePtr main;
    step([&] { main = engine.OpenDatabase(QStringLiteral("lotmark")); });
    const std::pair<void (RepairEngine::*)(lm::Database&), int> groups[] = {
        {&RepairEngine::Rebuild_Defaults, 25},
        {&RepairEngine::Rebuild_Defaults1, 30},
        {&RepairEngine::Rebuild_Defaults2, 35},
        {&RepairEngine::Rebuild_Defaults3, 40},
    };
    for (const auto& [restore, progressAfter] : groups) {
        if (main)
            step([&] { (engine.*restore)(*main); });
        setProgress(progressAfter);
    }
    if (main)
        step([&] { engine.Null_Sweep(*main); });
    setProgress(100);
    if (main)
        main->close();
    main.reset();

    setStatus(QStringLiteral("Repairing operation complete!"));
    Pause_It(1);
    setBusy(false);

    // No database may be missing when the main program starts again.
    if (!engine.RestoreMissingFromBak().isEmpty())
        lm::MsgBox(QStringLiteral("There was a problem with the repair operation!  Please try again!"), lm::vbOKOnly,
                   QStringLiteral("Repair Error"));
    m_runFinished = true;
    close();
}

} // namespace repair
