/*
 * Builds the customer editor on RecordEditor for table Customers, keyed by Cust_ID. Nine text
 * boxes, city/state/zip, two phone masks and a social security mask, the birth date, the ID label
 * and an Int1 check box all bind to Data1. The age box is derived from the birth date. A hidden
 * button copies the buyer's address once ShowCopyAddress has given it the buyer's id, and
 * PresetNew fills in a new record's starting values.
 */
#include "records/e_cust.h"

#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/errorkit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace records {

namespace {
const EditorSpec kSpec{"frmE_Cust", "Customers", "Customers", "Cust_ID", help::CustomerEditor};
// Text(i) binds kTextFields[i], so the order here fixes each box's field, from 0 (last or company
// name) through 8 (email).
const char* const kTextFields[] = {"Last/CoName", "FirstName", "MiddleName", "Address", "County",
                                   "LicenseNum",  "LegalAddress", "LegalCity", "Email"};
} // namespace

frmE_Cust::frmE_Cust() : RecordEditor(kSpec)
{
    // The bound 8 matches the nine names above, so adding a field means changing both.
    for (int i = 0; i <= 8; ++i)
        Text.add(i, this)->setDataSource(Data1, QString::fromLatin1(kTextFields[i]));
    cityStateZip(txtCity, txtState, cboZip);
    maskedBoxes(Mask, {{"HPhone", kPhoneMask}, {"WPhone", kPhoneMask}, {"SocSec", kSocSecMask}});
    LM_NEW(txtDOB, this)->setDataSource(Data1, QStringLiteral("DOB"));
    LM_NEW(labCustID, this)->setDataSource(Data1, QStringLiteral("Cust_ID"));
    LM_NEW(chkActive, this)->setDataSource(Data1, QStringLiteral("Int1"));
    chkActive->setText(QStringLiteral("Active Customer"));
    LM_NEW(txtAge, this)->setReadOnly(true);
    // The age box is read-only and skipped by Tab; its value comes from the birth date through
    // ageFromBirth below.
    txtAge->setFocusPolicy(Qt::NoFocus);
    LM_NEW(cmdCopy, QStringLiteral("Copy Address Of &Buyer"), this)->hide();
    cmdCopy->setAutoDefault(false);
    keyPanel(labCustID);

    QGridLayout* grid = lm::Grid(nullptr, {
        {"Last/Company Name", lm::Cell(Text(0), 3), "ID#", labCustID},
        {"First Name", Text(1), "M.I.", Text(2), nullptr, chkActive},
        {"Address", lm::Cell(Text(3), 3), "County", Text(4)},
        {"City", txtCity, "State", txtState, "ZipCode", cboZip},
        {"Home Phone", Mask(0), "Business Phone", Mask(1)},
        {"Soc. Sec. or License #", Mask(2), "Drivers License #", Text(5)},
        {"D.O.B.", txtDOB, "Age", txtAge},
        {"Legal Address", lm::Cell(Text(6), 3)},
        {"Legal City, State  ZipCode", lm::Cell(Text(7), 3)},
        {"Email Address", lm::Cell(Text(8), 3), nullptr, cmdCopy},
    });
    finish(grid,
           {Text(0), Text(1), Text(2), Text(3), txtCity, txtState, cboZip, Text(4), Mask(0), Mask(1), Mask(2), Text(5),
            txtDOB, Text(6), Text(7), Text(8)},
           Text(0));
    trimOnLeave(Text);
    ageFromBirth(txtDOB, txtAge);
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
}

std::optional<qlonglong> frmE_Cust::AddRecord(const QString& caption)
{
    return addModal<frmE_Cust>(caption);
}

std::optional<qlonglong> frmE_Cust::EditRecord(qlonglong id, const QString& caption)
{
    return editModal<frmE_Cust>(id, caption);
}

void frmE_Cust::PresetNew()
{
    // A new customer starts active, with single spaces rather than empty text in the last and
    // first name boxes.
    chkActive->setChecked(true);
    Text(0)->setText(QStringLiteral(" "));
    Text(1)->setText(QStringLiteral(" "));
}

void frmE_Cust::ShowCopyAddress(qlonglong buyerId)
{
    // The buyer's id is kept for cmdCopy_Click, and the button shows only after this call.
    m_buyer = buyerId;
    cmdCopy->show();
}

void frmE_Cust::cmdCopy_Click()
{
    lm::ProcScope scope("E_CUST.FRM", "cmdCopy_Click");
    // Under active security, users without the DealRecords right get the no-access message and
    // nothing is copied.
    if (lmbas::SecurityOn == -1 && lmbas::CurrentUser.DealRecords != 1) {
        lmbas::No_AccessMsg();
        return;
    }
    // The buyer's id is passed as text, and Transaction_Snd runs only when Copy_Address returns
    // true.
    if (lm::Form<frmInfo>()->Copy_Address(QString::number(m_buyer), Text(0), Text(3), txtCity, txtState, cboZip,
                                          Mask(0), Text(6), Text(7), Text(4)))
        lmbas::Transaction_Snd();
}

} // namespace records
