// System messages the user may switch off, and web links.
#include "core/lmbas.h"
#include "core/dialog.h"

#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "platform/urlopener.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace lmbas {

// Unknown numbers give an empty text, so the dialog then shows a blank message.
QString SystemMessageText(int messageNumber)
{
    switch (messageNumber) {
    case 1:
        return QStringLiteral("LOTMARK has been minimized to your Task Bar.");
    case 2:
        return QStringLiteral("To use this feature you must have Internet access on this PC.  If you use AOL "
                              "(America On Line), you must log on to your service before proceeding!");
    default:
        return QString();
    }
}

void Show_SystemMsg(int messageNumber, int cancelVisible)
{
    lm::ProcScope scope("LMBAS.BAS", "Show_SystemMsg");
    // The key is the message number as text, e.g. "2", under the Messages section of the settings.
    const QString key = QString::number(messageNumber).trimmed();
    // When the setting can't be read, the message is not shown and nothing is saved.
    if (!lm::Trap([&] {
            DontShowAgain =
                lm::CInt(lm::Val(lm::GetSetting(AppName, QStringLiteral("Messages"), key, QStringLiteral("0"))));
        }))
        return;
    if (DontShowAgain == 1)
        return;
    {
        // A new dialog each time, so the box starts clear.
        Dialog dialog;
        // Any non-zero cancelVisible shows the Cancel button.
        dialog.cmdCancel->setVisible(cancelVisible != 0);
        dialog.panMSG->setText(SystemMessageText(messageNumber));
        if (QScreen* screen = QGuiApplication::primaryScreen())
            dialog.move(screen->geometry().center() - dialog.rect().center());
        dialog.exec();
    }
    // Stores whatever DontShowAgain holds once the dialog has closed, so a value set while the
    // dialog was open is kept for the next call.
    lm::Trap([&] {
        lm::SaveSetting(AppName, QStringLiteral("Messages"), key, QString::number(DontShowAgain));
    });
}

void GoToWebSite(const QString& address)
{
    lm::ProcScope scope("LMBAS.BAS", "GoToWebSite");
    Show_SystemMsg(2, -1);
    // A ReturnCode of -500 after the notice stops the link from opening and is reset to 0, so it
    // does not carry over into the next check.
    if (ReturnCode == -500) {
        ReturnCode = 0;
        return;
    }
    if (address.isEmpty())
        return;
    // Only web addresses are handed to the browser.
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    // Handed on encoded: a decoded blank in the query would make the address invalid.
    if (!web || !lm::OpenUrl(url.toString(QUrl::FullyEncoded)))
        lm::MsgBox(QStringLiteral("Unable to access the Internet, please check your connection properties and retry!"),
                   lm::vbExclamation, QStringLiteral("Internet connection error"));
}

} // namespace lmbas
