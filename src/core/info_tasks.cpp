// One-time data migrations of an older database and the run counters.
#include "core/info.h"

#include "core/lmbas.h"
#include "core/lmbas_helpers.h"

#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/files.h"

#include <QFile>
#include <QLineEdit>

namespace {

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

void frmInfo::bumpCounter(QLineEdit* box, const char* field)
{
    lm::Trap([&] {
        const int next = static_cast<int>(lm::Val(box->text())) + 1;
        box->setText(QString::number(next));
        if (!Data2->hasCurrentRow())
            Data2->MoveFirst();
        setField(*Data2, QString::fromLatin1(field), next);
    });
}

void frmInfo::Task_Add()
{
    lm::ProcScope scope(kModule, "Task_Add");
    bumpCounter(txtTask, "Tasks");
}

void frmInfo::UpdateRuns()
{
    lm::ProcScope scope(kModule, "UpdateRuns");
    bumpCounter(txtPRuns, "ProgRuns");
}

void frmInfo::CompactRuns()
{
    lm::ProcScope scope(kModule, "CompactRuns");
    // Compaction may have reset the counter in the file meanwhile.
    if (!lm::Trap([&] {
            Data2->Requery();
            showGeneral();
        }))
        return;
    bumpCounter(txtCompact, "CompactRuns");
}

// ---------------------------------------------------------------------------
// Migrations
// ---------------------------------------------------------------------------

void frmInfo::Task4()
{
    lm::ProcScope scope(kModule, "Task4");
    // Every error is passed over: the task always ends on the active company.
    lm::Skip([&] {
        lm::Transaction tx(*main_);
        if (Data5->RecordCount() > 0) {
            for (Data5->MoveFirst(); !Data5->isEOF(); Data5->MoveNext()) {
                lm::Skip([&] {
                    showCompany();
                    pointVehicles();
                    if (Data12->RecordCount() == 0)
                        return;
                    for (Data12->MoveFirst(); !Data12->isEOF(); Data12->MoveNext())
                        lm::Skip([&] { setField(*Data12, QStringLiteral("DelDate"), QVariant()); });
                    // Delivered deals only: a quote or a pending deal has sold nothing.
                    lmbas::SQLText = QStringLiteral("Select * From [DealInfo]  Where [Co_Link] Is ? And [Pending] = 0");
                    Data7 = std::make_unique<lm::Recordset>(main_, lmbas::SQLText, QVariantList{companyValue()});
                    if (Data7->RecordCount() == 0)
                        return;
                    for (Data7->MoveFirst(); !Data7->isEOF(); Data7->MoveNext()) {
                        lm::Skip([&] {
                            if (Data12->FindFirst({{QStringLiteral("StkNum"), Data7->value(QStringLiteral("Stock#"))}}))
                                setField(*Data12, QStringLiteral("DelDate"), Data7->value(QStringLiteral("DeliveryDate")));
                        });
                    }
                });
            }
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
    if (!lm::Trap([&] {
            deals = std::make_unique<lm::Recordset>(main_, QStringLiteral("Select * from DealInfo"));
            tx = std::make_unique<lm::Transaction>(*main_);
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
        lm::Recordset general(sys_, QStringLiteral("General"));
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
    if (!lm::Trap([&] {
            notes = std::make_unique<lm::Recordset>(main_, QStringLiteral("Select * From [PNotes]"));
            lmbas::SQLText = QStringLiteral("Select * From [DealInfo] Where [PNoteOrig] > 0");
            Data7 = std::make_unique<lm::Recordset>(main_, lmbas::SQLText);
            tx = std::make_unique<lm::Transaction>(*main_);
        }))
        return;
    eachRow(*Data7, [&](lm::Recordset& deal) {
        const QVariant company = deal.value(QStringLiteral("Co_Link"));
        const QVariant number = deal.value(QStringLiteral("Deal_Number"));
        // A deal that has its note row already keeps it: running the task
        // again adds nothing.
        if (notes->FindFirst({{QStringLiteral("Co_Link"), company}, {QStringLiteral("Deal_ID"), number}}))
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
            lm::Recordset vendors(main_, lmbas::SQLText);
            if (vendors.FindFirst({{QStringLiteral("VendType"), 1}}))
                insurer = vendors.value(QStringLiteral("Vend_ID"));
        }))
        return;
    if (insurer.isNull())
        return;
    std::unique_ptr<lm::Recordset> rates;
    std::unique_ptr<lm::Transaction> tx;
    if (!lm::Trap([&] {
            // The cursor is pointed at the rate rows before it is read again.
            lmbas::SQLText = QStringLiteral("Select * From [LAHIns]");
            rates = std::make_unique<lm::Recordset>(main_, lmbas::SQLText);
            tx = std::make_unique<lm::Transaction>(*main_);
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
    if (!lm::Trap([&] {
            lmbas::SQLText = QStringLiteral("Select * From [Vendors]");
            vendors = std::make_unique<lm::Recordset>(main_, lmbas::SQLText);
        }))
        return;
    if (vendors->RecordCount() == 0)
        return;
    if (!lm::Trap([&] { tx = std::make_unique<lm::Transaction>(*main_); }))
        return;
    eachRow(*vendors, [](lm::Recordset& rs) { setField(rs, QStringLiteral("Active"), -1); });
    if (lm::Trap([&] { Data4 = std::make_unique<lm::Recordset>(main_, QStringLiteral("Customers")); }))
        eachRow(*Data4, [](lm::Recordset& rs) { setField(rs, QStringLiteral("Int1"), -1); });
    lm::Trap([&] { tx->commit(); });
    lm::Skip([&] {
        if (Data4->RecordCount() > 0)
            Data4->MoveFirst();
        showCustomer();
    });
}

void frmInfo::RegisterTasks(const std::function<void(const QString&, std::function<void()>)>& add)
{
    const QList<QPair<const char*, void (frmInfo::*)()>> jobs = {
        {"Task4", &frmInfo::Task4},
        {"Task5", &frmInfo::Task5},
        {"Task6", &frmInfo::Task6},
        {"Task8", &frmInfo::Task8},
        {"Update_LAHID", &frmInfo::Update_LAHID},
        {"Set_RecordsActive", &frmInfo::Set_RecordsActive},
        {"Clean_CustDB", &frmInfo::Clean_CustDB},
        {"Clean_VendDB", &frmInfo::Clean_VendDB},
        {"Clean_EmpDB", &frmInfo::Clean_EmpDB},
        {"Clean_InvDB", &frmInfo::Clean_InvDB},
    };
    for (const auto& [name, job] : jobs)
        add(QString::fromLatin1(name), [job = job] { (lm::Form<frmInfo>()->*job)(); });
    add(QStringLiteral("Task9"), [] { lmbas::Task9(); });
}

namespace lmbas {

void Task9()
{
    lm::ProcScope scope("LMBAS.BAS", "Task9");
    // The error-trapping kit's files of the old program.
    for (const char* name : {"fsclient.ini", "fserror.log"}) {
        lm::Trap([&] {
            const QString path = lm::ResolveFileCI(DataPath, QString::fromLatin1(name));
            if (FileExists(path))
                QFile::remove(path);
        });
    }
}

} // namespace lmbas
