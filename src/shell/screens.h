#pragma once
// Screens the frame and the main menu open that other modules build. Each
// module registers the opener of its screen (which shows it modal, or
// modeless where that screen is modeless) under the screen's form name;
// until one is registered, the buttons and steps that lead to it stay off.

#include <QString>
#include <functional>

namespace shell {

using Opener = std::function<void()>;

void RegisterScreen(const QString& formName, Opener open);
bool HasScreen(const QString& formName);
// Runs the screen's opener; false when none is registered.
bool OpenScreen(const QString& formName);

} // namespace shell
