#include "core/info.h"

#include "core/lmbas.h"

#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

const char kModule[] = "INFO.FRM";

// What a bound box shows of a field's value.
QString boxText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return lm::Format(v.toDouble(), QString());
    case QMetaType::QDate:
        return lm::Format(v.toDate(), QStringLiteral("mm/dd/yyyy"));
    default:
        return v.toString();
    }
}

QVariant rowValue(const std::unique_ptr<lm::Recordset>& rs, const char* field)
{
    if (!rs || !rs->hasCurrentRow())
        return QVariant();
    return rs->value(QString::fromLatin1(field));
}

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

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

    // Compaction closes every screen that holds the files open, this one too,
    // and loads it again afterwards.
    lmbas::UnloadInfoForms = [] {
        lm::Unload<frmInfo>();
        if (QWidget* menu = lm::LoadedForm(QStringLiteral("frmMain")))
            lm::Unload(menu);
    };
    lmbas::LoadInfoForm = [] { lm::Form<frmInfo>(); };

    lm::Trap([&] {
        main_ = lm::Database::open(lmbas::MainDBPath);
        sys_ = lm::Database::open(lmbas::SysDBPath);
    });
    lm::Trap([&] {
        Data2 = std::make_unique<lm::Recordset>(sys_, QStringLiteral("General"));
        showGeneral();
    });
    lm::Trap([&] {
        Data3 = std::make_unique<lm::Recordset>(sys_, QStringLiteral("Taxes"));
        showTaxes();
    });
    lm::Trap([&] {
        Data4 = std::make_unique<lm::Recordset>(main_, QStringLiteral("Customers"));
        showCustomer();
    });
    lm::Trap([&] { Data10 = std::make_unique<lm::Recordset>(main_, QStringLiteral("Forms")); });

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
}

frmInfo::~frmInfo() = default;

void frmInfo::buildControls()
{
    txtDlrNum = box(this, "txtDlrNum");
    txtDlrName = box(this, "txtDlrName");
    txtDlrPhone = box(this, "txtDlrPhone");
    txtDlrState = box(this, "txtDlrState");
    txtDlrCounty = box(this, "txtDlrCounty");
    txtLastStk = box(this, "txtLastStk");
    txtTitle = box(this, "txtTitle");
    txtPack = box(this, "txtPack");
    txtAdmin = box(this, "txtAdmin");
    txtTask = box(this, "txtTask");
    txtPRuns = box(this, "txtPRuns");
    txtCompact = box(this, "txtCompact");
    txtDepth = box(this, "txtDepth");
    chkMOB = new QCheckBox(QStringLiteral("MOB"), this);
    chkMOB->setObjectName(QStringLiteral("chkMOB"));
    for (int i = 0; i <= 10; ++i) {
        txtTaxRate.add(i, this);
        chkTax.add(i, this)->setText(QString::fromLatin1(kTaxFlags[i]));
    }
    txtCap = box(this, "txtCap");
    txtLoc = box(this, "txtLoc");
    txtCounty = box(this, "txtCounty");
    txtState = box(this, "txtState");
    labDist = new QLabel(this);
    labDist->setObjectName(QStringLiteral("labDist"));
    for (int i = 0; i <= 5; ++i)
        labGross.add(i, this);
}

void frmInfo::showCompany()
{
    txtDlrNum->setText(boxText(rowValue(Data5, "Co_ID")));
    txtDlrName->setText(boxText(rowValue(Data5, "Name")));
    txtDlrPhone->setText(boxText(rowValue(Data5, "Phone")));
    txtDlrState->setText(boxText(rowValue(Data5, "State")));
    txtDlrCounty->setText(boxText(rowValue(Data5, "County")));
    txtLastStk->setText(boxText(rowValue(Data5, "Exp1")));
    txtTitle->setText(boxText(rowValue(Data5, "Exp2")));
    txtPack->setText(boxText(rowValue(Data5, "Pack")));
    txtAdmin->setText(boxText(rowValue(Data5, "AdminFees")));
}

