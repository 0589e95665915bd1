#pragma once
// lmserver.log: one line per run-time error or notable event, emptied at each
// start. Request texts are never written, so no password can reach it.

#include <QFile>
#include <QString>

namespace lmserver {

class ServerLog {
public:
    // Opens the log emptied; false when the file cannot be written.
    bool Open(const QString& path);
    void Error(const QString& source, const QString& description);
    void Note(const QString& text);

private:
    void Write(const QString& line);
    QFile m_file;
};

} // namespace lmserver
