// One-time data migrations of an older database and the run counters.
#include "core/info.h"

#include "core/info_steps.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"

#include "platform/basic.h"
#include "platform/errorkit.h"


namespace {

using infosteps::Completed;

const char kModule[] = "INFO.FRM";

// Runs `body` for every row of the recordset from the first; a row whose
// step the error policy leaves ends the walk.
template <class F>
void eachRow(lm::Recordset& rs, F body)
{
    if (rs.RecordCount() == 0)
        return;
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
        if (!lm::Trap([&] { body(rs); }))
            return;
    }
}

void setField(lm::Recordset& rs, const QString& field, const QVariant& value)
{
    rs.Edit();
    rs.setValue(field, value);
    rs.Update();
}

} // namespace

// ---------------------------------------------------------------------------
// Counters
// ---------------------------------------------------------------------------

void frmInfo::bumpCounter(lm::BoundTextBox* box)
{
    // An empty box counts as 0; the bound box carries the value into the row.
    // Without a General row read there is nothing to count on from.
    lm::Trap([&] {
        if (!Data2->hasCurrentRow())
            lm::Raise(3021, QStringLiteral("No current record."));
        box->setText(QString::number(static_cast<int>(lm::Val(box->text())) + 1));
        Data2->UpdateRecord();
    });
}

void frmInfo::Task_Add()
{
    lm::ProcScope scope(kModule, "Task_Add");
    bumpCounter(txtTask);
}

void frmInfo::UpdateRuns()
{
    lm::ProcScope scope(kModule, "UpdateRuns");
    bumpCounter(txtPRuns);
}

void frmInfo::CompactRuns()
{
    lm::ProcScope scope(kModule, "CompactRuns");
    // Compaction may have reset the counter in the file meanwhile; counting
    // on from a row that could not be read again would undo that.
    if (!Completed([&] { Data2->Refresh(); }))
        return;
    bumpCounter(txtCompact);
}

// ---------------------------------------------------------------------------
// Migrations
// ---------------------------------------------------------------------------

void frmInfo::Task4()
{
    lm::ProcScope scope(kModule, "Task4");
    // Every error is passed over: the task always ends on the active company.
    lm::Skip([&] {
        // Without a company read there is nothing to do, and no transaction
        // is begun on a file that could not be read.
        lm::Recordset* companies = Data5->recordset();
        if (!companies || companies->RecordCount() == 0)
            return;
        lm::Transaction tx(*infosteps::Opened(main_));
        for (companies->MoveFirst(); !companies->isEOF(); companies->MoveNext()) {
            lm::Skip([&] {
                pointVehicles();
                lm::Recordset* cars = Data12->recordset();
                if (cars->RecordCount() == 0)
                    return;
                // Delivered deals only: a quote or a pending deal has sold
                // nothing. They are read before any date is cleared, so a
                // read that fails leaves the dates as they were.
                lmbas::SQLText = QStringLiteral("Select * From [DealInfo]  Where [Co_Link] = ? And [Pending] = 0");
                Data7->setRecordSource(lmbas::SQLText, {companyValue()});
                Data7->Refresh();
                lm::Recordset* deals = Data7->recordset();
                for (cars->MoveFirst(); !cars->isEOF(); cars->MoveNext())
                    lm::Skip([&] { setField(*cars, QStringLiteral("DelDate"), QVariant()); });
                if (deals->RecordCount() == 0)
                    return;
                for (deals->MoveFirst(); !deals->isEOF(); deals->MoveNext()) {
                    lm::Skip([&] {
                        if (cars->FindFirst({{QStringLiteral("StkNum"), deals->value(QStringLiteral("Stock#"))}}))
                            setField(*cars, QStringLiteral("DelDate"), deals->value(QStringLiteral("DeliveryDate")));
                    });
                }
            });
        }
        tx.commit();
    });
    SetDealer();
}

void frmInfo::Task5()
{
    lm::ProcScope scope(kModule, "Task5");
    static const QList<QPair<QString, QString>> codes = {
        {QStringLiteral("NO INSURANCE"), QStringLiteral("0/0")},
        {QStringLiteral("JOINT LIFE & A&H"), QStringLiteral("2/2")},
        {QStringLiteral("JOINT LIFE (ONLY)"), QStringLiteral("2/0")},
        {QStringLiteral("SINGLE LIFE & A&H"), QStringLiteral("1/2")},
        {QStringLiteral("SINGLE (ONLY)"), QStringLiteral("1/0")},
        {QStringLiteral("A&H (ONLY)"), QStringLiteral("0/2")},
    };
    std::unique_ptr<lm::Recordset> deals;
    std::unique_ptr<lm::Transaction> tx;
    if (!Completed([&] {
            deals = std::make_unique<lm::Recordset>(infosteps::Opened(main_), QStringLiteral("Select * from DealInfo"));
            tx = std::make_unique<lm::Transaction>(*infosteps::Opened(main_));
        }))
        return;
    eachRow(*deals, [&](lm::Recordset& rs) {
        const QString old = rs.value(QStringLiteral("LAHCoverage")).toString().trimmed();
        for (const auto& [text, code] : codes) {
            if (old == text) {
                setField(rs, QStringLiteral("LAHCoverage"), code);
                break;
            }
        }
    });
    lm::Trap([&] { tx->commit(); });
}

