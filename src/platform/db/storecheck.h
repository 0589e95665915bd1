#pragma once
// Before a move writes a row, its data control asks each changed bound box
// whether what was typed may be stored. The data layer knows no widgets, so
// it asks by an event: a box that refuses its content tells the user why, in
// place, and ignores the event.
#include <QEvent>
#include <functional>

class QObject;

namespace lm {

class StoreCheck : public QEvent {
public:
    StoreCheck() : QEvent(kind()) {}
    static QEvent::Type kind();
};

// Asks `box`; false when it refused its content (the user has been told).
bool MayStore(QObject* box);
// Makes `box` answer with `check`: true when its content may be stored,
// false once a refusal has been told.
void AnswerStoreChecks(QObject* box, std::function<bool()> check);

} // namespace lm
