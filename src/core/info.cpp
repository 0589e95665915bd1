#include "core/info.h"

#include "core/activecompany.h"

#include "core/info_steps.h"
#include "core/hooks.h"
#include "core/lmbas.h"

#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/settings.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>

namespace {

const char kModule[] = "INFO.FRM";

// The field names of the tax boxes and flags, in index order.
const char* const kTaxRates[] = {"SellRate", "LahRate", "WarrRate", "AdminRate", "TitleRate", "UCCRate",
                                 "VSIRate", "OtherRate", "Rate1", "GapRate", "FlatRate"};
const char* const kTaxFlags[] = {"Sell", "Lah", "Warr", "Admin", "Title", "UCC", "VSI", "Other", "Gap", "Flat", "Allow"};

} // namespace

frmInfo::frmInfo()
{
    lm::ProcScope scope(kModule, "Form_Load");
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("System Brain"));
    buildControls();

    // The form is open with both its files or not loaded at all: an open or
    // a first read that fails raises out of the Load, so nothing is left
    // loaded that every caller would read through as if it held them, and
    // the next use opens them again. The caller's own trap answers the
    // error, once. A read, not the open alone, tells a connection still
    // shared with a screen closing from a set damaged since it was opened.
    main_ = lm::Database::open(lmbas::MainDBPath);
    sys_ = lm::Database::open(lmbas::SysDBPath);
    for (const lm::DatabasePtr& db : {main_, sys_})
        db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    for (lm::DataControl* d : {Data2, Data3, Data6, Data11})
        d->setDatabase(sys_);
    for (lm::DataControl* d : {Data4, Data5, Data7, Data10, Data12})
        d->setDatabase(main_);
    const QList<QPair<lm::DataControl*, const char*>> tables = {
        {Data2, "General"}, {Data3, "Taxes"}, {Data10, "Forms"}};
    for (const auto& [data, table] : tables) {
        lm::Trap([&] {
            data->setRecordSource(QString::fromLatin1(table));
            data->Refresh();
        });
    }
    // Every routine that reads the customers' control points it at its own
    // customer and refreshes it first; opening the whole table here would
    // only make the start grow with the customer list.
    Data4->setRecordSource(QStringLiteral("Customers"));

    SetDealer();

    lm::Trap([&] {
        // The distributor's block when the contact marker file is there,
        // otherwise the maker's.
        lmbas::TempPath = lmbas::GetFilePath(QStringLiteral("\\lm_cont.rep"));
        const bool reseller = lmbas::FileExists(lmbas::TempPath);
        const QStringList lines = reseller
            ? QStringList{lmbas::MyDistributor(), QStringLiteral("See your reseller's invoice for the address"),
                          QString(), QStringLiteral("E-Mail: ask your reseller"), QString(),
                          QStringLiteral("Phone: ") + lmbas::MyDistributorPhone()}
            : QStringList{lmbas::MyDistributor(), QStringLiteral("100 Main Street"),
                          QStringLiteral("Springfield, ST 00000"), QStringLiteral("E-Mail: forms@lotmark.example"),
                          QString(), QStringLiteral("Phone: ") + lmbas::MyDistributorPhone()};
        labDist->setText(lines.join(QChar(13)));
    });
    core::SharedFormSettled();
}

frmInfo::~frmInfo() = default;

void frmInfo::buildControls()
{
    LM_NEW(Data2, this);
    LM_NEW(Data3, this);
    LM_NEW(Data4, this);
    LM_NEW(Data5, this);
    LM_NEW(Data6, this);
    LM_NEW(Data7, this);
    LM_NEW(Data10, this);
    LM_NEW(Data11, this);
    LM_NEW(Data12, this);
    LM_NEW(Data13, this);
    LM_NEW(Data14, this);
    LM_NEW(Data15, this);
    LM_NEW(Data16, this);

    LM_NEW(txtDlrNum, this)->setDataSource(Data5, QStringLiteral("Co_ID"));
    LM_NEW(txtDlrName, this)->setDataSource(Data5, QStringLiteral("Name"));
    LM_NEW(txtDlrPhone, this)->setDataSource(Data5, QStringLiteral("Phone"));
    LM_NEW(txtDlrState, this)->setDataSource(Data5, QStringLiteral("State"));
    LM_NEW(txtDlrCounty, this)->setDataSource(Data5, QStringLiteral("County"));
    LM_NEW(txtLastStk, this)->setDataSource(Data5, QStringLiteral("Exp1"));
    LM_NEW(txtTitle, this)->setDataSource(Data5, QStringLiteral("Exp2"));
    LM_NEW(txtPack, this)->setDataSource(Data5, QStringLiteral("Pack"));
    LM_NEW(txtAdmin, this)->setDataSource(Data5, QStringLiteral("AdminFees"));
    LM_NEW(txtTask, this)->setDataSource(Data2, QStringLiteral("Tasks"));
    LM_NEW(txtPRuns, this)->setDataSource(Data2, QStringLiteral("ProgRuns"));
    LM_NEW(txtCompact, this)->setDataSource(Data2, QStringLiteral("CompactRuns"));
    LM_NEW(txtDepth, this)->setDataSource(Data2, QStringLiteral("PlaceScreen"));
    LM_NEW(chkMOB, this)->setDataSource(Data2, QStringLiteral("Option5"));
    chkMOB->setText(QStringLiteral("MOB"));
    for (int i = 0; i <= 10; ++i) {
        txtTaxRate.add(i, this)->setDataSource(Data3, QString::fromLatin1(kTaxRates[i]));
        lm::BoundCheckBox* flag = chkTax.add(i, this);
        flag->setText(QString::fromLatin1(kTaxFlags[i]));
        flag->setDataSource(Data3, QString::fromLatin1(kTaxFlags[i]));
    }
    LM_NEW(txtCap, this)->setDataSource(Data3, QStringLiteral("Text1"));
    LM_NEW(txtLoc, this)->setDataSource(Data3, QStringLiteral("Rate2"));
    LM_NEW(txtCounty, this)->setDataSource(Data4, QStringLiteral("County"));
    LM_NEW(txtState, this)->setDataSource(Data4, QStringLiteral("State"));
    LM_NEW(labDist, this);
    lm::AddElements(labGross, 0, 5, this);
}

