#pragma once
// What a person in front of a window would see wrong with its layout, found
// with the widgets' own style metrics: text cut off, a text box (not a combo's) narrower
// than its value, a grid column narrower than its caption or of no width,
// controls over each other or outside their window, a fixed-size window whose
// contents do not fit, a window larger than the smallest supported screen.
// Each finding is one readable line naming the window, the control and what
// is wrong, so a failing test says what to mend.
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace lm::test {

// The smallest desktop the program supports.
inline constexpr QSize kSmallestScreen{1024, 768};

// Checks the window as it stands now (only what is visible counts) and
// returns the findings; `where` starts each line (screen, size, page).
QStringList LayoutFindings(QWidget* window, const QString& where);

// Findings about the keyboard focus of a window just opened: never on OK or
// Done while the window has a box to type in; on `expected` when given, else
// on the first box to type in by the tab order.
QStringList FocusFindings(QWidget* window, const QString& where, const QString& expected = {});

// Every tab page of the window in turn (nested ones included), calling
// `visit` with the page's path ("Finance / Lease"); once with "" when the
// window has none. The pages shown before are shown again afterwards.
void ForEachPage(QWidget* window, const std::function<void(const QString& page)>& visit);

} // namespace lm::test
