/*
 * Keeps one credit bureau request profile per customer in the Bureaus table of credit.mdb, bound
 * to the widgets through Data1, and orders reports from the bureau service. Choosing or adding a
 * customer runs Set_Applicant, which first saves the shown row and then loads that customer's
 * profile. When the customer has no profile, Set_Applicant creates one, prefilled from the
 * customer record and from the bureau choices kept in the settings. Send checks the account and
 * the profile and may offer the earlier report instead. It then posts the order and, on an
 * accepted control key, stores the key with today's date and opens the report. The bureau account,
 * which holds the login and password, is read again on load, on every activation and after setup.
 */
#include "accounts/bureau.h"

#include "core/customerlist.h"
#include "platform/db/picklist.h"

#include "accounts/cbchoice.h"
#include "accounts/cbopts.h"
#include "accounts/cbprocess.h"
#include "accounts/pdf.h"
#include "core/contextids.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/ownercheck.h"
#include "platform/db/recordset.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/hourglass.h"
#include "platform/launcher.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "records/e_cust.h"

#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace bureau = accounts::bureau;

namespace {

const QString kFormName = QStringLiteral("frmBureau");
const QString kModule = QStringLiteral("BUREAU.FRM");
const QString kSelect = QStringLiteral("<<< SELECT CUSTOMER >>>");
const QString kLogRule = QStringLiteral("---------------------------------------------------->>>");
constexpr long kHelpContext = 10560;

// A trimmed whole number, or 0 for anything else: " 42 " gives 42, while "" or "abc" give 0.
// Set_Applicant writes a profile with id 0 without the customer check.
QVariant profileId(const QString& id)
{
    bool ok = false;
    const qlonglong n = id.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// A missing key reads as "-1", so a bureau counts as chosen unless its setting is "0" or "False"
// in any letter case.
bool bureauSetting(const char* key)
{
    const QString v = lm::GetSetting(lmbas::AppName, QString::fromLatin1(bureau::kSection), QString::fromLatin1(key),
                                     QStringLiteral("-1"))
                          .trimmed();
    return !(v == QLatin1String("0") || v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0);
}

} // namespace

frmBureau::frmBureau()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Credit Bureau Request"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The bound widgets below all read from and write to this one data control.
    LM_NEW(Data1, this);

    // Customer choice.
    LM_NEW(dbcCustomer, this)->setEditable(true);
    dbcCustomer->setMinimumWidth(lm::Twips(0, 0, 4200, 0).width());
    LM_NEW(cmdNewCustomer, QStringLiteral("New Customer"), this)->setAutoDefault(false);

    // Type and bureaus.
    auto* fraType = new QGroupBox(QStringLiteral("Credit Bureau Type"), this);
    LM_NEW(optType, fraType);
    optType->addOption(QStringLiteral("Individual"));
    optType->addOption(QStringLiteral("Joint"));
    optType->setDataSource(Data1, QStringLiteral("BureauType"));
    lm::VBox(fraType, {optType});
    auto* fraBureaus = new QGroupBox(QStringLiteral("Bureaus Requested"), this);
    lm::AddElements(chkBureau, 0, 2, fraBureaus);
    // Captions and field names are paired by index. This index order is shared with the setting
    // keys in chkBureau_MouseUp and with the bureaus array filled by CurrentProfile.
    const char* const bureauCaption[] = {"Equifax", "Experian", "Trans Union"};
    const char* const bureauField[] = {"EFX", "XPN", "TUC"};
    for (int i = 0; i < 3; ++i) {
        chkBureau(i)->setText(QString::fromLatin1(bureauCaption[i]));
        chkBureau(i)->setDataSource(Data1, QString::fromLatin1(bureauField[i]));
    }
    lm::HBox(fraBureaus, {chkBureau(0), chkBureau(1), chkBureau(2)});

