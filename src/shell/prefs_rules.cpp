/*
 * Keeps the preferences screen's rules apart from its widgets. Program options are read from and
 * written to the "Options" and "Prefs" settings sections, indexed as the chkOptions boxes are.
 * Drive names are turned into folder paths and back for the forms and backup choices. Employee
 * rights travel as a string of one digit per right, in kRights order. Profile saves, tax lines
 * (checked against the system database's Taxes table) and the error log summary are each judged
 * here, leaving only display to the screen.
 */
#include "shell/prefs_rules.h"

#include "core/folders.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/volumes.h"
#include "shell/drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shell::prefs {

namespace {

// A settings key in the "Options" section and the value used when that key has never been saved.
struct OptionDef {
    const char* key;
    bool def;
};

// By index of chkOptions; the security switch (8) has no key.
const OptionDef kOptions[OptionCount] = {
    {"Show Tips at Startup", true}, {"Show Button Tips", true}, {"Company Switching", false},
    {"Backup Prompt", false},       {"Transaction Beep", false}, {"Reminders", false},
    {"VIN Decoder", true},          {"Zip Codes", true},         {"", false},
    {"Clear Disks", true},          {"Allow Edit", false},
};

QString get(const char* section, const char* key, const QString& def)
{
    return lm::GetSetting(lmbas::AppName, QString::fromLatin1(section), QString::fromLatin1(key), def);
}

void put(const char* section, const char* key, const QString& value)
{
    lm::SaveSetting(lmbas::AppName, QString::fromLatin1(section), QString::fromLatin1(key), value);
}

// Booleans are stored as "1" or "0"; ReadOptions counts only a value of exactly 1 as on, so any
// other stored text reads as off.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A right's stored digit is an index into its choices list: 0 No Access, 1 Full Access, 2 Read
// Only; kNoFull offers only the first two.
const QStringList kLevels = {QStringLiteral("No Access"), QStringLiteral("Full Access"), QStringLiteral("Read Only")};
const QStringList kNoFull = {QStringLiteral("No Access"), QStringLiteral("Full Access")};

// The array's order fixes each right's position in the rights string. Block All Costs offers NO
// and YES, so its digit 1 means costs are blocked, which is what ApplyCostBlock tests.
const RightDef kRights[RightCount] = {
    {"Backup/Restore", 1, kNoFull},       {"Billing", 1, kLevels},
    {"Credit Info / Bureaus", 1, kLevels}, {"Deal Editor", 1, kLevels},
    {"Inventory", 1, kLevels},            {"Mark Deliveries", 1, kLevels},
    {"Wholesale Wizard", 2, kNoFull},     {"Reminders", 2, kNoFull},
    {"Reports", 2, kLevels},              {"System Data", 2, kLevels},
    {"System Preferences", 2, kLevels},   {"Vehicle History", 2, kLevels},
    {"Window Stickers", 3, kLevels},      {"In House Finance", 3, kLevels},
    {"* Block All Costs", 3, {QStringLiteral("NO"), QStringLiteral("YES")}},
};

// The comparison key for a State or County: " ca" and "CA " both become "CA", matching the
// upper(trim()) used in the SQL of TaxLineClashes.
QString keyText(const QString& value)
{
    return value.trimmed().toUpper();
}

} // namespace

QString OptionKey(int index)
{
    // An index out of range gives an empty key, and so does the security switch, whose entry has
    // none.
    return index >= 0 && index < OptionCount ? QString::fromLatin1(kOptions[index].key) : QString();
}

Options ReadOptions()
{
    Options o;
    for (int i = 0; i < OptionCount; ++i) {
        // The security switch is not kept in the settings, so it is neither read here nor written
        // by SaveOptionValues.
        if (i == SecuritySwitch)
            continue;
        o.chkOptions[size_t(i)] = lm::Val(get("Options", kOptions[i].key, flag(kOptions[i].def))) == 1;
    }
    o.formsDrive = get("Options", "Forms Drive", QStringLiteral("a:"));
    o.rateBasis = get("Options", "Rate Basis", QStringLiteral("365"));
    // Defaults to the forms drive just read, so a backup drive that was never saved follows the
    // saved forms drive.
    o.backupDrive = get("Options", "Backup Drive", o.formsDrive);
    o.backupPath = get("Options", "Backup Path", QString());
    o.splitter = lm::Val(get("Prefs", "Splitter Visible", QStringLiteral("1"))) == 1;
    return o;
}

