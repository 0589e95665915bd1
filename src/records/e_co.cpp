/*
 * Builds the company editor on RecordEditor for table Company, keyed by Co_ID. The constructor
 * binds each box to a Data1 field and groups the three fee boxes under Defaults. It lays
 * everything out in one grid and hands that to finish, with the entry order and Text(0) as the
 * first box. AddRecord and EditRecord open the editor modally through the shared templates, while
 * rowShown and cancelId adjust the shown row and the cancel result.
 */
#include "records/e_co.h"

#include "core/help.h"
#include "core/lmbas.h"
#include "platform/settings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace records {

namespace {
const EditorSpec kSpec{"frmE_Co", "Company", "Company", "Co_ID", help::CompanyEditor};
} // namespace

frmE_Co::frmE_Co() : RecordEditor(kSpec)
{
    // Text indexes follow the field list: 0, 1, 4, 5 and 6 are created here, and 2, 7 and 8 in the
    // Defaults group below; index 3 is never created.
    const QList<QPair<int, const char*>> texts = {{0, "Name"}, {1, "Address"}, {4, "County"}, {5, "Dlr_Num"},
                                                  {6, "FedTax_ID"}};
    for (const auto& [i, field] : texts)
        Text.add(i, this)->setDataSource(Data1, QString::fromLatin1(field));
    cityStateZip(txtCity, txtState, cboZip);
    maskedBoxes(Mask, {{"Phone", kPhoneMask}, {"Fax", kPhoneMask}});
    lab.add(15, this)->setDataSource(Data1, QStringLiteral("Co_ID"));
    keyPanel(lab(15));
    LM_NEW(chkAct, this)->setDataSource(Data1, QStringLiteral("ActiveCo"));
    chkAct->setText(QStringLiteral("Act"));

    auto* defaults = new QGroupBox(QStringLiteral("Defaults"), this);
    const QList<QPair<int, const char*>> fees = {{2, "Exp2"}, {7, "AdminFees"}, {8, "Pack"}};
    // The three fee boxes are children of the Defaults group, which then takes one whole row of
    // the main grid.
    for (const auto& [i, field] : fees)
        Text.add(i, defaults)->setDataSource(Data1, QString::fromLatin1(field));
    lm::Grid(defaults, {{"Title Fees", Text(2), "Admin Fees", Text(7), "Pack/Lot Fee", Text(8)}});

    QGridLayout* grid = lm::Grid(nullptr, {
        {"Company Name", lm::Cell(Text(0), 3), "Co. ID#", lab(15), nullptr, chkAct},
        {"Address", lm::Cell(Text(1), 3), "County", Text(4)},
        {"City", txtCity, "State", txtState, "ZipCode", cboZip},
        {"Phone #", Mask(0), "Fax #", Mask(1)},
        {"Dealer #", Text(5), "Federal Tax ID#", Text(6)},
        {lm::Cell(defaults, 6)},
    });
    finish(grid,
           {Text(0), Text(1), txtCity, txtState, cboZip, Text(4), Mask(0), Mask(1), Text(5), Text(6), Text(2), Text(7),
            Text(8), chkAct},
           Text(0));
}

std::optional<qlonglong> frmE_Co::AddRecord(const QString& caption)
{
    return addModal<frmE_Co>(caption);
}

std::optional<qlonglong> frmE_Co::EditRecord(qlonglong id, const QString& caption)
{
    return editModal<frmE_Co>(id, caption);
}

void frmE_Co::rowShown()
{
    // A blank title fee reads as "0" whenever a row is shown; admin fees and pack are left as they
    // are.
    if (Text(2)->text().trimmed().isEmpty())
        Text(2)->setText(QStringLiteral("0"));
}

QString frmE_Co::cancelId() const
{
    // Reads the saved "Active Company" entry of SysData, or "0" when there is none.
    return lm::GetSetting(lmbas::AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("0"));
}

} // namespace records
