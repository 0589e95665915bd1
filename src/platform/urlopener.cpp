#include "platform/urlopener.h"
#include "platform/service.h"

#include <QDesktopServices>

namespace lm {

bool DesktopUrlOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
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
