// Settings read at start and the small facts about the running program.
#include "core/lmbas.h"

#include "platform/appversion.h"
#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/lockname.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QFile>
#include <QLockFile>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace lmbas {

namespace {

struct FlagOption {
    const char* key;
    const char* def;
    int* global;
};

// The option flags in the order they are read.
const FlagOption kFlags[] = {
    {"Show Tips at Startup", "1", &OptShowTips},
    {"Show Button Tips", "1", &OptButtonTips},
    {"Company Switching", "0", &OptCompanySwitching},
    {"Backup Prompt", "0", &OptBackupPrompt},
    {"Transaction Beep", "0", &OptTransBeep},
    {"Reminders", "0", &OptReminders},
    {"VIN Decoder", "0", &OptVINDecoder},
    {"Zip Codes", "0", &OptZipCodes},
};

QString option(const char* key, const char* def)
{
    return lm::GetSetting(AppName, QStringLiteral("Options"), QString::fromLatin1(key), QString::fromLatin1(def));
}

QString g_version;
QString g_release;
lm::SingleCopyLock g_instanceLock;
QString g_instanceLockPath;

// Contact texts of the seller; the build's configuration values.
const QString kMakerName = QStringLiteral("Lotmark Software");
const QString kMakerPhone = QStringLiteral("1-800-555-0100");
const QString kResellerName = QStringLiteral("your authorized Lotmark reseller");
const QString kResellerPhone = QStringLiteral("1-800-555-0199");

bool resellerSold()
{
    TempPath = GetFilePath(QStringLiteral("\\lm_cont.rep"));
    return FileExists(TempPath);
}

} // namespace

// Every flag is set to 0 before any is read, so when a trapped failure stops the loop early, the
// flags after it stay off. The routine then returns at once, and Forms Drive, Rate Basis and
// SecurityOn keep whatever they held before.
void GetApp_Settings()
{
    lm::ProcScope scope("LMBAS.BAS", "GetApp_Settings");
    for (const FlagOption& f : kFlags)
        *f.global = 0;
    for (const FlagOption& f : kFlags) {
        if (!lm::Trap([&] {
                // A flag is on (-1) only when its setting's text reads as the number 1. For
                // example, "1" gives -1, and "0" or "2" leaves it at 0.
                if (lm::Val(option(f.key, f.def)) == 1)
                    *f.global = -1;
            }))
            return;
    }
    // A failed read ends the routine here, so Rate Basis and SecurityOn are then not read.
    if (!lm::Trap([] { OptFormsDrive = option("Forms Drive", "a:"); }))
        return;
    // Defaults to 365 when the key is absent.
    if (!lm::Trap([] { OptRateBasis = lm::CInt(lm::Val(option("Rate Basis", "365"))); }))
        return;
    lm::Trap([] { SecurityOn = SecurityIsOn() ? -1 : 0; });
}

// Clears the lock held in g_instanceLock and sets the path that the next Run_Check uses in place
// of the default in the settings folder.
void SetInstanceLockFile(const QString& path)
{
    g_instanceLock = {};
    g_instanceLockPath = path;
}

