/*
 * Keeps the setup dialog for the credit-report account and the options sent with each order, one
 * column per bureau. The constructor builds the controls, fills each risk combo from RiskModels
 * and loads the stored values through Get_Settings. Done, the close box and Escape all go through
 * Unload, whose queryUnload runs Save_Settings, so whatever the dialog shows is written back to
 * section Credit under keys suffixed by OptionSuffix. After that write, RestrictSettingsFile
 * narrows the settings file to its user. Set_Defaults only changes the controls; nothing is stored
 * until the dialog closes.
 */
#include "accounts/cbopts.h"

#include "accounts/bureauclient.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

namespace accounts::bureau {

// The lists are built once. Any column other than 0 or 1 gets the Equifax list; the first row of
// each, code " ", is the "<NONE>" choice.
QList<RiskModel> RiskModels(int column)
{
    static const QList<RiskModel> experian = {
        {" ", "<NONE>"},
        {"RM-3", "NATIONAL RISK MODEL"},       {"RM-4", "NATIONAL EQUIVELANCY"},
        {"RM-6", "FICO INSTALLMENT MODEL"},    {"RM-7", "FICO AUTO MODEL"},
        {"RM-8", "FICO PERSONAL FIN MODEL"},   {"RM-9", "FICO BANKCARD MODEL"},
        {"RM-A", "OLD NATIONAL RISK MODEL"},   {"RM-B", "MDS BANKRUPTCY II MODEL"},
        {"RM-F", "FICO II (BASE MODEL)"},      {"RM-G", "FICO COLLECTSCORE MODEL"},
        {"RM-H", "FICO RECOVERYSCORE (B"},     {"RM-I", "FICO MODEL"},
        {"RM-J", "FICO RECOVERYSCORE (R"},     {"RM-K", "BANKCARD MODEL"},
        {"RM-N", "INSTALLMENT LOAN"},          {"RM-R", "PERSONAL FINANCE"},
        {"RM-V", "AUTO LOAN"},
    };
    static const QList<RiskModel> transUnion = {
        {" ", "<NONE>"},          {"0002", "EMPIRICA"},    {"0004", "EMPIRICA PF"},
        {"0008", "EMPIRICA AU"},  {"0016", "EMPIRICA IL"}, {"0032", "New DELPHI"},
    };
    static const QList<RiskModel> equifax = {{" ", "<NONE>"}, {"X", "BEACON"}, {"Z", "DAS"}};
    return column == 0 ? experian : column == 1 ? transUnion : equifax;
}

bool RestrictSettingsFile()
{
    // Only an IniSettingsStore keeps a file. Another store, or a file not written yet, gives true
    // because there is nothing to narrow.
    auto* ini = dynamic_cast<lm::IniSettingsStore*>(&lm::settingsStore());
    if (!ini)
        return true;
    const QString path = ini->filePath(lmbas::AppName);
    if (!QFile::exists(path))
        return true;
    // Later writes replace the file beside its place and keep these permissions.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace accounts::bureau

namespace {

namespace bureau = accounts::bureau;

// credit and saveCredit read and write one key of section Credit under the program's name; def is
// what a missing key reads as.
QString credit(const QString& key, const QString& def)
{
    return lm::GetSetting(lmbas::AppName, QString::fromLatin1(bureau::kSection), key, def);
}

void saveCredit(const QString& key, const QString& value)
{
    lm::SaveSetting(lmbas::AppName, QString::fromLatin1(bureau::kSection), key, value);
}

// Two columns, code and description, shown in a tree-view drop-down. Model column 0 makes the
// combo's text the code, which is what Save_Settings stores through currentText.
QComboBox* riskCombo(QComboBox* combo, int column)
{
    auto* model = new QStandardItemModel(0, 2, combo);
    model->setHorizontalHeaderLabels({QStringLiteral("Abrv"), QStringLiteral("Type")});
    for (const bureau::RiskModel& m : bureau::RiskModels(column))
        model->appendRow({new QStandardItem(QString::fromLatin1(m.code)),
                          new QStandardItem(QString::fromLatin1(m.description))});
    auto* view = new QTreeView(combo);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    combo->setModel(model);
    combo->setView(view);
    combo->setModelColumn(0);
    view->header()->setStretchLastSection(true);
    view->setMinimumWidth(lm::Twips(0, 0, 3600, 0).width());
    return combo;
}

} // namespace

frmCBOpts::frmCBOpts()
{
    setObjectName(QStringLiteral("frmCBOpts"));
    setWindowTitle(QStringLiteral("Credit Bureau Account Setup"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* login = new QGroupBox(QStringLiteral("Login Information"), this);
    LM_NEW(txtURL, login);
    LM_NEW(txtUser, login);
    LM_NEW(txtPassword, login)->setEchoMode(QLineEdit::Password);
    txtURL->setMinimumWidth(lm::Twips(0, 0, 5200, 0).width());
    lm::LabelledRows(login, {{"Default Server URL", txtURL}, {"User Name", txtUser}, {"Password", txtPassword}});

    auto* prefs = new QGroupBox(QStringLiteral("Credit Report Prefrences"), this);
    // Three boxes per row, indices 0 to 2, in the Grid's column order Experian, Trans Union,
    // Equifax.
    lm::AddElements(chkAddress, 0, 2, prefs);
    lm::AddElements(chkFraud, 0, 2, prefs);
    lm::AddElements(dbcRisk, 0, 2, prefs);
    for (int i = 0; i < 3; ++i)
        riskCombo(dbcRisk(i), i);
    lm::Grid(prefs, {{nullptr, "Experian", "Trans Union", "Equifax"},
                     {"Credit Grantor Addresses", chkAddress(0), chkAddress(1), chkAddress(2)},
                     {"Fraud Detection", chkFraud(0), chkFraud(1), chkFraud(2)},
                     {"Risk Score", dbcRisk(0), dbcRisk(1), dbcRisk(2)}});

    LM_NEW(cmdDefaults, QStringLiteral("De&faults"), this)->setAutoDefault(false);
    LM_NEW(cmdDone, QStringLiteral("&Done"), this)->setAutoDefault(false);
    lm::VBox(this, {login, prefs, lm::ButtonRow({cmdDefaults, cmdDone}, lm::Align::Right)});
    connect(cmdDefaults, &QPushButton::clicked, this, [this] { Set_Defaults(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { lm::Unload(this); });

    (new lm::EntryRules(this))->keys({txtUser, txtPassword}, lm::KeyRule::Upper);

    // Loading the settings and logging the entry each run in their own Trap, so a failure in the
    // first does not skip the second.
    lm::ProcScope scope("CBOPTS.FRM", "Form_Load");
    lm::Trap([this] { Get_Settings(); });
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), QStringLiteral("frmCBOpts")); });
}

// An empty stored code selects nothing (index -1); its currentText is then empty, and
// Save_Settings stores that empty value again. A stored code missing from the list, say "RM-Z" in
// the Experian column, is appended as an extra row and selected, so saving writes "RM-Z" back
// unchanged. A stored " " matches the "<NONE>" row.
void frmCBOpts::setRisk(int column, const QString& code)
{
    QComboBox* combo = dbcRisk(column);
    if (code.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    int row = combo->findText(code, Qt::MatchExactly);
    if (row < 0) { // a code this list does not know is kept as it was stored
        combo->addItem(code);
        row = combo->count() - 1;
    }
    combo->setCurrentIndex(row);
}

void frmCBOpts::Get_Settings()
{
    lm::ProcScope scope("CBOPTS.FRM", "Get_Settings");
    for (int i = 0; i < 3; ++i) {
        const QString suffix = bureau::OptionSuffix(i);
        // Only a stored value reading as 1 checks a box. The defaults "1" for addresses and "0"
        // for fraud detection match CreditOptions' initial values.
        chkAddress(i)->setChecked(int(lm::Val(credit(QStringLiteral("CGA-") + suffix, QStringLiteral("1")))) == 1);
        chkFraud(i)->setChecked(int(lm::Val(credit(QStringLiteral("FD-") + suffix, QStringLiteral("0")))) == 1);
        setRisk(i, credit(QStringLiteral("RS-") + suffix, QString()));
    }
    // The default here is the live address, while ReadAccount defaults to the testing one. Closing
    // this dialog once on an unset account therefore stores the live address.
    txtURL->setText(credit(QStringLiteral("ServerURL"), bureau::LiveQueryUrl()));
    txtUser->setText(credit(QStringLiteral("NU"), QString()));
    txtPassword->setText(credit(QStringLiteral("WP"), QString()));
}

void frmCBOpts::Save_Settings()
{
    lm::ProcScope scope("CBOPTS.FRM", "Save_Settings");
    for (int i = 0; i < 3; ++i) {
        const QString suffix = bureau::OptionSuffix(i);
        saveCredit(QStringLiteral("CGA-") + suffix, chkAddress(i)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        saveCredit(QStringLiteral("FD-") + suffix, chkFraud(i)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        saveCredit(QStringLiteral("RS-") + suffix, dbcRisk(i)->currentText());
    }
    saveCredit(QStringLiteral("ServerURL"), txtURL->text());
    saveCredit(QStringLiteral("NU"), txtUser->text());
    // The password goes into the settings file as typed.
    saveCredit(QStringLiteral("WP"), txtPassword->text());
    // The password lies in the settings file: only its user may read it.
    if (!bureau::RestrictSettingsFile())
        lm::Raise(75, QStringLiteral("The settings file could not be made private to its user."),
                  QStringLiteral("frmCBOpts"));
}

// The question comes first; on No, nothing changes. Login and password are left as they are, and
// the defaults are only stored when the dialog closes.
void frmCBOpts::Set_Defaults()
{
    lm::ProcScope scope("CBOPTS.FRM", "Set_Defaults");
    if (lm::MsgBox(QStringLiteral("Restore default settings"), lm::vbYesNo | lm::vbQuestion,
                   QStringLiteral("Restore Defaults"))
        != lm::vbYes)
        return;
    for (int i = 0; i < 3; ++i) {
        chkAddress(i)->setChecked(true);
        chkFraud(i)->setChecked(false);
        dbcRisk(i)->setCurrentIndex(-1);
    }
    txtURL->setText(bureau::LiveQueryUrl());
}

// Always true: a failure in Save_Settings, including the Raise for the permissions, stays inside
// the Trap, and the dialog still unloads.
bool frmCBOpts::queryUnload(lm::UnloadMode)
{
    lm::Trap([this] { Save_Settings(); });
    return true;
}

void frmCBOpts::closeEvent(QCloseEvent* e)
{
    e->accept();
    // The IsLoaded check keeps a close that arrives after the form was already unloaded from
    // unloading it a second time.
    if (lm::IsLoaded(this))
        lm::Unload(this, lm::UnloadMode::User);
}

void frmCBOpts::reject()
{
    // Escape unloads like the other exits, so it stores too; there is no way to discard edits.
    lm::Unload(this, lm::UnloadMode::User);
}

void frmCBOpts::formUnload()
{
    // Pairs with the "IN" usage entry written when the dialog was built.
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), QStringLiteral("frmCBOpts")); });
}
