#include "platform/helpwindow.h"
#include "platform/files.h"
#include "platform/service.h"

#include "platform/formkit.h"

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

// One help window for the whole program, kept until quit.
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
        show();
        raise();
        activateWindow();
    }
    QTextBrowser* browser;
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