void Run_Check()
{
    // One copy per user: a lock file in the user's settings folder (and one
    // beside it), which the system frees when its holder dies.
    QString path = g_instanceLockPath;
    if (path.isEmpty())
        path = lm::IniSettingsStore::defaultFolder() + QStringLiteral("/lotmark.lock");
    // Makes the lock's folder first, so a first run with no settings folder yet can still take the
    // lock.
    QDir().mkpath(QFileInfo(path).absolutePath());
    lm::SingleCopyLock held = lm::TakeSingleCopyLock(path);
    const QString where = QFileInfo(held.path).absoluteFilePath();
    const QString beside = QFileInfo(held.besidePath).absoluteFilePath();
    // Another running copy holds the lock. The user is told, every form is unloaded and the
    // program ends.
    if (held.result == lm::SingleCopyLock::Result::HeldElsewhere) {
        lm::MsgBox(QStringLiteral("LOTMARK is already running!  Check near your Windows Start button in the Task Bar "
                                  "for a button to restore it."),
                   lm::vbInformation, QStringLiteral("NOTICE"));
        UnloadAllForms(QString());
        EndProgram();
    }
    if (held.result == lm::SingleCopyLock::Result::NoName) {
        // Without either name a second copy could not be told from the
        // first: this one does not run on the data another may be using.
        lm::MsgBox(QStringLiteral("The lock files %1 and %2 of LOTMARK's check for another running copy are %3 and %4, "
                                  "which could not be taken away: LOTMARK cannot tell whether another copy of it is "
                                  "running, and ends.  Remove them and start LOTMARK again.")
                       .arg(where, beside, held.fault->what, held.besideFault->what),
                   lm::vbCritical, QStringLiteral("NOTICE"));
        UnloadAllForms(QString());
        EndProgram();
    }
    // What stood under a name is told with the settings, once the start
    // knows its error log; a second copy, ended above, tells nothing of it.
    const auto note = [](const QString& name, const std::optional<lm::LockNameFault>& fault, const QString& other) {
        if (!fault)
            return;
        const QString at = QFileInfo(name).absoluteFilePath();
        if (fault->cleared)
            lm::NoteSettingsFault(name, QStringLiteral("The lock file %1 of LOTMARK's check for another running copy "
                                                       "was %2, and it was taken away.")
                                            .arg(at, fault->what));
        else
            lm::NoteSettingsFault(name, QStringLiteral("The lock file %1 of LOTMARK's check for another running copy "
                                                       "is %2, which could not be taken away: the check goes on with "
                                                       "%3 until it is removed.")
                                            .arg(at, fault->what, other));
    };
    note(held.path, held.fault, beside);
    note(held.besidePath, held.besideFault, where);
    // Moved into the global so the lock is kept for the rest of the run rather than only for the
    // length of this call.
    g_instanceLock = std::move(held);
}

QString Get_Version()
{
    // Worked out once and cached, so a major version of 4 gives "VERSION : 4" on every later call.
    if (g_version.isEmpty())
        g_version = QString::number(lm::appVersion().major).trimmed();
    return QStringLiteral("VERSION : ") + g_version;
}

QString Get_Release()
{
    if (g_release.isEmpty())
        g_release = lm::Format(double(lm::appVersion().revision), QStringLiteral("000"));
    return QStringLiteral("RELEASE : ") + g_release;
}

void SaveDLR(const QString& name, const QString& state, const QString& phone, const QString& runs)
{
    lm::ProcScope scope("LMBAS.BAS", "SaveDLR");
    const QString section = QStringLiteral("Dealer");
    // Each value is saved under its own trap, so a failure writing one key does not stop the later
    // keys from being saved.
    lm::Trap([&] { lm::SaveSetting(AppName, section, QStringLiteral("Name"), name); });
    lm::Trap([&] { lm::SaveSetting(AppName, section, QStringLiteral("State"), state); });
    lm::Trap([&] { lm::SaveSetting(AppName, section, QStringLiteral("Phone"), phone); });
    lm::Trap([&] { lm::SaveSetting(AppName, section, QStringLiteral("Runs"), runs); });
}

QString MyDistributor()
{
    // Gives the reseller's texts when the lm_cont.rep file exists, otherwise the maker's.
    // MyDistributorPhone makes the same choice.
    return resellerSold() ? kResellerName : kMakerName;
}

QString MyDistributorPhone()
{
    return resellerSold() ? kResellerPhone : kMakerPhone;
}

QString SupportWebSite()
{
    // The "Support Site" option in the Options section, when set, replaces the built-in address.
    return lm::GetSetting(AppName, QStringLiteral("Options"), QStringLiteral("Support Site"),
                          QStringLiteral("https://support.lotmark.example/"));
}

QString MakerName()
{
    return kMakerName;
}

QString MakerPhone()
{
    return kMakerPhone;
}

QString MakerWebSite()
{
    return QStringLiteral("https://www.lotmark.example/");
}

void GetUserData(QString& userName, QString& corpID)
{
    lm::ProcScope scope("LMBAS.BAS", "GetUserData");
    lm::Trap([&] {
        const lm::DatabasePtr db = lm::Database::open(DataPath + QStringLiteral("/lotmark.mdb"));
        // Reads the first row of KPX_Server in rowid order.
        const lm::QueryResult rows =
            db->query(QStringLiteral("SELECT [UserName], [CorpID] FROM [KPX_Server] ORDER BY rowid LIMIT 1"));
        // With no rows, or when the trapped open or query fails, both arguments keep the values
        // they came in with.
        if (rows.isEmpty())
            return;
        userName = rows.value(0, QStringLiteral("UserName")).toString();
        corpID = rows.value(0, QStringLiteral("CorpID")).toString();
    });
}

} // namespace lmbas
