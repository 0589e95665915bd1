#include "platform/urlopener.h"
#include "platform/service.h"

#include <QAtomicPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace lm {

namespace {

// While a browser is being started, Qt's messages from this thread are
// dropped: its warnings about a launch name the whole address, and an
// address may carry a login and password. Other threads' messages go on to
// the handler that was there before, which comes back afterwards.
QAtomicPointer<QThread> quietThread;
QtMessageHandler previousHandler = nullptr;

void dropOwnMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QThread::currentThread() == quietThread.loadAcquire())
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

class QuietMessages {
public:
    QuietMessages()
    {
        quietThread.storeRelease(QThread::currentThread());
        previousHandler = qInstallMessageHandler(dropOwnMessages);
    }
    ~QuietMessages()
    {
        qInstallMessageHandler(previousHandler);
        quietThread.storeRelease(nullptr);
    }
    QuietMessages(const QuietMessages&) = delete;
    QuietMessages& operator=(const QuietMessages&) = delete;
};

} // namespace

bool DesktopUrlOpener::open(const QUrl& url)
{
    QuietMessages quiet;
    // The desktop's launcher opens the user's browser. What it writes goes
    // nowhere: a launcher that fails complains with the address in its text.
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty())
        return false;
    QProcess process;
    process.setProgram(launcher);
    process.setArguments({QString::fromLatin1(url.toEncoded())});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

bool RecordingUrlOpener::open(const QUrl& url)
{
    opened_.append(url);
    return result_;
}

QUrl webAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url(trimmed, QUrl::StrictMode);
    if (url.scheme().isEmpty()) {
        // A bare host name such as "www.example.com/page".
        if (trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('\\'))
            || trimmed.startsWith(QLatin1Char('.')))
            return {};
        url = QUrl(QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return {};
    return url;
}

UrlOpener& urlOpener()
{
    return installedOr<UrlOpener, DesktopUrlOpener>();
}

void setUrlOpener(UrlOpener* opener)
{
    installService(opener);
}

bool OpenUrl(const QString& url)
{
    const QUrl address = webAddress(url);
    if (!address.isValid())
        return false;
    return urlOpener().open(address);
}

} // namespace lm
