// Data folder, host and network drive.
#include "core/folders.h"
#include "core/lmbas.h"
#include "core/serverlink.h"

#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"
#include "platform/files.h"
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
        QFile f(folder + QStringLiteral("/network.dat"));
        if (!f.open(QIODevice::ReadOnly))
            lm::Raise(53, {}, QStringLiteral("Lotmark"));
        const QString text = QString::fromLatin1(f.readAll());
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

bool MainDatabaseDamaged(const QString& folder)
{
    const QString path = lm::ResolveFileCI(folder, QStringLiteral("lotmark.mdb"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false; // missing: the network question's case, not a damaged file
    const qint64 size = file.size();
    const QByteArray header = file.read(100);
    file.close();
    if (size == 0 || header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return true;
    // The header's page count is valid when its change counter matches the
    // one it was written with; a file shorter than those pages was cut short.
    const auto u32 = [&header](int at) {
        return quint32(quint8(header[at])) << 24 | quint32(quint8(header[at + 1])) << 16
            | quint32(quint8(header[at + 2])) << 8 | quint32(quint8(header[at + 3]));
    };
    quint32 pageSize = quint32(quint8(header[16])) << 8 | quint32(quint8(header[17]));
    if (pageSize == 1)
        pageSize = 65536;
    if (u32(92) == u32(24) && qint64(u32(28)) * pageSize > size)
        return true;
    try {
        const lm::DatabasePtr db = lm::Database::open(path);
        return !db->tableExists(QStringLiteral("Company"));
    } catch (const std::exception&) {
        return true;
    }
}

} // namespace lmbas
