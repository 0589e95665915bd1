#pragma once
// Form instances as the screens expect them: one instance of each form class,
// created on first use (Load) and destroyed by Unload; the list of loaded
// forms; the active form; small indexed containers for control arrays.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>
#include <typeindex>
#include <typeinfo>

class QKeyEvent;

namespace lm {

// Why a form is being unloaded (the values screens compare with).
enum class UnloadMode {
    User = 0, // closed from its window frame
    Code = 1, // Unload<T>() / Unload(form)
    Frame = 4, // its frame is closing
};

// Optional hooks a form class may also derive from.
class FormHooks {
public:
    virtual ~FormHooks() = default;
    // The checks of what was typed that every close must pass, asked before
    // anything of the close happens (the form tells the user why). False
    // keeps the form up exactly as it was: a caller waiting on it modal
    // goes on waiting.
    virtual bool closeAllowed() { return true; }
    // Return false to refuse (the form stays loaded).
    virtual bool queryUnload(UnloadMode /*mode*/) { return true; }
    // Last work before the form goes (save settings, log the closing).
    virtual void formUnload() {}
};

namespace detail {
// The class name of a form type without namespaces ("frmDeals").
QString formClassName(const std::type_info& type);
QWidget* loadedForm(std::type_index type);
void registerForm(std::type_index type, QWidget* form);
// Marks a form's Load (its constructor) as running for the scope's life.
class LoadingScope {
public:
    explicit LoadingScope(const std::type_info& type);
    ~LoadingScope();
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
};
} // namespace detail

// The single instance of T, created (loaded) on first use. Its objectName is
// its class name unless the constructor set another.
template <class T>
T* Form()
{
    static_assert(std::is_base_of_v<QWidget, T>, "a form is a widget");
    if (QWidget* w = detail::loadedForm(std::type_index(typeid(T))))
        return static_cast<T*>(w);
    // A Load that fails (raises) leaves the form unloaded: the next use
    // loads it again.
    T* form = nullptr;
    {
        detail::LoadingScope loading(typeid(T));
        form = new T();
    }
    if (form->objectName().isEmpty())
        form->setObjectName(detail::formClassName(typeid(T)));
    detail::registerForm(std::type_index(typeid(T)), form);
    return form;
}

template <class T>
bool IsLoaded()
{
    return detail::loadedForm(std::type_index(typeid(T))) != nullptr;
}

// Unloads a loaded form: asks its closeAllowed and queryUnload, runs formUnload, hides it
// (which also ends a modal exec()) and deletes it once control is back in
// the event loop. False when the form refused; true also when not loaded.
bool Unload(QWidget* form, UnloadMode mode = UnloadMode::Code);

template <class T>
bool Unload()
{
    QWidget* w = detail::loadedForm(std::type_index(typeid(T)));
    return w ? Unload(w) : true;
}

bool IsLoaded(const QWidget* form);

// The loaded forms in the order they were loaded.
QList<QWidget*> LoadedForms();
// A loaded form by its name (objectName); nullptr when none.
QWidget* LoadedForm(const QString& name);
// The form the user works in: the active window, or the active child of the
// frame's MDI area; nullptr when no loaded form is active.
QWidget* ActiveForm();

// Shows a form modal and returns when it is hidden or unloaded: exec() for a
// dialog (its result is returned), an application-modal window with a local
// event loop for any other form (0 is returned).
int ShowModal(QWidget* form);

template <class T>
int ShowModal()
{
    return ShowModal(Form<T>());
}

// Esc that no control of `window` took, on a window with an enabled Cancel
// button: the button is clicked, as Esc is the keyboard's Cancel. False when
// the key is no Esc or the window has no such button.
bool EscapeCancels(QWidget* window, const QKeyEvent* key);

// Unloads every loaded form whose name is not in keep, in load order. Forms
// that refuse stay loaded; the result is the number that remain loaded.
int UnloadAll(const QStringList& keep = {});

// Control array: controls sharing a name, told apart by index; each one's
// objectName is "name(index)".
template <class W>
class ControlArray {
public:
    explicit ControlArray(QString name) : name_(std::move(name)) {}

    // Creates the element of the given index.
    W* add(int index, QWidget* parent)
    {
        return adopt(index, new W(parent));
    }
    // Takes a control made elsewhere as the element of the given index.
    W* adopt(int index, W* control)
    {
        control->setObjectName(elementName(index));
        items_[index] = control;
        return control;
    }
    // The element, nullptr when there is none of that index.
    W* operator()(int index) const
    {
        auto it = items_.find(index);
        return it == items_.end() ? nullptr : it->second.data();
    }
    W* at(int index) const { return (*this)(index); }
    bool contains(int index) const { return (*this)(index) != nullptr; }
    // The index of one of the elements (e.g. a signal's sender); -1 when not ours.
    int indexOf(const QObject* control) const
    {
        for (const auto& [i, w] : items_)
            if (w && static_cast<const QObject*>(w.data()) == control)
                return i;
        return -1;
    }
    QList<int> indexes() const
    {
        QList<int> list;
        for (const auto& [i, w] : items_)
            if (w)
                list << i;
        return list;
    }
    QList<W*> controls() const
    {
        QList<W*> list;
        for (const auto& [i, w] : items_)
            if (w)
                list << w.data();
        return list;
    }
    int count() const { return int(indexes().size()); }
    int lbound() const { const auto l = indexes(); return l.isEmpty() ? 0 : l.first(); }
    int ubound() const { const auto l = indexes(); return l.isEmpty() ? -1 : l.last(); }
    const QString& name() const { return name_; }
    QString elementName(int index) const { return QStringLiteral("%1(%2)").arg(name_).arg(index); }

private:
    QString name_;
    std::map<int, QPointer<W>> items_;
};

} // namespace lm
