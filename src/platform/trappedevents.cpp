#include "platform/trappedevents.h"

#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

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
    int loopLevel;
    quint64 loadsBefore;
    bool ended;
};

quint64 g_formsLoaded = 0;
// An error left to be answered as the delivery at `index` returns.
struct LeftError {
    int index;
    RuntimeError error;
};
std::optional<LeftError> g_left;
// The loop level of the action that ended, while its aftermath lasts; -1
// when none.
int g_aftermathLevel = -1;

// Events that start an action of the user's. A key is first offered to the
// window's shortcuts and to the widget with the focus as a shortcut override,
// before its press: a dropped list picks its row there (Enter), outside the
// press's delivery.
bool startsAction(int type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::Close:
    case QEvent::Timer:
        return true;
    default:
        return false;
    }
}

// Events that paint or lay out a window, or follow the pointer over it.
bool paintsOrLaysOut(int type)
{
    switch (type) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Expose:
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        return true;
    default:
        return false;
    }
}

// The window painted whole: its Expose or UpdateRequest has been delivered.
const char kPainted[] = "lmPaintedWhole";

// What a painting is delivered to as a whole: the window, or the top-level
// widget the toolkit hands its window's update to.
bool paintsWhole(const QObject* receiver)
{
    return receiver && (receiver->isWindowType() || receiver->isWidgetType());
}

// What the user's own hand does: a press, a key or the close box.
bool userHand(int type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::ShortcutOverride
        || type == QEvent::KeyPress || type == QEvent::Close;
}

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

DeliveryScope::DeliveryScope(const QObject* receiver, int type, bool spontaneous)
{
    // The program's own loop is the first; what runs before it is entered
    // (a caller that drives the screens itself) counts as run from it.
    const int level = std::max(1, QThread::currentThread()->loopLevel());
    if (spontaneous && g_aftermathLevel >= 0 && level <= g_aftermathLevel && userHand(type))
        g_aftermathLevel = -1;
    deliveries().push_back({receiver, type, level, g_formsLoaded, false});
    if ((type == QEvent::Expose || type == QEvent::UpdateRequest) && paintsWhole(receiver))
        painting_ = const_cast<QObject*>(receiver);
}

DeliveryScope::~DeliveryScope()
{
    deliveries().pop_back();
    if (painting_)
        painting_->setProperty(kPainted, true);
}

bool MetInPaintingOrLayout(int* level, const QObject** painted)
{
    const std::vector<Delivery>& d = deliveries();
    int p = int(d.size()) - 1;
    for (; p >= 0 && !paintsOrLaysOut(d[p].type); --p)
        if (startsAction(d[p].type))
            return false;
    if (p < 0)
        return false;
    // A widget's painting is part of its window's.
    while (p > 0 && paintsOrLaysOut(d[p - 1].type) && d[p - 1].loopLevel == d[p].loopLevel)
        --p;
    // Delivered by the loop itself, not run by a handler at that loop. A
    // window's update or exposure is always the loop's, posted or sent by the
    // window system, even when a handler lets the loop turn (a wait that
    // processes events): only a painting a handler runs at once is its own.
    const bool posted = d[p].type == QEvent::UpdateRequest || d[p].type == QEvent::Expose;
    if (!posted && p > 0 && d[p - 1].loopLevel == d[p].loopLevel)
        return false;
    const QObject* window = d[p].receiver;
    if (!paintsWhole(window) || !window->property(kPainted).toBool())
        return false;
    if (level)
        *level = d[p].loopLevel;
    if (painted)
        *painted = window;
    return true;
}

bool Painting()
{
    const std::vector<Delivery>& d = deliveries();
    return std::any_of(d.begin(), d.end(), [](const Delivery& e) { return e.type == QEvent::Paint; });
}

bool Delivering(const QObject* receiver, int type)
{
    const std::vector<Delivery>& d = deliveries();
    return std::any_of(d.begin(), d.end(), [&](const Delivery& e) { return e.receiver == receiver && e.type == type; });
}

int Deliveries()
{
    return int(deliveries().size());
}

int ActionStart()
{
    const std::vector<Delivery>& d = deliveries();
    int start = int(d.size()) - 1;
    while (start >= 0 && !startsAction(d[start].type))
        --start;
    if (start < 0)
        return d.empty() ? -1 : 0;
    // The same event delivered on to a widget from its window.
    while (start > 0 && startsAction(d[start - 1].type) && d[start - 1].loopLevel == d[start].loopLevel)
        --start;
    return start;
}

const QObject* DeliveryReceiver(int index)
{
    return deliveries().at(std::size_t(index)).receiver;
}

