// Data folder, host and network drive.
#include "core/dbcheck.h"
#include "core/folders.h"
#include "core/lmbas.h"
#include "core/schema.h"
#include "core/serverlink.h"

#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/ownfiles.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "platform/volumes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

namespace lmbas {

namespace {

QString g_sharePassword;

QString setting(const QString& section, const QString& key)
{
    return lm::GetSetting(AppName, section, key, QString());
}

// The first item of network.dat: the address between its quotes.
QString readNetworkDat(const QString& folder)
{
    QString address;
    lm::Trap([&] {
        bool read = false;
        const QString text = QString::fromLatin1(lm::ReadOwnFile(folder + QStringLiteral("/network.dat"), &read));
        if (!read)
            lm::Raise(53, {}, QStringLiteral("Lotmark"));
        const QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (line.startsWith(QLatin1Char('"')))
            address = line.mid(1).section(QLatin1Char('"'), 0, 0);
        else
            address = line.section(QLatin1Char(','), 0, 0).trimmed();
    });
    return address;
}

} // namespace

void SetSharePassword(const QString& password)
{
    g_sharePassword = password;
}

// Whether two folder names name one folder: spelled with either slash, with
// or without a trailing one, through a link or not.
static bool sameFolder(const QString& a, const QString& b)
{
    const auto key = [](QString name) {
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QFileInfo info(name);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return key(a) == key(b);
}

bool IsHost()
{
    const QString own = OwnDataFolder();
    if (!FileExists(own + QStringLiteral("/lotmark.mdb")))
        return false;
    // The host works on its own folder. Network Setup stores the folder in
    // use on every computer, the host's own too: one naming another folder
    // makes this computer a workstation, whatever its own folder holds (a
    // workstation's first start fills it before it is pointed at the host).
    const QString configured = lm::mounter().resolve(setting(QStringLiteral("Network"), QStringLiteral("Path")));
    return configured.trimmed().isEmpty() || sameFolder(configured, own);
}

void Set_ThePath()
{
    lm::ProcScope scope("LMBAS.BAS", "Set_ThePath");
    // A folder stored under a mapped drive name ("L:\DATA") is reached
    // through the folder the drive stands for: files are opened by that.
    lm::Trap([] { DataPath = lm::mounter().resolve(setting(QStringLiteral("Network"), QStringLiteral("Path"))); });
    if (DataPath.trimmed().isEmpty() && IsHost())
        DataPath = OwnDataFolder();
}

QString GetFilePath(const QString& name)
{
    // Callers write names with a leading backslash; on this system both kinds
    // of slash separate folders, and a doubled one counts once.
    QString text = DataPath + name;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    return text;
}

int Drive_Type(const QString& drive)
{
    try {
        return lm::volumeList().driveKind(drive);
    } catch (...) {
        return 0;
    }
}

QString GetSysDir()
{
    // The system's own library folder stands in for the system folder.
    return QLibraryInfo::path(QLibraryInfo::LibrariesPath);
}

QString TheHostIP()
{
    lm::ProcScope scope("LMBAS.BAS", "TheHostIP");
    QString address;
    lm::Trap([&] { address = setting(QStringLiteral("Defaults"), QStringLiteral("HostIP")); });
    if (address.trimmed().isEmpty()) {
        if (IsHost()) {
            address = LocalAddress();
        } else if (FileExists(DataPath + QStringLiteral("/lotmark.mdb"))) {
            address = readNetworkDat(DataPath);
        } else if (Try_AutoMap() == 0) {
            address = readNetworkDat(DataPath);
        }
    }
    if (address.trimmed().isEmpty())
        address = LocalAddress();
    return address;
}

void Save_IPAddr(const QString& address)
{
    lm::ProcScope scope("LMBAS.BAS", "Save_IPAddr");
    if (IsHost()) {
        // Workstations read the file at any time: they find the old address
        // or the new one, never a file cut short.
        lm::Trap([&] {
            if (!lm::WriteLatin1Lines(OwnDataFolder() + QStringLiteral("/network.dat"),
                                      {QLatin1Char('"') + address + QLatin1Char('"')}))
                lm::Raise(75, {}, QStringLiteral("Lotmark"));
        });
    }
    lm::Trap([&] { lm::SaveSetting(AppName, QStringLiteral("Defaults"), QStringLiteral("HostIP"), address); });
}

int Try_AutoMap()
{
    lm::ProcScope scope("LMBAS.BAS", "Try_AutoMap");
    int result = 100;
    const QString local = setting(QStringLiteral("Network"), QStringLiteral("Local Name"));
    const QString remote = setting(QStringLiteral("Network"), QStringLiteral("Remote Name"));
    if (local.trimmed().isEmpty() || remote.trimmed().isEmpty())
        return result;
    QString user = setting(QStringLiteral("Network"), QStringLiteral("User Name"));
    // The share's password is kept for this run only, never in the settings.
    QString password = g_sharePassword;
    if (user.trimmed().isEmpty())
        user = QStringLiteral("0");
    if (password.trimmed().isEmpty())
        password = QStringLiteral("0");
    lm::Trap([&] { result = lm::mounter().map(local, remote, user, password); });
    // The drive just mapped may be the one the data folder is named by.
    if (result == lm::MapOk)
        DataPath = lm::mounter().resolve(DataPath);
    return result;
}

QString NetworkErrorText()
{
    return QStringLiteral("The system is unable to locate your database over your network!  "
                          "Make sure that the Host computer is running and that your computer is mapped "
                          "to the Host!")
        + QStringLiteral("\r\r") + QStringLiteral("Do you wish to try to locate the database now?");
}

namespace {

// What the file's header says of it: not a database when it lacks SQLite's
// header, cut short when it is shorter than the pages its header counts (a
// copy or a write cut short). The count is only trusted when it was written
// with the header's change counter, as SQLite itself does. Empty when the
// header and the length agree.
QString headerFault(const QString& path)
{
    const QString notADatabase = QStringLiteral("the file is not a database or is damaged");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return notADatabase;
    const qint64 size = file.size();
    const QByteArray header = file.read(100);
    if (!header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return notADatabase;
    const QString cutShort = QStringLiteral("the file is cut short");
    if (header.size() < 100)
        return cutShort;
    const auto u32 = [&header](int at) {
        return quint32(quint8(header[at])) << 24 | quint32(quint8(header[at + 1])) << 16
            | quint32(quint8(header[at + 2])) << 8 | quint32(quint8(header[at + 3]));
    };
    quint32 pageSize = quint32(quint8(header[16])) << 8 | quint32(quint8(header[17]));
    if (pageSize == 1)
        pageSize = 65536;
    if (u32(92) == u32(24) && qint64(u32(28)) * pageSize > size)
        return cutShort;
    return {};
}

// A file of ours is kept with a rollback journal; one in write-ahead mode
// (header bytes 18 and 19 set to 2) was made or changed by another program.
QString journalModeFault(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(20);
    if (header.size() == 20 && (quint8(header[18]) == 2 || quint8(header[19]) == 2))
        return QStringLiteral("it is not a LOTMARK database (it is kept in another program's journal mode)");
    return {};
}

// Our files hold tables and indexes only: a trigger or a view in one is
// another program's code, which would run with our writes.
QString foreignCode(lm::Database& db)
{
    QStringList found;
    const lm::QueryResult rows = db.query(QStringLiteral(
        "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY type, name"));
    for (const QVariantList& row : rows.rows)
        found << row.at(0).toString() + QLatin1Char(' ') + row.at(1).toString();
    if (found.isEmpty())
        return {};
    return found.join(QStringLiteral(", ")) + QStringLiteral(" of another program");
}

// "table A missing", "tables A, B, C and 20 more missing": a foreign file
// lacks them all, and a message names a few.
QString missingText(const char* one, const char* many, const QStringList& names)
{
    return QString::fromLatin1(names.size() == 1 ? one : many) + QLatin1Char(' ') + FewNames(names)
        + QStringLiteral(" missing");
}

// The tables and fields of the file that the upgrade cannot add, for the
// kind of file `name` names; empty when it has them all.
QString missingLayout(lm::Database& db, const QString& name)
{
    const std::optional<schema::DbFile> kind = schema::fileOf(name);
    if (!kind)
        return {};
    QStringList tables;
    QStringList fields;
    for (const schema::TableDef* t : schema::tablesOf(*kind)) {
        if (!db.tableExists(t->name)) {
            // The upgrade creates the tables of its steps.
            if (t->step == 0)
                tables << t->name;
            continue;
        }
        // A table of the file keeps the fields it was made with: the upgrade
        // adds only the fields of its later steps (and, when it is missing,
        // the company's dealer number, which it widens).
        const auto have = db.tableDef(t->name);
        for (const schema::FieldDef& f : t->fields) {
            if (f.step != t->step || have->field(f.name))
                continue;
            if (t->name == u"Company" && f.name == u"Dlr_Num")
                continue;
            fields << t->name + QLatin1Char('.') + f.name;
        }
    }
    QStringList parts;
    if (!tables.isEmpty())
        parts << missingText("table", "tables", tables);
    if (!fields.isEmpty())
        parts << missingText("field", "fields", fields);
    return parts.join(QStringLiteral("; "));
}

} // namespace

QString FewNames(const QStringList& names)
{
    constexpr int kNamed = 6;
    QString list = names.mid(0, kNamed).join(QStringLiteral(", "));
    if (names.size() > kNamed)
        list += QStringLiteral(" and %1 more").arg(names.size() - kNamed);
    return list;
}

QString DatabaseFault(const QString& path, const QString& name, DbCheck depth)
{
    const QString file = lm::Database::resolvePath(path);
    const QFileInfo info(file);
    if (!info.isFile())
        return QStringLiteral("the file is missing");
    if (info.size() == 0)
        return QStringLiteral("the file is empty");
    // A connection this program has open is asked, and left open.
    lm::DatabasePtr db = lm::Database::find(file);
    // A journal or lock name beside it that is no plain file is a damaged
    // set, whenever it turned up: opening would follow it or wait on it, and
    // an open connection can neither read nor write past it.
    if (const QString fault = lm::Database::companionFault(file); !fault.isEmpty())
        return fault;
    const bool own = !db;
    const auto finish = [&](const QString& fault) {
        if (own && db)
            db->close();
        return fault;
    };
    try {
        if (!db) {
            // Opening a file sets it to our journal mode, which rewrites the
            // header of a file kept in another: a file is only opened once
            // its header says it may be ours. A change a stopped program
            // left half done (a journal beside it) is settled by the open
            // first, as the file's own state is only known after it.
            if (QFileInfo(file + QStringLiteral("-journal")).size() <= 0) {
                if (const QString fault = headerFault(file); !fault.isEmpty())
                    return fault;
                if (const QString fault = journalModeFault(file); !fault.isEmpty())
                    return fault;
            }
            db = lm::Database::open(file);
        }
        if (const QString fault = headerFault(file); !fault.isEmpty())
            return finish(fault);
        const QString missing = missingLayout(*db, name);
        if (!missing.isEmpty())
            return finish(QStringLiteral("it is not a LOTMARK database (%1)").arg(missing));
        const QString foreign = foreignCode(*db);
        if (!foreign.isEmpty())
            return finish(QStringLiteral("it is not a LOTMARK database (%1)").arg(foreign));
        if (depth != DbCheck::Layout && !lm::PassesIntegrityCheck(*db, depth == DbCheck::Quick))
            return finish(QStringLiteral("the file is damaged"));
    } catch (const lm::RuntimeError& e) {
        if (e.number() != lm::dbErrDamaged) {
            finish(QString());
            throw;
        }
        // Opening reads the schema, which a file cut short may already lack.
        const QString fault = headerFault(file);
        return finish(fault.isEmpty() ? QStringLiteral("the file is not a database or is damaged") : fault);
    }
    return finish(QString());
}

bool MainDatabaseDamaged(const QString& folder)
{
    const QString path = lm::ResolveFileCI(folder, QStringLiteral("lotmark.mdb"));
    if (!QFileInfo(path).isFile())
        return false; // missing: the network question's case, not a damaged file
    try {
        return !DatabaseFault(path, QStringLiteral("lotmark.mdb"), DbCheck::Layout).isEmpty();
    } catch (const lm::RuntimeError&) {
        return false;
    }
}

} // namespace lmbas
