/*
 * Builds the account dialog bound to the single KPX_Server row and switches it between its
 * new-account and existing-account wording. The constructor binds eight text boxes by field name
 * to Data1, inserts the row when the table is empty, and points Data1 at it. showMode then chooses
 * the wording from the corporate ID. Submit checks the seven editable boxes through FirstMissing,
 * saves the row, and passes the fields and the corporate ID box to frmTcp's SetupAccount. The
 * corporate ID box is read-only and changes only through the warned prompt the event filter opens.
 */
#include "shell/setup.h"

#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/prompter.h"
#include "shell/tcp.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

using namespace lmbas;

frmSetup::frmSetup()
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    LM_NEW(Data1, this);

    LM_NEW(panHeader, this)->setWordWrap(true);
    panHeader->setFrameShape(QFrame::Panel);
    panHeader->setFrameShadow(QFrame::Sunken);
    // Each box is paired with the KPX_Server field it binds to; names below follows the same
    // order, and the loop's 8 matches both arrays.
    const std::pair<lm::BoundTextBox**, const char*> boxes[] = {
        {&txtName, "UserName"}, {&txtAddress, "Address"}, {&txtCity, "City"}, {&txtState, "State"},
        {&txtZip, "Zip Code"},  {&txtPhone, "Phone"},     {&txtContact, "Contact"}, {&txtCorpID, "CorpID"}};
    const char* const names[] = {"txtName", "txtAddress", "txtCity", "txtState",
                                 "txtZip",  "txtPhone",   "txtContact", "txtCorpID"};
    for (int i = 0; i < 8; ++i) {
        *boxes[i].first = lm::Named(new lm::BoundTextBox(this), names[i]);
        (*boxes[i].first)->setDataSource(Data1, QString::fromLatin1(boxes[i].second));
    }
    txtCorpID->setReadOnly(true);
    // The filter turns every focus-in on this box into the warning prompt.
    txtCorpID->installEventFilter(this);
    LM_NEW(cmdSubmit, QStringLiteral("&Submit"), this)->setAutoDefault(false);
    LM_NEW(Command1, QStringLiteral("&I don't have Internet Access in this PC"), this)->setAutoDefault(false);

    lm::VBox(this, {panHeader,
                    lm::LabelledRows(nullptr, {{"Company Name", txtName},
                                               {"Address", txtAddress},
                                               {"City", txtCity},
                                               {"State", txtState},
                                               {"Zip Code", txtZip},
                                               {"Phone   (example: 555-555-5555)", txtPhone},
                                               {"Contact Person", txtContact},
                                               {"Corporate ID", txtCorpID}}),
                    lm::ButtonRow({cmdSubmit, Command1})});
    resize(520, 400);

    rules_ = new lm::EntryRules(this);
    // Enter walks the seven editable boxes in order; the corporate ID box is left out of the
    // sequence.
    rules_->capitals().enterMoves(lm::EnterOrder::inOrder({txtName, txtAddress, txtCity, txtState, txtZip, txtPhone,
                                                           txtContact})
                                      .skipUnavailable());
    // The name goes to the service as it is typed; an apostrophe never gets there.
    connect(txtName, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.contains(QLatin1Char('\'')))
            return;
        // Typing an apostrophe after "O" gives "O'" with the cursor at 2; removing it leaves "O"
        // with the cursor at 1, and qMax keeps it from going negative.
        const int at = txtName->cursorPosition();
        txtName->setText(QString(text).remove(QLatin1Char('\'')));
        txtName->setCursorPosition(qMax(0, at - 1));
    });
    // Any change, including a loaded row or a prompted ID, switches the wording at once.
    connect(txtCorpID, &QLineEdit::textChanged, this, [this] { showMode(); });
    connect(cmdSubmit, &QPushButton::clicked, this, [this] { cmdSubmit_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    lm::ProcScope scope("SETUP.FRM", "Form_Load");
    ReturnCode = 0;
    // An error here is handled by Trap, and the dialog still opens, with showMode choosing from
    // whatever the box holds.
    lm::Trap([this] {
        lm::DatabasePtr db = lm::Database::open(MainDBPath);
        // The account row exists from the first opening, even if the screen is closed at once.
        if (db->scalar(QStringLiteral("Select Count(*) From [KPX_Server]")).toInt() == 0)
            db->execute(QStringLiteral("Insert Into [KPX_Server] ([CorpID]) Values ('0')"));
        Data1->setDatabase(db);
        Data1->setRecordSource(QStringLiteral("KPX_Server"));
        Data1->Refresh();
    });
    showMode();
}

void frmSetup::showMode()
{
    // The inserted "0" counts as no account yet, while "0000012345" switches the button to Done.
    if (lm::Val(txtCorpID->text()) != 0) {
        cmdSubmit->setText(QStringLiteral("&Done"));
        panHeader->setText(QStringLiteral("The accuracy of the information below is important so our Server can "
                                          "identify your account when transmitting data."));
        setWindowTitle(QStringLiteral("Account Setup"));
    } else {
        cmdSubmit->setText(QStringLiteral("&Submit"));
        panHeader->setText(QStringLiteral(
            "Before transmitting data to our Server, you must supply some information so the Server can create your "
            "new account.  Please log-on to your Internet service, fill in all of the fields below and click the "
            "\"Submit\" button..."));
        setWindowTitle(QStringLiteral("New Account Setup"));
    }
}

frmSetup::Missing frmSetup::FirstMissing(const QStringList& t)
{
    const char* const questions[] = {"Please enter your Company Name?", "Please enter your Address?",
                                     "Please enter your City?",          "Please enter your State?",
                                     "Please enter your Zip Code?",
                                     "Please enter your Phone Number (example: 555-555-5555)?",
                                     "Please enter the name of your Contact Person?"};
    for (int i = 0; i < 7; ++i) {
        // Index 5, the phone, must be exactly 12 characters, as in "555-555-5555". The others fail
        // only when blank after trimming, and a shorter list fails at its first absent index.
        const bool fails = i == 5 ? t.value(i).size() != 12 : t.value(i).trimmed().isEmpty();
        if (fails)
            return {QString::fromLatin1(questions[i]), i};
    }
    // The default has box -1, which the caller reads as all passed.
    return {};
}

void frmSetup::cmdSubmit_Click()
{
    lm::ProcScope scope("SETUP.FRM", "cmdSubmit_Click");
    // The button's text tells the mode; Done only unloads, and formUnload saves any change.
    if (cmdSubmit->text() == QLatin1String("&Done")) {
        lm::Unload(this);
        return;
    }
    lm::BoundTextBox* const order[] = {txtName, txtAddress, txtCity, txtState, txtZip, txtPhone, txtContact};
    QStringList texts;
    for (auto* box : order)
        texts << box->text();
    const Missing missing = FirstMissing(texts);
    if (missing.box >= 0) {
        lm::MsgBox(QStringLiteral("All fields must be filled in!\r\r") + missing.question, lm::vbExclamation,
                   QStringLiteral("Missing Data"));
        // missing.box indexes the same order the texts were read in, so focus lands on the failing
        // box.
        order[missing.box]->setFocus();
        return;
    }
    // Saved first: the service's user name is read back from the row.
    if (!lm::Trap([this] { Data1->UpdateRecord(); }))
        return;
    lm::Trap([this] {
        lm::Form<frmTcp>()->SetupAccount(txtAddress->text(), txtCity->text(), txtState->text(), txtZip->text(),
                                         txtPhone->text(), txtContact->text(), txtCorpID);
    });
}

void frmSetup::Command1_Click()
{
    lm::MsgBox(QStringLiteral("To setup your account over the phone, simply contact ") + MyDistributor()
                   + QStringLiteral(" at ") + MyDistributorPhone(),
               lm::vbInformation, QStringLiteral("Account Setup"));
}

void frmSetup::txtCorpID_GotFocus()
{
    lm::ProcScope scope("SETUP.FRM", "txtCorpID_GotFocus");
    const QString answer = lm::prompter().inputBox(
        QStringLiteral("DO NOT CHANGE THIS NUMBER WITHOUT INSTRUCTIONS FROM ") + MyDistributor().toUpper()
            + QStringLiteral("!\r\rThe Corporate ID Number must be assigned by our server or you will not be able to "
                             "Transmit!"),
        QStringLiteral("WARNING"), txtCorpID->text());
    // A blank answer or a cancel keeps the ID. Otherwise "123" becomes "0000000123".
    if (!answer.trimmed().isEmpty())
        txtCorpID->setText(lm::Format(lm::Val(answer), QStringLiteral("0000000000")));
}

bool frmSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCorpID && event->type() == QEvent::FocusIn) {
        // The warning takes the focus; it comes back to the button, not the box, or it would ask again.
        cmdSubmit->setFocus();
        txtCorpID_GotFocus();
        // Returning true consumes the focus-in, so the box never keeps the focus.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSetup::formUnload()
{
    // The row keeps what the screen shows, a corporate ID the service gave included.
    lm::Trap([this] {
        // Saves only when a row is current and a box differs from it; an unchanged row is not
        // written.
        if (Data1->hasCurrentRow() && Data1->anyChanged())
            Data1->UpdateRecord();
    });
}
