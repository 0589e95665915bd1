// Report catalogue and field helpers of the shared data form: the captions
// report files are shown under, their registration in Forms, and the field
// lists and values the report filters offer.
#include "core/info.h"
#include "platform/db/damagetold.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/errorkit.h"
#include "records/starterreports.h"

#include <QComboBox>
#include <QDir>

namespace {

// A report file name, in upper case, paired with the menu caption it is shown under.
struct FixedCaption {
    const char* file;
    const char* caption;
};

// ReportCaption walks the whole table; each file appears once.
const FixedCaption kFixedCaptions[] = {
    {"FORMS.REP", "FORMS & REPORT LIST"},
    {"STKCRD.REP", "INVENTORY STOCK CARD"},
    {"BUYGUIDE.REP", "BUYERS GUIDE (FROM INVENTORY)"},
    {"DMVBOOK.REP", "DMV BOOK (IN)"},
    {"JKT_IN.REP", "DEAL JACKET"},
    {"KEYTAG.REP", "KEY TAG"},
    {"INTERNAL.REP", "REPAIR ORDER"},
    {"STKTAG.REP", "WINDOW STOCK TAG"},
    {"VEHICLE.REP", "VEHICLE EXPENSE HISTORY"},
    {"QUOTE.REP", "FINANCE QUOTE"},
    {"QQUOTE.REP", "QUICK FINANCE QUOTE"},
    {"QUOTE1.REP", "LEASE QUOTE"},
    {"RECAP.REP", "DEAL RECAP REPORT"},
    {"AMORT.REP", "AMORTIZATION SCHEDULE"},
    {"SELINVT.REP", "SELECTED INVENTORY REPORT"},
    {"WSTICKER.REP", "RETAIL WINDOW STICKER"},
    {"ACTSUM.REP", "ACCOUNTS SUMMARY (BHPH ALL ACCOUNTS)"},
    {"AGEALL.REP", "AGING REPORT (BHPH ALL ACCOUNTS)"},
    {"COLALL.REP", "COLLECTION LETTERS (BHPH ALL ACCOUNTS)"},
    {"INVALL.REP", "CUSTOMER INVOICES (BHPH ALL ACCOUNTS)"},
    {"PASTDUE.REP", "PAST DUE ACCOUNTS (BHPH ALL ACCOUNTS)"},
    {"RECEIVE.REP", "RECEIVABLES (BHPH ALL ACCOUNTS)"},
    {"OTHALL1.REP", "OTHER 1 (BHPH ALL ACCOUNTS)"},
    {"OTHALL2.REP", "OTHER 2 (BHPH ALL ACCOUNTS)"},
    {"AGEONE.REP", "AGING REPORT (BHPH SINGLE ACCOUNT)"},
    {"COLONE.REP", "COLLECTION LETTER (BHPH SINGLE ACCOUNT)"},
    {"COUPON.REP", "COUPON BOOKLET (BHPH SINGLE ACCOUNT)"},
    {"PMTHIST.REP", "PAYMENT HISTORY (BHPH SINGLE ACCOUNT)"},
    {"PMTRCT.REP", "PAYMENT RECEIPT (BHPH SINGLE ACCOUNT)"},
    {"OTHONE1.REP", "OTHER 1 (BHPH SINGLE ACCOUNT)"},
    {"OTHONE2.REP", "OTHER 2 (BHPH SINGLE ACCOUNT)"},
    {"INVONE.REP", "CUSTOMER INVOICE (BHPH SINGLE ACCOUNT)"},
    {"ACCTDET.REP", "ACCOUNT DETAILS (BHPH SINGLE ACCOUNT)"},
};

QString extensionOf(const QString& name)
{
    // The extension is the last three characters in upper case, so "amort.rep" gives "REP".
    return name.right(3).toUpper();
}

// A database of the data folder named by its file name alone; the name never
// reaches outside the folder.
lm::DatabasePtr openDataFile(const QString& dbFile)
{
    // A path separator or ".." raises 3024 before anything is opened.
    if (dbFile.contains(u'/') || dbFile.contains(u'\\') || dbFile.contains(QLatin1String("..")))
        lm::Raise(3024, QStringLiteral("Could not find file '%1'.").arg(dbFile));
    return lm::Database::open(QDir(lmbas::DataPath).filePath(dbFile));
}

// The table as the file describes it; 3078 when there is none.
std::shared_ptr<const lm::TableDef> tableOf(const lm::DatabasePtr& db, const QString& table)
{
    if (!db->tableExists(table))
        lm::Raise(3078, QStringLiteral("Cannot find the input table '%1'.").arg(table));
    return db->tableDef(table);
}

bool hasRows(const lm::DatabasePtr& db, const QString& table)
{
    // A null result means the table has no rows; LIMIT 1 stops at the first one.
    return !db->scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(lm::Database::quoteName(table))).isNull();
}

