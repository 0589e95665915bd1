#pragma once
// Mail with an attachment (the error log to support). Handed to the desktop's
// mail program through xdg-email when there is one; otherwise the message is
// written as an .eml file that the user can send from any mail program.
#include <QList>
#include <QString>

namespace lm {

struct MailMessage {
    QString to;
    QString subject;
    QString body;
    QString attachment;     // full path of the file to attach; empty for none
    QString attachmentName; // name the receiver sees; empty: the file's own name
};

struct MailResult {
    bool sent = false; // handed to the mail program, or written as a file
    QString savedTo;   // the .eml file written, when it came to that
    QString error;     // why nothing was sent
};

class Mailer {
public:
    virtual ~Mailer() = default;
    virtual MailResult send(const MailMessage& message) = 0;
};

// The real one. outbox: the folder that receives the .eml files.
class DesktopMailer : public Mailer {
public:
    explicit DesktopMailer(QString outbox = QString());
    MailResult send(const MailMessage& message) override;
    void setOutbox(const QString& folder) { outbox_ = folder; }
    // Whether to look for xdg-email at all (off: always write the file).
    void setUseMailProgram(bool on) { useProgram_ = on; }

private:
    QString outbox_;
    bool useProgram_ = true;
};

// The fake: records the messages.
class RecordingMailer : public Mailer {
public:
    MailResult send(const MailMessage& message) override;
    const QList<MailMessage>& messages() const { return messages_; }
    void setResult(const MailResult& result) { result_ = result; }

private:
    QList<MailMessage> messages_;
    MailResult result_{true, {}, {}};
};

// The message in Internet mail form (MIME, attachment in base64).
QByteArray emlText(const MailMessage& message);
// Writes the message as a new .eml file in folder; the path, or "" on failure.
QString writeEml(const MailMessage& message, const QString& folder);

Mailer& mailer();
void setMailer(Mailer* m); // not owned; nullptr restores the real one

} // namespace lm
