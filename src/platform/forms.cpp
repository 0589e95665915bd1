#include "platform/forms.h"
#include "platform/formopening.h"
#include "platform/trappedevents.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QWindow>
#include <cxxabi.h>
#include <cstdlib>

namespace lm {

namespace {

// How often a form has become the active window.
const char kActivations[] = "lmActivations";
// The form's place among every form loaded in this run.
const char kLoadNumber[] = "lmLoadNumber";

QStringList& loadingForms()
{
    static QStringList loading;
    return loading;
}

struct Entry {
    std::type_index type;
    QPointer<QWidget> form;
};

// Watches the loaded forms: a close from the window frame goes through the
// same unload steps as Unload().
class FormRegistry : public QObject {
public:
    QList<Entry> entries;

    void prune()
    {
        entries.removeIf([](const Entry& e) { return e.form.isNull(); });
    }

    int indexOf(const QWidget* form) const
    {
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].form == form)
                return i;
        return -1;
    }

    void drop(QWidget* form)
    {
        const int i = indexOf(form);
        if (i >= 0)
            entries.removeAt(i);
        form->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return escapeCloses(watched, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::ActivationChange) {
            countActivation(watched);
            return false;
        }
        if (event->type() != QEvent::Close)
            return false;
        auto* form = qobject_cast<QWidget*>(watched);
        if (!form || indexOf(form) < 0)
            return false;
        // The checks come before anything of the close: a dialog hidden by
        // its reject() has ended its caller's wait, and showing it again
        // would leave it up outside any wait, the caller gone on.
        if (auto* hooks = dynamic_cast<FormHooks*>(form); hooks && !hooks->closeAllowed()) {
            event->ignore();
            return true;
        }
        // A dialog's close box is its Esc: reject() runs the checks of what
        // was typed and unloads, or refuses and keeps the dialog up. Dialogs
        // without a close box keep the plain unload below, as their own
        // reject() may do nothing at all.
        if (auto* dialog = qobject_cast<QDialog*>(form); dialog && dialog->isVisible() && hasCloseBox(dialog)) {
            QPointer<QDialog> guard(dialog);
            dialog->reject();
            if (!guard || indexOf(guard) < 0)
                return true;
            if (guard->isVisible()) {
                event->ignore();
                return true;
            }
            // Only hidden by QDialog's own reject(): unloaded as before.
            if (!unloadClosed(guard)) {
                guard->show();
                event->ignore();
            }
            return true;
        }
        if (!unloadClosed(form)) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    // A form's first activation is still part of its opening.
    static void countActivation(QObject* watched)
    {
        auto* form = qobject_cast<QWidget*>(watched);
        if (!form || !form->isWindow() || !form->isActiveWindow())
            return;
        form->setProperty(kActivations, form->property(kActivations).toInt() + 1);
    }

    // Esc that no control of a dialog took: QDialog's own handling would only
    // hide it, leaving a loaded form behind that the next use shows again with
    // whatever was typed and never written. A form with an enabled Cancel
    // button cancels; otherwise a dialog with a close box closes as that box
    // closes it, and one without keeps its own Esc.
    bool escapeCloses(QObject* watched, QKeyEvent* key)
    {
        auto* form = qobject_cast<QWidget*>(watched);
        if (!form || !key->matches(QKeySequence::Cancel) || indexOf(form) < 0 || !form->isVisible())
            return false;
        if (EscapeCancels(form, key))
            return true;
        auto* dialog = qobject_cast<QDialog*>(form);
        if (!dialog || !hasCloseBox(dialog))
            return false;
        dialog->close();
        return true;
    }

    static bool hasCloseBox(const QWidget* window)
    {
        const Qt::WindowFlags flags = window->windowFlags();
        if (flags & Qt::FramelessWindowHint)
            return false;
        return !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint);
    }

    // The unload steps of a form closed from its window frame; false when
    // the form refused.
    bool unloadClosed(QWidget* form)
    {
        auto* hooks = dynamic_cast<FormHooks*>(form);
        if (hooks && !hooks->queryUnload(UnloadMode::User))
            return false;
        if (hooks)
            hooks->formUnload();
        drop(form);
        // The window closes now; the object goes once the event is handled.
        QWidget* victim = form;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
            victim = sub;
        victim->deleteLater();
        return true;
    }
};

FormRegistry& registry()
{
    static FormRegistry* r = new FormRegistry; // lives as long as the program
    r->prune();
    return *r;
}

} // namespace

namespace detail {

QString formClassName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    // Drop namespaces, but not the "::" inside template arguments.
    int depth = 0;
    int cut = 0;
    for (int i = 0; i + 1 < name.size(); ++i) {
        const QChar c = name[i];
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>'))
            --depth;
        else if (depth == 0 && c == QLatin1Char(':') && name[i + 1] == QLatin1Char(':'))
            cut = i + 2;
    }
    return name.mid(cut);
}

QWidget* loadedForm(std::type_index type)
{
    for (const Entry& e : registry().entries)
        if (e.type == type)
            return e.form;
    return nullptr;
}

