/*
 * frmSvrMsg shows the pending server message stored under "Server Message" in the Settings
 * section, or, when none is pending, the one under "Last Server Message". The text can be printed
 * whole or, when some of it is selected, just the selection. Closing the viewer moves whatever the
 * box then holds into "Last Server Message" and empties the pending one.
 */
#include "shell/svrmsg.h"

#include "core/lmbas.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "platform/report/engine.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

using namespace lmbas;

namespace {

QString setting(const char* key)
{
    return lm::GetSetting(AppName, QStringLiteral("Settings"), QString::fromLatin1(key));
}

} // namespace

frmSvrMsg::frmSvrMsg()
{
    setObjectName(QStringLiteral("frmSvrMsg"));
    setWindowTitle(QStringLiteral("Message from Server"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    LM_NEW(SSPanel1, QStringLiteral("Message from Server"), this)->setAlignment(Qt::AlignCenter);
    SSPanel1->setFrameShape(QFrame::Panel);
    SSPanel1->setFrameShadow(QFrame::Raised);
    QFont bold = SSPanel1->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    SSPanel1->setFont(bold);
    LM_NEW(rtbMessage, this)->setAcceptRichText(false);
    LM_NEW(cmdPrint, QStringLiteral("&Print Message"), this)->setAutoDefault(false);
    LM_NEW(SSCommand1, QStringLiteral("&OK"), this)->setDefault(true);
    lm::VBox(this, {SSPanel1, {rtbMessage, 1}, lm::ButtonRow({cmdPrint, SSCommand1})});
    resize(520, 360);

    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { lm::Unload(this); });

    lm::ProcScope scope("SVRMSG.FRM", "Form_Load");
    lm::Trap([this] {
        rtbMessage->clear();
        const QString pending = setting("Server Message");
        if (!pending.isEmpty())
            rtbMessage->setPlainText(pending);
        // The last message is shown only when the pending one leaves the box empty.
        if (rtbMessage->toPlainText().isEmpty())
            rtbMessage->setPlainText(setting("Last Server Message"));
    });
}

void frmSvrMsg::cmdPrint_Click()
{
    lm::ProcScope scope("SVRMSG.FRM", "cmdPrint_Click");
    // Qt's selectedText() marks line breaks with U+2029; they become newlines so the printout
    // keeps its lines.
    const QString selected = rtbMessage->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    lm::PrintChoice ask;
    // The selection choice is offered only when something is selected.
    ask.allowSelection = !selected.isEmpty();
    const auto choice = lm::prompter().print(ask, QString());
    // No choice means the print was cancelled.
    if (!choice)
        return;
    const QString text = choice->selectionOnly && !selected.isEmpty() ? selected : rtbMessage->toPlainText();
    lm::Trap([&] { lm::report::PrintText(text, *choice, windowTitle()); });
}

void frmSvrMsg::formUnload()
{
    // Shown once: the frame no longer opens the viewer for the same message.
    lm::Trap([this] {
        // The box is not made read-only, so any edit made in it is what gets kept as the last
        // message.
        lm::SaveSetting(AppName, QStringLiteral("Settings"), QStringLiteral("Last Server Message"),
                        rtbMessage->toPlainText());
        lm::SaveSetting(AppName, QStringLiteral("Settings"), QStringLiteral("Server Message"), QString());
    });
}
