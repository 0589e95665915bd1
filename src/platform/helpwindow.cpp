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
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace lm {

namespace {

QString configuredFolder;

QString indexPage()
{
    return QDir(helpFolder()).filePath(QStringLiteral("index.html"));
}

// One help window for the whole program, kept until quit. It stands beside
// the program like a program of its own: a modal screen blocks every window
// but its own, so while one is open the help belongs to it, and it can be
// read, scrolled and clicked with that screen still open.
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
        belongTo(QApplication::activeModalWidget());
        m_open = true;
        show();
        m_placed = true;
        raise();
        activateWindow();
    }
    QTextBrowser* browser;

protected:
    bool event(QEvent* event) override
    {
        // A modal screen opened after the help would leave it blocked behind
        // the screen until it closes; the help goes over to that screen. Done
        // once the screen's own showing is over, as re-parenting re-creates
        // the window.
        if (event->type() == QEvent::WindowBlocked && m_open)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QWidget* modal = QApplication::activeModalWidget();
                    if (!m_open || !modal || modal == m_owner)
                        return;
                    belongTo(modal);
                    show();
                },
                Qt::QueuedConnection);
        return QWidget::event(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The screen it belonged to closes: the help stays open, now for the
        // modal screen under it, if any.
        if (watched == m_owner && event->type() == QEvent::Hide) {
            QWidget* next = QApplication::activeModalWidget();
            belongTo(next == m_owner ? nullptr : next);
            if (m_open)
                show();
        }
        return QWidget::eventFilter(watched, event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        m_open = false;
        QWidget::closeEvent(event);
    }

private:
    void belongTo(QWidget* owner)
    {
        if (owner == this || owner == parentWidget())
            return;
        const QRect where = geometry();
        if (m_owner)
            m_owner->removeEventFilter(this);
        // Kept as a window of its own (not a dialog of its owner's), where it was.
        setParent(owner, Qt::Window);
        if (m_placed)
            setGeometry(where);
        m_owner = owner;
        if (owner)
            owner->installEventFilter(this);
    }

    QPointer<QWidget> m_owner;
    bool m_open = false;
    bool m_placed = false;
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
