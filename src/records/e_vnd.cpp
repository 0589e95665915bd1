/*
 * Builds the vendor editor: common header fields bound to Vendors, and an "Additional Info" group
 * whose tab widget shows one page per vendor kind. The kind is stored as a number in the hidden
 * bound label labType (VendType), and Combo1 shows it. ChooseKind writes the label, and
 * kindChanged then runs either through labType's Change signal or directly when the text is
 * already the same. kindChanged picks the page with VendorPage, hides the group for kinds without
 * a page, sets Combo1 and, for kind 0, refreshes the floor-plan totals. newRow, rowShown,
 * activated and AddRecord all go through these two methods.
 */
#include "records/e_vnd.h"

#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "records/sysdata_lists.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

namespace records {

namespace {
const EditorSpec kSpec{"frmE_Vnd", "Vendors", "Vendors", "Vend_ID", help::VendorEditor};

// Service vendors are what the vehicle history screen adds.
constexpr int kServiceVendor = 4;
} // namespace

frmE_Vnd::frmE_Vnd() : RecordEditor(kSpec)
{
    LM_NEW(Combo1, this);
    Combo1->addItems(VendorKinds());
    LM_NEW(labType, this)->setDataSource(Data1, QStringLiteral("VendType"));
    labType->hide();
    // Text is a sparse control array. The header uses indices 0, 1, 24 and 25, and the pages add 2
    // to 4 and 15 to 18.
    const QList<QPair<int, const char*>> header = {{0, "AcctNo"}, {1, "Name"}, {24, "Address"}, {25, "GovCode"}};
    for (const auto& [i, field] : header)
        Text.add(i, this)->setDataSource(Data1, QString::fromLatin1(field));
    cityStateZip(txtCity, txtState, cboZip);
    maskedBoxes(Mask, {{"Phone", kPhoneMask}, {"Fax", kPhoneMask}});
    lab.add(62, this)->setDataSource(Data1, QStringLiteral("Vend_ID"));
    keyPanel(lab(62));
    chkActive.add(0, this)->setDataSource(Data1, QStringLiteral("Active"));
    chkActive(0)->setText(QStringLiteral("ACTIVE"));

    LM_NEW(fraInfo, QStringLiteral("Additional Info"), this);
    LM_NEW(tabVendor, fraInfo);
    // The kind chooses the page; there is nothing to choose between.
    tabVendor->tabBar()->hide();
    tabVendor->setFocusPolicy(Qt::NoFocus); // nor a hidden bar for Tab to stop at
    // Pages are added in this order, and kindChanged passes VendorPage's result straight to
    // setCurrentIndex. This order therefore decides which page each kind shows.
    QWidget* floor = lm::AddPage(tabVendor, QStringLiteral("tabFloor"), QStringLiteral("Floor Plan"));
    LM_NEW(Text1, floor)->setDataSource(Data1, QStringLiteral("FloorInt"));
    LM_NEW(txtFloorLmt, floor)->setDataSource(Data1, QStringLiteral("FloorLimit"));
    LM_NEW(txtMaxDays, floor)->setDataSource(Data1, QStringLiteral("FloorDays"));
    LM_NEW(labFloored, floor);
    LM_NEW(labAvail, floor);
    lm::Grid(floor, {{"Fin%", Text1, "Floor Limit", txtFloorLmt, "Max Days", txtMaxDays},
                     {"Current Floored", labFloored, "Available Credit", labAvail}});
    QWidget* lah = lm::AddPage(tabVendor, QStringLiteral("tabLAH"), QStringLiteral("LA&H"));
    Text.add(2, lah)->setDataSource(Data1, QStringLiteral("InsAH"));
    Text.add(3, lah)->setDataSource(Data1, QStringLiteral("InsLife"));
    lm::Grid(lah, {{"A&H Comm%", Text(2), "Life Comm%", Text(3)}});
    QWidget* lender = lm::AddPage(tabVendor, QStringLiteral("tabLender"), QStringLiteral("Lender"));
    Text.add(4, lender)->setDataSource(Data1, QStringLiteral("BnkVSI"));
    Text.add(15, lender)->setDataSource(Data1, QStringLiteral("BnkReserve"));
    lm::Grid(lender, {{"Bank V.S.I.", Text(4), "Reserve %", Text(15)}});
    QWidget* warranty = lm::AddPage(tabVendor, QStringLiteral("tabWarranty"), QStringLiteral("Warranty"));
    Text.add(16, warranty)->setDataSource(Data1, QStringLiteral("MarkUp"));
    Text.add(17, warranty)->setDataSource(Data1, QStringLiteral("Comment"));
    lm::Grid(warranty, {{"Default Mark-Up", Text(16)}, {"Vendor Comment", Text(17)}});
    QWidget* service = lm::AddPage(tabVendor, QStringLiteral("tabService"), QStringLiteral("Service"));
    // Text(17) and Text(18) are both bound to Comment, one on the warranty page and one on the
    // service page.
    Text.add(18, service)->setDataSource(Data1, QStringLiteral("Comment"));
    lm::Grid(service, {{"Vendor Comment", Text(18)}});
    lm::VBox(fraInfo, {tabVendor});

    QGridLayout* grid = lm::Grid(nullptr, {
        {"Vendor Type", lm::Cell(Combo1, 3), "ID#", lab(62)},
        {"Vendor Name", lm::Cell(Text(1), 3), nullptr, chkActive(0)},
        {"Address", lm::Cell(Text(24), 3)},
        {"City", txtCity, "State", txtState, "Zip Code", cboZip},
        {"Official Code", Text(25), "Account #", Text(0)},
        {"Phone Number", Mask(0), "Fax Number", Mask(1)},
        {lm::Cell(fraInfo, 6)},
    });
    finish(grid,
           {Combo1, Text(1), chkActive(0), Text(24), txtCity, txtState, cboZip, Text(25), Text(0), Mask(0), Mask(1), Text1,
            txtFloorLmt, txtMaxDays, Text(2), Text(3), Text(4), Text(15), Text(16), Text(17), Text(18)},
           Text(0)); // Enter passes over the check box, Tab stops at it

    // A choice in the combo takes the same path as a kind set from code.
    connect(Combo1, &QComboBox::activated, this, [this](int index) { ChooseKind(index); });
    // Every change of the stored kind, wherever it comes from, re-shows the page.
    connect(labType, &lm::BoundLabel::Change, this, [this] { kindChanged(); });
    // One field shown in two boxes: what is typed in one shows in the other.
    connect(Text(17), &QLineEdit::textEdited, this, [this](const QString& t) { Text(18)->setText(t); });
    // textEdited fires only on user edits, not on setText, so mirroring into the other box does
    // not echo back.
    connect(Text(18), &QLineEdit::textEdited, this, [this](const QString& t) { Text(17)->setText(t); });
}

std::optional<qlonglong> frmE_Vnd::AddRecord(int kind, const QString& caption)
{
    frmE_Vnd* e = lm::Form<frmE_Vnd>();
    // The kind is chosen after StartNew, so it is set on the freshly started row.
    e->StartNew();
    e->ChooseKind(kind);
    return e->RunModal(caption);
}

std::optional<qlonglong> frmE_Vnd::EditRecord(qlonglong id, const QString& caption)
{
    return editModal<frmE_Vnd>(id, caption);
}

int frmE_Vnd::Kind() const
{
    // The label's text read as a number.
    return int(lm::Val(labType->text()));
}

void frmE_Vnd::ChooseKind(int kind)
{
    const QString text = QString::number(kind);
    // When the label already has this text, setting it again would change nothing. For example,
    // asking for kind 0 on a row whose label is already "0" still calls kindChanged directly.
    if (labType->text() == text)
        kindChanged(); // the page is shown again all the same
    else
        labType->setText(text);
}

void frmE_Vnd::kindChanged()
{
    const int kind = Kind();
    // The group is shown first, so a kind that has a page brings it back after an earlier kind hid
    // it.
    fraInfo->show();
    const int page = VendorPage(kind);
    // A negative page means the kind has no additional info.
    if (page < 0) {
        fraInfo->hide();
    } else {
        tabVendor->setCurrentIndex(page);
        // Only kind 0 refreshes the floored and available totals.
        if (kind == 0)
            updateFloor();
    }
    // An out-of-range kind shows the first combo entry but leaves the stored number as it is. For
    // example, a stored "9" with fewer entries shows entry 0.
    Combo1->setCurrentIndex(kind >= 0 && kind < Combo1->count() ? kind : 0);
}

void frmE_Vnd::updateFloor()
{
    lm::ProcScope scope("E_VND.FRM", "Update_Floor");
    // frmInfo computes the totals from the Vend_ID text and the typed limit, and writes them into
    // labFloored and labAvail.
    lm::Form<frmInfo>()->Update_Floor(lab(62)->text(), txtFloorLmt->text(), labFloored, labAvail);
}

void frmE_Vnd::activated()
{
    // When opened from the vehicle history screen, the shown row is switched to the service kind.
    if (lmbas::CallerForm == QLatin1String("frmHist"))
        ChooseKind(kServiceVendor);
}

} // namespace records
