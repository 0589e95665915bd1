#pragma once
// The few places where core reaches a screen above it. Core knows the shared
// form and the LMBAS routines but not the shell's screens, so it calls them
// through these named hooks. shell::InstallHooks() fills every one of them,
// once, at start-up (the program's main and the shell's test environments
// call it); a hook left empty does nothing, as a screen not built yet shows
// nothing. Forms of the main program call each other directly
// (lm::Form<frmX>(), lm::ShowModal<frmX>()): only core comes through here.

#include <functional>

namespace core {

struct Hooks {
    // The network set-up (frmNet), modal.
    std::function<void()> ShowNetworkSetup;
    // The database repair screen, modal; empty while the program has none,
    // and then no repair is offered.
    std::function<void()> ShowRepairScreen;
    // Ends the program, saying why, while a database the repair screen
    // repairs is known damaged (the repair has had it and could not mend it,
    // or the start's check finds it damaged); returns when none is, and when
    // only a file beside a sound database is no plain file (the repair, still
    // to be offered, names it).
    std::function<void()> EndWhenStillDamaged;
    // The start-up hand-overs: the start-up form (frmLaunch) shown anew, and
    // the two connection-error dialogs (frmSvrConfig, frmSvrDDE), modal.
    std::function<void()> ShowLaunch;
    std::function<void()> ShowSvrConfig;
    std::function<void()> ShowSvrDDE;
    // The main menu (frmMain): shows the active company after it changed.
    std::function<void()> Update_ActiveDlr;
    // The main menu comes back when nothing else is up (an action ended on
    // a damaged database after the menu made way for its screen).
    std::function<void()> MenuBack;
    // The main menu goes while compaction has the files.
    std::function<void()> UnloadMainMenu;
    // The shared form (frmInfo) goes too, answering whether it was loaded,
    // and comes back after the compaction when it was.
    std::function<bool()> UnloadSharedForm;
    std::function<void()> LoadSharedForm;
};

// The program's hooks; tests set single hooks and empty them again.
Hooks& hooks();

// Runs a hook when it is set; false when it is empty.
inline bool Call(const std::function<void()>& hook)
{
    if (!hook)
        return false;
    hook();
    return true;
}

} // namespace core
