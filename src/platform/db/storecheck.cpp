/*
 * MayStore sends a StoreCheck straight to a box and reads its accepted flag back; an Answer, a
 * child of the box filtering its events, sets that flag from its check.
 */
#include "platform/db/storecheck.h"

#include <QCoreApplication>
#include <QObject>

namespace lm {

namespace {

class Answer : public QObject {
public:
    Answer(QObject* box, std::function<bool()> check) : QObject(box), m_check(std::move(check))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != StoreCheck::kind())
            return false;
        e->setAccepted(m_check());
        return true;
    }

private:
    std::function<bool()> m_check;
};

} // namespace

QEvent::Type StoreCheck::kind()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool MayStore(QObject* box)
{
    if (!box)
        return true;
    StoreCheck check;
    QCoreApplication::sendEvent(box, &check);
    // A QEvent starts accepted, so a box with no Answer may store.
    return check.isAccepted();
}

void AnswerStoreChecks(QObject* box, std::function<bool()> check) { new Answer(box, std::move(check)); }

} // namespace lm
