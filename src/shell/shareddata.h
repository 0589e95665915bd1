#pragma once
// What the shell reads and writes of the shared form frmInfo: the active
// company, the General row's counters, the company and login-name lists, and
// the start-up's data jobs by name.

#include <QString>
#include <functional>

class QComboBox;
class QListWidget;

namespace shell {

struct ActiveCompany {
    QString id; // Co_ID as text, empty when the Company table is empty
    QString name;
    QString state;
    QString phone;
};

// Loads the shared context and positions it on the active company.
void LoadShared();
bool SharedLoaded();
void UnloadShared();
// Positions on the company of `SysData`/"Active Company" (the first company
// when none has that id) and tells the main menu.
void SetDealer();
ActiveCompany Company();

// The General row: its counters as stored.
int GeneralTasks();
int GeneralProgRuns();
int GeneralCompactRuns();
int GeneralPlaceScreen();
void SetGeneralPlaceScreen(int value);
void Task_Add();    // Tasks + 1
void UpdateRuns();  // ProgRuns + 1
void CompactRuns(); // CompactRuns + 1

void Get_Companies(const QString& excludedId, QComboBox* combo, QListWidget* list);
void Get_Employees(QComboBox* combo);

// One-time upgrade tasks and the start-up cleaning, by name ("Task4",
// "Update_LAHID", "Clean_CustDB" ...). The module that owns a task registers
// it; a task nobody registered does nothing.
using Task = std::function<void()>;
void RegisterTask(const QString& name, Task task);
void RunTask(const QString& name);

} // namespace shell
