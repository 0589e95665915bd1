#pragma once
// frmFTP: the picture transfer to the web host. It logs in, changes to the
// target folder and lists it, stores each file under its host name in binary,
// tells the user the result and, for vehicle pictures, marks each vehicle
// whose picture the host confirmed as sent (ImageSent). The FTP work runs over
// libcurl on a worker thread while the screen keeps painting; every step has
// a time-out, so a host that stops answering ends the transfer.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QProgressBar;
class QWidget;

namespace lm {
class DataControl;
}

namespace inventory {

// Where the files go. User and password are given to the connection only
// when not blank; they are never written anywhere else.
struct FtpTarget {
    QString host;   // "ftp.example.com" or "name:port"
    QString folder; // web root + "photos" or + "images"
    QString user;
    QString password;
};

struct FtpTimeouts {
    int connectSeconds = 30;  // to open the connection
    int responseSeconds = 30; // for each reply of the host
    int stallSeconds = 30;    // data that stops moving
    int fileSeconds = 60;     // for a whole file
};

// Why a transfer ended early: a socket error (code and text as the sockets
// standard names it) or a refusal of the host before any file went.
struct FtpFailure {
    int winsock = 0; // 0: the host refused (reply in `text`)
    QString text;
};

// The description of a socket error code; "No Error" for -10000, "Unknown
// Error" for a code it does not know.
QString WSAErrDescription(int code);

// The ftp:// address of a folder or of a file in it; none when the host is no
// host name, the folder steps out of itself ("..") or the file name could
// name another folder. Every part is percent-encoded.
std::optional<QString> FtpUrl(const QString& host, const QString& folder, const QString& file = {});

enum class FtpFileResult { Sent, Refused, Failed };

// One connection to one folder (libcurl). Each call blocks: run it off the
// user-interface thread (RunWithEvents).
class FtpSession {
public:
    FtpSession(FtpTarget target, FtpTimeouts timeouts);
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Logs in, changes to the folder and lists it.
    std::optional<FtpFailure> open();
    // Stores a file; Sent only when the host confirmed it (226 or 250).
    // A Failed file ends the connection and `failure` says why.
    FtpFileResult send(const QString& localPath, const QString& remoteName, FtpFailure* failure);

private:
    struct Impl;
    Impl* d;
};

// Runs `work` on a worker thread and lets painting and timers run until it
// ends (user input waits, so the screen cannot start a second transfer).
void RunWithEvents(const std::function<void()>& work);

// The outcome of a whole transfer.
struct TransferResult {
    int fileCount = 0;
    QStringList processed;             // stock numbers (remote names less ".jpg") confirmed
    std::optional<FtpFailure> failure; // what ended it early
};

// SendFiles: every file in turn, `progress(max, value)` before each, the
// pause in whole seconds (lm::WaitWithEvents) between two files.
TransferResult SendFiles(const FtpTarget& target, const QStringList& files, const QStringList& remote,
                         int pauseSeconds, const FtpTimeouts& timeouts,
                         const std::function<void(int max, int value)>& progress = {});

} // namespace inventory

// The hidden transfer form: SendFile copies and empties the caller's two
// lists, sends, reports, marks the vehicles and restores the caller's panel.
class frmFTP {
public:
    // The caller's controls the transfer drives (any may be null).
    struct Caller {
        QPointer<QWidget> panCover;
        QPointer<QProgressBar> ProgressBar;
        QStringList* lstStkNum = nullptr; // the stock numbers confirmed, for the caller
        QPointer<lm::DataControl> Data1;  // the vehicles whose ImageSent is set
    };

    static void SendFile(QStringList& files, QStringList& remote, const QString& host, const QString& folder,
                         const QString& password, const QString& user, bool showProgress, const Caller& caller,
                         bool vehiclePictures);

    // Tests shorten the time-outs.
    static void setTimeouts(const inventory::FtpTimeouts& timeouts);
    static inventory::FtpTimeouts timeouts();
    static bool busy();
};
