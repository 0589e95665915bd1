/*
 * Keeps typing on a form within its rules: an EntryRules object filters every key press of the
 * application and finds the box it belongs to. It then drops, upper-cases or passes each character
 * by the form-wide rule and by the box's own rule. With an Enter order set, Enter moves focus to
 * the next stop, following wraps, a custom next-position rule and the skipping of unavailable
 * boxes. A nested form with its own EntryRules keeps its own keys: ownsField and the free lookups
 * walk parents to the innermost form holding rules. Rules given per box are forgotten when the box
 * is destroyed.
 */
#include "platform/entryrules.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace lm {

// ---- key rules ----

int KeyFilterCode(int keyAscii, int mode)
{
    // Enter (13) and backspace (8) pass under every mode.
    if (keyAscii == 13 || keyAscii == 8)
        return keyAscii;
    const bool digit = keyAscii >= '0' && keyAscii <= '9';
    const bool capital = keyAscii >= 'A' && keyAscii <= 'Z';
    // Mode 0 keeps codes 45 to 57 (minus, period, slash and the digits), mode 1 capitals alone,
    // and mode 2 capitals, digits and minus; any other mode passes every code, and a refused key
    // comes back as 0.
    switch (mode) {
    case 0: return (keyAscii >= 45 && keyAscii <= 57) ? keyAscii : 0;
    case 1: return capital ? keyAscii : 0;
    case 2: return (digit || capital || keyAscii == '-') ? keyAscii : 0;
    default: return keyAscii;
    }
}

// Maps the same modes to rules, so keyRuleAllows can defer to KeyFilterCode for them.
KeyRule keyRuleOfMode(int mode)
{
    switch (mode) {
    case 0: return KeyRule::Numeric;
    case 1: return KeyRule::Capitals;
    case 2: return KeyRule::CapitalsDigits;
    default: return KeyRule::Any;
    }
}

// Whether typed may go into text at cursor, the text being taken with any selection already
// removed; Numeric, Capitals and CapitalsDigits reuse KeyFilterCode, so Numeric also lets a slash
// and a second point through.
bool keyRuleAllows(KeyRule rule, QChar typed, const QString& text, int cursor)
{
    const ushort c = typed.unicode();
    const bool digit = c >= '0' && c <= '9';
    switch (rule) {
    case KeyRule::Any:
    case KeyRule::Upper: return true;
    case KeyRule::Numeric: return KeyFilterCode(c, 0) != 0;
    case KeyRule::Capitals: return KeyFilterCode(c, 1) != 0;
    case KeyRule::CapitalsDigits: return KeyFilterCode(c, 2) != 0;
    case KeyRule::Digits: return digit;
    case KeyRule::Decimal:
        // Because the text arrives with the selection removed, typing a point over a selected
        // point is allowed.
        return digit || (c == '.' && !text.contains(QLatin1Char('.')));
    case KeyRule::SignedDecimal:
        // Minus only at the very start and only once: with text "12" and cursor 0 it passes, with
        // cursor 1 it is refused.
        if (c == '-')
            return cursor == 0 && !text.startsWith(QLatin1Char('-'));
        // A digit always passes; a point only when none is there yet.
        if (digit || c == '.')
            return digit || !text.contains(QLatin1Char('.'));
        return false;
    // Digits and slashes anywhere; the shape of the date is not checked while typing.
    case KeyRule::Date: return digit || c == '/';
    case KeyRule::Phone: return digit || c == '(' || c == ')' || c == '-' || c == ' ';
    case KeyRule::NoTyping: return false;
    }
    // Reached only by a value outside the listed rules, which passes.
    return true;
}

// ---- fields ----

bool isInputField(const QWidget* w)
{
    // The widget kinds that count as fields for Enter moves and for the stops taken from the focus
    // chain.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w);
}