void frmInfo::showGeneral()
{
    if (Data2 && !Data2->hasCurrentRow() && Data2->RecordCount() > 0)
        Data2->MoveFirst();
    txtTask->setText(boxText(rowValue(Data2, "Tasks")));
    txtPRuns->setText(boxText(rowValue(Data2, "ProgRuns")));
    txtCompact->setText(boxText(rowValue(Data2, "CompactRuns")));
    txtDepth->setText(boxText(rowValue(Data2, "PlaceScreen")));
    chkMOB->setChecked(rowValue(Data2, "Option5").toInt() != 0);
}

void frmInfo::showTaxes()
{
    for (int i = 0; i <= 10; ++i) {
        txtTaxRate(i)->setText(boxText(rowValue(Data3, kTaxRates[i])));
        chkTax(i)->setChecked(rowValue(Data3, kTaxFlags[i]).toInt() != 0);
    }
    txtCap->setText(boxText(rowValue(Data3, "Text1")));
    txtLoc->setText(boxText(rowValue(Data3, "Rate2")));
}

void frmInfo::showCustomer()
{
    txtCounty->setText(boxText(rowValue(Data4, "County")));
    txtState->setText(boxText(rowValue(Data4, "State")));
}

QVariant frmInfo::companyValue() const
{
    const QString text = txtDlrNum->text().trimmed();
    if (text.isEmpty())
        return QVariant();
    return static_cast<qlonglong>(lm::Val(text));
}

void frmInfo::pointDeals()
{
    lmbas::SQLText = QStringLiteral("Select * From [DealInfo]  Where [Co_Link] Is ?");
    Data7 = std::make_unique<lm::Recordset>(main_, lmbas::SQLText, QVariantList{companyValue()});
}

void frmInfo::pointVehicles()
{
    lmbas::SQLText = QStringLiteral("Select * From [Inventory]  Where [Co_Link] Is ?");
    Data12 = std::make_unique<lm::Recordset>(main_, lmbas::SQLText, QVariantList{companyValue()});
}

void frmInfo::SetDealer()
{
    lm::ProcScope scope(kModule, "SetDealer");
    lm::Skip([&] {
        Data5 = std::make_unique<lm::Recordset>(main_, QStringLiteral("Company"));
        if (Data5->RecordCount() > 0)
            Data5->MoveFirst();
    });
    lm::Skip([&] {
        if (!Data5)
            return;
        const QString active = lm::GetSetting(lmbas::AppName, QStringLiteral("SysData"),
                                              QStringLiteral("Active Company"), QStringLiteral("0"));
        if (!Data5->FindFirst({{QStringLiteral("Co_ID"), static_cast<qlonglong>(lm::Val(active))}})
            && Data5->RecordCount() > 0) {
            // The company named is gone: work in the first one and remember
            // that, so every screen that reads the setting agrees.
            Data5->MoveFirst();
            lm::SaveSetting(lmbas::AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"),
                            boxText(Data5->value(QStringLiteral("Co_ID"))));
        }
    });
    showCompany();
    lm::Skip([&] { pointDeals(); });
    lm::Skip([&] {
        lmbas::SQLText = QStringLiteral("Select * From [WSticker] Where [Co_ID] Is ?");
        Data11 = std::make_unique<lm::Recordset>(sys_, lmbas::SQLText, QVariantList{companyValue()});
    });
    lm::Skip([&] {
        lmbas::SQLText = QStringLiteral("Select * From [DMVRecord] Where [Co_ID] Is ?");
        Data6 = std::make_unique<lm::Recordset>(sys_, lmbas::SQLText, QVariantList{companyValue()});
    });
    lm::Skip([&] { pointVehicles(); });
    lm::Skip([&] {
        if (UpdateActiveDealer)
            UpdateActiveDealer();
    });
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
    if (!lm::Trap([&] {
            lmbas::SQLText = QStringLiteral("Select * from [Company] order by [Name] asc");
            rs = std::make_unique<lm::Recordset>(main_, lmbas::SQLText);
        }))
        return;
    if (rs->RecordCount() == 0)
        return;
    const QString excluded = excludedId.trimmed();
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const bool go = lm::Trap([&] {
            const QString id = boxText(rs->value(QStringLiteral("Co_ID")));
            if (id == excluded)
                return;
            combo->addItem(boxText(rs->value(QStringLiteral("Name"))));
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
            main_, QStringLiteral("Select * From [Employees] Where [Co_Link] Is ? Order By [FName] Asc"),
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
