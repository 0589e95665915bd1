#pragma once
// The server program's own small window, for a desktop without a system
// tray: it carries the tray's menu (Stop Service, Change Port, Information)
// in its menu bar and sits minimised, so the server can still be reached.

#include <QMainWindow>

namespace lmserver {

class ServerMenu;

class frmServerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit frmServerWindow(ServerMenu& menu, QWidget* parent = nullptr);

protected:
    // Closing the window is stopping the server: nothing else would reach it.
    void closeEvent(QCloseEvent* event) override;

private:
    ServerMenu& m_menu;
};

} // namespace lmserver
