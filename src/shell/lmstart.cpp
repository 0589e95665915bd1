/*
 * Shows the start-up splash and, on its first show, runs Form_Activate through a zero-delay timer.
 * On a workstation whose host holds a program file from a later day, Form_Activate offers the
 * update; on Yes it starts the copier and ends the program. Otherwise it loads the frame (mdiLM)
 * and fills the bar while KeysOnly lets a key press end the fill. It then shows the frame
 * maximized and unloads the splash.
 */
#include "shell/lmstart.h"

#include "core/dbcheck.h"
#include "core/folders.h"
#include "core/lmbas.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/launcher.h"
#include "platform/prompter.h"
#include "shell/mdilm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace lmbas;

namespace {

// While the bar fills only a key press counts (it ends the filling); every
// other kind of input is dropped.
class KeysOnly : public QObject {
public:
    // The flag belongs to the caller and must outlive the filter. In Form_Activate the flag is a
    // member, and the filter is a local that is removed before it is destroyed.
    explicit KeysOnly(bool* pressed) : m_pressed(pressed) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            *m_pressed = true;
            // Returning true swallows the event, so the key sets the flag but reaches no widget.
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            // Paint, timer and other events pass through, so the splash still repaints while the
            // bar fills.
            return false;
        }
    }

private:
    bool* m_pressed;
};

} // namespace

namespace shell {

bool IsLaterDay(const QDateTime& hostCopy, const QDateTime& runningCopy)
{
    // Only the dates count. A host copy at 14:00 and a running copy at 09:00 on the same day give
    // false; a host copy at 00:01 on the next day gives true. An invalid time, as for a file that
    // does not exist, gives false.
    return hostCopy.isValid() && runningCopy.isValid() && hostCopy.date() > runningCopy.date();
}

} // namespace shell

frmLMStart::frmLMStart()
{
    setObjectName(QStringLiteral("frmLMStart"));
    // The splash has no title bar; reject() does nothing, so Escape does not close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("frmLMStart { background: rgb(0, 0, 64); } QLabel { color: white; }"));
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto* logo = new QLabel(QStringLiteral("LOTMARK"), panel);
    QFont lf = logo->font();
    lf.setPointSize(28);
    lf.setBold(true);
    logo->setFont(lf);
    LM_NEW(labMark, panel);
    LM_NEW(labNotice, panel)->setWordWrap(true);
    lm::VBox(panel, {lm::HBox(nullptr, {logo, {labMark, 0, Qt::AlignTop}, lm::Item::Stretch()}), labNotice});
    LM_NEW(panLoading, this)->setRange(0, 100);
    panLoading->setValue(0);
    LM_NEW(labLoad, QStringLiteral("Loading ..."), this);
    lm::VBox(this, {{panel, 1}, panLoading, labLoad});
    resize(352, 304);

    // These are set before show(), so they are in place when the queued Form_Activate loads the
    // frame.
    MemErrCount = 0;
    MainDBPath = GetFilePath(QStringLiteral("\\lotmark.mdb"));
    SysDBPath = GetFilePath(QStringLiteral("\\lotmark1.mdb"));
    show();
}

QString frmLMStart::UpdateQuestion()
{
    return QStringLiteral("The system has detected a newer version of LOTMARK on your host machine!  Would you like "
                          "to update this client machine to the newer version now?");
}

QString frmLMStart::HostProgram()
{
    // The same executable name as the running program, under the folder that GetFilePath resolves;
    // RunningProgram gives that name in BinaryFolder.
    return GetFilePath(QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString frmLMStart::RunningProgram()
{
    return BinaryFolder() + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString frmLMStart::Copier()
{
    return BinaryFolder() + QStringLiteral("/dazizi");
}

void frmLMStart::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        // The zero-delay timer lets the show finish painting before Form_Activate starts.
        // m_activated keeps a later show from running it again.
        QTimer::singleShot(0, this, &frmLMStart::Form_Activate);
    }
}

void frmLMStart::keyPressEvent(QKeyEvent* event)
{
    m_keyPressed = true;
    QDialog::keyPressEvent(event);
}

bool frmLMStart::OfferClientUpdate()
{
    // A host never updates itself. The host program, the copier and the running program must all
    // exist as files, or there is no offer.
    if (IsHost())
        return false;
    const QFileInfo host(HostProgram());
    const QFileInfo running(RunningProgram());
    if (!host.isFile() || !QFileInfo(Copier()).isFile() || !running.isFile())
        return false;
    if (!shell::IsLaterDay(host.lastModified(), running.lastModified()))
        return false;
    if (lm::MsgBox(UpdateQuestion(), lm::vbYesNo | lm::vbQuestion, QStringLiteral("Update Notification")) != lm::vbYes)
        return false;
    // The copier gets the data folder as its one argument; it is not waited for.
    lm::Skip([] { lm::launcher().start(Copier(), {DataPath}, BinaryFolder()); });
    return true;
}

void frmLMStart::Form_Activate()
{
    const lmbas::ProgramStep starting;
    // A step that fails is passed over.
    lm::Skip([] { QGuiApplication::setOverrideCursor(Qt::WaitCursor); });
    lm::Skip([this] {
        labMark->setText(QString(QChar(174)));
        labNotice->setText(QStringLiteral("Copyright %1. All rights reserved.").arg(lm::Today().year()));
        repaint();
    });
    bool update = false;
    lm::Skip([this, &update] { update = OfferClientUpdate(); });
    // The update path restores the cursor, unloads the splash and calls EndProgram.
    if (update) {
        QGuiApplication::restoreOverrideCursor();
        lm::Unload(this);
        EndProgram();
    }
    panLoading->setValue(10);
    // A frame that fails to load is passed over; the end of the program a
    // damaged database met while loading may call is no failure and goes through.
    try {
        lm::Form<mdiLM>();
    } catch (const std::exception&) {
    }
    // Keys pressed during the frame's load are forgotten, so only a key pressed during the fill
    // cuts it short.
    m_keyPressed = false;
    // The bar fills in ten short pauses; a key on the splash ends it at once,
    // and no other input is taken meanwhile.
    {
        KeysOnly keysOnly(&m_keyPressed);
        qApp->installEventFilter(&keysOnly);
        // The bar goes up one step at a time from wherever the load left it. From 10, that is at
        // most 90 steps of about 0.03 s each, roughly 2.7 s in all.
        while (!m_keyPressed && panLoading->value() < 100) {
            panLoading->setValue(panLoading->value() + 1);
            lm::WaitBlocking(0.03);
            // Processing events lets the filter see key presses and the bar repaint; socket
            // notifiers are held back until the fill ends.
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        }
        qApp->removeEventFilter(&keysOnly);
    }
    QGuiApplication::restoreOverrideCursor();
    // The frame is shown only if its load succeeded. The splash is unloaded in either case.
    if (lm::IsLoaded<mdiLM>())
        lm::Form<mdiLM>()->showMaximized();
    lm::Unload(this);
}