LoadingScope::LoadingScope(const std::type_info& type)
{
    loadingForms().append(formClassName(type));
}

LoadingScope::~LoadingScope()
{
    loadingForms().removeLast();
}

void registerForm(std::type_index type, QWidget* form)
{
    FormRegistry& r = registry();
    r.entries.append({type, form});
    form->setProperty(kLoadNumber, NoteFormLoaded());
    form->installEventFilter(&r);
}

} // namespace detail

bool IsLoaded(const QWidget* form)
{
    return form && registry().indexOf(form) >= 0;
}

bool IsOpening(const QWidget* form)
{
    if (!form || !form->isWindow() || !form->isVisible())
        return false;
    // A window's Show handlers run before its window is put on the screen.
    if (form->windowHandle() && !form->windowHandle()->isVisible())
        return true;
    // Its first activation's handlers are the last of its opening.
    return Delivering(form, QEvent::ActivationChange) && form->property(kActivations).toInt() == 1;
}

QStringList LoadingForms()
{
    return loadingForms();
}

QList<QWidget*> FormsLoadedAfter(quint64 loads)
{
    QList<QWidget*> forms;
    for (QWidget* form : LoadedForms())
        if (form->property(kLoadNumber).toULongLong() > loads)
            forms << form;
    return forms;
}

QList<QWidget*> OpeningForms()
{
    QList<QWidget*> forms;
    for (QWidget* form : LoadedForms())
        if (IsOpening(form))
            forms << form;
    return forms;
}

bool Unload(QWidget* form, UnloadMode mode)
{
    FormRegistry& r = registry();
    if (!form || r.indexOf(form) < 0)
        return true;
    auto* hooks = dynamic_cast<FormHooks*>(form);
    if (hooks && (!hooks->closeAllowed() || !hooks->queryUnload(mode)))
        return false;
    if (hooks)
        hooks->formUnload();
    DropForm(form);
    return true;
}

void DropForm(QWidget* form)
{
    FormRegistry& r = registry();
    if (!form || r.indexOf(form) < 0)
        return;
    const bool opening = IsOpening(form);
    r.drop(form);
    // Hiding ends a modal exec(); deleting later lets a form unload itself
    // from one of its own handlers.
    QWidget* victim = form;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        victim = sub;
    if (opening) {
        // Hidden in the middle of its showing, the window would still come
        // on the screen (unpainted) and a modal wait for it would begin
        // after the hide and never end: it is hidden once that wait runs.
        QMetaObject::invokeMethod(victim, [victim] { victim->hide(); }, Qt::QueuedConnection);
    } else {
        victim->hide();
    }
    victim->deleteLater();
}

bool EscapeCancels(QWidget* window, const QKeyEvent* key)
{
    if (!window || !key->matches(QKeySequence::Cancel))
        return false;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // A button of a window of its own (a dialog the form made) is not the form's.
        if (button->window() != window->window() || !button->isVisible() || !button->isEnabled())
            continue;
        QString caption = button->text();
        caption.remove(QLatin1Char('&'));
        if (caption.trimmed() == QLatin1String("Cancel")) {
            button->click();
            return true;
        }
    }
    return false;
}

QList<QWidget*> LoadedForms()
{
    QList<QWidget*> forms;
    for (const Entry& e : registry().entries)
        forms << e.form.data();
    return forms;
}

QWidget* LoadedForm(const QString& name)
{
    for (const Entry& e : registry().entries)
        if (e.form->objectName() == name)
            return e.form;
    return nullptr;
}

QWidget* ActiveForm()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    if (!w)
        return nullptr;
    if (auto* area = w->findChild<QMdiArea*>()) {
        if (QMdiSubWindow* sub = area->activeSubWindow(); sub && sub->widget())
            w = sub->widget();
    }
    for (; w; w = w->parentWidget())
        if (IsLoaded(w))
            return w;
    return nullptr;
}

namespace {

// Ends a local loop when the watched form is hidden.
class HideWatch : public QObject {
public:
    explicit HideWatch(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            loop_.quit();
        return false;
    }

private:
    QEventLoop& loop_;
};

} // namespace

int ShowModal(QWidget* form)
{
    if (!form)
        return 0;
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        const int result = dialog->exec();
        // The action that opened it may have ended meanwhile, its screen
        // closed: nothing of its handler goes on.
        EndIfHandlerEnded();
        return result;
    }
    QPointer<QWidget> guard(form);
    const Qt::WindowModality before = form->windowModality();
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatch watch(loop);
    form->installEventFilter(&watch);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    if (form->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->removeEventFilter(&watch);
        guard->setWindowModality(before);
    }
    EndIfHandlerEnded();
    return 0;
}

int UnloadAll(const QStringList& keep)
{
    for (QWidget* form : LoadedForms()) {
        if (!keep.contains(form->objectName()))
            Unload(form);
    }
    return int(LoadedForms().size());
}

} // namespace lm
