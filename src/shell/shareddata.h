#pragma once
// What the shell reads and writes of the shared form frmInfo beyond its own
// routines (which callers reach as lm::Form<frmInfo>()->X()): its loading
// with the main menu, the active company as one value, the General row's
// counters as numbers.

#include <QString>

namespace shell {

struct ActiveCompany {
    QString id; // Co_ID as text, empty when the Company table is empty
    QString name;
    QString state;
    QString phone;
};

// Loads the shared form, which positions on the active company, and shows
// that company on a main menu loaded meanwhile.
void LoadShared();
// Before a screen of the active company opens: loads the shared form when
// it is not loaded. A set that cannot be opened raises here, before the
// screen or anything of it is made, so the caller's trap offers the repair
// and No opens nothing.
void OpenSharedFirst();
// The active company as the shared form shows it; empty when it is not loaded.
ActiveCompany Company();

// The General row's counters as numbers (the shared form's routines
// Task_Add, UpdateRuns and CompactRuns move them on).
int GeneralTasks();
int GeneralProgRuns();
int GeneralCompactRuns();
int GeneralPlaceScreen();
void SetGeneralPlaceScreen(int value);

} // namespace shell
