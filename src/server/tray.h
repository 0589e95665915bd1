#pragma once
// The tray icon and its menu: Stop Service, Change Port, Information. The
// commands work without a tray too, so they can run on a headless host.

#include <QObject>
#include <QPointer>

#include "server/info.h"

class QMenu;
class QSystemTrayIcon;

namespace lmserver {

class frmLMServer;

class ServerMenu : public QObject {
    Q_OBJECT
public:
    explicit ServerMenu(frmLMServer& server, QObject* parent = nullptr);
    ~ServerMenu() override;

    // Shows the tray icon when the desktop has a system tray.
    bool ShowTray();
    // The tray icon, or where the desktop has no tray, the server's own
    // window, minimised.
    void Show();
    QWidget* window() const { return m_window; }

    // Asks when users are logged on; emits stopRequested when the server
    // should end.
    void mnuStop_Click();
    void mnuPort_Click();
    void mnuIP_Click();

    QMenu* mnuMenu() const { return m_menu; }
    // Whether Stop Service has been answered: the server is ending.
    bool stopping() const { return m_stopping; }
    frmInfo* info() const { return m_info; }

signals:
    void stopRequested();

private:
    frmLMServer& m_server;
    QMenu* m_menu;
    QSystemTrayIcon* m_tray = nullptr;
    QPointer<frmInfo> m_info;
    QPointer<QWidget> m_window;
    bool m_stopping = false;
};

} // namespace lmserver