    // Applicant and spouse.
    lm::AddElements(fraCust, 0, 1, this);
    fraCust(0)->setTitle(QStringLiteral("Applicant"));
    fraCust(1)->setTitle(QStringLiteral("Spouse"));
    // Caption labels exist only on the spouse frame, so that SetSpouse can disable them together
    // with the spouse fields. They are made in this order, and the grid below places them to match
    // the field columns.
    lm::AddElements(lab, 0, {"First Name", "Last Name", "M.I.", "Soc. Sec. #", "Generation"}, fraCust(1));
    const char* const prefix[] = {"App", "Spouse"};
    for (int i = 0; i < 2; ++i) {
        QGroupBox* frame = fraCust(i);
        // The prefix builds the bound field names, for example AppFirst or SpouseSSN.
        const QString p = QString::fromLatin1(prefix[i]);
        txtFirst.add(i, frame)->setMaxLength(20);
        txtMiddle.add(i, frame)->setMaxLength(1);
        txtLast.add(i, frame)->setMaxLength(40);
        cboSuffix.add(i, frame)->addItems({QStringLiteral("Sr."), QStringLiteral("Jr."), QStringLiteral("1st"),
                                           QStringLiteral("2nd"), QStringLiteral("3rd"), QStringLiteral("4th"),
                                           QStringLiteral("5th"), QStringLiteral("6th"), QStringLiteral("7th"),
                                           QStringLiteral("8th"), QStringLiteral("9th")});
        // Clears the edit text, so a new row shows a blank generation rather than the first item.
        cboSuffix(i)->setEditText(QString());
        mskSS.add(i, frame)->setMask(QStringLiteral("###-##-####"));
        txtFirst(i)->setDataSource(Data1, p + QStringLiteral("First"));
        txtMiddle(i)->setDataSource(Data1, p + QStringLiteral("Middle"));
        txtLast(i)->setDataSource(Data1, p + QStringLiteral("Last"));
        cboSuffix(i)->setDataSource(Data1, p + QStringLiteral("Gen"));
        mskSS(i)->setDataSource(Data1, p + QStringLiteral("SSN"));
        txtMiddle(i)->setMaximumWidth(lm::Twips(0, 0, 500, 0).width());
    }
    lm::Grid(fraCust(0), {{"First Name", "M.I.", "Last Name", "Generation", "Soc. Sec. #"},
                          {txtFirst(0), txtMiddle(0), txtLast(0), cboSuffix(0), mskSS(0)}});
    lm::Grid(fraCust(1), {{lab(0), lab(2), lab(1), lab(4), lab(3)},
                          {txtFirst(1), txtMiddle(1), txtLast(1), cboSuffix(1), mskSS(1)}});

    // Address and notes.
    auto* fraAddress = new QGroupBox(QStringLiteral("Address"), this);
    LM_NEW(txtStreetName, fraAddress)->setMaxLength(40);
    LM_NEW(txtCity, fraAddress)->setMaxLength(20);
    LM_NEW(txtState, fraAddress)->setMaxLength(2);
    LM_NEW(txtZip, fraAddress)->setMaxLength(5);
    txtStreetName->setDataSource(Data1, QStringLiteral("StName"));
    txtCity->setDataSource(Data1, QStringLiteral("City"));
    txtState->setDataSource(Data1, QStringLiteral("State"));
    txtZip->setDataSource(Data1, QStringLiteral("Zip"));
    lm::Grid(fraAddress, {{"Street Address", "City", "State", "Zip Code"},
                          {txtStreetName, txtCity, txtState, txtZip}});
    auto* fraNotes = new QGroupBox(QStringLiteral("Notes"), this);
    LM_NEW(txtNotes, fraNotes)->setMaxLength(100);
    txtNotes->setDataSource(Data1, QStringLiteral("Notes"));
    lm::VBox(fraNotes, {txtNotes});

    auto* fraProfile = new QGroupBox(this);
    LM_NEW(labDate, fraProfile);
    LM_NEW(labPID, fraProfile);
    for (QLabel* l : {static_cast<QLabel*>(labDate), static_cast<QLabel*>(labPID)}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(lm::Twips(0, 0, 1300, 0).width());
    }
    labDate->setDataSource(Data1, QStringLiteral("LastRequest"));
    labPID->setDataSource(Data1, QStringLiteral("Profile#"));
    lm::LabelledRows(fraProfile, {{"Last Request", labDate}, {"Profile ID#", labPID}});
    // Hidden holder of the id of a customer just added by cmdNewCustomer_Click; "0" when none.
    LM_NEW(labNewRecord, QStringLiteral("0"), this)->hide();

