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

// The frame the help belongs to, and what it keeps clear of when it opens.
struct HelpOwner {
    QPointer<QWidget> frame;
    std::function<QRect()> keepClear;
};

HelpOwner& helpOwner()
{
    static HelpOwner owner;
    return owner;
}

// One help window for the whole program, kept until quit. It stands beside
// the program's frame, above it (the frame's transient), in the place and at
// the size the user gave it; it first opens clear of the main menu's buttons.
// The window manager learns whose window it is from the owner hint, which it
// reads as the help maps and which names the frame from then on: a window of
// the dialog kind carries one, and the owner is set before each showing, so
// the help stays above the frame, whatever is clicked there, for as long as
// it is open.
// A modal screen blocks every window outside its own family: while one is
// open the help counts as that screen's companion (its transient, to the
// program only), so it can be read, scrolled and clicked beside the screen,
// and it is moved beside the screen rather than left over its controls. It
// never takes the focus when a screen or a message box opens or closes: the
// keys stay with the screen until the user clicks into the help.
class HelpWindow : public QWidget {
public:
    HelpWindow()
        : QWidget(nullptr, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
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
            if (isHidden() || overlaps(modal))
                placeBeside(modal->frameGeometry(), modal->screen());
            setAttribute(Qt::WA_ShowWithoutActivating, true);
            showOverTheFrame();
            setAttribute(Qt::WA_ShowWithoutActivating, false);
            companionOf(modal);
            raise();
            modal->activateWindow();
            return;
        }
        if (isHidden()) {
            const HelpOwner& owner = helpOwner();
            const QRect clear = owner.keepClear ? owner.keepClear() : QRect();
            if (!clear.isEmpty() && (!m_placed || frameGeometry().intersects(clear)))
                placeBeside(clear, owner.frame ? owner.frame->screen() : screen());
        }
        showOverTheFrame();
        companionOf(nullptr);
        raise();
        activateWindow();
    }
    QTextBrowser* browser;

protected:
    bool event(QEvent* event) override
    {
        // A modal screen or message box opened while the help is up: the help
        // joins it, beside it. Closed: the help follows the modal screen
        // under it, if any, else the frame.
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
    bool overlaps(const QWidget* other) const { return frameGeometry().intersects(other->frameGeometry()); }
    // The owner hint goes out as the window maps: the frame's, even when a
    // modal screen is open, which the help then joins in the program only.
    void showOverTheFrame()
    {
        if (isHidden()) {
            winId();
            companionOf(nullptr);
        }
        show();
    }
    // Once the modal windows have settled, as showing one runs through this.
    void followTheModalWindow()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal != this && isVisible() && overlaps(modal->window()))
                    placeBeside(modal->window()->frameGeometry(), modal->screen());
                companionOf(modal);
            },
            Qt::QueuedConnection);
    }
    // The window the help stays above: the modal screen, else the frame.
    void companionOf(QWidget* modal)
    {
        QWindow* own = windowHandle();
        if (!own || modal == this)
            return;
        QWidget* above = modal ? modal->window() : helpOwner().frame.data();
        if (above)
            above = above->window();
        QWindow* to = above && above != this ? above->windowHandle() : nullptr;
        if (own->transientParent() == to)
            return;
        QObject::disconnect(m_gone);
        if (m_companion)
            m_companion->removeEventFilter(this);
        own->setTransientParent(to);
        // A window hidden or gone tells the help nothing of itself: the modal
        // window under it, if any, takes its place.
        m_companion = modal && to ? modal->window() : nullptr;
        if (m_companion) {
            m_companion->installEventFilter(this);
            m_gone = connect(to, &QObject::destroyed, this, [this] { followTheModalWindow(); });
        }
    }
    // Beside `taken`, not over it: to its right, left, below or above, the
    // first side with room for the whole help; with none, the side with the
    // most room, the help narrowed or shortened to it while it stays
    // readable, else kept on the screen as near as it goes.
    void placeBeside(const QRect& taken, const QScreen* screen)
    {
        static constexpr int kLeastWidth = 280, kLeastHeight = 200;
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
        const QSize frame = frameGeometry().size().expandedTo(size()) - size();
        QSize outer = size() + frame;
        enum Side { Right, Left, Below, Above };
        const auto space = [&](Side side) {
            switch (side) {
            case Right: return room.right() - taken.right();
            case Left: return taken.left() - room.left();
            case Below: return room.bottom() - taken.bottom();
            case Above: return taken.top() - room.top();
            }
            return 0;
        };
        const auto needed = [&](Side side) { return side == Right || side == Left ? outer.width() : outer.height(); };
        Side best = Right;
        bool fits = false;
        for (const Side side : {Right, Left, Below, Above}) {
            if (space(side) >= needed(side)) {
                best = side;
                fits = true;
                break;
            }
            if (space(side) - needed(side) > space(best) - needed(best))
                best = side;
        }
        if (!fits) {
            const bool across = best == Right || best == Left;
            const int least = across ? kLeastWidth + frame.width() : kLeastHeight + frame.height();
            if (space(best) >= least) {
                resize(across ? QSize(space(best) - frame.width(), height())
                              : QSize(width(), space(best) - frame.height()));
                outer = size() + frame;
            }
        }
        QPoint at;
        switch (best) {
        case Right: at = {taken.right() + 1, taken.top()}; break;
        case Left: at = {taken.left() - outer.width(), taken.top()}; break;
        case Below: at = {taken.left(), taken.bottom() + 1}; break;
        case Above: at = {taken.left(), taken.top() - outer.height()}; break;
        }
        const int x = std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width()));
        const int y = std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
        move(x, y);
        m_placed = true;
    }

    QMetaObject::Connection m_gone;
    QPointer<QWidget> m_companion;
    bool m_placed = false; // placed by the program once; the user's place counts after that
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

void setHelpOwner(QWidget* owner, std::function<QRect()> keepClear)
{
    helpOwner() = {owner, std::move(keepClear)};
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
