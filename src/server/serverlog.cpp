/*
 * Writes the server's log. Open closes any file already held and reopens the given path emptied.
 * Error and Note both pass through Write, which puts a local timestamp before each line and
 * flushes it so the line reaches the file at once.
 */
#include "server/serverlog.h"

#include "platform/ownfiles.h"

#include <QDateTime>

namespace lmserver {

bool ServerLog::Open(const QString& path)
{
    m_file.close();
    m_file.setFileName(path);
    return lm::OpenOwnFile(m_file, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void ServerLog::Error(const QString& source, const QString& description)
{
    Write(QStringLiteral("ERROR  %1  %2").arg(source, description));
}

void ServerLog::Note(const QString& text)
{
    Write(text);
}

void ServerLog::Write(const QString& line)
{
    // Before Open succeeds, or after it fails, lines are dropped without notice.
    if (!m_file.isOpen())
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_file.write((stamp + QStringLiteral("  ") + line + QLatin1Char('\n')).toUtf8());
    m_file.flush();
}

} // namespace lmserver
