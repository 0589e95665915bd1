/*
 * Sends a MailMessage: DesktopMailer hands it to xdg-email through the launcher, and when that is
 * switched off, not found or fails to start, writes it as an .eml file built by emlText into the
 * outbox folder, or into Documents when no outbox is set. The fake keeps each message and answers
 * its preset result.
 */
#include "platform/mailer.h"
#include "platform/ownfiles.h"
#include "platform/service.h"

#include "platform/launcher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace lm {

namespace {

// A header value outside plain ASCII goes as an encoded word.
QByteArray headerValue(const QString& text)
{
    // A character below 32 or above 126, such as a tab or an accented letter, turns the whole
    // value into one base64 encoded word: "Café" becomes "=?UTF-8?B?Q2Fmw6k=?=".
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() > 126 || c.unicode() < 32)
            ascii = false;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Cut into lines of 76 characters, the MIME limit, each ended by CRLF: 100 bytes give 136
    // characters, sent as a line of 76 and a line of 60.
    for (int i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray crlf(const QString& text)
{
    QString t = text;
    // CRLF and lone CR first become LF, so the last step makes every line end CRLF without
    // doubling any: "a\r\nb\rc" becomes "a\r\nb\r\nc".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

} // namespace

QByteArray emlText(const MailMessage& m)
{
    // A new random boundary for each message; since "_" is not in the base64 alphabet, no encoded
    // line can contain "=_" and match it.
    const QByteArray boundary = "=_lotmark_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QString date = QDateTime::currentDateTime().toString(Qt::RFC2822Date);
    QByteArray out;
    out += "To: " + headerValue(m.to) + "\r\n";
    out += "Subject: " + headerValue(m.subject) + "\r\n";
    out += "Date: " + date.toLatin1() + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    // Marks the message as not yet sent, so it opens as one ready to send.
    out += "X-Unsent: 1\r\n";
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n"
        + base64Lines(crlf(m.body));
    // With no attachment, the text part's headers follow the top headers directly, making a
    // one-part message.
    if (m.attachment.isEmpty()) {
        out += textPart;
        return out;
    }
    QFile file(m.attachment);
    QByteArray data;
    // A file that cannot be opened goes as an empty attachment; send() has already checked that it
    // exists.
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    QString name = m.attachmentName.isEmpty() ? QFileInfo(m.attachment).fileName() : m.attachmentName;
    // A quote would end the quoted name parameter early, so it becomes an underscore.
    name.replace(QLatin1Char('"'), QLatin1Char('_'));
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + textPart;
    out += "--" + boundary + "\r\n";
    out += "Content-Type: application/octet-stream; name=\"" + headerValue(name) + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + headerValue(name) + "\"\r\n\r\n";
    out += base64Lines(data);
    // The closing delimiter, with its trailing "--", ends the multipart body.
    out += "--" + boundary + "--\r\n";
    return out;
}

QString writeEml(const MailMessage& message, const QString& folder)
{
    // An empty folder name, or a folder that cannot be made, gives "".
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString path = QDir(folder).filePath(QStringLiteral("mail-%1.eml").arg(stamp));
    // A second message in the same second gets "-2" before ".eml", a third "-3", and so on.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("mail-%1-%2.eml").arg(stamp).arg(n));
    // ReplaceOwnFile writes under a scratch name that RemoveStaleOwnFileScratch's mail pattern
    // matches, so a killed write's leftover is cleared at a later start.
    return ReplaceOwnFile(path, emlText(message)) ? path : QString();
}

DesktopMailer::DesktopMailer(QString outbox) : outbox_(std::move(outbox)) {}

MailResult DesktopMailer::send(const MailMessage& m)
{
    MailResult result;
    // A named attachment that is not a file fails at once: nothing is handed on or written.
    if (!m.attachment.isEmpty() && !QFileInfo(m.attachment).isFile()) {
        result.error = QStringLiteral("The file %1 does not exist.").arg(m.attachment);
        return result;
    }
    if (useProgram_) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        if (!program.isEmpty()) {
            QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), m.subject,
                             QStringLiteral("--body"), m.body};
            // The attachment goes as an absolute path, so it does not depend on any working
            // folder.
            if (!m.attachment.isEmpty())
                args << QStringLiteral("--attach") << QFileInfo(m.attachment).absoluteFilePath();
            if (!m.to.isEmpty())
                args << m.to;
            // True means only that xdg-email started; whether the mail program then sent anything
            // is not known here.
            if (launcher().start(program, args)) {
                result.sent = true;
                return result;
            }
        }
    }
    // Reached when the mail program is off, not found or could not be started.
    QString folder = outbox_;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    result.savedTo = writeEml(m, folder);
    // Sent is true only when the file was written; its path goes back in savedTo.
    result.sent = !result.savedTo.isEmpty();
    if (!result.sent)
        result.error = QStringLiteral("The message could not be written to %1.").arg(folder);
    return result;
}

MailResult RecordingMailer::send(const MailMessage& message)
{
    // Every message is kept in order, and the preset result is returned whatever it holds.
    messages_.append(message);
    return result_;
}

Mailer& mailer()
{
    return installedOr<Mailer, DesktopMailer>();
}

void setMailer(Mailer* m)
{
    installService(m);
}

} // namespace lm