QVariant frmInfo::companyValue() const
{
    const QString text = txtDlrNum->text().trimmed();
    if (text.isEmpty())
        return QVariant();
    return static_cast<qlonglong>(lm::Val(text));
}

void frmInfo::pointAt(lm::DataControl* data, const QString& sql)
{
    lmbas::SQLText = sql;
    data->setRecordSource(sql, {companyValue()});
    // One that is open shows the new company at once; one never opened stays
    // closed until a routine refreshes it, so the start reads none of these
    // rows, however many the company has.
    if (data->recordset())
        data->Refresh();
}

void frmInfo::pointDeals()
{
    lmbas::SQLText = QStringLiteral("Select * From [DealInfo]  Where [Co_Link] = ?");
    Data7->setRecordSource(lmbas::SQLText, {companyValue()});
    Data7->Refresh();
}

void frmInfo::pointVehicles()
{
    lmbas::SQLText = QStringLiteral("Select * From [Inventory]  Where [Co_Link] = ?");
    Data12->setRecordSource(lmbas::SQLText, {companyValue()});
    Data12->Refresh();
}

void frmInfo::SetDealer()
{
    lm::ProcScope scope(kModule, "SetDealer");
    lm::Skip([&] {
        Data5->setRecordSource(QStringLiteral("Company"));
        Data5->Refresh();
    });
    lm::Skip([&] {
        lm::Recordset* companies = Data5->recordset();
        if (!companies)
            return;
        const QString active = lm::GetSetting(lmbas::AppName, QStringLiteral("SysData"),
                                              QStringLiteral("Active Company"), QStringLiteral("0"));
        if (!companies->FindFirst({{QStringLiteral("Co_ID"), static_cast<qlonglong>(lm::Val(active))}})
            && companies->RecordCount() > 0) {
            // The company named is gone: work in the first one and remember
            // that, so every screen that reads the setting agrees.
            Data5->MoveFirst();
            lm::SaveSetting(lmbas::AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"),
                            txtDlrNum->text());
        }
    });
    lm::Skip([&] { pointAt(Data7, QStringLiteral("Select * From [DealInfo]  Where [Co_Link] = ?")); });
    lm::Skip([&] { pointAt(Data11, QStringLiteral("Select * From [WSticker] Where [Co_ID] = ?")); });
    lm::Skip([&] { pointAt(Data6, QStringLiteral("Select * From [DMVRecord] Where [Co_ID] = ?")); });
    lm::Skip([&] { pointAt(Data12, QStringLiteral("Select * From [Inventory]  Where [Co_Link] = ?")); });
    lm::Skip([] { core::Call(core::hooks().Update_ActiveDlr); });
}

void frmInfo::Get_Companies(const QString& excludedId, QComboBox* combo, QListWidget* list)
{
    lm::ProcScope scope(kModule, "Get_Companies");
    if (!lm::Trap([&] {
            combo->clear();
            list->clear();
        }))
        return;
    std::unique_ptr<lm::Recordset> rs;
    if (!infosteps::Completed([&] {
            lmbas::SQLText = QStringLiteral("Select * from [Company] order by [Name] asc");
            rs = std::make_unique<lm::Recordset>(infosteps::Opened(main_), lmbas::SQLText);
        }))
        return;
    if (rs->RecordCount() == 0)
        return;
    const QString excluded = excludedId.trimmed();
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const bool go = lm::Trap([&] {
            const QString id = rs->value(QStringLiteral("Co_ID")).toString();
            if (id == excluded)
                return;
            combo->addItem(rs->value(QStringLiteral("Name")).toString());
            list->addItem(id);
        });
        if (!go)
            return;
    }
}

void frmInfo::Get_Employees(QComboBox* combo)
{
    lm::ProcScope scope(kModule, "Get_Employees");
    std::unique_ptr<lm::Recordset> rs;
    lm::Skip([&] {
        rs = std::make_unique<lm::Recordset>(
            infosteps::Opened(main_), QStringLiteral("Select * From [Employees] Where [Co_Link] = ? Order By [FName] Asc"),
            QVariantList{companyValue()});
    });
    // The text the user had chosen or typed stays in the box.
    const QString kept = combo->currentText();
    auto restore = [&] {
        if (combo->isEditable())
            combo->setEditText(kept);
        else
            combo->setCurrentIndex(combo->findText(kept));
    };
    lm::Skip([&] {
        combo->clear();
        combo->addItem(QStringLiteral("OWNER"));
    });
    if (!rs || rs->RecordCount() == 0) {
        restore();
        return;
    }
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        lm::Skip([&] {
            QString name;
            const QVariant first = rs->value(QStringLiteral("FName"));
            const QVariant last = rs->value(QStringLiteral("LName"));
            if (!first.isNull())
                name = first.toString().trimmed();
            if (!last.isNull())
                name += QLatin1Char(' ') + last.toString().trimmed();
            if (!rs->value(QStringLiteral("TermDate")).isNull())
                name.clear(); // the employee has left
            name = name.trimmed();
            if (!name.isEmpty())
                combo->addItem(name);
        });
    }
    lm::Skip([&] { rs->MoveFirst(); });
    restore();
}
