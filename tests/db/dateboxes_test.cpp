// Every kind of date box the screens use takes a date typed wherever the
// caret stands: over the date selected by the click into it, after Home,
// after End and Backspace, after the arrow keys. A digit with nowhere to go
// is no silent loss: the box beeps.
#include "platform/datetext.h"
#include "platform/datetyping.h"
#include "platform/db/boundwidgets.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace {

// One sort of date box: `make` builds it on a parent already holding 02/14/2027, `text` gives the
// line edit that the click lands on (a date edit's own child, otherwise the box itself), and
// `date` reads back the date it holds.
struct Kind {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
    std::function<QLineEdit*(QWidget* box)> text; // where the caret stands
    std::function<QDate(QWidget* box)> date;      // the date the box holds
};

TEST(DateBoxes, EveryKindTakesADateTypedWhereverTheCaretStands)
{
    lm::ScriptedPrompter prompts;
    // The test reads beeps and shown prompts from `prompts` while `scoped` lives, so both must
    // outlive every box built in the loop below.
    lm::ScopedPrompter scoped(prompts);
    const Kind kinds[] = {
        {"calendar date box",
         [](QWidget* parent) {
             auto* box = new QDateEdit(parent);
             box->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
             box->setCalendarPopup(true);
             box->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
             // Every kind starts on 02/14/2027, the date each way changes: End, Backspace and "8"
             // replace the last year digit, so 2027 becomes 2028.
             box->setDate(QDate(2027, 2, 14));
             lm::TypeWholeDates(box);
             return box;
         },
         [](QWidget* box) { return box->findChild<QLineEdit*>(); },
         [](QWidget* box) { return static_cast<QDateEdit*>(box)->date(); }},
        {"record editors' date box",
         [](QWidget* parent) {
             auto* box = new lm::BoundDateEdit(parent);
             box->setDate(QDate(2027, 2, 14));
             return box;
         },
         [](QWidget* box) { return static_cast<QLineEdit*>(box); },
         [](QWidget* box) { return static_cast<lm::BoundDateEdit*>(box)->dateValue().toDate(); }},
        {"grid cell's date box",
         [](QWidget* parent) {
             auto* box = new QLineEdit(parent);
             // The mask comes before the text, so the text set below is laid into the mask's
             // slots.
             box->setInputMask(QStringLiteral("99/99/9999"));
             lm::TypeWholeDates(box);
             box->setText(QStringLiteral("02/14/2027"));
             return box;
         },
         [](QWidget* box) { return static_cast<QLineEdit*>(box); },
         [](QWidget* box) { return QDate::fromString(static_cast<QLineEdit*>(box)->text(), QStringLiteral("MM/dd/yyyy")); }},
        {"text box holding a date",
         [](QWidget* parent) {
             auto* box = new QLineEdit(parent);
             lm::HoldDates(box, QStringLiteral("Date"));
             box->setText(QStringLiteral("02/14/2027"));
             return box;
         },
         [](QWidget* box) { return static_cast<QLineEdit*>(box); },
         [](QWidget* box) { return lm::DateIn(static_cast<QLineEdit*>(box)); }},
    };
    // Keys that type no character, pressed and released on the box.
    const auto keys = [](std::vector<Qt::Key> list) {
        // The list is captured by value, so each returned function keeps its keys after the call
        // that built it returns.
        return [list](QWidget* w) {
            for (Qt::Key k : list) {
                // `sendEvent` delivers at once, so the events can live on the stack and each key
                // is handled before the next.
                QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
                QApplication::sendEvent(w, &press);
                QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
                QApplication::sendEvent(w, &release);
            }
        };
    };
    // In each way, "the arrow back into the year" goes End, Left, Left, which leaves the caret
    // before the year's last two digits, so "31" turns 2027 into 2031. With the caret at End every
    // slot is behind it, so "5" keeps 02/14/2027 and beeps once. Ten Backspaces cover all ten
    // characters of "02/14/2027", so a whole date typed after them fills an empty box.
    const struct {
        const char* how;
        std::function<void(QWidget*)> before; // keys after the click into the box
        const char* typed;
        QDate date;
        int beeps;
    } ways[] = {
        {"typed over the selection", keys({}), "02202027", QDate(2027, 2, 20), 0},
        {"Home, then typed", keys({Qt::Key_Home}), "02202027", QDate(2027, 2, 20), 0},
        {"End, Backspace, then typed", keys({Qt::Key_End, Qt::Key_Backspace}), "8", QDate(2028, 2, 14), 0},
        {"Home and the arrow to the day, then typed", keys({Qt::Key_Home, Qt::Key_Right, Qt::Key_Right}),
         "20", QDate(2027, 2, 20), 0},
        {"the arrow back into the year, then typed", keys({Qt::Key_End, Qt::Key_Left, Qt::Key_Left}), "31",
         QDate(2031, 2, 14), 0},
        {"End, then typed: no place for it", keys({Qt::Key_End}), "5", QDate(2027, 2, 14), 1},
        {"End and Backspace ten times clear it, then a whole date typed",
         keys({Qt::Key_End, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace,
               Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace,
               Qt::Key_Backspace}),
         "02202027", QDate(2027, 2, 20), 0},

    };
    // Each kind meets each way in a window of its own, so no caret, selection or focus carries
    // over from one case to the next.
    for (const Kind& kind : kinds) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ": " + way.how);
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            QWidget* box = kind.make(&window);
            // A second box gives Tab somewhere to go, and the date is read only after focus has
            // left, so anything a box does on leaving has already run.
            auto* next = new QLineEdit(&window);
            layout->addWidget(box);
            layout->addWidget(next);
            window.show();
            QApplication::setActiveWindow(&window);
            // Clicks and keys reach the box only once its window is active.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QLineEdit* text = kind.text(box);
            ASSERT_NE(text, nullptr);
            // A click into the box selects its whole date.
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() / 3, text->height() / 2));
            // Pending events are handled so focus and selection have settled before focus is
            // checked.
            QApplication::processEvents();
            ASSERT_TRUE(box->hasFocus());
            way.before(box);
            // Beeps are counted from here, so only the typed characters count, not the keys
            // pressed before them.
            const int beeps = prompts.beeps();
            QTest::keyClicks(box, QString::fromLatin1(way.typed));
            EXPECT_EQ(prompts.beeps() - beeps, way.beeps);
            QTest::keyClick(box, Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_TRUE(next->hasFocus());
            // On failure the box's text is printed beside the dates.
            EXPECT_EQ(kind.date(box), way.date) << text->text().toStdString();
            // A misplaced digit must only beep; no message may be shown.
            EXPECT_TRUE(prompts.shown().isEmpty());
        }
    }
}

} // namespace
