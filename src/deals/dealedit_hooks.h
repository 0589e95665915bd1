#pragma once
// Events of single controls the deal editor's slots react to (a list dropped
// down or closed, a box left, a caption clicked), watched without touching
// the form's own event filter.
#include <QEvent>
#include <QObject>
#include <functional>

namespace deals {

class EventHook : public QObject {
public:
    // `react` sees each event of `target`; true swallows it.
    EventHook(QObject* target, std::function<bool(QEvent*)> react) : QObject(target), react_(std::move(react))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override { return react_(e); }

private:
    std::function<bool(QEvent*)> react_;
};

inline void OnEvent(QObject* target, std::function<bool(QEvent*)> react)
{
    new EventHook(target, std::move(react));
}

} // namespace deals
