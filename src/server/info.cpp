/*
 * Builds the server's information window, a small tool window that stays on top and shows the
 * address, port, logged-on count and code set in a read-only green-on-black box, plus the version
 * line and two lamps. The constructor sets the server's InfoShown flag, so the server emits its
 * lamp signals only while this window exists. The destructor clears that flag again. Showing the
 * window centres it, fills the text at once and starts a 100 ms timer that keeps calling
 * UpdateInfo.
 */
#include "server/info.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "platform/appversion.h"
#include "platform/formkit.h"
#include "server/lmserver.h"
#include "server/modlms.h"

namespace lmserver {

// An empty address is shown as "Unavailable". Lines are joined by CR LF, with no break after the
// code set.
QString InfoText(const QString& address, int port, int loggedOn, const QString& codeSet)
{
    const QString br = QStringLiteral("\r\n");
    return QStringLiteral("IP Address: \t") + (address.isEmpty() ? QStringLiteral("Unavailable") : address) + br
           + QStringLiteral("Local Port:\t") + QString::number(port) + br
           + QStringLiteral("Logged-on:\t") + QString::number(loggedOn) + br
           + QStringLiteral("Code Set:\t") + codeSet;
}

QString VersionText(int major, int minor, int revision)
{
    // Minor is zero-padded to two digits and revision to three, so 1, 5, 12 gives "1.05.012".
    // Wider values are padded, never cut.
    return QStringLiteral("%1.%2.%3")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision, 3, 10, QLatin1Char('0'));
}

frmInfo::frmInfo(frmLMServer& server, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_server(server)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("LOTMARK Information Server"));
    // Closing through OK deletes the window, so the destructor runs and the server stops emitting
    // lamp signals.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(291, 150); // 4365 x 2250 twips

    LM_NEW(txtInfo, this);
    txtInfo->setReadOnly(true);
    txtInfo->setStyleSheet(QStringLiteral("background: black; color: #00ff00;"));
    txtInfo->setFont(QFont(QStringLiteral("Arial"), 10));
    txtInfo->setGeometry(56, 8, 226, 78);

    LM_NEW(Image1, this);
    Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    Image1->setGeometry(10, 10, 32, 32);

    LM_NEW(Label1, this);
    Label1->setFrameShape(QFrame::VLine);
    Label1->setGeometry(49, 8, 2, 130);

    LM_NEW(labConnect, this);
    labConnect->setFrameShape(QFrame::Box);
    labConnect->setGeometry(12, 60, 10, 10);
    LM_NEW(labTrans, this);
    labTrans->setFrameShape(QFrame::Box);
    labTrans->setGeometry(28, 60, 10, 10);
    // Both lamps start red until the server emits a signal.
    Lamp(labConnect, false);
    Lamp(labTrans, false);

    LM_NEW(labVer, this);
    labVer->setAlignment(Qt::AlignCenter);
    labVer->setGeometry(56, 92, 226, 16);

    LM_NEW(OKButton, QStringLiteral("&OK"), this);
    OKButton->setGeometry(130, 114, 80, 26);
    connect(OKButton, &QPushButton::clicked, this, &QWidget::close);

    LM_NEW(Timer1, this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &frmInfo::UpdateInfo);

    connect(&m_server, &frmLMServer::connectLamp, this, [this](bool g) { Lamp(labConnect, g); });
    connect(&m_server, &frmLMServer::transLamp, this, [this](bool g) { Lamp(labTrans, g); });
    m_server.InfoShown = true;
}

frmInfo::~frmInfo()
{
    m_server.InfoShown = false;
}

void frmInfo::Lamp(QLabel* lamp, bool green)
{
    lamp->setStyleSheet(green ? QStringLiteral("background: #00c000;") : QStringLiteral("background: #e00000;"));
    // The "lamp" property keeps the colour as plain text, readable without parsing the style
    // sheet.
    lamp->setProperty("lamp", green ? QStringLiteral("green") : QStringLiteral("red"));
}

void frmInfo::showEvent(QShowEvent* e)
{
    // With no primary screen the window keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QWidget::showEvent(e);
    // Filled now rather than after the first 100 ms tick.
    UpdateInfo();
    Timer1->start();
}

void frmInfo::UpdateInfo()
{
    const lm::AppVersion v = lm::appVersion();
    // CurrentUsers runs Check_Connections, which may emit connectLamp, so each tick also refreshes
    // the connection lamp.
    const QString text = InfoText(m_server.LocalIP(), m_server.LocalPort(), m_server.CurrentUsers(), CodeSetLetter());
    labVer->setText(QStringLiteral("Version ") + VersionText(v.major, v.minor, v.revision));
    // An unchanged text is not written again, so the box does not flicker.
    if (m_shown != text) {
        m_shown = text;
        txtInfo->setPlainText(text);
    }
}

} // namespace lmserver
