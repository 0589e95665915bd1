/*
 * Defines the program-wide state the core routines share through lmbas.h: paths, the logged-in
 * user, the current record and screen, option switches and the finance values. It also finds the
 * folders that shipped files come from, an own data folder and a binary folder, each of which its
 * setter can override. ShippedFile looks in the first before the second.
 */
#include "core/lmbas.h"

#include "core/folders.h"
#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lmbas {

QString DataPath;
QString MainDBPath;
QString SysDBPath;

UserAccess CurrentUser;
int SecurityOn = 0;
int LoggedIn = 0;
QString OwnerPassword;

QString SQLText;
QString CallerForm;
int ReturnCode = 0;
int CurrentDealNum = 0;
QString CurrentStkNum;
QString BookmarkText;
int MenuSlot = 0;
int CaptionIndex = 0;
int ReportsTab = 0;
QString BrowsePath;
int ActivatedRun = 0;
bool ErrorLogStarted = false;
QString SortDir;
QString TempPath;
QString TodayDate;
// Read by FormChanged: at -1 only controls naming a field count as changes.
int ChangedBoundOnly = 0;
int DontShowAgain = 0;
int MemErrCount = 0;

bool UseDDE = false;
// Seconds each server exchange waits for a reply before the retry question.
int ServerTimeOut = 5;

FinanceValues Finance;

int OptShowTips = 0;
int OptButtonTips = 0;
int OptCompanySwitching = 0;
int OptBackupPrompt = 0;
int OptTransBeep = 0;
int OptReminders = 0;
int OptVINDecoder = 0;
int OptZipCodes = 0;
QString OptFormsDrive;
int OptRateBasis = 0;

namespace {
QString g_ownDataFolder;
QString g_binaryFolder;
}

QString OwnDataFolder()
{
    if (!g_ownDataFolder.isEmpty())
        return g_ownDataFolder;
    // Not cached: without a set folder the environment and the standard location are read on every
    // call, and a blank variable falls back to the generic data location plus "/Lotmark/data".
    QString folder = qEnvironmentVariable("LOTMARK_DATA");
    if (folder.trimmed().isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Lotmark/data");
    return QDir(folder).absolutePath();
}

void SetOwnDataFolder(const QString& folder)
{
    g_ownDataFolder = folder;
}

QString BinaryFolder()
{
    if (!g_binaryFolder.isEmpty())
        return g_binaryFolder;
    return QCoreApplication::applicationDirPath();
}

void SetBinaryFolder(const QString& folder)
{
    g_binaryFolder = folder;
}

QString ShippedFile(const QString& name)
{
    const QString own = lm::ResolveFileCI(OwnDataFolder(), name);
    if (QFileInfo::exists(own))
        return own;
    return lm::ResolveFileCI(BinaryFolder(), name);
}

} // namespace lmbas
