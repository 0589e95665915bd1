/*
 * Runs the messenger dialog, which lists the other workstations connected to the server and sends
 * them a short typed text. The constructor builds the widgets and does the load steps: it logs
 * usage, opens a loopback TCP link when the server link is local, shows this workstation's name
 * and address, and unloads the main menu. Every request goes through Ask, which uses either the
 * ordinary server request or the loopback link. When a loopback request fails, Ask warns once and
 * queues the dialog's unload. GetUserList runs on each show and on Refresh, and MessageSend builds
 * one send request from the ticked entries.
 */
#include "platform/hourglass.h"
#include "shell/messenger.h"

#include "core/lmbas.h"
#include "core/loopbacklink.h"
#include "core/serverlink.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/prompter.h"
#include "platform/serverlink/protocol.h"
#include "shell/mainmenu.h"
#include "shell/svrconfig.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using namespace lmbas;
namespace proto = lm::serverlink;

namespace {

// This workstation's address on the link the requests travel.
QString LinkAddress(const LoopbackLink* loopback)
{
    // An open loopback link comes first, because that is the path the requests then travel; next
    // comes a TCP server channel's local address, and LocalAddress is the last resort.
    if (loopback && loopback->isOpen())
        return loopback->localAddress();
    if (auto* tcp = qobject_cast<TcpChannel*>(serverLink().channel()))
        return tcp->localAddress();
    return LocalAddress();
}

} // namespace

