#pragma once
// Named pipes planted in a shared folder under names the program reads or
// locks. An open that waits for someone at a pipe's other end would hold the
// program (and the test) for good: once the test has run long past what it
// needs, a watch comes to the other end of every planted pipe that has a
// reader waiting, so the open returns and the test goes on to fail on
// waited() instead of hanging.
#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lmtest {

class PlantedPipes {
public:
    explicit PlantedPipes(std::chrono::seconds patience = std::chrono::seconds(20))
        : watch_([this, patience] { run(patience); })
    {
    }
    ~PlantedPipes()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        woken_.notify_all();
        watch_.join();
    }
    PlantedPipes(const PlantedPipes&) = delete;
    PlantedPipes& operator=(const PlantedPipes&) = delete;

    // Makes a pipe at `path` (a file there is removed first).
    bool plant(const QString& path)
    {
        QFile::remove(path);
        if (::mkfifo(QFile::encodeName(path).constData(), 0666) != 0)
            return false;
        std::lock_guard<std::mutex> lock(mutex_);
        paths_ << path;
        return true;
    }
    // Whether an open of a planted pipe ever waited for its other end.
    bool waited() const { return waited_; }

private:
    void run(std::chrono::seconds patience)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (woken_.wait_for(lock, patience, [this] { return stop_; }))
            return;
        while (!woken_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; })) {
            for (const QString& path : std::as_const(paths_)) {
                // Opens only while a reader is there: then it has been waiting.
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    waited_ = true;
                    ::close(fd);
                }
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable woken_;
    bool stop_ = false;
    QStringList paths_;
    std::atomic<bool> waited_{false};
    std::thread watch_;
};

} // namespace lmtest
