// Master-data routines of the shared data form: whether a company is still
// used, the zip codes already typed for a city, a buyer's address copied into
// another record, a company's name and the count of credit-life brokers.
// None of them shows a message; the screens word their own.
#include "core/info.h"
#include "core/info_steps.h"
#include "core/lmbas.h"

#include "platform/basic.h"
#include "platform/errorkit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>

namespace {

// Every routine here reports its errors under this module name through its ProcScope.
const char kModule[] = "INFO.FRM";

// The id text is bound as a 64-bit integer through lm::Val, so "42" compares as the number 42
// against the key column.
QVariant idValue(const QString& id)
{
    return static_cast<qlonglong>(lm::Val(id));
}

// The customer's row; none when the id names no customer or the database
// cannot be read.
lm::QueryResult customerRow(const lm::DatabasePtr& main, const QString& id)
{
    // rows is assigned only when the query returns, so the caller gets an empty result if it does
    // not.
    lm::QueryResult rows;
    lm::Skip([&] {
        // Each routine leaves its statement in the shared lmbas::SQLText before running it, so
        // that global holds the last statement sent.
        lmbas::SQLText = QStringLiteral("Select * From [Customers] Where [Cust_ID] = ?");
        rows = infosteps::Opened(main)->query(lmbas::SQLText, {idValue(id)});
    });
    return rows;
}

// A combo box gets edit text; any other widget is set through its "text" property. A null box is
// ignored.
void setBoxText(QWidget* box, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->setEditText(text);
    else if (box)
        box->setProperty("text", text);
}

// A null box reads as empty text, so the caller treats it as blank.
QString boxText(QWidget* box)
{
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    return box ? box->property("text").toString() : QString();
}

} // namespace

bool frmInfo::Company_Linked(const QString& id)
{
    lm::ProcScope scope(kModule, "Company_Linked");
    // A company whose rows cannot be looked at counts as used: it is kept.
    bool linked = true;
    lm::Trap([&] {
        const lm::DatabasePtr& db = infosteps::Opened(main_);
        // linked turns false only after the database has opened, so a failure to open keeps the
        // company as used.
        linked = false;
        // The three tables are checked in turn. LIMIT 1 stops each lookup at its first row, and
        // the first hit ends the search.
        for (const char* table : {"DealInfo", "Inventory", "Employees"}) {
            lmbas::SQLText = QStringLiteral("Select 1 From [%1] Where [Co_Link] = ? Limit 1").arg(QLatin1String(table));
            if (!db->query(lmbas::SQLText, {idValue(id)}).isEmpty()) {
                linked = true;
                // The return leaves only the lambda; linked stays true and the method returns it.
                return;
            }
        }
    });
    return linked;
}

int frmInfo::GetZips(QComboBox* zip, const QString& city, const QString& state)
{
    lm::ProcScope scope(kModule, "GetZips");
    // With the zip option off (0) or no box, the list is left as it is and 0 is returned.
    if (lmbas::OptZipCodes == 0 || !zip)
        return 0;
    lm::QueryResult rows;
    lm::Skip([&] {
        // Grouping gives each zip code once for the city and state, and blank codes are left out.
        lmbas::SQLText = QStringLiteral("Select [ZipCode] From [Customers] Where [City] = ? and [State] = ?"
                                        " and [ZipCode] <> '' Group By [ZipCode], [City], [State]");
        rows = infosteps::Opened(main_)->query(lmbas::SQLText, {city, state});
    });
    // added counts only entries whose addItem completed, so the result is the number of entries in
    // the list.
    int added = 0;
    lm::Skip([&] {
        // The list is emptied first so that codes from the previously typed city do not remain.
        zip->clear();
        zip->setEditText(QString());
    });
    for (const QVariantList& row : rows.rows) {
        lm::Skip([&] {
            zip->addItem(row.value(0).toString());
            ++added;
        });
    }
    // Filling the list must not choose an entry: the caller decides.
    lm::Skip([&] {
        if (zip->isEditable())
            zip->setEditText(QString());
        else
            zip->setCurrentIndex(-1);
    });
    return added;
}

