#include "server/tray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

#include "platform/formkit.h"
#include "platform/prompter.h"
#include "server/info.h"
#include "server/lmserver.h"
#include "server/modlms.h"
#include "server/serverwindow.h"

namespace lmserver {

ServerMenu::ServerMenu(frmLMServer& server, QObject* parent) : QObject(parent), m_server(server)
{
    m_menu = lm::Named(new QMenu(QStringLiteral("Menu")), "mnuMenu");
    lm::Named(m_menu->addAction(QStringLiteral("&Stop Service"), this, &ServerMenu::mnuStop_Click), "mnuStop");
    lm::Named(m_menu->addAction(QStringLiteral("&Change Port"), this, &ServerMenu::mnuPort_Click), "mnuPort");
    lm::Named(m_menu->addSeparator(), "bar1");
    lm::Named(m_menu->addAction(QStringLiteral("&Information"), this, &ServerMenu::mnuIP_Click), "mnuIP");
}

ServerMenu::~ServerMenu()
{
    if (m_info)
        delete m_info.data();
    // The window holds the menu in its bar: it goes first.
    if (m_window)
        delete m_window.data();
    delete m_menu;
}

bool ServerMenu::ShowTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_tray = new QSystemTrayIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon), this);
    m_tray->setToolTip(QStringLiteral("LOTMARK - Server"));
    // The context menu opens on a right click; other clicks do nothing.
    m_tray->setContextMenu(m_menu);
    m_tray->show();
    return true;
}

void ServerMenu::Show()
{
    if (ShowTray())
        return;
    if (!m_window)
        m_window = new frmServerWindow(*this);
    m_window->showMinimized();
}

void ServerMenu::mnuStop_Click()
{
    // While the Information window is open, its update rebuilds the list of
    // workstations every 100 ms and shows the count after "Logged-on:": the
    // warning counts the same way, so both name one number. Closed, the list
    // is taken as last rebuilt.
    int n = 0;
    if (m_server.InfoShown) {
        n = m_server.CurrentUsers();
    } else {
        n = static_cast<int>(m_server.lstIPs().size()) - 1;
        if (m_server.DDELinked())
            ++n;
    }
    if (n > 0) {
        const QString text = QStringLiteral("Warning!  ") + QString::number(n)
                             + (n == 1 ? QStringLiteral(" user is currently logged on to LOTMARK.  The session will be terminated!")
                                       : QStringLiteral(" users are currently logged on to LOTMARK. All sessions will be terminated!"))
                             + QStringLiteral("\r\rStop service anyway?");
        if (lm::MsgBox(text, lm::vbCritical | lm::vbYesNo, QStringLiteral("STOP SERVICE TO LOTMARK?")) != lm::vbYes)
            return;
    }
    // Known before anyone hears of it: ending the program closes the
    // server's window, whose close is this command again.
    m_stopping = true;
    emit stopRequested();
}

void ServerMenu::mnuPort_Click()
{
    if (m_server.CurrentUsers() > 1) {
        lm::MsgBox(QStringLiteral("All users must exit LOTMARK before you can change the Listening Port!"));
        return;
    }
    const QString answer = lm::InputBox(
        QStringLiteral("WARNING!  You should not change this setting unless instructed by an authorized support agent!\r\rEnter New Listening Port?"),
        QStringLiteral("Port Change"), QString::number(m_server.LocalPort()));
    // The numeric value of the answer: its leading digits.
    qsizetype n = 0;
    const QString t = answer.trimmed();
    while (n < t.size() && t.at(n).isDigit())
        ++n;
    const qint64 port = n > 9 ? -1 : t.left(n).toLongLong();
    if (n == 0 || port == 0)
        return;
    const QString failed = QStringLiteral("The Listening Port could not be changed to ") + answer + QStringLiteral(": ");
    const QString still = m_server.LocalPort() > 0
                              ? QStringLiteral("  LMServer still listens on port %1.").arg(m_server.LocalPort())
                              : QStringLiteral("  LMServer listens on no port.");
    if (port < 1 || port > 65535) {
        lm::MsgBox(failed + QStringLiteral("a port is a number from 1 to 65535.") + still, lm::vbExclamation,
                   QStringLiteral("Port Change"));
        return;
    }
    // The listener in use stays until the new port listens.
    QString why;
    if (!m_server.Listen(static_cast<quint16>(port), &why)) {
        lm::MsgBox(failed + why + QStringLiteral(".") + still, lm::vbExclamation, QStringLiteral("Port Change"));
        return;
    }
    SaveServerSetting(QStringLiteral("Port"), answer);
    QCoreApplication::processEvents();
    lm::MsgBox(QStringLiteral("The Listening Port has been changed to ") + answer + QStringLiteral("."), lm::vbInformation,
               QStringLiteral("Port Changed"));
}

void ServerMenu::mnuIP_Click()
{
    if (!m_info)
        m_info = new frmInfo(m_server);
    m_info->show();
    m_info->raise();
    m_info->activateWindow();
}

} // namespace lmserver
