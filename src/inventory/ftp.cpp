#include "inventory/ftp.h"

#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/ownfolder.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <unistd.h>

namespace inventory {

QString WSAErrDescription(int code)
{
    static const QHash<int, QString> kTexts{
        {-10000, QStringLiteral("No Error")},
        {10004, QStringLiteral("Interrupted system call")},
        {10013, QStringLiteral("Permission denied")},
        {10048, QStringLiteral("Address already in use")},
        {10050, QStringLiteral("Network is down")},
        {10051, QStringLiteral("Network is unreachable")},
        {10053, QStringLiteral("Software caused connection abort")},
        {10054, QStringLiteral("Connection reset by peer")},
        {10057, QStringLiteral("Socket is not connected")},
        {10060, QStringLiteral("Connection timed out")},
        {10061, QStringLiteral("Connection refused")},
        {10064, QStringLiteral("Host is down")},
        {10065, QStringLiteral("No route to host")},
        {11001, QStringLiteral("Host not found")},
        {11002, QStringLiteral("Non-authoritative host not found")},
    };
    return kTexts.value(code, QStringLiteral("Unknown Error"));
}

std::optional<QString> FtpUrl(const QString& host, const QString& folder, const QString& file)
{
    static const QRegularExpression kHost(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"));
    if (!kHost.match(host).hasMatch())
        return std::nullopt;
    QString path;
    // A folder from the root of the host starts with an encoded slash, so
    // the connection changes to "/" before stepping down.
    if (folder.startsWith(u'/') || folder.startsWith(u'\\'))
        path = QStringLiteral("/%2F");
    for (const QString& part : QString(folder).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return std::nullopt;
        for (const QChar c : part)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return std::nullopt;
        if (part == QLatin1String("."))
            continue;
        path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(part));
    }
    path += u'/';
    if (!file.isEmpty()) {
        if (file == QLatin1String(".") || file == QLatin1String(".."))
            return std::nullopt;
        for (const QChar c : file)
            if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
                return std::nullopt;
        path += QString::fromLatin1(QUrl::toPercentEncoding(file));
    }
    return QStringLiteral("ftp://") + host + path;
}

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

size_t ReadFile(char* buffer, size_t size, size_t count, void* file)
{
    const qint64 read = static_cast<QFile*>(file)->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// Errors after which the host still answers: the file (or the folder) was
// refused and the connection may go on.
bool IsRefusal(CURLcode rc)
{
    switch (rc) {
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_READ_ERROR:
        return true;
    default:
        return false;
    }
}

FtpFailure SocketFailure(CURLcode rc)
{
    int code = 10053;
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT: code = 10060; break;
    case CURLE_COULDNT_CONNECT: code = 10061; break;
    case CURLE_COULDNT_RESOLVE_HOST: code = 11001; break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: code = 10054; break;
    default: break;
    }
    return {code, WSAErrDescription(code)};
}

} // namespace

struct FtpSession::Impl {
    FtpTarget target;
    FtpTimeouts timeouts;
    CURL* curl = nullptr;

    long responseCode() const
    {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
};

FtpSession::FtpSession(FtpTarget target, FtpTimeouts timeouts) : d(new Impl{std::move(target), timeouts})
{
    GlobalInit();
    d->curl = curl_easy_init();
    CURL* c = d->curl;
    if (!c)
        return;
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(timeouts.connectSeconds));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(timeouts.responseSeconds));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(timeouts.stallSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(timeouts.fileSeconds));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L); // pictures go byte for byte
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Discard);
    // Blank boxes leave the connection's own anonymous log-in.
    if (!d->target.user.trimmed().isEmpty())
        curl_easy_setopt(c, CURLOPT_USERNAME, d->target.user.toUtf8().constData());
    if (!d->target.password.trimmed().isEmpty())
        curl_easy_setopt(c, CURLOPT_PASSWORD, d->target.password.toUtf8().constData());
}

FtpSession::~FtpSession()
{
    if (d->curl)
        curl_easy_cleanup(d->curl);
    delete d;
}

std::optional<FtpFailure> FtpSession::open()
{
    const auto url = FtpUrl(d->target.host, d->target.folder);
    if (!url)
        return FtpFailure{0, QStringLiteral("The Web Host Name or Web Root Path cannot be used!")};
    if (!d->curl)
        return FtpFailure{10050, WSAErrDescription(10050)};
    curl_easy_setopt(d->curl, CURLOPT_URL, url->toUtf8().constData());
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(d->curl, CURLOPT_DIRLISTONLY, 1L);
    const CURLcode rc = curl_easy_perform(d->curl);
    if (rc == CURLE_OK)
        return std::nullopt;
    if (IsRefusal(rc))
        return FtpFailure{0, QStringLiteral("The web host refused the log-in or the folder (reply ") +
                                 QString::number(d->responseCode()) + QStringLiteral(").")};
    return SocketFailure(rc);
}

FtpFileResult FtpSession::send(const QString& localPath, const QString& remoteName, FtpFailure* failure)
{
    const auto url = FtpUrl(d->target.host, d->target.folder, remoteName);
    // Only the picture's own bytes go to the public host: a link put in the
    // shared Photos folder under its name, or in the data folder under the
    // Photos folder's, would send a file of someone else's; a pipe would
    // hold the transfer.
    const QFileInfo named(localPath);
    const int fd = lm::OwnFolder(named.path()).openForReading(named.fileName());
    QFile file;
    if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        ::close(fd);
    if (!url || !d->curl || !file.isOpen())
        return FtpFileResult::Refused;
    curl_easy_setopt(d->curl, CURLOPT_URL, url->toUtf8().constData());
    curl_easy_setopt(d->curl, CURLOPT_DIRLISTONLY, 0L);
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->curl, CURLOPT_READFUNCTION, &ReadFile);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, &file);
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    const CURLcode rc = curl_easy_perform(d->curl);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, nullptr);
    if (rc == CURLE_OK) {
        // Counted only on the host's word that the file is stored.
        const long code = d->responseCode();
        return code == 226 || code == 250 ? FtpFileResult::Sent : FtpFileResult::Refused;
    }
    if (IsRefusal(rc))
        return FtpFileResult::Refused;
    if (failure)
        *failure = SocketFailure(rc);
    return FtpFileResult::Failed;
}