void selectAllText(QWidget* w)
{
    // Selects the whole text so the next key replaces it; a combo without a line edit is left as
    // is.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->lineEdit())
            c->lineEdit()->selectAll();
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        s->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->selectAll();
}

namespace {

// Combos and other widgets never count as read-only here.
bool isReadOnly(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->isReadOnly();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->isReadOnly();
    return false;
}

bool canTakeFocus(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled();
}

// The text a typed character would land in, selection removed.
QString editText(QWidget* field, int& cursor)
{
    // A combo's text lives in its line edit; a plain combo or a text editor gives empty text and
    // cursor 0, so the rules see an empty box.
    QLineEdit* e = qobject_cast<QLineEdit*>(field);
    if (!e)
        if (auto* c = qobject_cast<QComboBox*>(field))
            e = c->lineEdit();
    if (!e) {
        cursor = 0;
        return {};
    }
    QString text = e->text();
    cursor = e->cursorPosition();
    // With "12.5" and ".5" selected, the text becomes "12" and the cursor 2, where the typed
    // character will land.
    if (e->hasSelectedText()) {
        cursor = e->selectionStart();
        text.remove(cursor, e->selectedText().size());
    }
    return text;
}

bool isNumericRule(KeyRule rule)
{
    return rule == KeyRule::Numeric || rule == KeyRule::Digits || rule == KeyRule::Decimal
        || rule == KeyRule::SignedDecimal;
}

// A box typed in as a whole: a text box, a spin box, an editable drop-down.
bool isTypedBox(const QWidget* w)
{
    // An editable combo counts even though isReadOnly ignores combos; a read-only line edit or
    // spin box does not.
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable();
    return (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) && !isReadOnly(w);
}

bool isEnterKey(const QKeyEvent* k)
{
    // Keypad Enter carries KeypadModifier, masked off so it counts as Enter; Shift, Ctrl or Alt
    // with Enter does not.
    const auto mods = k->modifiers() & ~Qt::KeypadModifier;
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

} // namespace

// Whether box is a typed box held to a numeric rule; false when no widget from the box upward has
// EntryRules as a direct child.
bool takesNumbers(QWidget* box)
{
    // The innermost form with rules of its own owns the box's keys.
    for (QWidget* w = box; w; w = w->parentWidget())
        if (auto* rules = w->findChild<EntryRules*>(QString(), Qt::FindDirectChildrenOnly))
            return rules->takesNumbers(box);
    return false;
}

namespace {

// The same walk as takesNumbers, handing back the rules themselves; nullptr when there are none.
EntryRules* rulesOf(QWidget* box)
{
    // The innermost form with rules of its own owns the box's keys.
    for (QWidget* w = box; w; w = w->parentWidget())
        if (auto* rules = w->findChild<EntryRules*>(QString(), Qt::FindDirectChildrenOnly))
            return rules;
    return nullptr;
}

} // namespace

// The range and caption given to the box through figures(); none without rules or without a range.
std::optional<BoxFigures> namedFigures(QWidget* box)
{
    EntryRules* rules = rulesOf(box);
    return rules ? rules->figuresOf(box) : std::nullopt;
}

// False without rules; otherwise whether the box's own rule, or the form's unless the box is
// excluded, refuses a minus.
bool dropsMinus(QWidget* box)
{
    EntryRules* rules = rulesOf(box);
    return rules && rules->dropsMinus(box);
}

// ---- Enter order ----

EnterOrder EnterOrder::inOrder(const QList<QWidget*>& widgets)
{
    // Positions follow the list, so a null entry leaves a gap at its index rather than shifting
    // the rest.
    EnterOrder order;
    for (int i = 0; i < widgets.size(); ++i)
        if (widgets[i])
            order.stops.insert(i, widgets[i]);
    return order;
}

EnterOrder& EnterOrder::at(int position, QWidget* widget)
{
    // A widget already at that position is replaced.
    stops.insert(position, widget);
    return *this;
}

EnterOrder& EnterOrder::wrap(int first, int last, int wrapTo)
{
    // Ranges are checked in the order added; the first one holding the position decides.
    ranges.append({first, last, wrapTo});
    return *this;
}

// Enter at the last stop then keeps the focus instead of going back to the first.
EnterOrder& EnterOrder::stayAtLast()
{
    atEnd = AtEnd::StayAtLast;
    return *this;
}

// Unusable stops are passed over instead of ending the move.
EnterOrder& EnterOrder::skipUnavailable()
{
    skip = true;
    return *this;
}

// Used only without skipping, when the next stop is no input field.
EnterOrder& EnterOrder::whenNone(QWidget* w)
{
    fallback = w;
    return *this;
}

// Replaces p + 1 as the next position; wraps and the end rule still apply to what it returns.
EnterOrder& EnterOrder::nextBy(std::function<int(int)> rule)
{
    next = std::move(rule);
    return *this;
}

// ---- the filter ----

EntryRules::EntryRules(QWidget* form) : QObject(form), form_(form)
{
    // Watching the application lets the form see every key first, including
    // keys of fields created after the rules.
    qApp->installEventFilter(this);
}

EntryRules::~EntryRules()
{
    qApp->removeEventFilter(this);
}

EntryRules& EntryRules::capitals(bool on)
{
    capitals_ = on;
    return *this;
}

EntryRules& EntryRules::formKeys(KeyRule rule)
{
    // A fixed rule is kept as a function so formRuleFor serves both overloads alike.
    formRule_ = [rule](QWidget*) { return rule; };
    return *this;
}

EntryRules& EntryRules::formKeys(std::function<KeyRule(QWidget*)> rule)
{
    formRule_ = std::move(rule);
    return *this;
}

EntryRules& EntryRules::enterMoves(const EnterOrder& order)
{
    // Without this call Enter passes to the box untouched.
    order_ = order;
    enterOn_ = true;
    return *this;
}

EntryRules& EntryRules::keys(QWidget* field, KeyRule rule)
{
    // The destroyed hook is connected once per field and drops its entry, so a later widget at the
    // same address takes no stale rule.
    if (!fieldRules_.contains(field))
        connect(field, &QObject::destroyed, this, [this, field] { fieldRules_.remove(field); });
    fieldRules_.insert(field, rule);
    return *this;
}

EntryRules& EntryRules::keys(std::initializer_list<QWidget*> fields, KeyRule rule)
{
    for (QWidget* f : fields)
        keys(f, rule);
    return *this;
}

EntryRules& EntryRules::exclude(QWidget* field)
{
    // Excluded fields skip the form-wide rule, capitals and Enter moves, but keep their own rule.
    if (!excluded_.contains(field))
        connect(field, &QObject::destroyed, this, [this, field] { excluded_.remove(field); });
    excluded_.insert(field);
    return *this;
}

EntryRules& EntryRules::figures(QWidget* field, const FigureRange& range, const QString& caption)
{
    if (!figures_.contains(field))
        connect(field, &QObject::destroyed, this, [this, field] { figures_.remove(field); });
    // A second call for the same field replaces its range and caption.
    figures_.insert(field, {range, caption});
    return *this;
}

EntryRules& EntryRules::figures(std::initializer_list<QWidget*> fields, const FigureRange& range, const QString& caption)
{
    for (QWidget* f : fields)
        figures(f, range, caption);
    return *this;
}

std::optional<BoxFigures> EntryRules::figuresOf(QWidget* field) const
{
    const auto at = figures_.constFind(field);
    if (at == figures_.constEnd())
        return std::nullopt;
    return *at;
}

bool EntryRules::dropsMinus(QWidget* field) const
{
    const KeyRule own = fieldRules_.value(field, KeyRule::Any);
    const bool formWide = !excluded_.contains(field);
    const QChar minus(u'-');
    return !keyRuleAllows(own, minus) || (formWide && !keyRuleAllows(formRuleFor(field), minus));
}

QWidget* EntryRules::fieldOf(QWidget* receiver) const
{
    // Keys of a combo's or spin box's inner line edit belong to the box.
    QWidget* parent = receiver->parentWidget();
    if (parent && (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent))
        && qobject_cast<QLineEdit*>(receiver))
        return parent;
    // A text editor's viewport belongs to the editor.
    if (parent && (qobject_cast<QTextEdit*>(parent) || qobject_cast<QPlainTextEdit*>(parent)))
        return parent;
    return receiver;
}