void refill(QComboBox* combo, const QStringList& items, bool keepText)
{
    // The current text is read before clear(), which would drop it.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    // Without keepText, the box ends with nothing chosen and no text.
    if (!keepText) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(QString());
    } else if (combo->isEditable()) {
        // An editable box gets its typed text back even if the new list does not hold it.
        combo->setEditText(text);
    } else {
        // A fixed list reselects the same entry, or none (-1) when it is gone.
        combo->setCurrentIndex(combo->findText(text));
    }
}

QString listText(const QVariant& v)
{
    // Dates show as MM/dd/yyyy, and a date-time loses its time.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("MM/dd/yyyy"));
    return v.toString();
}

} // namespace

QString frmInfo::ReportCaption(const QString& fileName)
{
    lm::ProcScope scope("INFO.FRM", "ReportCaption");
    QString caption;
    try {
        const lm::DatabasePtr db = lm::Database::open(lmbas::MainDBPath);
        // An empty Forms table gives an empty caption, and the checks below are skipped.
        if (db->scalar(QStringLiteral("SELECT 1 FROM [Forms] LIMIT 1")).isNull())
            return caption;
        const lm::QueryResult found =
            db->query(QStringLiteral("SELECT [MenuCaption] FROM [Forms] WHERE [FileName] = ? ORDER BY [Form_ID] LIMIT 1"), {fileName});
        // An unregistered file is captioned with its own name. With duplicate rows, the lowest
        // Form_ID wins.
        caption = found.isEmpty() ? fileName : found.rows.front().value(0).toString();
    } catch (const lm::RuntimeError& e) {
        lm::HandleError(e);
        return caption;
    }
    const QString ext = extensionOf(fileName);
    // For REP files the Forms caption is discarded. It becomes UNKNOWN REPORT unless the fixed
    // table or the starter list names the file, and a starter-list match is applied last, so it
    // wins.
    if (ext == QLatin1String("REP")) {
        caption = QStringLiteral("UNKNOWN REPORT");
        for (const FixedCaption& f : kFixedCaptions)
            if (fileName.toUpper() == QLatin1String(f.file))
                caption = QString::fromLatin1(f.caption);
        for (const records::StarterReport& r : records::StarterReports())
            if (fileName.compare(QLatin1String(r.file), Qt::CaseInsensitive) == 0)
                caption = QString::fromLatin1(r.caption);
    }
    // The suffix is added to any caption, so an unregistered "X.SMP" becomes "X.SMP (SAMPLE
    // REPORT)".
    if (ext == QLatin1String("SMP"))
        caption += QStringLiteral(" (SAMPLE REPORT)");
    return caption;
}

void frmInfo::Chk_Form(const QString& fileName, const QString& menuCaption)
{
    lm::ProcScope scope("INFO.FRM", "Chk_Form");
    try {
        const lm::DatabasePtr db = lm::Database::open(lmbas::MainDBPath);
        // A file already in Forms is left as it is, so repeated calls add no duplicates.
        if (db->scalar(QStringLiteral("SELECT count(*) FROM [Forms] WHERE [FileName] = ?"), {fileName}).toInt() > 0)
            return;
        const QString ext = extensionOf(fileName);
        // Any extension not listed below, REP included, is registered as type 2, sub 0.
        int type = 2, sub = 0;
        if (ext == QLatin1String("IRT"))
            type = 0, sub = 1;
        else if (ext == QLatin1String("SRT"))
            type = 0, sub = 2;
        else if (ext == QLatin1String("YRT"))
            type = 0, sub = 3;
        else if (ext == QLatin1String("ORT"))
            type = 0, sub = 0;
        else if (ext == QLatin1String("SMP"))
            type = 0, sub = 4;
        else if (ext == QLatin1String("RPT"))
            type = 1, sub = 0;
        else if (ext == QLatin1String("RPX"))
            type = 3, sub = 5;
        // A blank caption is replaced by the file name, so the menu never shows an empty entry.
        const QString caption = menuCaption.trimmed().isEmpty() ? fileName : menuCaption;
        db->execute(QStringLiteral("INSERT INTO [Forms] ([FileName], [Type], [TypeSub], [InActive], [MenuCaption]) VALUES (?, ?, ?, 0, ?)"),
                    {fileName, type, sub, caption});
    } catch (const lm::RuntimeError& e) {
        // A registration that cannot be written is left out; the file can be
        // registered again later. A damaged file is the policy's.
        lm::DamageToldByPolicy(e);
    }
}

