/*
 * The support-ticket dialog. Its four boxes (description, contact, phone, e-mail) are reached by
 * index through Text and SetText. They are filled from the Options settings at each showing and
 * saved at unload. The dealer's name, and the phone when none is stored, come from frmInfo. Submit
 * needs all four boxes filled, then passes them to frmTcp's SubmitTicket and writes back the
 * description if that call changed it. The red not-sent label shows whenever the description is
 * not blank.
 */
#include "shell/email.h"

#include "core/contextids.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "shell/tcp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace lmbas;

namespace {

// Settings keys in the order of the txtMsg indices 0 to 3.
const char* const kKeys[] = {"Support MSG", "Support Contact", "Support Phone", "Support EMail"};

} // namespace

frmEmail::frmEmail()
{
    setObjectName(QStringLiteral("frmEmail"));
    setWindowTitle(QStringLiteral("Support Ticket"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LM_NEW(labHeader, QStringLiteral("Fill out the support form below and click the 'Submit' button to send the Support "
                                     "Ticket directly to our support group.  NOTE: You must have an active Internet "
                                     "connection for this feature to work."),
           this)
        ->setWordWrap(true);
    LM_NEW(labDlr, this)->setFrameShape(QFrame::Panel);
    labDlr->setFrameShadow(QFrame::Sunken);
    auto* description = new QPlainTextEdit(this);
    description->setTabChangesFocus(true);
    // Only index 0 is a multi-line box; Text and SetText choose by the widget's type.
    txtMsg.adopt(0, description);
    for (int i = 1; i <= 3; ++i)
        txtMsg.adopt(i, new QLineEdit(this));
    LM_NEW(labNotSent, QStringLiteral("<< This message has not been sent yet! >>"), this);
    QPalette red = labNotSent->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    labNotSent->setPalette(red);
    LM_NEW(cmdSubmit, QStringLiteral("&Submit"), this);
    LM_NEW(cmdDone, QStringLiteral("&Done"), this);
    LM_NEW(cmdHelp, QStringLiteral("&Help"), this);
    // No button becomes the default on focus, so Enter in a box is left to the entry rules below.
    for (QPushButton* b : {cmdSubmit, cmdDone, cmdHelp})
        b->setAutoDefault(false);

    lm::VBox(this, {labHeader,
                    lm::LabelledRows(nullptr, {{"Message From", labDlr},
                                               {"Detailed Description of Problem", txtMsg(0)},
                                               {"Contact Person", txtMsg(1)},
                                               {"Phone Number", txtMsg(2)},
                                               {"Email Address", txtMsg(3)}}),
                    labNotSent, lm::ButtonRow({cmdSubmit, cmdDone, cmdHelp})});
    resize(560, 420);

    // Contact and phone: capitals, Enter to the next box. The description and
    // the e-mail address take their keys as typed.
    rules_ = new lm::EntryRules(this);
    rules_->keys({txtMsg(1), txtMsg(2)}, lm::KeyRule::Upper)
        .enterMoves(lm::EnterOrder::inOrder({txtMsg(0), txtMsg(1), txtMsg(2), txtMsg(3)}).whenNone(txtMsg(2)))
        .exclude(txtMsg(0))
        .exclude(txtMsg(3));

    connect(cmdSubmit, &QPushButton::clicked, this, [this] { cmdSubmit_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] {
        lm::ProcScope scope("EMAIL.FRM", "cmdHelp_Click");
        lm::Trap([] { ContextIDs::Help_Context(help::CommonQuestions); });
    });
    // Keeps the not-sent label in step with every edit of the description.
    connect(qobject_cast<QPlainTextEdit*>(txtMsg(0)), &QPlainTextEdit::textChanged, this, [this] { showNotSent(); });

    lm::Skip([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmEmail")); });
}

QString frmEmail::Text(int index) const
{
    // An index with no box of either type reads as empty.
    if (auto* box = qobject_cast<QPlainTextEdit*>(txtMsg(index)))
        return box->toPlainText();
    if (auto* line = qobject_cast<QLineEdit*>(txtMsg(index)))
        return line->text();
    return {};
}

void frmEmail::SetText(int index, const QString& text)
{
    if (auto* box = qobject_cast<QPlainTextEdit*>(txtMsg(index)))
        box->setPlainText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(txtMsg(index)))
        line->setText(text);
}

QString frmEmail::PhoneText(const QString& stored)
{
    const QString t = stored.trimmed();
    // Only exactly ten digits after trimming are grouped: " 4175550100 " gives "417-555-0100".
    // Anything else comes back as stored, spaces included.
    static const QRegularExpression tenDigits(QStringLiteral("^\\d{10}$"));
    if (!tenDigits.match(t).hasMatch())
        return stored;
    return t.left(3) + QLatin1Char('-') + t.mid(3, 3) + QLatin1Char('-') + t.mid(6);
}

// Runs at every showing, so the boxes are reloaded from the settings each time the dialog appears.
void frmEmail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lm::ProcScope scope("EMAIL.FRM", "Form_Activate");
    lm::Trap([this] { Chk_ShutOffTips(this); });
    // Read before Get_Settings, as the fallback for a blank stored phone.
    const QString phone = lm::Form<frmInfo>()->txtDlrPhone->text();
    lm::Trap([this] { labDlr->setText(lm::Form<frmInfo>()->txtDlrName->text()); });
    lm::Trap([this] { Get_Settings(); });
    // A blank stored phone takes the dealer's phone from frmInfo, grouped when it is ten digits.
    if (Text(2).trimmed().isEmpty())
        SetText(2, PhoneText(phone));
    showNotSent();
    if (Text(2).trimmed().isEmpty())
        SetText(2, phone);
    txtMsg(0)->setFocus();
}

void frmEmail::showNotSent()
{
    labNotSent->setVisible(!Text(0).trimmed().isEmpty());
}

void frmEmail::Get_Settings()
{
    for (int i = 0; i <= 3; ++i)
        SetText(i, lm::GetSetting(AppName, QStringLiteral("Options"), QString::fromLatin1(kKeys[i])));
}

void frmEmail::Save_Settings()
{
    for (int i = 0; i <= 3; ++i)
        lm::SaveSetting(AppName, QStringLiteral("Options"), QString::fromLatin1(kKeys[i]), Text(i));
}

void frmEmail::cmdSubmit_Click()
{
    lm::ProcScope scope("EMAIL.FRM", "cmdSubmit_Click");
    int blank = -1;
    // The last blank box is kept, so with contact and e-mail both empty the focus goes to e-mail.
    for (int i = 0; i <= 3; ++i) {
        if (Text(i).trimmed().isEmpty())
            blank = i;
    }
    if (blank >= 0) {
        lm::MsgBox(QStringLiteral("Please fill in all the fields!"), lm::vbExclamation, QStringLiteral("Attention"));
        txtMsg(blank)->setFocus();
        return;
    }
    QString description = Text(0);
    // The order here is description, phone, contact, e-mail, not the boxes' order; the local
    // description may come back changed and is then put in the box.
    lm::Trap([&] { lm::Form<frmTcp>()->SubmitTicket(description, Text(2), Text(1), Text(3)); });
    if (description != Text(0))
        SetText(0, description);
    // Refreshes the label, since the description may have just been replaced.
    showNotSent();
}

void frmEmail::cmdDone_Click()
{
    lm::ProcScope scope("EMAIL.FRM", "cmdDone_Click");
    // The offer to send is made only for a non-blank description; the form unloads whatever the
    // answer.
    if (!Text(0).trimmed().isEmpty()
        && lm::MsgBox(QStringLiteral("You have an unsent message!  Do you wish to send this message before exiting?"),
                      lm::vbQuestion | lm::vbYesNo, QStringLiteral("Pending Message"))
            == lm::vbYes)
        cmdSubmit_Click();
    lm::Unload(this);
}

void frmEmail::formUnload()
{
    // An unsent description stays for the next opening; a sent one is stored empty.
    lm::Trap([this] { Save_Settings(); });
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmEmail")); });
}
