#pragma once
// Every event of a program (a click, a key, a timer, a socket's data, a
// window shown) reaches its handler through the application's notify: an
// error a handler lets out is answered there, as the kit answers a trapped
// statement, instead of running out through the event loop and ending the
// program.
//
//   lm::TrappedApplication<QApplication> app(argc, argv);
#include "platform/errorkit.h"

#include <QCoreApplication>

#include <exception>
#include <optional>

namespace lm {

// Ends the handler that is running, and every procedure it called, once
// the program has closed the screen that handler was working for (its
// opening must not go on over a closed screen). Ending a handler so is no
// error: no trap takes it (it is no std::exception), the event's delivery
// ends quietly.
struct HandlerEnded {};

// Answers an error that left the handler of `receiver`: logged and put to
// the program's policy as a trapped statement's error is. Whatever the
// answer, the handler is over: its statements before the error have run,
// and running it again would repeat them.
void AnswerEscapedError(const RuntimeError& error, const QObject* receiver);

// Runs a function once the event loops that are running inside the current
// one have ended: after a handler has been ended, what it made way for
// (a repair screen) must not open inside the screen that is closing.
void RunWhenBackInTheLoop(std::function<void()> run);

// Marks an event as being delivered to its receiver for the scope's life.
class DeliveryScope {
public:
    DeliveryScope(const QObject* receiver, int type);
    ~DeliveryScope();
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;
};
// Whether an event of `type` is being delivered to `receiver` now (its
// handlers are running, or waiting on a loop they began).
bool Delivering(const QObject* receiver, int type);

template <class Base>
class TrappedApplication : public Base {
public:
    using Base::Base;

    bool notify(QObject* receiver, QEvent* event) override
    {
        std::optional<RuntimeError> escaped;
        try {
            const DeliveryScope delivering(receiver, event->type());
            return Base::notify(receiver, event);
        } catch (const HandlerEnded&) {
            return true;
        } catch (const std::exception& e) {
            escaped = ToRuntimeError(e);
        }
        // Answered outside the catch: the answer may open screens, and end
        // this handler in its turn.
        AnswerEscapedError(*escaped, receiver);
        return true;
    }
};

} // namespace lm
