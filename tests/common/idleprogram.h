#pragma once
// Another program that has a database open and sits idle: it holds no lock
// of SQLite's, only its shared lock on the database's lock file. Such locks
// belong to the open file description, so a descriptor of the test's own
// stands for the other program.
#include "platform/db/database.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lmtest {

class IdleProgram {
public:
    explicit IdleProgram(const QString& database)
        : m_fd(::open(QFile::encodeName(lm::Database::lockFilePath(database)).constData(),
                      O_RDONLY | O_CREAT | O_CLOEXEC, 0666))
    {
        m_holding = m_fd >= 0 && ::flock(m_fd, LOCK_SH | LOCK_NB) == 0;
    }
    ~IdleProgram() { quit(); }
    IdleProgram(const IdleProgram&) = delete;
    IdleProgram& operator=(const IdleProgram&) = delete;

    bool holding() const { return m_holding; }
    void quit()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_holding = false;
    }

private:
    int m_fd;
    bool m_holding = false;
};

} // namespace lmtest
