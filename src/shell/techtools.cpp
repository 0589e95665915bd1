/*
 * Helpers of the technical toolbox that sit below its screen: listing a database's user tables and
 * building the viewer's query, finding and reading the error log, the fixed service addresses and
 * their defaults, switching the error-tracking mode, and the file list's patterns, sizes and
 * template deletion. Each function stands alone; the only state kept is the static address list,
 * built on the first call.
 */
#include "shell/techtools.h"

#include "core/folders.h"
#include "core/lmbas.h"
#include "shell/formsinstall.h"
#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>

namespace maint {

QStringList ViewerTables(lm::Database& db)
{
    // The engine's own tables begin with "sqlite_". The underscore is escaped because in LIKE a
    // bare "_" matches any single character. Ordering by rowid keeps the order in which the tables
    // were created.
    const lm::QueryResult rows = db.query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    QStringList names;
    for (const auto& row : rows.rows) {
        const QString name = row.at(0).toString();
        if (name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive)
            || name.compare(QLatin1String("KPX_Server"), Qt::CaseInsensitive) == 0)
            continue;
        names.append(name);
    }
    return names;
}

QString ViewerQuery(const QString& table)
{
    return QStringLiteral("Select * From ") + lm::Database::quoteName(table);
}

QString ErrorLogPath()
{
    return lm::ResolveFileCI(lmbas::OwnDataFolder(), QStringLiteral("fserror.log"));
}

QString ErrorLogText(const QString& path, bool* exists)
{
    // Anything but a plain file under the name (a pipe would never end) is
    // no log.
    bool there = false;
    const QStringList lines = lm::ReadLatin1Lines(path, &there);
    if (exists)
        *exists = there;
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

const QList<ServiceAddress>& ServiceAddresses()
{
    // Built once on the first call and shared by every caller after that.
    static const QList<ServiceAddress> list = {
        {"SVR New Account", "txtNewAcct", "SVRAddUser.asp"}, {"SVR Support", "txtSupport", "SVRSupport.asp"},
        {"SVR Updates", "txtUpdates", "SVRUpdates.asp"},     {"SVR Credit", "txtCredit", "SVRCredit.asp"},
        {"SVR Tech", "txtTech", "SVRTech.asp"},
    };
    return list;
}

QString ServiceAddressDefault(const ServiceAddress& a)
{
    QString site = lmbas::MakerWebSite();
    // The slash is added only when it is missing, so a site of "site" and one of "site/" both lead
    // to "site/SVRTech.asp".
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    return site + QString::fromLatin1(a.page);
}

void ApplyErrorTracking(int mode)
{
    lm::ErrorKitOptions options = lm::errorKitOptions();
    // An empty log path falls back to Fserror.log in the program's own data folder. A path that is
    // already set is kept, so only the mode changes.
    const QString path = options.logPath.isEmpty() ? lmbas::OwnDataFolder() + QStringLiteral("/Fserror.log")
                                                   : options.logPath;
    lm::setErrorKitOptions(lm::ErrorKitOptions::forTrackingMode(path, mode));
}

QString FilePattern(int option)
{
    switch (option) {
    case 0: return QStringLiteral("*.MDB");
    case 1: return QStringLiteral("*.BAK");
    case 2: return QStringLiteral("*.ZIP");
    default: return QStringLiteral("*.*");
    }
}

QStringList ListFiles(const QString& folder, const QString& pattern)
{
    QStringList filters;
    for (const QString& p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        filters.append(p.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : p.trimmed());
    QDir dir(folder);
    dir.setNameFilters(filters);
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    // The patterns are matched without regard to case, as the file list does.
    return dir.entryList();
}

QString FileSizeText(qint64 bytes)
{
    // Uses 1000 bytes per KB, not 1024, so 250,000 bytes becomes 250 before it is formatted.
    return lm::Format(double(bytes) / 1000.0, QStringLiteral("########KB"));
}

int DeleteAllTemplates(const QString& folder)
{
    int deleted = 0;
    const QDir dir(folder);
    // Only plain files that match the template patterns are removed. A file that cannot be removed
    // is skipped and not counted, so the result can be lower than the number of files matched.
    for (const QString& name : dir.entryList(FormsPatterns(), QDir::Files)) {
        if (QFile::remove(dir.filePath(name)))
            ++deleted;
    }
    return deleted;
}

} // namespace maint
