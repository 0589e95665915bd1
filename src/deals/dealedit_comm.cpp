// The deal editor's Sales Reps tab: choosing the two sales people and the
// business manager (each person fills one row at most), the split between
// the two sales people, the details cover and adding an employee. The
// commission figures come from GetComm.
#include "deals/dealedit.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "deals/deal_panels.h"
#include "deals/quote.h"
#include "platform/db/boundwidgets.h"
#include "platform/errorkit.h"
#include "records/e_emp.h"

#include <QCheckBox>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>

void frmDeals::connectCommissions()
{
    for (int row = 0; row < 3; ++row) {
        connect(cboRep(row), &deals::CoverageCombo::DropDown, this, [this, row] { cboRep_DropDown(row); });
        connect(cboRep(row), &QComboBox::activated, this, [this, row] { cboRep_Click(row); });
    }
    connect(chkSplit, &lm::BoundCheckBox::Click, this, [this] { chkSplit_Click(); });
    // A deal shown with the split set shows the split panel too.
    connect(chkSplit, &QCheckBox::toggled, this, [this](bool on) { panSplit->setVisible(on); });
    connect(chkDetails, &QCheckBox::toggled, this, [this] { chkDetails_Click(); });
    connect(cmdAddEmp, &QPushButton::clicked, this, [this] { cmdAddEmp_Click(); });
}

void frmDeals::cboRep_DropDown(int row)
{
    lm::Skip([this, row] {
        const std::array<int, 2> others = deals::OtherRepRows(row);
        lm::Form<frmInfo>()->List_Reps(txtRep(others[0])->text(), txtRep(others[1])->text(), cboRep(row), lstRep);
    });
}

void frmDeals::cboRep_Click(int row)
{
    QString id = QStringLiteral("0");
    lm::Skip([&] {
        if (QListWidgetItem* item = lstRep->item(cboRep(row)->currentIndex()))
            id = item->text();
    });
    lm::Skip([&] { txtRep(row)->setText(id); });
    lm::Skip([&] { txtCRep(row)->setText(id); });
    lm::Skip([&] {
        lm::Form<frmInfo>()->Get_RepInfo(id, txtGross(row), txtWarr(row), txtFin(row), txtLAH(row), txtGap(row));
    });
    lm::Skip([this] { GetComm(); });
}

void frmDeals::chkSplit_Click()
{
    lm::Skip([this] { panSplit->setVisible(chkSplit->isChecked()); });
    lm::Skip([this] { GetComm(); });
}

void frmDeals::chkDetails_Click()
{
    lm::Skip([this] { coverDetails(); });
}

void frmDeals::coverDetails()
{
    const bool covered = !chkDetails->isChecked();
    panCover->setVisible(covered);
    if (covered)
        panCover->raise();
    // What the cover hides takes no focus either: Tab goes from person to person.
    for (int row = 0; row < 3; ++row)
        for (auto* column : {&txtGross, &txtWarr, &txtFin, &txtLAH, &txtGap, &txtBonus})
            (*column)(row)->setFocusPolicy(covered ? Qt::NoFocus : Qt::StrongFocus);
}

void frmDeals::cmdAddEmp_Click()
{
    lm::ProcScope scope("DEALS.FRM", "cmdAddEmp_Click");
    // Employees are the System Data screen's records: its right in full, as
    // well as the deal's.
    if (lmbas::SecurityOn != 0
        && (lmbas::CurrentUser.DealRecords != 1 || lmbas::CurrentUser.SystemData != 1)) {
        lmbas::No_AccessMsg();
        return;
    }
    // The new person is listed the next time a person list opens.
    lm::Trap([] { records::frmE_Emp::AddRecord(QStringLiteral("Add New Employee Record")); });
}
