#pragma once
// Keyboard rules of the entry screens, set up per form: letters typed as
// capitals, Enter moving on to the next field, and key filters on single
// fields. The form sees every key before its controls do, as the screens
// were designed: first the form-wide rules, then the control's own filter.
#include "platform/db/figurerange.h"
#include "platform/keyrule.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

namespace lm {

// The screens' key filter: the key code (an ANSI character code) when the
// mode lets it through, else 0. Modes 0, 1 and 2 filter; any other passes all.
int KeyFilterCode(int keyAscii, int mode);
// The rule of a key filter mode (Any for modes without a filter).
KeyRule keyRuleOfMode(int mode);
// Whether a typed character passes a rule. text and cursor describe the field
// as the character would find it (with any selection already removed).
bool keyRuleAllows(KeyRule rule, QChar typed, const QString& text = QString(), int cursor = 0);

// Where Enter takes the focus. Positions play the part of tab indexes: Enter
// goes to the input field at the next position. Stops may be any widget; only
// input fields (line edits, combo boxes, spin and date boxes, text editors)
// are ever targets, so a check box or a button at the next position holds
// the focus where it is.
struct EnterOrder {
    // What happens past the last position (when no range below applies).
    enum class AtEnd { WrapToFirst, StayAtLast };
    // From a position within [first, last], a target past last becomes wrapTo.
    struct Range {
        int first;
        int last;
        int wrapTo;
    };

    // The widgets at positions 0, 1, 2, ... (nullptr leaves a position empty).
    static EnterOrder inOrder(const QList<QWidget*>& widgets);
    EnterOrder& at(int position, QWidget* widget);
    EnterOrder& wrap(int first, int last, int wrapTo);
    EnterOrder& stayAtLast();
    // Pass over hidden, disabled and read-only fields and empty positions.
    EnterOrder& skipUnavailable();
    // Where the focus goes when the target position holds no input field
    // (default: it stays and the current field's text is selected).
    EnterOrder& whenNone(QWidget* fallback);
    // A rule of the form's own for the next position (e.g. one tab whose
    // every Enter returns to its first field).
    EnterOrder& nextBy(std::function<int(int position)> next);

    // Positions in use; empty means the form's focus chain decides the order.
    QMap<int, QPointer<QWidget>> stops;
    QList<Range> ranges;
    AtEnd atEnd = AtEnd::WrapToFirst;
    bool skip = false;
    QPointer<QWidget> fallback;
    std::function<int(int)> next;
};

// True for the widgets Enter may stop at.
bool isInputField(const QWidget* w);
// True for a box the entry rules of its form let take figures only (a
// number or money box; platform/sharedkeys.h selects its text on every entry).
bool takesNumbers(QWidget* box);
// Selects the whole text of a field (no-op for other widgets).
void selectAllText(QWidget* w);

// What a box that feeds a stored figure takes, and the name its refusal
// gives it (empty: the caption beside the box).
struct BoxFigures {
    FigureRange range;
    QString caption;
};
// The figures the entry rules of the box's form name for it, if they do.
std::optional<BoxFigures> namedFigures(QWidget* box);
// Whether the box's key rules (its own and its form's) drop a typed minus.
bool dropsMinus(QWidget* box);

class EntryRules : public QObject {
    Q_OBJECT
public:
    // Owned by the form; works on every widget inside it.
    explicit EntryRules(QWidget* form);
    ~EntryRules() override;

    EntryRules& capitals(bool on = true);
    // A key rule for every field of the form (before the field's own rule).
    EntryRules& formKeys(KeyRule rule);
    // The same, decided at each key (e.g. only while a certain tab is shown).
    EntryRules& formKeys(std::function<KeyRule(QWidget* field)> rule);
    EntryRules& enterMoves(const EnterOrder& order);
    EntryRules& keys(QWidget* field, KeyRule rule);
    EntryRules& keys(std::initializer_list<QWidget*> fields, KeyRule rule);
    // Form-wide handling is off while this field has the focus (a multi-line
    // box where Enter starts a new line); its own rule still applies.
    EntryRules& exclude(QWidget* field);
    // The figures a box takes that feeds a stored figure without being bound
    // to its field, or takes fewer than its field holds (a percent, an
    // amount the screen's sums carry); `caption` names it in a refusal.
    // A box bound to a field of figures takes what that field and the sums
    // built on it carry without being named here (platform/sharedkeys.h).
    EntryRules& figures(QWidget* field, const FigureRange& range, const QString& caption = {});
    EntryRules& figures(std::initializer_list<QWidget*> fields, const FigureRange& range, const QString& caption = {});

    QWidget* form() const { return form_; }
    // Moves on from a field as Enter would; false when the focus stayed.
    bool moveNext(QWidget* from);
    // Whether a field of this form takes figures only, by its own rule or the form's.
    bool takesNumbers(QWidget* field) const;
    std::optional<BoxFigures> figuresOf(QWidget* field) const;
    // Whether the field's rules drop a minus typed at its start.
    bool dropsMinus(QWidget* field) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* fieldOf(QWidget* receiver) const;
    bool ownsField(QWidget* field) const;
    QMap<int, QWidget*> currentStops() const;
    KeyRule formRuleFor(QWidget* field) const;

    QWidget* form_;
    bool capitals_ = false;
    std::function<KeyRule(QWidget*)> formRule_;
    bool enterOn_ = false;
    EnterOrder order_;
    QHash<QWidget*, KeyRule> fieldRules_;
    QSet<QWidget*> excluded_;
    QHash<QWidget*, BoxFigures> figures_;
    bool resending_ = false;
};

} // namespace lm