bool EntryRules::ownsField(QWidget* field) const
{
    // Fields outside the form are not this form's; the form itself counts.
    if (!form_->isAncestorOf(field) && field != form_)
        return false;
    // A form inside this one with rules of its own handles its own keys.
    for (QWidget* w = field; w && w != form_; w = w->parentWidget())
        if (w->findChild<EntryRules*>(QString(), Qt::FindDirectChildrenOnly))
            return false;
    return true;
}

KeyRule EntryRules::formRuleFor(QWidget* field) const
{
    // Without formKeys every field is under Any.
    return formRule_ ? formRule_(field) : KeyRule::Any;
}

bool EntryRules::takesNumbers(QWidget* field) const
{
    // Text editors, read-only boxes and non-editable combos never take numbers, whatever their
    // rules.
    if (!isTypedBox(field))
        return false;
    const KeyRule own = fieldRules_.value(field, KeyRule::Any);
    // A rule of the box's own other than Any decides alone; Upper thus answers false even under a
    // numeric form rule.
    if (own != KeyRule::Any)
        return isNumericRule(own);
    return !excluded_.contains(field) && isNumericRule(formRuleFor(field));
}

QMap<int, QWidget*> EntryRules::currentStops() const
{
    QMap<int, QWidget*> stops;
    // An explicit order is taken as given, null widgets dropped, keeping its own positions and
    // gaps.
    if (!order_.stops.isEmpty()) {
        for (auto it = order_.stops.begin(); it != order_.stops.end(); ++it)
            if (it.value())
                stops.insert(it.key(), it.value());
        return stops;
    }
    // No explicit order: the input fields of the form's focus chain.
    int position = 0;
    // Walks the focus chain once round from the form, numbering from 0 the input fields that take
    // Tab focus; a combo reached through its line edit is counted once.
    for (QWidget* w = form_->nextInFocusChain(); w && w != form_; w = w->nextInFocusChain()) {
        if (!form_->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        QWidget* field = const_cast<EntryRules*>(this)->fieldOf(w);
        if (isInputField(field) && !stops.values().contains(field))
            stops.insert(position++, field);
    }
    return stops;
}

bool EntryRules::moveNext(QWidget* from)
{
    const QMap<int, QWidget*> stops = currentStops();
    const int start = stops.key(from, -1);
    // A box that is no stop only has its text selected.
    if (start < 0) {
        selectAllText(from);
        return false;
    }
    const int first = stops.firstKey();
    const int last = stops.lastKey();

    // Gives the stop after p: a range holding p sends a target past its end to wrapTo and ignores
    // the form's end; for a range 2..4 wrapping to 2, from 4 the target 5 becomes 2. Past the last
    // stop the order goes to the first, or nowhere under stayAtLast.
    auto nextPosition = [&](int p) -> std::optional<int> {
        int target = order_.next ? order_.next(p) : p + 1;
        for (const EnterOrder::Range& r : order_.ranges)
            if (p >= r.first && p <= r.last) {
                if (target > r.last)
                    target = r.wrapTo;
                return target;
            }
        if (target > last) {
            if (order_.atEnd == EnterOrder::AtEnd::StayAtLast)
                return std::nullopt;
            target = first;
        }
        return target;
    };

    QWidget* target = nullptr;
    int p = start;
    // Each position is tried at most once, so a ring of unavailable fields ends.
    for (int tries = 0; tries <= (last - first) + 1; ++tries) {
        const std::optional<int> n = nextPosition(p);
        // Coming back round to the start means no other stop will do.
        if (!n || *n == start)
            break;
        QWidget* w = stops.value(*n);
        // A gap in the positions yields a null widget, which is never usable.
        const bool usable = w && isInputField(w) && canTakeFocus(w) && !(order_.skip && isReadOnly(w));
        if (usable) {
            target = w;
            break;
        }
        // Without skipping, the first unusable stop ends the search; the fallback is taken only
        // when that stop is no input field, so a hidden or disabled one leaves the focus where it
        // is.
        if (!order_.skip) {
            if (!(w && isInputField(w)) && order_.fallback && canTakeFocus(order_.fallback))
                target = order_.fallback;
            break;
        }
        // Skipping: go on from the unusable stop.
        p = *n;
    }
    // Nowhere to go: the box keeps the focus with its text selected for retyping.
    if (!target) {
        selectAllText(from);
        return false;
    }
    // TabFocusReason makes the move look like a Tab to the target.
    target->setFocus(Qt::TabFocusReason);
    selectAllText(target);
    return true;
}

bool EntryRules::eventFilter(QObject* watched, QEvent* event)
{
    // resending_ lets the upper-cased copy sent below pass straight through.
    if (event->type() != QEvent::KeyPress || resending_ || !watched->isWidgetType())
        return false;
    QWidget* field = fieldOf(static_cast<QWidget*>(watched));
    // Keys of widgets outside this form, or of a nested form with rules of its own, are left
    // alone.
    if (!ownsField(field))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool formWide = !excluded_.contains(field);

    // A grid's cell editor leaves Enter to its grid, which stores the cell.
    const QWidget* cellOf = field->parentWidget() ? field->parentWidget()->parentWidget() : nullptr;
    const bool cellEditor = qobject_cast<const QAbstractItemView*>(cellOf)
                            && field->parentWidget() == static_cast<const QAbstractItemView*>(cellOf)->viewport();
    if (formWide && enterOn_ && isEnterKey(key) && isInputField(field) && !cellEditor) {
        // A combo with its list open takes Enter as the choice of an entry.
        auto* combo = qobject_cast<QComboBox*>(field);
        if (!(combo && combo->view() && combo->view()->isVisible())) {
            // Enter is consumed even when moveNext finds no next stop.
            moveNext(field);
            return true;
        }
    }

    QString text = key->text();
    if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7f)
        return false; // control keys always pass
    // Ctrl+V, Ctrl+A and the like are the box's own, whatever text they carry.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;

    const KeyRule own = fieldRules_.value(field, KeyRule::Any);
    // Upper-casing is kept only when the length is unchanged; a letter whose capital is longer, as
    // the sharp s becoming two letters, stays as typed.
    if ((formWide && capitals_) || own == KeyRule::Upper) {
        const QString upper = text.toUpper();
        if (upper.size() == text.size())
            text = upper;
    }
    int cursor = 0;
    const QString current = editText(field, cursor);
    // Each character is tested against the text as it stood before the key, so a key carrying
    // several characters is checked without the earlier ones; one refused character swallows the
    // whole key.
    for (const QChar ch : text) {
        if ((formWide && !keyRuleAllows(formRuleFor(field), ch, current, cursor))
            || !keyRuleAllows(own, ch, current, cursor))
            return true; // swallowed
    }
    // Nothing was upper-cased, so the key goes on to the box as typed.
    if (text == key->text())
        return false;
    // Deliver the capital in place of the typed letter.
    QKeyEvent upper(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                    key->nativeVirtualKey(), key->nativeModifiers(), text, key->isAutoRepeat(),
                    ushort(key->count()));
    // The copy goes to the same receiver while resending_ keeps this filter from checking it
    // again.
    resending_ = true;
    QCoreApplication::sendEvent(watched, &upper);
    resending_ = false;
    return true;
}

} // namespace lm