bool frmInfo::Copy_Address(const QString& id, QWidget* lastName, QWidget* address, QWidget* city, QWidget* state,
                           QWidget* zip, QWidget* homePhone, QWidget* legalAddress, QWidget* legalCity, QWidget* county)
{
    lm::ProcScope scope(kModule, "Copy_Address");
    const lm::QueryResult rows = customerRow(main_, id);
    // Returns false when the customer is not found or cannot be read, and then no box is changed.
    if (rows.isEmpty())
        return false;
    auto field = [&](const char* name) { return rows.value(0, QString::fromLatin1(name)).toString(); };
    lm::Skip([&] {
        // The last name is copied only into a blank box (after trimming), so a name already typed
        // is kept.
        if (boxText(lastName).trimmed().isEmpty())
            setBoxText(lastName, field("Last/CoName"));
    });
    const std::pair<QWidget*, const char*> copied[] = {
        {address, "Address"},   {city, "City"},           {state, "State"},          {zip, "ZipCode"},
        {homePhone, "HPhone"},  {legalAddress, "LegalAddress"}, {legalCity, "LegalCity"}, {county, "County"}};
    // The other boxes are always overwritten, even with empty values. Each one is set on its own,
    // so one that fails does not stop the rest.
    for (const auto& [box, name] : copied)
        lm::Skip([&] { setBoxText(box, field(name)); });
    return true;
}

QString frmInfo::GetCoName(const QString& id)
{
    lm::ProcScope scope(kModule, "GetCoName");
    // The name stays empty if the lookup does not complete.
    QString name;
    lm::Trap([&] {
        lmbas::SQLText = QStringLiteral("Select [Name] From [Company] Where [Co_ID] = ?");
        name = infosteps::Opened(main_)->scalar(lmbas::SQLText, {idValue(id)}).toString();
    });
    return name;
}

int frmInfo::LAH_Count()
{
    lm::ProcScope scope(kModule, "LAH_Count");
    int count = 0;
    lm::Trap([&] {
        // Only vendors with VendType 1 are counted, and the count stays 0 if the query does not
        // complete.
        lmbas::SQLText = QStringLiteral("Select Count([VendType]) as [Total] From [Vendors] Where [VendType] = 1");
        count = infosteps::Opened(main_)->scalar(lmbas::SQLText).toInt();
    });
    return count;
}

void frmInfo::GetBureau_Info(const QString& id, QWidget* street, QWidget* firstName, QWidget* middleName,
                             QWidget* lastName, QWidget* socSec, QWidget* city, QWidget* state, QWidget* zip)
{
    lm::ProcScope scope(kModule, "GetBureau_Info");
    const lm::QueryResult rows = customerRow(main_, id);
    // Nothing is changed when the customer is not found.
    if (rows.isEmpty())
        return;
    // Unlike Copy_Address, the last name is overwritten here too.
    const std::pair<QWidget*, const char*> copied[] = {
        {street, "Address"}, {firstName, "FirstName"}, {middleName, "MiddleName"}, {lastName, "Last/CoName"},
        {socSec, "SocSec"},  {city, "City"},           {state, "State"},           {zip, "ZipCode"}};
    for (const auto& [box, name] : copied)
        lm::Skip([&] { setBoxText(box, rows.value(0, QString::fromLatin1(name)).toString()); });
}

void frmInfo::CreditSave(QTextEdit* report)
{
    lm::ProcScope scope(kModule, "CreditSave");
    // A null report box saves empty text.
    const QString text = report ? report->toPlainText() : QString();
    lm::Trap([&] {
        lm::Database& db = *infosteps::Opened(main_);
        // The company key comes from the dealer number box, read through lm::Val.
        const QVariant company = idValue(txtDlrNum->text());
        // One text per company: the look-up and the write go together, so two
        // workstations saving at once leave one row.
        lm::Transaction tx(db);
        lmbas::SQLText = QStringLiteral("Select Count(*) From [CreditReport] Where [CO_ID] = ?");
        // An existing row is updated and a missing one inserted. Both statements bind the text
        // first and the company second, so one parameter list serves both.
        if (db.scalar(lmbas::SQLText, {company}).toInt() > 0)
            lmbas::SQLText = QStringLiteral("Update [CreditReport] Set [CRF] = ? Where [CO_ID] = ?");
        else
            lmbas::SQLText = QStringLiteral("Insert Into [CreditReport] ([CRF], [CO_ID]) Values (?, ?)");
        db.execute(lmbas::SQLText, {text, company});
        // The commit is reached only after the write has returned.
        tx.commit();
    });
}
