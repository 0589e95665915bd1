#pragma once
// Screens are looked at as a user sees them: a test that has a screen filled
// with the sample company calls SaveScreenshot, and a run with
// LM_SCREENSHOT_DIR set (scripts/screenshots.sh, under a virtual display)
// writes it there as <name>.png. Without the variable it does nothing.
#include <QString>

class QWidget;

namespace lm::test {

// Shows the window, lets it lay itself out and paints it into the folder.
// Returns the file written, empty when no folder is set.
QString SaveScreenshot(QWidget* window, const QString& name);

// The same with a pop-up (a menu, a combo's open list) painted over the
// window where it stands on the screen.
QString SaveScreenshotWithPopup(QWidget* window, QWidget* popup, const QString& name);

} // namespace lm::test