void RunWithEvents(const std::function<void()>& work)
{
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create(work));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
}

TransferResult SendFiles(const FtpTarget& target, const QStringList& files, const QStringList& remote,
                         int pauseSeconds, const FtpTimeouts& timeouts,
                         const std::function<void(int, int)>& progress)
{
    TransferResult result;
    result.fileCount = int(files.size());
    auto session = std::make_unique<FtpSession>(target, timeouts);
    // Closing says goodbye to the host, which may take a reply: off the
    // user-interface thread as well.
    const auto close = [&session] { RunWithEvents([&session] { session.reset(); }); };
    RunWithEvents([&] { result.failure = session->open(); });
    if (result.failure) {
        close();
        return result;
    }
    for (int i = 0; i < files.size(); ++i) {
        if (progress)
            progress(int(files.size()), i + 1);
        const QString name = i < remote.size() ? remote[i] : QString();
        FtpFailure failure;
        FtpFileResult sent = FtpFileResult::Refused;
        RunWithEvents([&] { sent = session->send(files[i], name, &failure); });
        if (sent == FtpFileResult::Sent)
            result.processed << name.left(name.size() - 4);
        if (sent == FtpFileResult::Failed) {
            result.failure = failure;
            break;
        }
        if (i + 1 < files.size())
            lm::WaitWithEvents(pauseSeconds);
    }
    close();
    return result;
}

} // namespace inventory

namespace {

bool g_busy = false;
inventory::FtpTimeouts g_timeouts;

QString FailureText(const inventory::FtpFailure& f)
{
    if (f.winsock == 0)
        return f.text;
    QString text = QStringLiteral("WinSock error ") + QString::number(f.winsock) + QStringLiteral(", ") +
                   inventory::WSAErrDescription(f.winsock) + QStringLiteral("\r\n");
    if (f.winsock == 1001)
        text += QStringLiteral(" ... Internet Connection No Found!");
    return text;
}

} // namespace

void frmFTP::setTimeouts(const inventory::FtpTimeouts& timeouts) { g_timeouts = timeouts; }

inventory::FtpTimeouts frmFTP::timeouts() { return g_timeouts; }

bool frmFTP::busy() { return g_busy; }

void frmFTP::SendFile(QStringList& files, QStringList& remote, const QString& host, const QString& folder,
                      const QString& password, const QString& user, bool showProgress, const Caller& caller,
                      bool vehiclePictures)
{
    lm::ProcScope scope("FTP.FRM", "SendFile");
    if (g_busy)
        return; // one transfer at a time
    QScopedValueRollback<bool> busy(g_busy, true);
    if (showProgress && caller.panCover)
        caller.panCover->hide();
    const QStringList send = files;
    files.clear();
    const QStringList names = remote;
    remote.clear();

    const int pause = int(lm::CLng(lm::Val(
        lm::GetSetting(lmbas::AppName, QStringLiteral("Settings"), QStringLiteral("PicPause"), QStringLiteral("1")))));
    const auto progress = [&](int max, int value) {
        if (!showProgress || !caller.ProgressBar)
            return;
        caller.ProgressBar->setMaximum(max);
        caller.ProgressBar->setValue(value);
        caller.ProgressBar->repaint();
    };
    inventory::TransferResult result;
    {
        lm::Hourglass wait;
        result = inventory::SendFiles({host, folder, user, password}, send, names, pause, g_timeouts, progress);
    }
    if (result.failure)
        lm::MsgBox(FailureText(*result.failure), lm::vbExclamation,
                   result.failure->winsock ? QStringLiteral("WinSock Error") : QStringLiteral("FTP Error"));
    if (caller.lstStkNum)
        *caller.lstStkNum << result.processed;

    const bool all = result.processed.size() == result.fileCount;
    if (vehiclePictures) {
        if (all)
            lm::MsgBox(QString::number(result.fileCount) + QStringLiteral(" Files were successfully transmitted!"),
                       lm::vbInformation, QStringLiteral("Task Completed"));
        else
            lm::MsgBox(QStringLiteral("Not all of your files were successfully transmitted! Please try again!"),
                       lm::vbExclamation, QStringLiteral("Warning"));
        for (const QString& stock : result.processed)
            lm::Trap([&] {
                lm::Recordset* rs = caller.Data1 ? caller.Data1->recordset() : nullptr;
                if (!rs || rs->RecordCount() == 0)
                    return;
                rs->MoveLast();
                rs->MoveFirst();
                if (!rs->FindFirst({{QStringLiteral("StkNum"), stock}}))
                    return;
                rs->Edit();
                rs->setValue(QStringLiteral("ImageSent"), -1);
                rs->Update();
            });
    } else if (all) {
        lm::MsgBox(QStringLiteral("Your Home page photo was successfully transmitted!"), lm::vbInformation,
                   QStringLiteral("Task Completed"));
    } else {
        lm::MsgBox(QStringLiteral("Unable to transmit your Home page photo! Please try again!"), lm::vbExclamation,
                   QStringLiteral("Warning"));
    }
    if (caller.panCover)
        caller.panCover->show();
    if (caller.ProgressBar)
        caller.ProgressBar->setValue(0);
}