int DeliveryLoopLevel(int index)
{
    return deliveries().at(std::size_t(index)).loopLevel;
}

quint64 DeliveryLoadsBefore(int index)
{
    return deliveries().at(std::size_t(index)).loadsBefore;
}

void EndDelivery(int index)
{
    deliveries().at(std::size_t(index)).ended = true;
}

bool HandlerWasEnded()
{
    const std::vector<Delivery>& d = deliveries();
    return !d.empty() && d.back().ended;
}

void EndIfHandlerEnded()
{
    if (HandlerWasEnded())
        throw HandlerEnded{};
}

quint64 NoteFormLoaded()
{
    return ++g_formsLoaded;
}

void BeginAftermath(int loopLevel)
{
    g_aftermathLevel = std::max(g_aftermathLevel, loopLevel);
}

bool InAftermath()
{
    return g_aftermathLevel >= 0;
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

void AnswerAsTheHandlerReturns(const RuntimeError& error)
{
    if (g_left)
        return; // the first one stands for the handler's
    const int index = Deliveries() - 1;
    if (index >= 0) {
        g_left = LeftError{index, error};
        return;
    }
    try {
        HandleError(error);
    } catch (const HandlerEnded&) {
    } catch (const std::exception&) {
    }
}

bool AnErrorWaits()
{
    return g_left.has_value();
}

std::optional<RuntimeError> TakeErrorLeftFor(int index)
{
    // One left by a delivery that has already returned (it was inside
    // another program's loop) is answered by the next one to return.
    if (!g_left || g_left->index < index)
        return std::nullopt;
    std::optional<RuntimeError> taken = g_left->error;
    g_left.reset();
    return taken;
}

void KeepOpenIfClosing(QEvent* event)
{
    if (event->type() == QEvent::Close)
        event->ignore();
}

namespace {

struct OpenSave {
    std::function<QString()> savedEarlier;
    bool failed = false;
    bool told = false;
    std::optional<RuntimeError> error;
};

std::vector<OpenSave>& openSaves()
{
    thread_local std::vector<OpenSave> s;
    return s;
}

} // namespace

ClosingSave::ClosingSave(bool userAsked, std::function<QString()> savedEarlier) : open_(userAsked)
{
    if (!open_)
        return;
    // A save inside another (OK's save, then the close it asks for) fails
    // with it, and what the outer one tells stands for both.
    OpenSave save;
    save.savedEarlier = std::move(savedEarlier);
    if (!openSaves().empty())
        save.told = openSaves().back().told;
    openSaves().push_back(std::move(save));
    depth_ = openSaves().size();
}

ClosingSave::~ClosingSave()
{
    if (!open_)
        return;
    std::vector<OpenSave>& saves = openSaves();
    OpenSave inner = saves.at(depth_ - 1);
    saves.resize(depth_ - 1);
    if (!saves.empty()) {
        saves.back().failed = saves.back().failed || inner.failed;
        saves.back().told = saves.back().told || inner.told;
        if (!saves.back().error)
            saves.back().error = inner.error;
    }
}

bool ClosingSave::failed() const
{
    return open_ && openSaves().size() >= depth_ && openSaves().at(depth_ - 1).failed;
}

bool InClosingSave()
{
    return !openSaves().empty();
}

void ThrowIfClosingSaveFailed()
{
    for (const OpenSave& s : openSaves())
        if (s.failed && s.error)
            throw *s.error;
}

QString ClosingSaveFailed(const RuntimeError& error)
{
    std::vector<OpenSave>& saves = openSaves();
    if (saves.empty())
        return {};
    const bool told = std::any_of(saves.begin(), saves.end(), [](const OpenSave& s) { return s.told; });
    QString earlier;
    for (OpenSave& s : saves) {
        s.failed = true;
        s.told = true;
        if (!s.error)
            s.error = error;
        if (earlier.isEmpty() && s.savedEarlier)
            earlier = s.savedEarlier();
    }
    if (told)
        return {};
    QString words = QStringLiteral("Your changes were not saved.") + QStringLiteral("\r\r") + QStringLiteral("Error ")
        + QString::number(error.number()) + QStringLiteral(": ") + error.description();
    if (!earlier.isEmpty())
        words += QStringLiteral("\r\r") + earlier;
    return words + QStringLiteral("\r\r")
        + QStringLiteral("The screen stays open with your changes; close it again once the cause is put right.");
}

void RunAtLoopLevel(int level, std::function<void()> run)
{
    runAtLevel(level, std::make_shared<std::function<void()>>(std::move(run)), 0);
}

} // namespace lm
