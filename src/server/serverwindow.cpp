/*
 * Builds the minimised fallback window that carries the ServerMenu's menu in its menu bar. A close
 * of that window becomes the Stop Service command, and the window stays open when the user
 * declines.
 */
#include "server/serverwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>

#include "server/tray.h"

namespace lmserver {

frmServerWindow::frmServerWindow(ServerMenu& menu, QWidget* parent) : QMainWindow(parent), m_menu(menu)
{
    setObjectName(QStringLiteral("frmServerWindow"));
    setWindowTitle(QStringLiteral("LOTMARK - Server"));
    setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    menuBar()->addMenu(menu.mnuMenu());
    auto* text = new QLabel(QStringLiteral("LMServer is running. Its Menu stops it, changes its listening port and "
                                           "shows its information."),
                            this);
    text->setWordWrap(true);
    text->setMargin(8);
    setCentralWidget(text);
    resize(320, 100);
}

void frmServerWindow::closeEvent(QCloseEvent* event)
{
    // Skipped once stopping is set: quitting the program closes this window as well, and asking
    // again then would repeat the warning.
    if (!m_menu.stopping())
        m_menu.mnuStop_Click(); // asks while users are logged on
    if (m_menu.stopping())
        event->accept();
    else
        event->ignore();
}

} // namespace lmserver