QString frmInfo::GetFormID(const QString& fileName)
{
    lm::ProcScope scope("INFO.FRM", "GetFormID");
    try {
        const QVariant id = lm::Database::open(lmbas::MainDBPath)
                                ->scalar(QStringLiteral("SELECT [Form_ID] FROM [Forms] WHERE [FileName] = ? ORDER BY [Form_ID] LIMIT 1"),
                                         {fileName});
        // Returns "0" when the file has no row, and empty text after an error.
        return id.isNull() ? QStringLiteral("0") : id.toString();
    } catch (const lm::RuntimeError& e) {
        lm::HandleError(e);
        return {};
    }
}

void frmInfo::GetFields(const QString& table, const QString& dbFile, QComboBox* combo)
{
    lm::ProcScope scope("INFO.FRM", "GetFields");
    try {
        const lm::DatabasePtr db = openDataFile(dbFile);
        const auto def = tableOf(db, table);
        QStringList items;
        // Short names (ID and the like) are keys, not something to filter or sort a report on.
        auto addFields = [&items](const lm::TableDef& t, const QString& as) {
            // For example, "ID" is skipped, while "City" in Customers is offered as
            // {Customers.City}.
            for (const lm::FieldDef& f : t.fields)
                if (f.name.size() >= 3)
                    items << u'{' + as + u'.' + f.name + u'}';
        };
        // Fields are offered only when the table has rows. An empty table still refills the box,
        // so old entries are cleared.
        if (hasRows(db, table)) {
            addFields(*def, table);
            // DealInfo also offers the Customers fields when that table exists and has rows.
            if (table == QLatin1String("DealInfo") && db->tableExists(QStringLiteral("Customers"))
                && hasRows(db, QStringLiteral("Customers")))
                addFields(*db->tableDef(QStringLiteral("Customers")), QStringLiteral("Customers"));
        }
        // keepText is true, so a field already chosen survives the refill.
        refill(combo, items, true);
    } catch (const lm::RuntimeError& e) {
        lm::HandleError(e);
    }
}

void frmInfo::Browse_Field(const QString& field, const QString& table, const QString& dbFile, QComboBox* combo)
{
    lm::ProcScope scope("INFO.FRM", "Browse_Field");
    try {
        const lm::DatabasePtr db = openDataFile(dbFile);
        const auto def = tableOf(db, table);
        // Names come from the field list; one the table does not have is refused
        // rather than written into the statement.
        if (!def->field(field))
            lm::Raise(3265, QStringLiteral("Item not found in this collection."));
        // The statement uses the table definition's own names, both quoted, so nothing typed
        // enters it.
        const lm::QueryResult r = db->query(QStringLiteral("SELECT DISTINCT %1 FROM %2")
                                                .arg(lm::Database::quoteName(def->field(field)->name), lm::Database::quoteName(def->name)));
        QStringList items;
        // Null and invalid values are skipped, so the list has no blank entry.
        for (const QVariantList& row : r.rows)
            if (!row.value(0).isNull() && row.value(0).isValid())
                items << listText(row.value(0));
        // The list is filled with no value chosen, leaving the choice to the user.
        refill(combo, items, false);
    } catch (const lm::RuntimeError& e) {
        lm::HandleError(e);
    }
}

int frmInfo::DB_FieldType(const QString& field, const QString& table, const QString& dbFile)
{
    lm::ProcScope scope("INFO.FRM", "DB_FieldType");
    try {
        const lm::DatabasePtr db = openDataFile(dbFile);
        const auto def = tableOf(db, table);
        // An empty table returns 0 before the field is looked up, so an unknown field in it raises
        // no error.
        if (!hasRows(db, table))
            return 0;
        const lm::FieldDef* f = def->field(field);
        if (!f)
            lm::Raise(3265, QStringLiteral("Item not found in this collection."));
        return f->type;
    } catch (const lm::RuntimeError& e) {
        // Errors are handled here, and 0 is returned as for an empty table.
        lm::HandleError(e);
        return 0;
    }
}
