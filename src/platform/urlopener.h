#pragma once
// Web links open in the user's browser; only http and https addresses are
// ever handed over, so a stored or typed text cannot start a program or open
// a local file.
#include <QList>
#include <QString>
#include <QUrl>

namespace lm {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

// The real one: the desktop's launcher (xdg-open), started detached with its
// output going nowhere; false when there is none or it could not start.
class DesktopUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

// The fake: records what would have opened.
class RecordingUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override;
    const QList<QUrl>& opened() const { return opened_; }
    void setResult(bool ok) { result_ = ok; }

private:
    QList<QUrl> opened_;
    bool result_ = true;
};

// The web address a text stands for ("www.example.com" is taken as http);
// an invalid QUrl when it is not an http or https address with a host.
QUrl webAddress(const QString& text);

// Opens a web address; false when it is no http/https address or the
// browser could not be started.
bool OpenUrl(const QString& url);

UrlOpener& urlOpener();
void setUrlOpener(UrlOpener* opener); // not owned; nullptr restores the real one

} // namespace lm
