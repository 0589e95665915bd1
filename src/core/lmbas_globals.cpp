#include "core/lmbas.h"

#include <QCoreApplication>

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
int ChangedBoundOnly = 0;
int DontShowAgain = 0;
int MemErrCount = 0;

bool UseDDE = false;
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
QString g_programFolder;
}

QString ProgramFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder)
{
    g_programFolder = folder;
}

} // namespace lmbas