    auto* panel = new QLabel(QStringLiteral("Fill in the appropriate fields and click the \"Send\" button.  After the "
                                            "credit report has been ordered it will be displayed automatically in "
                                            "your web browser."),
                             this);
    panel->setWordWrap(true);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);

    LM_NEW(Command1, QStringLiteral("&Send"), this);
    LM_NEW(cmdDone, QStringLiteral("&Done"), this);
    LM_NEW(cmdAgreement, QStringLiteral("&Dealer Agreement"), this);
    LM_NEW(cmdSetup, QStringLiteral("&Account Setup"), this);
    LM_NEW(cmdList, QStringLiteral("&View Document List"), this);
    LM_NEW(cmdHelp, QStringLiteral("&Help"), this);
    for (QPushButton* b : {Command1, cmdDone, cmdAgreement, cmdSetup, cmdList, cmdHelp})
        b->setAutoDefault(false);

    // Seen by developers only: the stored control key and the request log.
    LM_NEW(fraDeveloper, this);
    LM_NEW(txtControlKey, fraDeveloper)->setMaxLength(100);
    txtControlKey->setDataSource(Data1, QStringLiteral("Control_Key"));
    LM_NEW(txtADD, fraDeveloper)->setReadOnly(true);
    txtADD->setMinimumHeight(lm::Twips(0, 0, 0, 1400).height());
    auto* devCaption = new QLabel(QStringLiteral("Developers Mode"), fraDeveloper);
    lm::VBox(fraDeveloper, {devCaption, lm::LabelledRows(nullptr, {{"Control#-Key", txtControlKey}}), {txtADD, 1}});

    lm::VBox(this, {lm::HBox(nullptr, {{dbcCustomer, 1}, cmdNewCustomer}),
                    lm::HBox(nullptr, {fraType, {fraBureaus, 1}}),
                    fraCust(0),
                    fraCust(1),
                    lm::HBox(nullptr, {{fraAddress, 1}, fraProfile}),
                    fraNotes,
                    panel,
                    lm::ButtonRow({Command1, cmdAgreement, cmdSetup, cmdList, cmdHelp, cmdDone}, lm::Align::Spread),
                    {fraDeveloper, 1}});

    // Keys: capitals everywhere; Enter by position, past the spouse on an
    // Individual profile; the customer combo is left to itself.
    lm::EnterOrder order = lm::EnterOrder::inOrder({txtFirst(0), txtMiddle(0), txtLast(0), cboSuffix(0), mskSS(0),
                                                    txtFirst(1), txtMiddle(1), txtLast(1), cboSuffix(1), mskSS(1),
                                                    txtStreetName, txtCity, txtState, txtZip, txtNotes});
    // Positions are indexes into the list above. Leaving mskSS(0) (position 4) on an Individual
    // profile jumps to 10, txtStreetName, past the five spouse fields; on a Joint profile it goes
    // on to 5. With nothing focused, Enter goes to txtFirst(0).
    order.nextBy([this](int position) { return position + 1 == 5 && optType->Value() == 0 ? 10 : position + 1; })
        .whenNone(txtFirst(0));
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(order)
        .exclude(dbcCustomer)
        .keys(dbcCustomer, lm::KeyRule::Upper)
        .keys({cboSuffix(0), cboSuffix(1)}, lm::KeyRule::NoTyping);
    // Lets eventFilter send typing to the customer combo while no profile is loaded.
    for (QWidget* w : entryFields())
        w->installEventFilter(this);

    connect(dbcCustomer, &lm::DataCombo::Click, this, [this] { customerChosen(); });
    connect(cmdNewCustomer, &QPushButton::clicked, this, [this] { cmdNewCustomer_Click(); });
    connect(optType, &lm::BoundOptionSet::Click, this, [this] { SetSpouse(); });
    for (int i = 0; i < 3; ++i)
        connect(chkBureau(i), &QCheckBox::clicked, this, [this] { chkBureau_MouseUp(); });
    connect(labPID, &lm::BoundLabel::Change, this, [this] { labPID_Change(); });
    // A row change also recomputes whether Send is enabled, since the profile id can change
    // without a Change signal of its own.
    connect(Data1, &lm::DataControl::Reposition, this, [this] { labPID_Change(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    connect(cmdAgreement, &QPushButton::clicked, this, [this] { cmdAgreement_Click(); });
    connect(cmdSetup, &QPushButton::clicked, this, [this] { cmdSetup_Click(); });
    connect(cmdList, &QPushButton::clicked, this, [this] { cmdList_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { lm::Trap([] { ContextIDs::Help_Context(kHelpContext); }); });

    lm::ProcScope scope(kModule, "Form_Load");
    fraDeveloper->setVisible(lmbas::CurrentUser.IsDeveloper != 0);
    lm::Trap([this] {
        main_ = lm::Database::open(lmbas::MainDBPath);
        fillCustomers();
    });
    // Read-only when security is on and the user's CreditBureau right is anything but 1.
    readOnly_ = lmbas::SecurityOn != 0 && lmbas::CurrentUser.CreditBureau != 1;
    if (readOnly_) {
        setWindowTitle(windowTitle() + QStringLiteral("   [READ ONLY]"));
        lmbas::Lock_Controls(this);
        Command1->setEnabled(false);
        // The account and its password are no business of a read-only user either.
        cmdSetup->setEnabled(false);
    }
    readAccount();
    lm::Trap([this] { SetSpouse(); });
    // Leaves no stale return code behind for the dialogs this form opens later.
    lmbas::ReturnCode = 0;
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
}

QList<QWidget*> frmBureau::entryFields() const
{
    QList<QWidget*> fields;
    for (int i = 0; i < 2; ++i)
        fields << txtFirst(i) << txtMiddle(i) << txtLast(i) << cboSuffix(i) << mskSS(i);
    fields << txtStreetName << txtCity << txtState << txtZip << txtNotes;
    return fields;
}

void frmBureau::fillCustomers()
{
    dbcCustomer->setPickList(core::AllCustomers());
    dbcCustomer->setEditText(kSelect);
}

bool frmBureau::ReadOnly() const
{
    return readOnly_;
}

void frmBureau::readAccount()
{
    account_ = bureau::ReadAccount();
}

void frmBureau::Set_Applicant(const QString& id)
{
    lm::ProcScope scope(kModule, "Set_Applicant");
    // Pending edits of the shown profile are written before Data1 points at another customer's
    // row; otherwise the refresh would drop them.
    lm::Trap([this] { saveRow(); });
    const bool efx = bureauSetting("Equifax");
    const bool xpn = bureauSetting("Experian");
    const bool tu = bureauSetting("TransUnion");
    lm::Trap([&] {
        Data1->setDatabaseName(lmbas::GetFilePath(QStringLiteral("/credit.mdb")));
        lmbas::SQLText = QStringLiteral("Select * From [Bureaus]  Where [Profile#] = ?");
        // The id is bound as a value; text that is not a number becomes 0.
        Data1->setRecordSource(lmbas::SQLText, {profileId(id)});
        Data1->Refresh();
        // An existing profile is shown as stored; only a missing one is created below.
        if (Data1->hasCurrentRow())
            return;
        Data1->AddNew();
        labPID->setText(id.trimmed());
        // Fills the address, the applicant's name and the SSN from the customer's record into the
        // new row's widgets.
        lm::Form<frmInfo>()->GetBureau_Info(id, txtStreetName, txtFirst(0), txtMiddle(0), txtLast(0), mskSS(0),
                                            txtCity, txtState, txtZip);
        optType->setValue(0);
        chkBureau(bureau::Equifax)->setChecked(efx);
        chkBureau(bureau::Experian)->setChecked(xpn);
        chkBureau(bureau::TransUnion)->setChecked(tu);
        // Written even where the box already showed the value: the table's own default may differ.
        optType->setDataChanged(true);
        for (int i = 0; i < 3; ++i)
            chkBureau(i)->setDataChanged(true);
        // A customer's profile is made only while the customer is there:
        // none for one another workstation has deleted since the caller read it.
        try {
            if (profileId(id).toLongLong() == 0)
                Data1->UpdateRecord();
            else
                lm::WriteForOwner(*lm::Database::open(lmbas::MainDBPath), QStringLiteral("Customers"),
                                  {QStringLiteral("Cust_ID")}, {profileId(id)}, [this] { Data1->UpdateRecord(); });
        } catch (const lm::RuntimeError&) {
            // On a failed write, the half-added row is cancelled and the widgets are put back to
            // the stored values before the error goes on to Trap. This keeps the screen from
            // showing a profile that was never saved.
            if (Data1->recordset()->EditMode() == lm::Recordset::dbEditAdd)
                Data1->recordset()->CancelUpdate();
            Data1->UpdateControls();
            throw;
        }
        // Reads the written row back as the table now stores it.
        Data1->Refresh();
    });
    // Send's state follows the profile id just loaded or created.
    labPID_Change();
    lm::Trap([this] { SetSpouse(); });
}

void frmBureau::SetSpouse()
{
    // Option 1 is Joint; anything else disables the spouse part.
    const bool joint = optType->Value() == 1;
    QList<QWidget*> spouse{fraCust(1), txtFirst(1), txtLast(1), txtMiddle(1), mskSS(1), cboSuffix(1)};
    for (int i = 0; i <= 4; ++i)
        spouse << lab(i);
    for (QWidget* w : spouse)
        w->setEnabled(joint && !readOnly_);
    // Focus goes to the first name of the person being entered, but only when that field is
    // enabled, which it is not for a read-only user.
    QWidget* focus = joint ? static_cast<QWidget*>(txtFirst(1)) : txtFirst(0);
    if (focus->isEnabled())
        focus->setFocus();
    lm::selectAllText(focus);
}

void frmBureau::labPID_Change()
{
    // Send needs a profile id other than 0 and a user who may write; labPID "0" keeps it disabled.
    Command1->setEnabled(lm::Val(labPID->text()) != 0 && !readOnly_);
}

void frmBureau::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    lmbas::Chk_ShutOffTips(this);
    // The first show counts as an activation too, since changeEvent only sees later activation
    // changes.
    activated();
}

void frmBureau::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        activated();
}

void frmBureau::reject()
{
    // Esc and the close button go through lm::Unload in User mode, like the Done button, instead
    // of plain closing.
    lm::Unload(this, lm::UnloadMode::User);
}

void frmBureau::activated()
{
    // The combo shows the prompt again, so choosing the same customer twice still reads as a new
    // choice.
    dbcCustomer->setEditText(kSelect);
    // The setup dialog may just have changed the account.
    readAccount();
}

bool frmBureau::eventFilter(QObject* watched, QEvent* event)
{
    // No customer chosen: typing goes to the customer combo.
    if (event->type() == QEvent::KeyPress && lm::Val(labPID->text()) == 0) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys with text and both Enter keys are taken; keys without text, such as arrows, reach
        // the field as usual.
        if (!key->text().isEmpty() || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            dbcCustomer->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmBureau::customerChosen()
{
    lm::ProcScope scope(kModule, "dbcCustomer_Click");
    const QString id = dbcCustomer->BoundText().toString();
    // The prompt text or any id that is not a number gives 0 and is ignored.
    if (lm::Val(id) == 0)
        return;
    Set_Applicant(id);
    dbcCustomer->setEditText(kSelect);
}

void frmBureau::chkBureau_MouseUp()
{
    lm::ProcScope scope(kModule, "chkBureau_MouseUp");
    // Each box is kept as "-1" or "0", and bureauSetting reads these back as the choices for the
    // next new profile.
    const char* const key[] = {"Equifax", "Experian", "TransUnion"};
    for (int i = 0; i < 3; ++i) {
        lm::Trap([&] {
            lm::SaveSetting(lmbas::AppName, QString::fromLatin1(bureau::kSection), QString::fromLatin1(key[i]),
                            chkBureau(i)->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
        });
    }
}

void frmBureau::cmdNewCustomer_Click()
{
    lm::ProcScope scope(kModule, "cmdNewCustomer_Click");
    if (lm::MsgBox(QStringLiteral("Add New Customer Record?  Are You Sure?"), lm::vbYesNo | lm::vbQuestion,
                   QStringLiteral("Add Record"))
        != lm::vbYes)
        return;
    // Cleared first, so that an earlier added id is not reused when this add is declined or fails.
    labNewRecord->setText(QStringLiteral("0"));
    lmbas::CallerForm = kFormName;
    std::optional<qlonglong> id;
    lm::Trap([&id] { id = records::frmE_Cust::AddRecord(); });
    // Only a positive id counts as an added customer.
    if (id && *id > 0)
        labNewRecord->setText(QString::number(*id));
    // The list is refilled, so a newly added customer can be chosen from it.
    lm::Trap([this] { fillCustomers(); });
    if (lm::Val(labNewRecord->text()) > 0)
        Set_Applicant(labNewRecord->text());
}

void frmBureau::cmdSetup_Click()
{
    lm::ProcScope scope(kModule, "cmdSetup_Click");
    // Checked here as well, although the button is disabled for a read-only user.
    if (readOnly_)
        return;
    lm::Trap([] { lm::ShowModal<frmCBOpts>(); });
    // The setup dialog may have changed the login or password.
    readAccount();
}

void frmBureau::cmdAgreement_Click()
{
    lm::ProcScope scope(kModule, "cmdAgreement_Click");
    // An empty path means no agreement file was found.
    const QString path = accounts::AgreementFile();
    if (path.isEmpty()) {
        lm::MsgBox(QStringLiteral("The Dealer Agreement file was not found!  Please contact ") + lmbas::MyDistributor()
                       + QStringLiteral(" for agreement details."),
                   lm::vbInformation, QStringLiteral("Dealer Agreement Missing"));
        return;
    }
    // The desktop's viewer for PDF files, started from the data folder's root.
    lm::Trap([&path] { lm::launcher().start(QStringLiteral("xdg-open"), {path}, QDir(lmbas::DataPath).rootPath()); });
}

void frmBureau::cmdList_Click()
{
    lm::ProcScope scope(kModule, "cmdList_Click");
    lmbas::GoToWebSite(bureau::ListAddress(account_));
}

bureau::Profile frmBureau::CurrentProfile() const
{
    bureau::Profile p;
    // Joint gives 1; anything else, including no choice, gives 0.
    p.type = optType->Value() == 1 ? 1 : 0;
    for (int i = 0; i < 2; ++i) {
        p.person[i].first = txtFirst(i)->text();
        p.person[i].last = txtLast(i)->text();
        p.person[i].middle = txtMiddle(i)->text();
        p.person[i].gen = cboSuffix(i)->currentText();
        p.person[i].ssn = mskSS(i)->boundValue().toString();
    }
    p.street = txtStreetName->text();
    p.city = txtCity->text();
    p.state = txtState->text();
    p.zip = txtZip->text();
    for (int i = 0; i < 3; ++i)
        p.bureaus[i] = chkBureau(i)->isChecked();
    return p;
}

void frmBureau::log(const QString& text)
{
    // Each entry follows a newline and the rule line, so even the first entry after a clear begins
    // with a newline.
    txtADD->setPlainText(txtADD->toPlainText() + QStringLiteral("\n") + kLogRule + QStringLiteral("\n") + text);
}

void frmBureau::saveRow()
{
    // Writes only when a row is loaded and some bound field changed.
    if (Data1->hasCurrentRow() && Data1->anyChanged())
        Data1->UpdateRecord();
}

void frmBureau::Command1_Click()
{
    lm::ProcScope scope(kModule, "Command1_Click");
    if (readOnly_)
        return;
    txtADD->clear();
    // A login or password that is only blanks counts as missing.
    if (account_.login.trimmed().isEmpty() || account_.password.trimmed().isEmpty()) {
        lm::MsgBox(QStringLiteral("You need to setup your credit bureau account before you can request reports!\r\n"
                                  "Please contact ")
                       + lmbas::MyDistributor() + QStringLiteral(" at ") + lmbas::MyDistributorPhone()
                       + QStringLiteral(" for instructions.\r\nThank You!"),
                   lm::vbInformation, QStringLiteral("Notice"));
        return;
    }
    if (!chkBureau(0)->isChecked() && !chkBureau(1)->isChecked() && !chkBureau(2)->isChecked()) {
        lm::MsgBox(QStringLiteral("You must select at least one credit report!"), lm::vbInformation,
                   QStringLiteral("Notice"));
        chkBureau(bureau::Equifax)->setFocus();
        return;
    }
    // The street is checked and sent as it reads without its outer blanks.
    txtStreetName->setText(txtStreetName->text().trimmed());
    const bureau::Profile profile = CurrentProfile();
    // The failure names the widget to focus by object name. When findChild finds no such widget,
    // only the message is shown.
    if (const auto failure = bureau::CheckProfile(profile)) {
        if (auto* field = findChild<QWidget*>(failure->focus))
            field->setFocus();
        lm::MsgBox(failure->message, lm::vbInformation, QStringLiteral("Notice"));
        return;
    }
    bool repeat = false;
    // A date in Last Request means a report was ordered before. The choice dialog returns Cancel,
    // ViewOld, or any other value to order anew.
    if (lm::IsDate(labDate->text())) {
        auto* choice = lm::Form<frmCBChoice>();
        choice->SetCaption(labDate->text());
        lm::ShowModal(choice);
        if (lmbas::ReturnCode == frmCBChoice::Cancel)
            return;
        if (lmbas::ReturnCode == frmCBChoice::ViewOld) {
            ViewCBReport();
            return;
        }
        repeat = true;
    }
    const bureau::CreditOptions options = bureau::ReadOptions();
    // The log shows the order with its secrets masked; the service gets the real one.
    txtADD->setPlainText(bureau::ForLog(
        bureau::OrderString(bureau::MaskedAccount(account_), bureau::MaskedProfile(profile), options)));
    // The real order, unmasked, goes to the service.
    const bool accepted = RequestCredit(bureau::OrderString(account_, profile, options));
    // Only an order the service took is worth the notice; a failed one would
    // carry the previous order's key.
    if (repeat && accepted)
        bureau::CBNotify(txtControlKey->text() + u'-' + bureau::Repositories(profile));
}

bool frmBureau::RequestCredit(const QString& request)
{
    lm::ProcScope scope(kModule, "RequestCredit");
    bureau::Reply reply;
    {
        // The hourglass lasts only as long as this block, that is, the post itself.
        const lm::Hourglass wait;
        reply = bureau::Post(request);
    }
    log(reply.text);
    const QString received = reply.text.trimmed();
    // Only the service's acceptance replaces the key: an error text or page
    // that holds a "|" would overwrite the key of the report bought before.
    if (reply.ok && bureau::IsControlKey(received)) {
        txtControlKey->setText(received);
        // A MM/dd/yyyy date, which the IsDate check in Command1_Click sees on the next Send.
        labDate->setText(lm::Today().toString(QStringLiteral("MM/dd/yyyy")));
        // The key and the date are saved before the report is viewed, so that waiting or
        // cancelling in the view step keeps them.
        lm::Trap([this] { saveRow(); });
        ViewCBReport();
        return true;
    }
    // A box holds the reply's beginning; the whole of it is in the log above.
    constexpr int kShown = 500;
    QString shown = reply.text;
    // For example, a 1200-character reply shows its first 500 characters and a note giving 1200.
    if (shown.size() > kShown)
        shown = shown.left(kShown) + QStringLiteral(" ...\r\n\r\n(The reply is cut here; the request log holds all %1 "
                                                    "characters of it.)")
                                         .arg(reply.text.size());
    lm::MsgBox(reply.error + QStringLiteral("\r\n\r\n") + shown, lm::vbInformation, QStringLiteral("Inquiry Error"));
    return false;
}

int frmBureau::ReportStatus()
{
    lm::ProcScope scope(kModule, "ReportStatus");
    // Returns 0 without posting when frmCBProcess was cancelled.
    if (lmbas::ReturnCode == frmCBProcess::Cancelled)
        return 0;
    bureau::Reply reply;
    {
        const lm::Hourglass wait;
        reply = bureau::Post(bureau::StatusString(account_, txtControlKey->text()));
    }
    log(reply.ok ? reply.text : reply.error);
    // A failed post counts as 0. ViewCBReport treats 2 as ready.
    return reply.ok ? bureau::StatusValue(reply.text) : 0;
}

QString frmBureau::ViewCMD() const
{
    return bureau::ViewAddress(account_, txtControlKey->text());
}

void frmBureau::ViewCBReport()
{
    lm::ProcScope scope(kModule, "ViewCBReport");
    // Clears any earlier Cancelled, so that ReportStatus posts this time.
    lmbas::ReturnCode = 0;
    // Any status but 2 opens the waiting dialog first; cancelling it leaves the browser closed.
    if (ReportStatus() != 2) {
        lm::Trap([] { lm::ShowModal<frmCBProcess>(); });
        if (lmbas::ReturnCode == frmCBProcess::Cancelled)
            return;
    }
    // The browser gets the real address; the log gets the same address built from the masked
    // account.
    lmbas::GoToWebSite(ViewCMD());
    log(bureau::ForLog(bureau::ViewAddress(bureau::MaskedAccount(account_), txtControlKey->text())));
}

void frmBureau::formUnload()
{
    // Pending edits of the shown profile are written when the form unloads.
    lm::Trap([this] { saveRow(); });
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}
