#pragma once
// A service on 127.0.0.1 that answers every request with one chunked HTTP
// reply of up to `total` bytes, made as it is sent, so its own memory stays
// small whatever it sends. It runs on a thread of its own: the caller's wait
// is what reads the reply, as it would from a real server.
// PeakGrowthKb tells how far a piece of work raised the process's resident
// memory at its highest.

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace lmtest {

class ChunkedService {
public:
    explicit ChunkedService(qint64 total) : total_(total)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ChunkedService()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    ChunkedService(const ChunkedService&) = delete;
    ChunkedService& operator=(const ChunkedService&) = delete;

    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QLatin1String(path)); }
    // Bytes of body sent so far, over every request.
    qint64 sent() const { return sent_; }

private:
    void serve()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int s = ::accept(listener_, nullptr, nullptr);
            if (s < 0)
                continue;
            answer(s);
            ::close(s);
        }
    }
    void answer(int s)
    {
        QByteArray head;
        char buf[4096];
        while (!head.contains("\r\n\r\n")) {
            pollfd p{s, POLLIN, 0};
            if (stop_ || ::poll(&p, 1, 50) < 0)
                return;
            if (!(p.revents & POLLIN))
                continue;
            const ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            head.append(buf, n);
        }
        if (!send(s, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n"))
            return;
        const QByteArray chunk(64 * 1024, 'x');
        const QByteArray chunkHead = QByteArray::number(chunk.size(), 16) + "\r\n";
        for (qint64 left = total_; left > 0 && !stop_; left -= chunk.size()) {
            if (!send(s, chunkHead) || !send(s, chunk) || !send(s, "\r\n"))
                return; // the reader hung up
            sent_ += chunk.size();
        }
        send(s, "0\r\n\r\n");
    }
    bool send(int s, const QByteArray& bytes)
    {
        for (qint64 done = 0; done < bytes.size();) {
            pollfd p{s, POLLOUT, 0};
            if (stop_ || ::poll(&p, 1, 50) < 0)
                return false;
            if (!(p.revents & POLLOUT)) {
                if (p.revents & (POLLERR | POLLHUP))
                    return false;
                continue;
            }
            const ssize_t n = ::send(s, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    qint64 total_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> sent_{0};
    std::thread thread_;
};

// The process's resident memory, in KB: "VmRSS" now or "VmHWM" at its highest.
inline qint64 MemoryKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(QString::fromLatin1(field) + QStringLiteral(":\\s+(\\d+)"));
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// How much higher than before the work the resident memory rose at its peak, in KB.
inline qint64 PeakGrowthKb(const std::function<void()>& work)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5"); // the peak starts again from now
    reset.close();
    const qint64 before = MemoryKb("VmRSS");
    work();
    return MemoryKb("VmHWM") - before;
}

} // namespace lmtest