// Writes every option ReadOptions reads except the splitter, which only SaveSplitter writes.
void SaveOptionValues(const Options& o)
{
    for (int i = 0; i < OptionCount; ++i) {
        if (i != SecuritySwitch)
            put("Options", kOptions[i].key, flag(o.chkOptions[size_t(i)]));
    }
    put("Options", "Forms Drive", o.formsDrive);
    put("Options", "Rate Basis", o.rateBasis);
    put("Options", "Backup Drive", o.backupDrive);
    put("Options", "Backup Path", o.backupPath);
}

void SaveSplitter(bool visible)
{
    put("Prefs", "Splitter Visible", flag(visible));
}

void SaveOptions(const Options& o)
{
    SaveSplitter(o.splitter);
    SaveOptionValues(o);
}

void ResetOneTimeMessages()
{
    put("Messages", "1", QStringLiteral("0"));
    put("Messages", "2", QStringLiteral("0"));
}

DriveLists MakeDriveLists(const QList<lm::Volume>& volumes, const QStringList& mappedDrives)
{
    DriveLists lists;
    // A backup goes to a drive name mapped to a folder (written as the
    // settings write drives, "a:") or to removable media as the desktop
    // mounts them; the disk that holds the data is no place for its backup.
    for (const QString& drive : mappedDrives)
        lists.backup << drive.toLower();
    for (const lm::Volume& v : volumes) {
        // The system's own drive holds no forms disk.
        if (!QDir(v.rootPath).isRoot())
            lists.forms << v.name;
        // Only volumes mounted under these desktop folders count as removable media for a backup.
        if (v.rootPath.startsWith(QLatin1String("/media/")) || v.rootPath.startsWith(QLatin1String("/run/media/")))
            lists.backup << v.name;
    }
    return lists;
}

bool ClearDisksApplies(int driveKind)
{
    return driveKind == lm::DriveRemovable;
}

// Turns a chosen absolute folder into a folder relative to the drive's root. With root "/mnt/b/",
// trimmed to "/mnt/b": "/mnt/b/backups" gives "/backups", "/mnt/b" gives "/", and a folder outside
// the root comes back unchanged. The check against root plus '/' keeps "/mnt/bx" from matching.
QString FolderOnDrive(const QString& drive, const QString& chosen)
{
    if (chosen.isEmpty())
        return {};
    QString root = maint::VolumeFolder(drive);
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root == QLatin1String("/"))
        return chosen;
    if (chosen == root)
        return QStringLiteral("/");
    if (chosen.startsWith(root + QLatin1Char('/')))
        return chosen.mid(root.size());
    return chosen;
}

// Joins the drive's folder and a relative folder without doubling the slash: "/mnt/b/" and
// "/backups" give "/mnt/b/backups". An empty folder gives the root itself.
QString DrivePath(const QString& drive, const QString& folder)
{
    // A drive name ("a:") stands for the folder it is mapped to.
    const QString root = maint::VolumeFolder(drive);
    if (folder.isEmpty())
        return root;
    if (root.endsWith(QLatin1Char('/')) && folder.startsWith(QLatin1Char('/')))
        return root + folder.mid(1);
    return root + folder;
}

QString ChooserStart(const QString& drive, const QString& folder)
{
    // A mapped folder is made when first written; the chooser needs it now,
    // or a new installation could never choose a folder on its backup drive.
    const QString root = lm::mounter().folderOf(drive);
    // Only a drive that is mapped to a folder (a non-empty root) has its folder made.
    if (!root.isEmpty() && !QFileInfo::exists(root))
        QDir().mkpath(root);
    return DrivePath(drive, folder);
}

const RightDef& Right(int index)
{
    // The index must lie between 0 and RightCount - 1; it is not checked here.
    return kRights[index];
}

Levels DefaultLevels()
{
    // Every right starts at 1 (Full Access) except Block All Costs, which starts at 0 (NO).
    Levels l;
    l.fill(1);
    l[BlockCostsLevel] = 0;
    return l;
}

Levels LevelsOf(const QString& rights)
{
    Levels l = DefaultLevels();
    // Each character sets the right at its position. A character that is not a digit, or a digit
    // outside that right's choices, keeps the default. For "029": Backup/Restore gets 0, Billing
    // gets 2, and the third right keeps 1, since 9 is beyond its three choices. Characters past
    // RightCount are ignored.
    for (int i = 0; i < RightCount && i < rights.size(); ++i) {
        const int v = rights.at(i).digitValue();
        if (v >= 0 && v < Right(i).choices.size())
            l[size_t(i)] = v;
    }
    return l;
}

