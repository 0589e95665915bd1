#include "platform/trappedevents.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace lm {

namespace {

// The screen (the outermost named object) and the receiver, for the log.
CallFrame handlerFrame(const QObject* receiver)
{
    if (!receiver)
        return {QStringLiteral("EVENT"), QStringLiteral("Event")};
    const QObject* top = receiver;
    while (top->parent())
        top = top->parent();
    QString module = top->objectName();
    if (module.isEmpty())
        module = QString::fromLatin1(top->metaObject()->className());
    QString name = receiver->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(receiver->metaObject()->className());
    return {module, QStringLiteral("Event ") + name};
}

struct Delivery {
    const QObject* receiver;
    int type;
};

std::vector<Delivery>& deliveries()
{
    thread_local std::vector<Delivery> d;
    return d;
}

void runAtLevel(int level, std::shared_ptr<std::function<void()>> run, int tries)
{
    // The closing screen's wait ends within a few turns of the loop; one
    // that lasts longer is waited on without keeping the processor busy.
    QTimer::singleShot(tries < 100 ? 0 : 10, [level, run, tries] {
        if (QThread::currentThread()->loopLevel() > level) {
            runAtLevel(level, run, tries + 1);
            return;
        }
        (*run)();
    });
}

} // namespace

DeliveryScope::DeliveryScope(const QObject* receiver, int type)
{
    deliveries().push_back({receiver, type});
}

DeliveryScope::~DeliveryScope()
{
    deliveries().pop_back();
}

bool Delivering(const QObject* receiver, int type)
{
    const std::vector<Delivery>& d = deliveries();
    return std::any_of(d.begin(), d.end(), [&](const Delivery& e) { return e.receiver == receiver && e.type == type; });
}

void AnswerEscapedError(const RuntimeError& error, const QObject* receiver)
{
    const CallFrame frame = handlerFrame(receiver);
    ProcScope scope(frame.module, frame.procedure);
    try {
        HandleError(error);
    } catch (const HandlerEnded&) {
    } catch (const std::exception&) {
    }
}

void RunWhenBackInTheLoop(std::function<void()> run)
{
    runAtLevel(QThread::currentThread()->loopLevel(), std::make_shared<std::function<void()>>(std::move(run)), 0);
}

} // namespace lm
