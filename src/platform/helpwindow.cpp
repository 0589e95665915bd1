#include "platform/helpwindow.h"
#include "platform/files.h"
#include "platform/service.h"

#include "platform/formkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace lm {

namespace {

QString configuredFolder;

QString indexPage()
{
    return QDir(helpFolder()).filePath(QStringLiteral("index.html"));
}

// One help window for the whole program, kept until quit. It stands beside
// the program like a program of its own, in the place and at the size the
// user gave it. A modal screen blocks every window outside its own family:
// while one is open the help counts as that screen's companion (its
// transient), so it can be read, scrolled and clicked beside the screen. It
// never moves, shows or takes the focus when a screen or a message box opens
// or closes: the keys stay with the screen until the user clicks into the help.
class HelpWindow : public QWidget {
public:
    HelpWindow()
    {
        setObjectName(QStringLiteral("HelpWindow"));
        setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" Help"));
        LM_NEW(browser, this)->setOpenExternalLinks(true);
        lm::VBox(this, {browser})->setContentsMargins(0, 0, 0, 0);
        resize(640, 560);
    }
    void showPage(const QString& path)
    {
        if (path.isEmpty())
            browser->setHtml(QStringLiteral("<p>No help is available for this topic.</p>"));
        else
            browser->setSource(QUrl::fromLocalFile(path));
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != this) {
            // Asked for from a modal screen: shown beside it, the screen keeping the keys.
            if (isHidden() || frameGeometry().intersects(modal->frameGeometry()))
                placeBeside(modal);
            setAttribute(Qt::WA_ShowWithoutActivating, true);
            show();
            setAttribute(Qt::WA_ShowWithoutActivating, false);
            companionOf(modal);
            raise();
            modal->activateWindow();
            return;
        }
        show();
        companionOf(nullptr);
        raise();
        activateWindow();
    }
    QTextBrowser* browser;

protected:
    bool event(QEvent* event) override
    {
        // A modal screen or message box opened while the help is up: the help
        // joins it, where it is. Closed: the help follows the modal screen
        // under it, if any.
        if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)
            followTheModalWindow();
        return QWidget::event(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_companion && event->type() == QEvent::Hide)
            followTheModalWindow();
        return QWidget::eventFilter(watched, event);
    }

private:
    // Once the modal windows have settled, as showing one runs through this.
    void followTheModalWindow()
    {
        QMetaObject::invokeMethod(
            this, [this] { companionOf(QApplication::activeModalWidget()); }, Qt::QueuedConnection);
    }
    void companionOf(QWidget* modal)
    {
        QWindow* own = windowHandle();
        if (!own || modal == this)
            return;
        QWindow* to = modal ? modal->window()->windowHandle() : nullptr;
        if (own->transientParent() == to)
            return;
        QObject::disconnect(m_gone);
        if (m_companion)
            m_companion->removeEventFilter(this);
        own->setTransientParent(to);
        // A window hidden or gone tells the help nothing of itself: the modal
        // window under it, if any, takes its place.
        m_companion = to ? modal->window() : nullptr;
        if (m_companion) {
            m_companion->installEventFilter(this);
            m_gone = connect(to, &QObject::destroyed, this, [this] { followTheModalWindow(); });
        }
    }
    // Beside the screen, not over it: to its right, left, below or above,
    // the first side with room for the whole help; with none, the side with
    // the most room, kept on the screen.
    void placeBeside(QWidget* modal)
    {
        const QRect taken = modal->frameGeometry();
        const QScreen* screen = modal->screen();
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
        const QSize outer = frameGeometry().size().expandedTo(size());
        const struct {
            QPoint at;
            int space;
            int needed;
        } sides[] = {
            {{taken.right() + 1, taken.top()}, room.right() - taken.right(), outer.width()},
            {{taken.left() - outer.width(), taken.top()}, taken.left() - room.left(), outer.width()},
            {{taken.left(), taken.bottom() + 1}, room.bottom() - taken.bottom(), outer.height()},
            {{taken.left(), taken.top() - outer.height()}, taken.top() - room.top(), outer.height()},
        };
        const auto* best = &sides[0];
        for (const auto& side : sides) {
            if (side.space >= side.needed) {
                best = &side;
                break;
            }
            if (side.space - side.needed > best->space - best->needed)
                best = &side;
        }
        const int x = std::clamp(best->at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width()));
        const int y = std::clamp(best->at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
        move(x, y);
    }

    QMetaObject::Connection m_gone;
    QPointer<QWidget> m_companion;
};

QPointer<HelpWindow> window;

HelpWindow* helpWindow()
{
    if (!window)
        window = new HelpWindow;
    return window;
}

} // namespace

QString helpFolder()
{
    if (!configuredFolder.isEmpty())
        return configuredFolder;
    return ShippedFolder(QStringLiteral("help"));
}

void setHelpFolder(const QString& folder)
{
    configuredFolder = folder;
}

QString helpPagePath(int contextId)
{
    const QString own = QDir(helpFolder()).filePath(QStringLiteral("%1.html").arg(contextId));
    if (contextId > 0 && QFileInfo(own).isFile())
        return own;
    if (QFileInfo(indexPage()).isFile())
        return indexPage();
    return {};
}

void HelpWindowViewer::showContext(int contextId)
{
    helpWindow()->showPage(helpPagePath(contextId));
}

void HelpWindowViewer::showContents()
{
    helpWindow()->showPage(QFileInfo(indexPage()).isFile() ? indexPage() : QString());
}

void HelpWindowViewer::quit()
{
    delete window.data();
}

HelpViewer& helpViewer()
{
    return installedOr<HelpViewer, HelpWindowViewer>();
}

void setHelpViewer(HelpViewer* viewer)
{
    installService(viewer);
}

void ShowHelp(int contextId)
{
    helpViewer().showContext(contextId);
}

void ShowHelpContents()
{
    helpViewer().showContents();
}

void QuitHelp()
{
    helpViewer().quit();
}

} // namespace lm
