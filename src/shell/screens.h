#pragma once
// The screens the main menu and the frame open, in one explicit table
// (screens.cpp), and the one place that wires core's hooks to the screens
// above it. A menu button, a pop-up or a frame step whose screen has no entry
// stays disabled or is passed over.

#include "core/handovers.h"

#include <QString>
#include <functional>
#include <vector>

namespace shell {

using Opener = std::function<void()>;

// One screen that exists: its form name (as the menu's button table and the
// frame's steps name it) and how it opens (modal, or modeless where that
// screen is modeless).
struct Screen {
    const char* form;
    Opener open;
};

// The table, in screens.cpp. HasScreen and OpenScreen, which the screens of
// every folder ask, are declared in core/handovers.h.
const std::vector<Screen>& Screens();

// For tests: a stand-in opener for one screen (added, or in place of its
// entry; an empty opener takes the entry away) for the life of the scope.
class ScopedScreen {
public:
    ScopedScreen(const QString& form, Opener open);
    ~ScopedScreen();
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;

private:
    QString form_;
};

// Fills core's hooks (core/hooks.h) with the shell's screens. The program's
// main calls it once before anything else; so do the shell's tests.
void InstallHooks();

} // namespace shell
