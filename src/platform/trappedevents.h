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
#include <QPointer>

class QWindow;

#include <exception>
#include <functional>
#include <optional>

namespace lm {

// Answers an error that left the handler of `receiver`: logged and put to
// the program's policy as a trapped statement's error is. Whatever the
// answer, the handler is over: its statements before the error have run,
// and running it again would repeat them.
void AnswerEscapedError(const RuntimeError& error, const QObject* receiver);

// An error met where it cannot be let out, inside the toolkit's own code (a
// grid's cell written as its editor closes, the grid's row followed as its
// selection moves), is left to be answered as the handler of the event under
// way returns, as if it had left that handler: a damaged database is asked
// about as an action's own. Outside any event it is answered at once. While
// one waits, nothing more of that handler should run on the files.
void AnswerAsTheHandlerReturns(const RuntimeError& error);
bool AnErrorWaits();
// The error left for the delivery at `index` (Deliveries() - 1 being the
// innermost), taken; none when none waits there.
std::optional<RuntimeError> TakeErrorLeftFor(int index);

// Runs a function once the event loops above `level` have ended: after a
// handler has been ended, what it made way for (a repair screen) must not
// open inside the screen that is closing.
void RunAtLoopLevel(int level, std::function<void()> run);

// Marks an event as being delivered to its receiver for the scope's life.
class DeliveryScope {
public:
    DeliveryScope(const QObject* receiver, int type, bool spontaneous = false);
    ~DeliveryScope();
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

private:
    // The window whose painting this delivery is, noted once it has painted.
    QPointer<QObject> painting_;
};
// Whether an event of `type` is being delivered to `receiver` now (its
// handlers are running, or waiting on a loop they began).
bool Delivering(const QObject* receiver, int type);

// An action is what one event of the user starts: a click, a key, a close
// or a timer tick, with everything its handlers run (the screens they open,
// and those screens' loading, showing and activations while the handler
// waits on them). The deliveries under way, outermost first, are counted
// from 0; the action under way starts at the innermost user event (with
// the deliveries of that same event around it, at the same loop level), or
// at the outermost delivery when none is a user event; -1 outside any.
int Deliveries();
int ActionStart();
const QObject* DeliveryReceiver(int index);
// The loop level the delivery began at, and the number of forms loaded
// before it began (NoteFormLoaded).
int DeliveryLoopLevel(int index);
quint64 DeliveryLoadsBefore(int index);
// Ends a delivery under way: its handler, once it is back from what it
// waits on (a modal screen), or at its next statement on the files, goes no
// further (EndIfHandlerEnded).
void EndDelivery(int index);
// Throws HandlerEnded when the innermost delivery has been ended.
void EndIfHandlerEnded();
bool HandlerWasEnded();

// Whether a window is being painted now: the toolkit's painting code, with a
// painter begun on the window, is between here and the event's delivery.
bool Painting();

// A read the toolkit asks of our code as it paints (a view's cell, a list's
// item). An error let out of it would run out through the toolkit's painting,
// which ends nothing on its way (the painter begun on the window stays active
// for the window's life): while a window paints, the error is left to be
// answered as the painting's delivery returns, the painting ends normally with
// `none` in the read's place, and nothing more is read for it meanwhile.
// Elsewhere the read's error goes up to its caller as any other.
template <class T, class Read>
T ReadForThePainting(Read&& read, T none = T())
{
    if (!Painting())
        return read();
    if (AnErrorWaits() || HandlerWasEnded())
        return none;
    try {
        return read();
    } catch (const HandlerEnded&) {
        // Answered already (a trap inside the read asked the policy): the
        // painting reads no more.
        EndDelivery(Deliveries() - 1);
    } catch (const RuntimeError& e) {
        AnswerAsTheHandlerReturns(e);
    } catch (const std::exception& e) {
        AnswerAsTheHandlerReturns(ToRuntimeError(e));
    }
    return none;
}

// Each form loaded takes the next number (forms.cpp): an action's screens
// are those loaded after its start.
quint64 NoteFormLoaded();

// Whether what runs now is a window's painting or layout (or the pointer
// passing over it), delivered by an event loop itself rather than run by a
// handler at that loop, with no click, key, close or tick inside it, on a
// window that has been painted whole before: painting and layout are no
// action of the user's. (A window's first painting is part of its showing,
// so it belongs to the action that opens it; a repaint a handler asked for
// at once is that handler's work.) The loop level of that delivery comes
// back in `level`, the window (or its top-level widget) in `painted`.
bool MetInPaintingOrLayout(int* level = nullptr, const QObject** painted = nullptr);

// After an action has ended on a damaged database, what it gives back as it
// ends (the activations of the screens uncovered when its question's box
// and the repair screen close, a timer tick meanwhile) still belongs to it;
// the next click, key or close of the user at the action's loop level or
// below starts a new one.
void BeginAftermath(int loopLevel);
bool InAftermath();

// A close whose handler did not run to its end (the action ended on a
// damaged database, an error left it) is refused: the window stays up as it
// was, with whatever was typed in it and not written, rather than going out
// of sight still loaded, its typing written later by whichever screen loads
// it next.
void KeepOpenIfClosing(QEvent* event);

// A save the user closes a screen with (OK, Billing, the close box, Esc)
// runs inside one of these. An error it meets that has no words of its own
// for the user (a refusal for another workstation's work has, the damage is
// asked about) is told once by the program's policy, as changes not saved
// and why, and the save is left: the screen, finding failed(), stays up with
// its typing, and its next close writes what it shows. A close of the
// program's own (its end, low memory, a lost connection) opens none, so
// nothing holds it.
class ClosingSave {
public:
    // `userAsked` false opens nothing. `savedEarlier`, when given, words
    // what stays saved from before all the same (a sentence, or empty).
    explicit ClosingSave(bool userAsked = true, std::function<QString()> savedEarlier = {});
    ~ClosingSave();
    ClosingSave(const ClosingSave&) = delete;
    ClosingSave& operator=(const ClosingSave&) = delete;
    bool failed() const;

private:
    bool open_;
    std::size_t depth_ = 0;
};
// Whether a closing save of the user's is under way.
bool InClosingSave();
// A step of a closing save that traps its own errors (and goes on) has met
// one: the error is raised again, so the save's transaction writes nothing.
void ThrowIfClosingSaveFailed();
// The error met by the closing save under way: every save open now has
// failed. The notice's words, the first time; empty once told.
QString ClosingSaveFailed(const RuntimeError& error);

template <class Base>
class TrappedApplication : public Base {
public:
    using Base::Base;

    bool notify(QObject* receiver, QEvent* event) override
    {
        std::optional<RuntimeError> escaped;
        try {
            const DeliveryScope delivering(receiver, event->type(), event->spontaneous());
            const bool done = Base::notify(receiver, event);
            const std::optional<RuntimeError> left = TakeErrorLeftFor(Deliveries() - 1);
            if (!left)
                return done;
            // Answered while this delivery still counts as under way: the
            // action the error belongs to is the one that ends, and the
            // screens open before it stay.
            AnswerEscapedError(*left, receiver);
            KeepOpenIfClosing(event);
            return true;
        } catch (const HandlerEnded&) {
            // The action is over: what it left to answer goes with it.
            TakeErrorLeftFor(Deliveries());
            KeepOpenIfClosing(event);
            return true;
        } catch (const std::exception& e) {
            escaped = TakeErrorLeftFor(Deliveries());
            if (!escaped)
                escaped = ToRuntimeError(e);
        }
        // Answered outside the catch: the answer may open screens, and end
        // this handler in its turn.
        AnswerEscapedError(*escaped, receiver);
        KeepOpenIfClosing(event);
        return true;
    }
};

} // namespace lm
