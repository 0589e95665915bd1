#pragma once
// frmMessenger: a short text to the other workstations connected to the
// server program at this moment. The server passes it on and stamps the
// sender; each recipient's link shows it in a message box.

#include "platform/forms.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lmbas {
class LoopbackLink;
}

class frmMessenger : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmMessenger();
    ~frmMessenger() override;

    QLabel* labName;
    QLabel* labAddress;
    QLineEdit* txtOut;
    QListWidget* lstUsers;
    QPushButton* Command1; // Send Message
    QPushButton* Command2; // Refresh Current User List
    QPushButton* Command3; // Done

    // Fills the list with the other connected workstations' addresses.
    void GetUserList(QListWidget* list);
    // Sends txtOut to the ticked entries.
    void MessageSend();

    // The addresses of a user-list reply, each ended by the separator (text
    // after the last one is cut off), without this workstation's own.
    static QStringList OtherAddresses(const QString& reply, const QString& own);

    void formUnload() override;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override { lm::Unload(this); }

private:
    // The server's reply to a messenger request; nothing when the messenger
    // cannot talk to the server and is closing.
    std::optional<QString> Ask(const QString& request);

    // On a host that talks to the server over the local channel, the TCP
    // link the messenger talks over.
    std::unique_ptr<lmbas::LoopbackLink> m_loopback;
    bool m_closing = false;
};
