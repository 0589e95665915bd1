/*
 * Builds the log-on dialog and pre-fills the user name from the saved last user and the employee
 * list. OK checks the password through UserPassword: first as typed, then, if it is longer than
 * PasswordLength, cut to that length. On acceptance it sets the access rights, stores the last
 * user and sets LoggedIn and SecurityOn to -1. Cancel, or closing the dialog, leaves LoggedIn at
 * 0. Usage is logged IN at load and OUT at unload.
 */
#include "shell/login.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "shell/mainmenu.h"
#include "shell/shareddata.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace lmbas;

namespace {
// OWNER and DEVELOPER get this rights string after acceptance, in place of whatever the server
// returned.
const QString kAllRights = QStringLiteral("111111111111110");
}

frmLogin::frmLogin()
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    LM_NEW(lblRequired, QStringLiteral("PASSWORD REQUIRED"), this)->setAlignment(Qt::AlignCenter);
    QFont f = lblRequired->font();
    f.setBold(true);
    f.setUnderline(true);
    lblRequired->setFont(f);
    // The form's own eventFilter watches the label, so a mouse release on it acts as a click.
    lblRequired->installEventFilter(this);
    LM_NEW(cboUserName, this)->setEditable(true);
    cboUserName->setInsertPolicy(QComboBox::NoInsert);
    LM_NEW(txtPassword, this)->setEchoMode(QLineEdit::Password);
    LM_NEW(cmdOK, QStringLiteral("OK"), this)->setDefault(true);
    LM_NEW(cmdCancel, QStringLiteral("Cancel"), this);
    lm::VBox(this, {lblRequired, new QLabel(QStringLiteral("User Name"), this), cboUserName,
                    new QLabel(QStringLiteral("Password"), this), txtPassword, lm::ButtonRow({cmdOK, cmdCancel})});
    resize(289, 154);
    (new lm::EntryRules(this))->capitals();
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    lm::ProcScope scope("LOGIN.FRM", "Form_Load");
    lm::Skip([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmLogin")); });
    // LoggedIn stays 0 unless OK succeeds, which stores -1.
    LoggedIn = 0;
    lm::Trap([this] {
        cboUserName->setEditText(
            lm::GetSetting(AppName, QStringLiteral("Options"), QStringLiteral("Last User"), QStringLiteral("OWNER")));
    });
    lm::Trap([this] { lm::Form<frmInfo>()->Get_Employees(cboUserName); });
    // The main menu is unloaded while the log-on box is up; openStandard opens this box after
    // unloading the menu.
    lm::Trap([] { lm::Unload<frmMain>(); });
}

void frmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The name is already filled in, so the typing starts in the password.
    txtPassword->setFocus();
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblRequired && event->type() == QEvent::MouseButtonRelease)
        lblRequired_Click();
    // The base filter still runs, so the label gets its event as usual.
    return QDialog::eventFilter(watched, event);
}

void frmLogin::lblRequired_Click()
{
    cboUserName->setEditText(QStringLiteral("DEVELOPER"));
}

void frmLogin::cmdOK_Click()
{
    lm::ProcScope scope("LOGIN.FRM", "cmdOK_Click");
    const QString name = cboUserName->currentText().trimmed();
    if (name.isEmpty()) {
        lm::Beep();
        lm::MsgBox(QStringLiteral("Please enter a User Name"), lm::vbExclamation, QStringLiteral("Required Field"));
        cboUserName->setFocus();
        return;
    }
    if (txtPassword->text().trimmed().isEmpty()) {
        lm::Beep();
        lm::MsgBox(QStringLiteral("Please enter a Password"), lm::vbExclamation, QStringLiteral("Required Field"));
        txtPassword->setFocus();
        return;
    }
    // Only the emptiness test trims; the password is sent with its spaces.
    const QString typed = txtPassword->text();
    // As typed first; then, for a longer text, the part a box that sets
    // passwords would have kept of it.
    QStringList tries{typed};
    // Example: "ABCDEFGHIJ" (10 characters) is tried as typed, then as "ABCDEFGH". A password of 8
    // characters or fewer gets a single try.
    if (typed.size() > PasswordLength)
        tries << typed.left(PasswordLength);
    bool accepted = false;
    QString rights;
    QString userID;
    // The server compares the password, the owner's and the developer's as
    // well as an employee's; no password ever comes back from it.
    for (const QString& password : std::as_const(tries)) {
        PasswordCheck check = PasswordCheck::WrongPassword;
        // When the server call fails, Trap returns false and the click ends with no message of its
        // own.
        if (!lm::Trap([&] { check = UserPassword(name, password, rights, userID); }))
            return;
        if (check == PasswordCheck::UnknownUser && name == QLatin1String("DEVELOPER")) {
            lm::MsgBox(QStringLiteral("The DEVELOPER log-on is off until the owner sets its password in "
                                      "Utilities, Preferences, Security."),
                       lm::vbExclamation, QStringLiteral("Login"));
            txtPassword->setFocus();
            txtPassword->selectAll();
            return;
        }
        // An unknown user ends the click on the first try; the cut form is not tried.
        if (check == PasswordCheck::UnknownUser) {
            lm::MsgBox(QStringLiteral("(") + name + QStringLiteral(") is not a valid User Name!"), lm::vbInformation,
                       QStringLiteral("Notice"));
            return;
        }
        // Any result other than Accepted moves on to the next try. After the last try, it leads to
        // the invalid-password message.
        accepted = check == PasswordCheck::Accepted;
        if (accepted)
            break;
    }
    if (accepted && (name == QLatin1String("OWNER") || name == QLatin1String("DEVELOPER")))
        rights = kAllRights;
    if (!accepted) {
        lm::MsgBox(QStringLiteral("Invalid Password, try again!"), lm::vbCritical, QStringLiteral("Login"));
        txtPassword->setFocus();
        txtPassword->selectAll();
        return;
    }
    // If the rights cannot be set, the dialog stays up and the log-on flags are not changed.
    if (!lm::Trap([&] { Set_AccessRights(rights, name, userID); }))
        return;
    // DEVELOPER is never stored as the last user, so the next log-on box does not offer it.
    if (name != QLatin1String("DEVELOPER"))
        lm::Trap([&] { lm::SaveSetting(AppName, QStringLiteral("Options"), QStringLiteral("Last User"), name); });
    LoggedIn = -1;
    SecurityOn = -1;
    lm::Unload(this);
}

void frmLogin::cmdCancel_Click()
{
    // reject() also comes here, so Escape and the close box cancel the same way.
    LoggedIn = 0;
    lm::Unload(this);
}

void frmLogin::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmLogin")); });
}
