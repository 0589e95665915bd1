#pragma once
// The preferences screen's rules without widgets: the options as the
// settings keep them, the drive lists, the rights string of a profile, the
// tax lines' key and the error log's condensed text.

#include "platform/db/database.h"
#include "platform/volumes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace shell::prefs {

// ---- options (settings section "Options", the splitter in "Prefs")

// The option check boxes by index of chkOptions; 8 (the security switch)
// lives on the server, not in the settings.
inline constexpr int OptionCount = 11;
inline constexpr int SecuritySwitch = 8;
inline constexpr int ClearDisks = 9;
inline constexpr int AllowEdit = 10;
// The settings key of check box i; "" for the security switch.
QString OptionKey(int index);

struct Options {
    std::array<bool, OptionCount> chkOptions{};
    QString formsDrive;
    QString rateBasis;
    QString backupDrive;
    QString backupPath;
    bool splitter = true;
};
// What the screen shows: the stored values, or the screen's defaults.
Options ReadOptions();
void SaveOptions(const Options& options);
// Only the options (the splitter keeps its own saving).
void SaveOptionValues(const Options& options);
void SaveSplitter(bool visible);

// The one-time system messages shown again.
void ResetOneTimeMessages();

// ---- drives

struct DriveLists {
    QStringList forms;  // every drive but the system's own
    QStringList backup; // mapped drive names and removable media
};
DriveLists MakeDriveLists(const QList<lm::Volume>& volumes, const QStringList& mappedDrives = {});
// "Clear disks before copying." applies to removable drives only.
bool ClearDisksApplies(int driveKind);
// The backup folder as shown beside its drive: the chosen path without the
// drive it lies on.
QString FolderOnDrive(const QString& drive, const QString& chosen);
// The folder on a drive (a mapped drive name stands for its folder).
QString DrivePath(const QString& drive, const QString& folder);
// The folder chooser's start: DrivePath, with a mapped drive's folder made
// when it is not there yet.
QString ChooserStart(const QString& drive, const QString& folder);

// ---- profiles and rights

inline constexpr int RightCount = 15;
inline constexpr int ReportsLevel = 8;
inline constexpr int BlockCostsLevel = 14;
using Levels = std::array<int, RightCount>;

struct RightDef {
    const char* label;   // the screen's label, without the dot leader
    int page;            // 1 to 3
    QStringList choices; // captions by value 0, 1, 2
};
const RightDef& Right(int index);

// Full access to all but "* Block All Costs" (NO).
Levels DefaultLevels();
// The levels of a rights string over the defaults: a missing or unreadable
// position keeps its default.
Levels LevelsOf(const QString& rights);
QString RightsString(const Levels& levels);
// Costs blocked: Reports is forced to No Access. Returns whether the Reports
// level may be chosen.
bool ApplyCostBlock(Levels& levels);

// The user name of an employee row: first name, a blank and the last name.
QString EmployeeUserName(const QVariant& firstName, const QVariant& lastName);

// Why a profile cannot be saved, or nothing: an existing profile keeps its
// password when the box is left empty, a new one needs one.
enum class ProfileRefusal { None, NoEmployee, NoPassword };
ProfileRefusal CheckProfileSave(const QString& userName, const QString& password, bool profileExists);
QString RefusalText(ProfileRefusal refusal);

// ---- tax lines

// Whether another line has the same State and County; blank and Null count
// alike, and letters are compared without case. `lineHasIt`: the line being
// edited holds that State and County already (it is not counted).
bool TaxLineClashes(const lm::DatabasePtr& sysDb, const QString& state, const QString& county, bool lineHasIt);
bool SameTaxKey(const QString& state1, const QString& county1, const QString& state2, const QString& county2);
QString TaxLineClashText();

// ---- error log

inline constexpr qint64 LargestLogBytes = 150000;
// The size as the messages show it: a blank, then the byte count.
QString LogSizeText(qint64 bytes);
// The log's entries condensed into one field-separated text.
QString ErrorLogSTR(const QString& logPath);
// Where the error-trapping kit writes its log.
QString ErrorLogPath();

} // namespace shell::prefs
