#include "shell/terminate.h"

#include "core/lmbas.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>

#include <algorithm>

using namespace lmbas;

frmTerminate::frmTerminate()
{
    setObjectName(QStringLiteral("frmTerminate"));
    setWindowTitle(QStringLiteral("Server Connection Lost"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    QLabel* lblMessage;
    LM_NEW(lblMessage, MessageText(), this)->setWordWrap(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(12);
    lblMessage->setFont(f);
    lm::HBox(this, {{icon, 0, Qt::AlignTop}, {lblMessage, 1}});
    // Larger fonts than the usual ones wrap the text onto more lines.
    resize(445, std::max(100, heightForWidth(445)));

    lm::ProcScope scope("TERMINATE.FRM", "Form_Load");
    // Every other screen goes, last loaded first; the frame stays behind.
    const QList<QWidget*> forms = lm::LoadedForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        QWidget* form = *it;
        if (!form || form == this || form->objectName() == QLatin1String("mdiLM"))
            continue;
        lm::Trap([form] { lm::Unload(form); });
    }
    lm::Trap([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmTerminate")); });
}

QString frmTerminate::MessageText()
{
    return QStringLiteral("This LOTMARK session is being terminated because connection to the server was lost!  "
                          "Make sure LMServer is running on the host machine and that the network connection "
                          "is available!");
}

void frmTerminate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, &frmTerminate::Form_Activate);
    }
}

void frmTerminate::Form_Activate()
{
    lm::ProcScope scope("TERMINATE.FRM", "Form_Activate");
    // Events run during the wait, but nothing can stop the ending.
    lm::WaitWithEvents(8.0);
    lm::Unload(this);
    EndProgram(); // at once: nothing is saved on this path
}

void frmTerminate::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmTerminate")); });
}

void frmTerminate::closeEvent(QCloseEvent* event)
{
    event->ignore(); // no way to close it but the countdown
}

void frmTerminate::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
