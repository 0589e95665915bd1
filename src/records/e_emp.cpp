/*
 * Builds the employee editor by binding text, masked, date and label widgets to Employees fields
 * of Data1, then laying them out in one grid that holds a commission group box. The job title is
 * stored as a number in the hidden bound label labJob, and the unbound cboJob shows it as a list
 * index. The activated signal copies the combo's index into the label, and rowShown copies it back
 * into the combo. Age and years of employment are computed into read-only boxes and refreshed
 * whenever a date changes. PresetNew fills a new row and then calls activated to show the company
 * name.
 */
#include "records/e_emp.h"

#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "records/sysdata_lists.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace records {

namespace {
const EditorSpec kSpec{"frmE_Emp", "Employee", "Employees", "Emp_ID", help::EmployeeEditor};
// Entry i is the field of Text(i), and the constructor loop reads indices 0 to 8, so this array
// needs nine entries in that order. Entries 4 to 8 are the boxes shown in the commission group.
const char* const kTextFields[] = {"LName", "FName", "MName", "Address", "CommRate", "FinComm%", "WarrComm%", "LAHComm%", "Cur1"};
} // namespace

frmE_Emp::frmE_Emp() : RecordEditor(kSpec)
{
    for (int i = 0; i <= 8; ++i)
        Text.add(i, this)->setDataSource(Data1, QString::fromLatin1(kTextFields[i]));
    cityStateZip(txtCity, txtState, cboZip);
    maskedBoxes(Mask, {{"HPhone", kPhoneMask}, {"SocSec", kSocSecMask}});
    LM_NEW(txtDOB, this)->setDataSource(Data1, QStringLiteral("DOB"));
    LM_NEW(txtStart, this)->setDataSource(Data1, QStringLiteral("StartDate"));
    LM_NEW(txtTerm, this)->setDataSource(Data1, QStringLiteral("TermDate"));
    LM_NEW(labJob, this)->setDataSource(Data1, QStringLiteral("Job"));
    // Only this hidden label is bound to Job; cboJob is not bound, so the stored number passes
    // through the label.
    labJob->hide();
    LM_NEW(cboJob, this);
    cboJob->addItems(JobTitles());
    LM_NEW(labEmpID, this)->setDataSource(Data1, QStringLiteral("Emp_ID"));
    keyPanel(labEmpID);
    LM_NEW(labCoID, this)->setDataSource(Data1, QStringLiteral("Co_Link"));
    // Co_Link stays hidden as a number, and labCO shows the company name that activated looks up
    // from it.
    labCoID->hide();
    LM_NEW(labCO, this);
    LM_NEW(txtAge, this)->setReadOnly(true);
    LM_NEW(txtYrs, this)->setReadOnly(true);
    // Age and years are computed, not typed, so Tab never stops in them and they are left out of
    // the order given to finish.
    for (QLineEdit* shown : {txtAge, txtYrs})
        shown->setFocusPolicy(Qt::NoFocus);

    auto* commission = new QGroupBox(QStringLiteral("Commission Info"), this);
    lm::Grid(commission, {{"F Gross %", Text(4), "Fin %", Text(5), "Warr%", Text(6)},
                          {"LA&H%", Text(7), "Gap%", Text(8)}});
    QGridLayout* grid = lm::Grid(nullptr, {
        {"Employee of", lm::Cell(labCO, 3), "ID#", labEmpID},
        {"Job Title", lm::Cell(cboJob, 3)},
        {"Last Name", Text(0), "First Name", Text(1), "M.I.", Text(2)},
        {"Address", lm::Cell(Text(3), 5)},
        {"City", txtCity, "State", txtState, "ZipCode", cboZip},
        {"Home Phone", Mask(0), "Soc. Sec. #", Mask(1)},
        {"D.O.B.", txtDOB, "Age", txtAge},
        {"Start Date", txtStart, "Termination Date", txtTerm, "Yrs", txtYrs},
        {lm::Cell(commission, 6)},
    });
    finish(grid,
           {cboJob, Text(0), Text(1), Text(2), Text(3), txtCity, txtState, cboZip, Mask(0), Mask(1), txtDOB, txtStart,
            txtTerm, Text(4), Text(5), Text(6), Text(7), Text(8)},
           cboJob);
    trimOnLeave(Text);

    // The label holds the index as text, so the bound Job field receives a number: choosing the
    // third entry stores "2".
    connect(cboJob, &QComboBox::activated, this, [this](int index) { labJob->setText(QString::number(index)); });
    ageFromBirth(txtDOB, txtAge);
    // A change to either date recomputes the years.
    connect(txtStart, &lm::BoundDateEdit::textChanged, this, [this] { showYears(); });
    connect(txtTerm, &lm::BoundDateEdit::textChanged, this, [this] { showYears(); });
}

std::optional<qlonglong> frmE_Emp::AddRecord(const QString& caption)
{
    return addModal<frmE_Emp>(caption);
}

std::optional<qlonglong> frmE_Emp::EditRecord(qlonglong id, const QString& caption)
{
    return editModal<frmE_Emp>(id, caption);
}

void frmE_Emp::PresetNew()
{
    // The new employee belongs to the company saved as "Active Company" under SysData, or to "0"
    // when nothing is saved.
    labCoID->setText(lm::GetSetting(lmbas::AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"),
                                    QStringLiteral("0")));
    // setCurrentIndex does not emit activated, so the label is set by hand to keep the stored
    // number in step with the combo.
    cboJob->setCurrentIndex(1);
    labJob->setText(QStringLiteral("1"));
    for (int i = 0; i <= 2; ++i)
        Text(i)->setText(QStringLiteral(" "));
    txtStart->setDate(lm::Today());
    // Called directly so that labCO shows the name of the company just written to labCoID.
    activated();
}

void frmE_Emp::rowShown()
{
    const int job = int(lm::Val(labJob->text()));
    // A stored number below 0 or past the list shows the first entry. For example, "7" with five
    // titles selects index 0, and the label keeps "7" until the user picks a title.
    cboJob->setCurrentIndex(job >= 0 && job < cboJob->count() ? job : 0);
    showAge();
    showYears();
}

void frmE_Emp::activated()
{
    labCO->setText(lm::Form<frmInfo>()->GetCoName(labCoID->text()));
}

void frmE_Emp::showYears()
{
    // A blank date is passed as an empty string rather than as the box's text, and today is the
    // reference date for the count.
    txtYrs->setText(EmploymentYears(txtStart->isBlank() ? QString() : txtStart->text(),
                                    txtTerm->isBlank() ? QString() : txtTerm->text(), lm::Today()));
}

} // namespace records
