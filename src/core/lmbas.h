#pragma once
// LMBAS: the main program's shared module. Its globals live here, in one
// place, so every screen reads the same values; its routines are grouped by
// area below and defined in src/core/lmbas_<area>.cpp.

#include "core/lmbas_finance.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QListWidget;
class QWidget;

namespace lm {
class RuntimeError;
}

namespace lmbas {

// ---------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------

// The rights of one user: fifteen flags in the order of the rights string,
// then who the user is.
struct UserAccess {
    int Backup = 0;
    int Billing = 0;
    int CreditBureau = 0;
    int DealRecords = 0;
    int Inventory = 0;
    int MarkDeliveries = 0;
    int Wholesale = 0;
    int Reminders = 0;
    int Reports = 0;
    int SystemData = 0;
    int Preferences = 0;
    int VehicleHistory = 0;
    int WindowStickers = 0;
    int InHouse = 0;
    int HideCost = 0; // reversed sense: 1 hides costs and profits
    QString UserName;
    int IsOwner = 0;     // -1 / 0
    int IsDeveloper = 0; // -1 / 0
    QString UserID;
};

// ---------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------

// Program identity in the settings store.
inline const QString AppName = QStringLiteral("Lotmark");

// Data folder and database paths.
extern QString DataPath;
extern QString MainDBPath;
extern QString SysDBPath;

// Current user and security.
extern UserAccess CurrentUser;
extern int SecurityOn; // -1 on, 0 off
extern int LoggedIn;
extern QString OwnerPassword;

// Hand-over values between screens.
extern QString SQLText;
extern QString CallerForm;
extern int ReturnCode;
extern int CurrentDealNum;
extern QString CurrentStkNum;
extern QString BookmarkText;
extern int MenuSlot;
extern int CaptionIndex;
extern int ReportsTab;
extern QString BrowsePath;
extern int ActivatedRun;
extern bool ErrorLogStarted;
extern QString SortDir;
extern QString TempPath;
extern QString TodayDate;
extern int ChangedBoundOnly;
extern int DontShowAgain;
extern int MemErrCount;

// Server link.
inline const QChar FieldSep = QChar(0xA7);
extern bool UseDDE;
extern int ServerTimeOut; // seconds

// The payment being calculated.
extern FinanceValues Finance;

// Options read at start (GetApp_Settings): flags are -1 / 0.
extern int OptShowTips;
extern int OptButtonTips;
extern int OptCompanySwitching;
extern int OptBackupPrompt;
extern int OptTransBeep;
extern int OptReminders;
extern int OptVINDecoder;
extern int OptZipCodes;
extern QString OptFormsDrive;
extern int OptRateBasis;

// ---------------------------------------------------------------------------
// Data folder, host and network drive (lmbas_datapath.cpp)
// ---------------------------------------------------------------------------

bool IsHost();
void Set_ThePath();
QString GetFilePath(const QString& name);
int Drive_Type(const QString& drive);
QString GetSysDir();
QString TheHostIP();
void Save_IPAddr(const QString& address);
int Try_AutoMap();
void CheckNetworkConnection();
// The share password for the mapping is held only for this run, never stored.
void SetSharePassword(const QString& password);
QString NetworkErrorText(); // the "Network Error" question's text

// ---------------------------------------------------------------------------
// Settings read at start and program facts (lmbas_settings.cpp)
// ---------------------------------------------------------------------------

void GetApp_Settings();
void Run_Check();
// Where Run_Check keeps its lock (tests use their own); releases a lock held.
void SetInstanceLockFile(const QString& path);
QString Get_Version();
QString Get_Release();
void SaveDLR(const QString& name, const QString& state, const QString& phone, const QString& runs);
QString MyDistributor();
QString MyDistributorPhone();
// The maker's support web site: Options/"Support Site", with a default of ours.
QString SupportWebSite();
// The maker's name, toll-free telephone number and home page.
QString MakerName();
QString MakerPhone();
QString MakerWebSite();
void GetUserData(QString& userName, QString& corpID);

// ---------------------------------------------------------------------------
// Current user and access rights (lmbas_access.cpp)
// ---------------------------------------------------------------------------

void Set_AccessRights(const QString& rights, const QString& userName, const QString& userID);
bool Chk_Access(int rightFlag);
void No_AccessMsg();
void Lock_Controls(QWidget* form);

// ---------------------------------------------------------------------------
// Requests to the server program (lmbas_server.cpp; transport in serverlink.h)
// ---------------------------------------------------------------------------

// The answer to a login check: the server compares the typed password.
enum class PasswordCheck { Accepted, UnknownUser, WrongPassword };

QString BuildRequest(const QString& command, const QStringList& fields);
QStringList ReplyFields(const QString& reply);
QString ServerRequest(const QString& request); // send, wait, Retry/Cancel on time-out

bool SecurityIsOn();
PasswordCheck UserPassword(const QString& userName, const QString& password, QString& rights, QString& userID);
bool GetUserProfile(const QString& employeeID, QString& userName, QString& password, QString& rights,
                    QListWidget* reportList);
void SaveUserProfile(const QString& employeeID, const QString& userName, const QString& password,
                     const QString& rights, QListWidget* reportList);
void DeleteUserProfile(const QString& employeeID);
// False when the server did not save it (it takes it from the owner only).
bool SaveOwnerProfile(const QString& ownerPassword, int securityFlag);
bool ReportAccess(const QString& userID, const QString& reportFile);

// ---------------------------------------------------------------------------
// Usage log (lmbas_usage.cpp)
// ---------------------------------------------------------------------------

void LogUsage(const QString& direction, const QString& formName);
QString Free_Memory();
QString UsageLine(const QString& direction, const QString& formName, double secondsSinceMidnight,
                  const QDate& today, const QString& freeMemory);

// ---------------------------------------------------------------------------
// Database compaction (lmbas_compact.cpp)
// ---------------------------------------------------------------------------

bool CompactDB(const QString& path);
bool CompactAll_Databases();

// ---------------------------------------------------------------------------
// System messages and web links (lmbas_messages.cpp; the dialog in dialog.h)
// ---------------------------------------------------------------------------

void Show_SystemMsg(int messageNumber, int cancelVisible);
QString SystemMessageText(int messageNumber);
void GoToWebSite(const QString& address);

// ---------------------------------------------------------------------------
// Error policy and error-log mail (lmbas_errors.cpp)
// ---------------------------------------------------------------------------

// The answer to one trapped error: 1 run the statement again, 2 go on with
// the next one, 0 leave it to the kit (its window when tracking mode 2).
int Error_Policy(const lm::RuntimeError& error);
// Makes Error_Policy the program's policy in the error-trapping kit.
void InstallErrorPolicy();
// A failed write to a database, which is never skipped in silence.
bool IsFailedWrite(const lm::RuntimeError& error);
// Writes `error` into the error log, also where the kit's log is off or not
// set up yet (lmbas_startnotes.cpp).
void LogAnyway(const lm::RuntimeError& error);
// Tells each settings file found damaged so far (reading `app`'s own first),
// once, at the start: an entry in the error log and a message
// (lmbas_startnotes.cpp).
void TellDamagedSettings(const QString& app);
void Mail_ErrorLog(const QString& note, int& sent, const QString& companyName);
QString SupportMailbox();

// ---------------------------------------------------------------------------
// Form helpers used by the routines above (lmbas_forms.cpp)
// ---------------------------------------------------------------------------

bool FileExists(const QString& path);
void CloseAllForms(const QString& keep);
void UnloadAllForms(const QString& keep);
// Ends the program at once. Tests install a handler that records the call
// and unwinds instead.
[[noreturn]] void EndProgram();
void SetEndProgramHandler(void (*handler)());

} // namespace lmbas
