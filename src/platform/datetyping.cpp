#include "platform/datetyping.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

#include "platform/prompter.h"

namespace lm {

namespace {

const char* const kProperty = "lmTypesWholeDates";

int DigitsIn(const QString& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }));
}

// "MM/DD/YYYY" with every digit there (what the box's text form is).
bool WholeDateText(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
    return whole.match(text).hasMatch();
}

class DateTyping : public QObject {
public:
    explicit DateTyping(QWidget* box)
        : QObject(box), box_(box), dates_(qobject_cast<QDateTimeEdit*>(box)),
          text_(dates_ ? dates_->findChild<QLineEdit*>() : qobject_cast<QLineEdit*>(box))
    {
        box_->installEventFilter(this);
        if (text_ && text_ != box_)
            text_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::FocusIn:
            if (watched == box_)
                entered();
            break;
        case QEvent::MouseButtonPress:
            if (watched == text_) {
                const auto* m = static_cast<QMouseEvent*>(e);
                pressedAt_ = m->position().toPoint();
                selecting_ = m->modifiers() & Qt::ShiftModifier;
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (watched == text_)
                selecting_ = true;
            break;
        case QEvent::MouseButtonRelease:
            // After the box has placed its cursor or chosen its section: a
            // click, on a box that has the focus or not, is a date to type
            // over. What the user dragged over, double-clicked or extended
            // with Shift stays selected.
            if (watched == text_ && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && box_->hasFocus()
                && !selecting_
                && (static_cast<QMouseEvent*>(e)->position().toPoint() - pressedAt_).manhattanLength()
                       < QApplication::startDragDistance())
                selectWhole();
            break;
        case QEvent::KeyPress:
            if (watched == box_)
                keyedSinceEntry_ = true;
            if (watched == box_ && !dates_ && text_)
                return keyAtCaret(static_cast<QKeyEvent*>(e));
            if (watched == box_ && dates_ && leavesBox(static_cast<QKeyEvent*>(e)))
                return false;
            [[fallthrough]];
        case QEvent::KeyRelease:
            if (watched == box_ && dates_ && text_)
                return keyForSections(static_cast<QKeyEvent*>(e));
            break;
        default: break;
        }
        return false;
    }

private:
    // Every way back into the box, a message box or a calendar closed as
    // much as a click or Tab, gives a whole date to type over.
    void entered()
    {
        // After the box has placed its own cursor or chosen its own section;
        // unless a key already went in with the focus (a grid's cell editor
        // opened by the key typed over its whole date).
        keyedSinceEntry_ = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (box_->hasFocus() && !keyedSinceEntry_)
                    selectWhole();
            },
            Qt::QueuedConnection);
    }

    void selectWhole()
    {
        typing_ = false;
        dropping_ = 0;
        if (dates_)
            dates_->selectAll();
        else if (text_)
            text_->selectAll();
    }

    // Tab and Shift+Tab leave the box for the next or previous control, as
    // from every other box of a form; a date edit would move between its own
    // sections instead, and the next thing typed would run into the year.
    // Its sections are moved by typing, the slash and the arrow keys.
    bool leavesBox(const QKeyEvent* e)
    {
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const bool back = e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier));
        if (!back && e->key() != Qt::Key_Tab)
            return false;
        typing_ = false;
        dropping_ = 0;
        // From its outermost section the edit hands Tab on to the form.
        dates_->setCurrentSection(dates_->sectionAt(back ? 0 : dates_->sectionCount() - 1));
        return true;
    }

    bool wholeSelected() const
    {
        return text_ && text_->hasSelectedText() && text_->selectedText() == text_->text();
    }

    // A date edit types into one section at a time and moves on by itself
    // when a section is full: a whole date typed starts at the first section,
    // and a slash typed after a full section is already passed. A digit the
    // edit refuses (a 13th month, a 30th of February) refuses the date: the
    // box gets back the date it had, and the rest of that date typed is
    // dropped rather than read into other sections.
    bool keyForSections(QKeyEvent* e)
    {
        switch (e->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta: return false; // held for the key to come
        default: break;
        }
        if ((e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
            && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            if (e->type() == QEvent::KeyPress)
                clearToEnd(e->key() == Qt::Key_Backspace);
            return true;
        }
        const QString typed = e->text();
        const bool digit = typed.size() == 1 && typed.at(0).isDigit();
        const bool slash = typed == QStringLiteral("/");
        if (e->type() == QEvent::KeyRelease) {
            if (digit && pressed_) {
                pressed_ = false;
                if (typing_ && text_->text() == textAtPress_)
                    refuse();
                else if (digits_ == kDigits)
                    typing_ = false; // the date is whole; what follows is the box's own business
            }
            return false;
        }
        const bool moved = lastDigitIn_ != QDateTimeEdit::NoSection && dates_->currentSection() != lastDigitIn_;
        lastDigitIn_ = QDateTimeEdit::NoSection;
        if (!digit && !slash) {
            typing_ = false;
            dropping_ = 0;
            return false;
        }
        if (dropping_ > 0) {
            if (digit)
                --dropping_;
            return true;
        }
        if (slash)
            return moved || wholeSelected();
        // A digit typed at the caret of a whole date (after Home, End or an
        // arrow key) writes over the date from there on, as a masked box
        // does: the edit itself would refuse a digit into a full section.
        if (!typing_ && (!text_->hasSelectedText() || selectedToEnd()) && DigitsIn(text_->text()) == kDigits) {
            const int at = text_->hasSelectedText() ? text_->selectionStart() : text_->cursorPosition();
            const int before = DigitsIn(text_->text().left(at));
            if (before >= kDigits) {
                Beep(); // no digit of the date left to write over
                return true;
            }
            retypeUpTo(before);
        }
        if (wholeSelected()) {
            typing_ = true;
            digits_ = 0;
            before_ = dates_->date();
            dates_->setSelectedSection(dates_->sectionAt(0));
        }
        ++digits_;
        lastDigitIn_ = dates_->currentSection();
        textAtPress_ = text_->text();
        pressed_ = true;
        return false;
    }

    bool selectedToEnd() const
    {
        return text_->hasSelectedText() && text_->selectionStart() + text_->selectedText().size() == text_->text().size();
    }

    // Backspace and Delete clear the date from the caret on, as in a masked
    // box, the slashes passed over: Backspace takes the digit before the
    // caret (or the selection's start) with it. A date edit holds no date
    // with blanks in it, and alone would clear no further than its section's
    // slash: the digits cleared stay shown, selected, and what is typed next
    // writes over them from the first (a date the edit refuses gives the box
    // back the date it had). End and Backspace ten times clear it whole.
    void clearToEnd(bool back)
    {
        typing_ = false;
        dropping_ = 0;
        const QString shown = text_->text();
        int at = text_->hasSelectedText() ? text_->selectionStart() : text_->cursorPosition();
        if (back) {
            while (at > 0 && !shown.at(at - 1).isDigit())
                --at;
            at = std::max(0, at - 1);
        }
        text_->setSelection(shown.size(), at - int(shown.size()));
    }

    // The date's first `count` digits typed again over the whole date, so
    // the next digit goes where the caret stood and the rest follow it.
    void retypeUpTo(int count)
    {
        const QString digits = QString(text_->text()).remove(QLatin1Char('/'));
        dates_->selectAll();
        for (int i = 0; i < count; ++i) {
            const QChar d = digits.at(i);
            const auto key = Qt::Key(Qt::Key_0 + d.digitValue());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(d));
            QCoreApplication::sendEvent(box_, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(d));
            QCoreApplication::sendEvent(box_, &release);
        }
    }

    // A text box's digit typed at the caret of a whole date writes over the
    // digit there, the slash passed, as a masked box does; with no digit
    // left after the caret it has no place, and the box says so.
    bool keyAtCaret(const QKeyEvent* e)
    {
        const QString typed = e->text();
        if (typed.size() != 1 || !typed.at(0).isDigit() || text_->hasSelectedText() || text_->isReadOnly())
            return false;
        const QString shown = text_->displayText();
        int at = text_->cursorPosition();
        const bool masked = !text_->inputMask().isEmpty();
        if (!masked && !WholeDateText(shown))
            return false;
        if (!masked)
            while (at < shown.size() && !shown.at(at).isDigit())
                ++at;
        if (at >= shown.size()) {
            Beep();
            return true;
        }
        if (!masked)
            text_->setSelection(at, 1);
        return false;
    }

    void refuse()
    {
        Beep();
        dates_->setDate(before_);
        selectWhole();
        dropping_ = qMax(0, kDigits - digits_);
    }

    static constexpr int kDigits = 8; // MMDDYYYY

    QWidget* box_;
    QDateTimeEdit* dates_;
    QPointer<QLineEdit> text_;
    QDateTimeEdit::Section lastDigitIn_ = QDateTimeEdit::NoSection;
    bool typing_ = false; // a whole date is being typed over the one in `before_`
    QDate before_;
    int digits_ = 0;   // of the date being typed
    int dropping_ = 0; // digits of a refused date still to come
    bool pressed_ = false;
    QString textAtPress_;
    QPoint pressedAt_;       // of the mouse button, to tell a click from a drag
    bool selecting_ = false; // the mouse is making a selection of its own
    bool keyedSinceEntry_ = false;
};

} // namespace

void TypeWholeDates(QWidget* box)
{
    if (!box || TypesWholeDates(box))
        return;
    box->setProperty(kProperty, true);
    new DateTyping(box);
}

bool TypesWholeDates(const QWidget* box) { return box && box->property(kProperty).toBool(); }

} // namespace lm