QString RightsString(const Levels& levels)
{
    QString s;
    // One digit per right in kRights order; for levels within range, LevelsOf reads the string
    // back to the same levels.
    for (int v : levels)
        s += QString::number(v);
    return s;
}

bool ApplyCostBlock(Levels& levels)
{
    // A cost block forces Reports to No Access; false tells the caller the block is on.
    if (levels[BlockCostsLevel] == 1) {
        levels[ReportsLevel] = 0;
        return false;
    }
    return true;
}

QString EmployeeUserName(const QVariant& firstName, const QVariant& lastName)
{
    QString name;
    // A null part is skipped, and the final trim drops the leading space left when only a last
    // name is present: a null first name with " Smith " gives "Smith".
    if (!firstName.isNull())
        name = firstName.toString().trimmed();
    if (!lastName.isNull())
        name = name + QLatin1Char(' ') + lastName.toString().trimmed();
    return name.trimmed();
}

ProfileRefusal CheckProfileSave(const QString& userName, const QString& password, bool profileExists)
{
    // The employee is checked before the password. An existing profile may be saved with a blank
    // password field.
    if (userName.trimmed().isEmpty())
        return ProfileRefusal::NoEmployee;
    if (password.trimmed().isEmpty() && !profileExists)
        return ProfileRefusal::NoPassword;
    return ProfileRefusal::None;
}

QString RefusalText(ProfileRefusal refusal)
{
    switch (refusal) {
    case ProfileRefusal::NoEmployee: return QStringLiteral("You must first select an employee!");
    case ProfileRefusal::NoPassword: return QStringLiteral("The assigned password field cannot be left blank!");
    case ProfileRefusal::None: break;
    }
    return {};
}

bool TaxLineClashes(const lm::DatabasePtr& sysDb, const QString& state, const QString& county, bool lineHasIt)
{
    const lm::QueryResult r = sysDb->query(
        QStringLiteral("SELECT COUNT(*) AS [n] FROM [Taxes] WHERE upper(trim(coalesce([State], ''))) = ? "
                       "AND upper(trim(coalesce([County], ''))) = ?"),
        {keyText(state), keyText(county)});
    // When the line being checked is already stored in Taxes, one match is that line itself, so a
    // clash needs two. Otherwise any match is a clash.
    return r.value(0, QStringLiteral("n")).toLongLong() > (lineHasIt ? 1 : 0);
}

bool SameTaxKey(const QString& state1, const QString& county1, const QString& state2, const QString& county2)
{
    return keyText(state1) == keyText(state2) && keyText(county1) == keyText(county2);
}

QString TaxLineClashText()
{
    return QStringLiteral("There is already a tax line for this State and County!  Each State and County can "
                          "have one tax line only.");
}

QString LogSizeText(qint64 bytes)
{
    // A leading space, then the byte count: 2048 gives " 2048".
    return QLatin1Char(' ') + QString::number(bytes);
}

QString ErrorLogSTR(const QString& logPath)
{
    const QChar sep = lmbas::FieldSep;
    QString result;
    // A missing path or a missing file gives an empty summary.
    if (logPath.isEmpty() || !QFile::exists(logPath))
        return result;
    bool ok = false;
    const QStringList lines = lm::ReadLatin1Lines(logPath, &ok);
    bool second = false;
    static const char* const labels[] = {"Category", "Source", "Module", "Procedure", "Line Number", "Error No.",
                                         "Description"};
    for (QString line : lines) {
        line = line.trimmed();
        // A line opening with a date starts a new block, with the first 19 characters as its
        // heading. Every second heading gets an extra separator.
        if (lm::IsDate(line.left(10))) {
            result += QStringLiteral("Error Block:  ") + line.left(19) + sep;
            if (second)
                result += sep;
            second = !second;
        }
        for (const char* label : labels) {
            // Lines that begin with one of the labels (matched case-sensitively) are kept whole;
            // all other lines are dropped.
            if (line.startsWith(QLatin1String(label), Qt::CaseSensitive)) {
                result += line + sep;
                break;
            }
        }
    }
    return result.trimmed();
}

QString ErrorLogPath()
{
    // The log path set in the error kit's options comes first; fserror.log in the program's own
    // data folder is used only when that path is empty.
    const QString path = lm::errorKitOptions().logPath;
    if (!path.isEmpty())
        return path;
    return lm::ResolveFileCI(lmbas::OwnDataFolder(), QStringLiteral("fserror.log"));
}

} // namespace shell::prefs
