#pragma once
// What a step run inside a modal wait finds: whether the caller's wait has
// returned, and whether the window is up and the modal one. A step scheduled
// from the previous one runs after that one went back to the wait's event
// loop, where a wait that ended would return.
#include <QApplication>
#include <QString>
#include <QWidget>

namespace lmtest {

// "waiting up modal" while all is as it should be under a modal window.
inline QString ModalState(bool returned, const QWidget* window)
{
    return QStringLiteral("%1 %2 %3")
        .arg(returned ? "returned" : "waiting", window && window->isVisible() ? "up" : "gone",
             window && QApplication::activeModalWidget() == window ? "modal" : "not modal");
}

} // namespace lmtest