frmMessenger::frmMessenger()
{
    setObjectName(QStringLiteral("frmMessenger"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* SSFrame1 = lm::Named(new QGroupBox(this), "SSFrame1");
    LM_NEW(labName, SSFrame1);
    LM_NEW(labAddress, SSFrame1);
    lm::LabelledRows(SSFrame1, {{"Computer Name", labName}, {"Computer Address", labAddress}});
    LM_NEW(txtOut, this);
    LM_NEW(lstUsers, this);
    LM_NEW(Command1, QStringLiteral("&Send Message"), this)->setDefault(true);
    LM_NEW(Command2, QStringLiteral("&Refresh Current User List"), this)->setAutoDefault(false);
    LM_NEW(Command3, QStringLiteral("&Done"), this)->setAutoDefault(false);
    auto* message = new QLabel(QStringLiteral("Message"), this);
    auto* users = new QLabel(QStringLiteral("Send To"), this);
    lm::VBox(this, {SSFrame1, message, txtOut, users, lstUsers, lm::ButtonRow({Command1, Command2, Command3})});

    // Every typed letter is a capital.
    connect(txtOut, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int at = txtOut->cursorPosition();
        txtOut->setText(upper);
        txtOut->setCursorPosition(at);
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        lm::ProcScope scope("MESSENGER.FRM", "Command1_Click");
        lm::Trap([this] { MessageSend(); });
        // The box is cleared after every click, even when nothing was sent because no entry was
        // ticked.
        txtOut->clear();
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        lm::ProcScope scope("MESSENGER.FRM", "Command2_Click");
        if (!lm::Trap([this] { GetUserList(lstUsers); }))
            return;
        // m_closing stays clear in this check when Ask has already shown its network warning, so
        // an empty list then brings no second box.
        if (lstUsers->count() == 0 && !m_closing)
            lm::MsgBox(QStringLiteral("There are no other users logged on to LOTMARK!"), lm::vbInformation,
                       QStringLiteral("Notice"));
    });
    connect(Command3, &QPushButton::clicked, this, [this] { lm::Unload(this); });

    lm::ProcScope scope("MESSENGER.FRM", "Form_Load");
    lm::Skip([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmMessenger")); });
    // The server answers the messenger over TCP only.
    if (serverLink().mode() == LinkMode::Local) {
        m_loopback = std::make_unique<LoopbackLink>();
        // A failed open is passed over here; Ask then finds the link closed and shows the warning.
        lm::Skip([this] { m_loopback->open(shell::HostPortOrDefault()); });
    }
    const QString address = LinkAddress(m_loopback.get());
    labName->setText(QHostInfo::localHostName().toUpper());
    labAddress->setText(address);
    // The main menu comes back when the frame is next activated.
    lm::Skip([] {
        if (lm::IsLoaded<frmMain>())
            lm::Unload(lm::Form<frmMain>());
    });
    setWindowTitle(QStringLiteral("LOTMARK Messenger - {") + address + QLatin1Char('}'));
    // Centres the dialog on the primary screen; with no screen the position is left as it is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

frmMessenger::~frmMessenger() = default;

std::optional<QString> frmMessenger::Ask(const QString& request)
{
    if (!m_loopback)
        return ServerRequest(request);
    std::optional<QString> reply;
    // A loopback link that is not open leaves reply empty, which leads to the warning below.
    if (m_loopback->isOpen())
        reply = AskOnce(m_loopback->link(), request);
    if (!reply && !m_closing) {
        // Nothing here may end the program: the host's own link to the
        // server is fine, only the messenger cannot work.
        m_closing = true;
        lm::MsgBox(QStringLiteral("The LOTMARK Messenger needs the network link to LMServer, and LMServer could not be "
                                  "reached over it from this computer!  Make sure LMServer listens on the Host "
                                  "Listening Port of the Network Settings."),
                   lm::vbExclamation, QStringLiteral("LOTMARK Messenger"));
        // The unload is queued for after the current handler, so the caller of Ask can finish with
        // the dialog's widgets first.
        QTimer::singleShot(0, this, [this] { lm::Unload(this); });
    }
    return reply;
}

void frmMessenger::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lm::ProcScope scope("MESSENGER.FRM", "Form_Activate");
    lm::Trap([this] { GetUserList(lstUsers); });
}

QStringList frmMessenger::OtherAddresses(const QString& reply, const QString& own)
{
    // For example, "a", separator, "b", separator splits into "a", "b" and an empty last piece. An
    // empty reply gives one empty piece, which removeLast drops and so leaves no address.
    QStringList addresses = reply.split(FieldSep);
    addresses.removeLast(); // what follows the last separator is no whole address
    addresses.removeAll(own);
    return addresses;
}

void frmMessenger::GetUserList(QListWidget* list)
{
    lm::ProcScope scope("MESSENGER.FRM", "GetUserList");
    lm::Hourglass wait;
    list->clear();
    // A failed request leaves the list empty, because it was cleared above.
    const auto reply = Ask(BuildRequest(QLatin1String(proto::cmd::RequestUserList), {}));
    if (!reply)
        return;
    // Nobody is ticked until the user says so: a refresh never picks recipients.
    for (const QString& address : OtherAddresses(*reply, labAddress->text())) {
        auto* item = new QListWidgetItem(address, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void frmMessenger::MessageSend()
{
    lm::ProcScope scope("MESSENGER.FRM", "MessageSend");
    // The request's fields are the computer name, then the message, then one address for each
    // ticked entry.
    QStringList fields = {labName->text(), txtOut->text()};
    bool anyone = false;
    for (int i = 0; i < lstUsers->count(); ++i) {
        if (lstUsers->item(i)->checkState() == Qt::Checked) {
            fields << lstUsers->item(i)->text();
            anyone = true;
        }
    }
    if (!anyone) {
        lm::MsgBox(QStringLiteral("You must indicate who the message should be sent to by checking the boxes in the "
                                  "user list!"),
                   lm::vbExclamation, QStringLiteral("Notice"));
        return;
    }
    std::optional<QString> reply;
    {
        lm::Hourglass wait;
        reply = Ask(BuildRequest(QLatin1String(proto::cmd::Chat_Send), fields));
    }
    // An empty optional never equals ReplyDone, so a failed send shows no confirmation.
    if (reply == QLatin1String(proto::ReplyDone))
        lm::MsgBox(QStringLiteral("Message Sent!"), lm::vbInformation, QStringLiteral("Done"));
}

void frmMessenger::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmMessenger")); });
}