void frmInfo::Task6()
{
    lm::ProcScope scope(kModule, "Task6");
    lm::Trap([&] {
        lm::Recordset general(infosteps::Opened(sys_), QStringLiteral("General"));
        general.MoveFirst();
        general.Edit();
        general.setValue(QStringLiteral("Label1"), QStringLiteral("Doc Fees"));
        general.setValue(QStringLiteral("Label2"), QStringLiteral("Title Fees"));
        general.setValue(QStringLiteral("Label3"), QStringLiteral("Ucc Chrg"));
        general.setValue(QStringLiteral("Label4"), QStringLiteral("Other Fin (1)"));
        general.setValue(QStringLiteral("Label5"), QStringLiteral("Other Fin (2)"));
        general.setValue(QStringLiteral("Label6"), QStringLiteral("VSI Prem"));
        general.Update();
    });
}

void frmInfo::Task8()
{
    lm::ProcScope scope(kModule, "Task8");
    std::unique_ptr<lm::Recordset> notes;
    std::unique_ptr<lm::Transaction> tx;
    // A failed read of the deals would leave the cursor on other deals.
    if (!Completed([&] {
            notes = std::make_unique<lm::Recordset>(infosteps::Opened(main_), QStringLiteral("Select * From [PNotes]"));
            lmbas::SQLText = QStringLiteral("Select * From [DealInfo] Where [PNoteOrig] > 0");
            Data7->setRecordSource(lmbas::SQLText);
            Data7->Refresh();
            tx = std::make_unique<lm::Transaction>(*infosteps::Opened(main_));
        }))
        return;
    eachRow(*Data7->recordset(), [&](lm::Recordset& deal) {
        const QVariant company = deal.value(QStringLiteral("Co_Link"));
        const QVariant number = deal.value(QStringLiteral("Deal_Number"));
        // A deal whose note row (the one carrying an amount due) is there
        // already keeps it: running the task again adds nothing. Paid lines
        // of an older release hold no amount due and do not count.
        if (infosteps::Opened(main_)->scalar(QStringLiteral("Select Count(*) From [PNotes] Where [Co_Link] Is ? And [Deal_ID] Is ? "
                                         "And [AmtDue] <> 0"),
                          {company, number})
                .toInt()
            > 0)
            return;
        notes->AddNew();
        notes->setValue(QStringLiteral("Co_Link"), company);
        notes->setValue(QStringLiteral("Deal_ID"), number);
        notes->setValue(QStringLiteral("AmtDue"), deal.value(QStringLiteral("PNoteOrig")));
        notes->Update();
    });
    lm::Trap([&] { tx->commit(); });
    lm::Trap([&] { pointDeals(); });
}

void frmInfo::Update_LAHID()
{
    lm::ProcScope scope(kModule, "Update_LAHID");
    QVariant insurer;
    if (!lm::Trap([&] {
            lmbas::SQLText = QStringLiteral("Select * From [Vendors]");
            lm::Recordset vendors(infosteps::Opened(main_), lmbas::SQLText);
            if (vendors.FindFirst({{QStringLiteral("VendType"), 1}}))
                insurer = vendors.value(QStringLiteral("Vend_ID"));
        }))
        return;
    if (insurer.isNull())
        return;
    std::unique_ptr<lm::Recordset> rates;
    std::unique_ptr<lm::Transaction> tx;
    if (!Completed([&] {
            // The cursor is pointed at the rate rows before it is read again.
            lmbas::SQLText = QStringLiteral("Select * From [LAHIns]");
            rates = std::make_unique<lm::Recordset>(infosteps::Opened(main_), lmbas::SQLText);
            tx = std::make_unique<lm::Transaction>(*infosteps::Opened(main_));
        }))
        return;
    eachRow(*rates, [&](lm::Recordset& rs) { setField(rs, QStringLiteral("Co_Link"), insurer); });
    lm::Trap([&] { tx->commit(); });
}

void frmInfo::Set_RecordsActive()
{
    lm::ProcScope scope(kModule, "Set_RecordsActive");
    std::unique_ptr<lm::Recordset> vendors;
    std::unique_ptr<lm::Transaction> tx;
    if (!Completed([&] {
            lmbas::SQLText = QStringLiteral("Select * From [Vendors]");
            vendors = std::make_unique<lm::Recordset>(infosteps::Opened(main_), lmbas::SQLText);
        }))
        return;
    if (vendors->RecordCount() == 0)
        return;
    if (!Completed([&] { tx = std::make_unique<lm::Transaction>(*infosteps::Opened(main_)); }))
        return;
    eachRow(*vendors, [](lm::Recordset& rs) { setField(rs, QStringLiteral("Active"), -1); });
    if (Completed([&] {
            Data4->setRecordSource(QStringLiteral("Customers"));
            Data4->Refresh();
        }))
        eachRow(*Data4->recordset(), [](lm::Recordset& rs) { setField(rs, QStringLiteral("Int1"), -1); });
    lm::Trap([&] { tx->commit(); });
}
