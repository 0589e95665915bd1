#include "platform/entryrules.h"
#include "platform/sharedkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace lm;

namespace {

// A small form with four boxes, a check box and a notes box, in that order.
struct Screen : QWidget {
    QLineEdit* txt[4];
    QCheckBox* chk;
    QPlainTextEdit* notes;
    Screen()
    {
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < 4; ++i) {
            txt[i] = new QLineEdit(this);
            txt[i]->setObjectName(QStringLiteral("txt%1").arg(i));
            txt[i]->setText(QStringLiteral("v%1").arg(i));
            layout->addWidget(txt[i]);
        }
        chk = new QCheckBox(this);
        layout->addWidget(chk);
        notes = new QPlainTextEdit(this);
        layout->addWidget(notes);
        show();
        activateWindow();
        (void)QTest::qWaitForWindowActive(this);
    }
    QWidget* focused() const { return focusWidget(); }
    void enterIn(QWidget* w)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }
};

QString typed(QWidget* into, const QString& keys)
{
    QTest::keyClicks(into, keys);
    if (auto* e = qobject_cast<QLineEdit*>(into))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(into))
        return c->currentText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(into))
        return p->toPlainText();
    return {};
}

bool selectedAll(QWidget* w)
{
    auto* e = qobject_cast<QLineEdit*>(w);
    return e && e->hasSelectedText() && e->selectedText() == e->text();
}

} // namespace

TEST(KeyFilterCode, ModesPassTheirKeysAndDropTheRest)
{
    struct Case {
        int mode;
        const char* passed;
        const char* dropped;
    };
    const Case cases[] = {
        {0, "0123456789-./", "aA+ ,*"},
        {1, "AZ", "az19-. "},
        {2, "AZ09-", "az./ "},
        {7, "aZ1-+ ", ""},
    };
    for (const Case& c : cases) {
        for (const char* k = c.passed; *k; ++k)
            EXPECT_EQ(KeyFilterCode(*k, c.mode), *k) << "mode " << c.mode << " key " << *k;
        for (const char* k = c.dropped; *k; ++k)
            EXPECT_EQ(KeyFilterCode(*k, c.mode), 0) << "mode " << c.mode << " key " << *k;
        EXPECT_EQ(KeyFilterCode(13, c.mode), 13);
        EXPECT_EQ(KeyFilterCode(8, c.mode), 8);
    }
}

TEST(EntryRules, FieldKeyRulesKeepOnlyWhatTheyAllow)
{
    struct Case {
        KeyRule rule;
        const char* keys;
        const char* expected;
    };
    const Case cases[] = {
        {KeyRule::Numeric, "12a.5", "12.5"},
        {KeyRule::Numeric, "-1/2x", "-1/2"},
        {KeyRule::Capitals, "a1B-C", "BC"},
        {KeyRule::CapitalsDigits, "a-1Z.", "-1Z"},
        {KeyRule::Digits, "1.2-3", "123"},
        {KeyRule::Decimal, "1.2.3-", "1.23"},
        {KeyRule::SignedDecimal, "-1-2.3.", "-12.3"},
        {KeyRule::Date, "12/3a1/", "12/31/"},
        {KeyRule::Phone, "(555) 1x2-3", "(555) 12-3"},
        {KeyRule::NoTyping, "abc1", ""},
        {KeyRule::Upper, "ab1", "AB1"},
        {KeyRule::Any, "aB1", "aB1"},
    };
    for (const Case& c : cases) {
        Screen s;
        s.txt[0]->clear();
        EntryRules rules(&s);
        rules.keys(s.txt[0], c.rule);
        EXPECT_EQ(typed(s.txt[0], c.keys), c.expected) << c.keys;
        // Backspace and cursor keys are never filtered.
        QTest::keyClick(s.txt[0], Qt::Key_Home);
        QTest::keyClick(s.txt[0], Qt::Key_Delete);
        QTest::keyClick(s.txt[0], Qt::Key_End);
        QTest::keyClick(s.txt[0], Qt::Key_Backspace);
        const QString exp = QString::fromLatin1(c.expected);
        EXPECT_EQ(s.txt[0]->text(), exp.size() >= 2 ? exp.mid(1, exp.size() - 2) : QString()) << c.keys;
    }
}

TEST(EntryRules, FormCapitalsComeBeforeTheFieldFilter)
{
    Screen s;
    for (QLineEdit* e : s.txt)
        e->clear();
    EntryRules rules(&s);
    rules.capitals().keys(s.txt[1], KeyRule::Capitals).keys(s.txt[2], KeyRule::Numeric).exclude(s.notes);

    EXPECT_EQ(typed(s.txt[0], "smith & sons"), "SMITH & SONS");
    // A small letter reaches a capitals-only field as its capital.
    EXPECT_EQ(typed(s.txt[1], "ab1c"), "ABC");
    EXPECT_EQ(typed(s.txt[2], "1a2"), "12");
    // The excluded notes box keeps its own case.
    EXPECT_EQ(typed(s.notes, "note"), "note");
    // Text put in by the program is not typed text.
    s.txt[3]->setText("lower");
    EXPECT_EQ(s.txt[3]->text(), "lower");
}

TEST(EntryRules, FormKeyRuleCanDependOnTheScreenState)
{
    Screen s;
    bool financeTab = false;
    EntryRules rules(&s);
    rules.capitals().formKeys([&](QWidget*) { return financeTab ? KeyRule::Numeric : KeyRule::Any; });
    s.txt[0]->clear();
    EXPECT_EQ(typed(s.txt[0], "a1"), "A1");
    financeTab = true;
    EXPECT_EQ(typed(s.txt[0], "b2.c"), "A12.");
}

TEST(EntryRules, EnterMovesToTheNextFieldAndSelectsItsText)
{
    Screen s;
    EntryRules rules(&s);
    rules.enterMoves(EnterOrder()); // the focus chain decides
    s.enterIn(s.txt[0]);
    EXPECT_EQ(s.focused(), s.txt[1]);
    EXPECT_TRUE(selectedAll(s.txt[1]));
    EXPECT_EQ(s.txt[0]->text(), "v0"); // Enter itself is swallowed

    // Past the last field the walk starts again at the first.
    s.enterIn(s.notes);
    EXPECT_EQ(s.focused(), s.txt[0]);
}

TEST(EntryRules, EnterOrderWrapRules)
{
    Screen s;
    struct Case {
        const char* name;
        std::function<EnterOrder()> order;
        int from;
        int expected; // index of txt the focus ends in
    };
    // Positions: txt0 0, txt1 1, check box 2, txt2 3, txt3 4.
    auto base = [&] { return EnterOrder().at(0, s.txt[0]).at(1, s.txt[1]).at(2, s.chk).at(3, s.txt[2]).at(4, s.txt[3]); };
    const Case cases[] = {
        {"plain next", base, 0, 1},
        {"wraps to first", base, 3, 0},
        {"stays at last", [&] { return base().stayAtLast(); }, 3, 3},
        {"check box next holds the focus", base, 1, 1},
        {"skips the check box", [&] { return base().skipUnavailable(); }, 1, 2},
        {"range wraps to its start", [&] { return base().wrap(0, 1, 0).wrap(3, 4, 3); }, 1, 0},
        {"second range", [&] { return base().wrap(0, 1, 0).wrap(3, 4, 3); }, 3, 2},
        {"nothing there: fallback", [&] { return base().whenNone(s.txt[3]); }, 1, 3},
        {"own rule", [&] { return base().nextBy([](int) { return 0; }); }, 2, 0},
    };
    for (const Case& c : cases) {
        EntryRules rules(&s);
        rules.enterMoves(c.order());
        s.txt[c.from]->setFocus();
        QTest::keyClick(s.txt[c.from], Qt::Key_Return);
        EXPECT_EQ(s.focused(), s.txt[c.expected]) << c.name;
        EXPECT_TRUE(selectedAll(s.txt[c.expected])) << c.name;
    }
}

TEST(EntryRules, EnterPassesOverUnavailableFieldsOnlyWhenAsked)
{
    Screen s;
    s.txt[1]->setReadOnly(true);
    s.txt[2]->setEnabled(false);
    {
        EntryRules rules(&s);
        rules.enterMoves(EnterOrder::inOrder({s.txt[0], s.txt[1], s.txt[2], s.txt[3]}).skipUnavailable());
        s.enterIn(s.txt[0]);
        EXPECT_EQ(s.focused(), s.txt[3]);
    }
    {
        EntryRules rules(&s);
        rules.enterMoves(EnterOrder::inOrder({s.txt[0], s.txt[1], s.txt[2], s.txt[3]}));
        s.enterIn(s.txt[1]); // the disabled field cannot take the focus
        EXPECT_EQ(s.focused(), s.txt[1]);
        EXPECT_TRUE(selectedAll(s.txt[1]));
    }
    {
        // Nothing available at all: the walk ends where it began.
        s.txt[3]->hide();
        s.txt[0]->setEnabled(false);
        EntryRules rules(&s);
        rules.enterMoves(EnterOrder::inOrder({s.txt[0], s.txt[1], s.txt[2], s.txt[3]}).skipUnavailable());
        s.txt[1]->setReadOnly(false);
        s.enterIn(s.txt[1]);
        EXPECT_EQ(s.focused(), s.txt[1]);
    }
}

TEST(EntryRules, ExcludedMultiLineBoxTakesEnterAsANewLine)
{
    Screen s;
    EntryRules rules(&s);
    rules.capitals().enterMoves(EnterOrder()).exclude(s.notes).keys(s.notes, KeyRule::Upper);
    s.notes->setFocus();
    QTest::keyClicks(s.notes, "ab");
    QTest::keyClick(s.notes, Qt::Key_Return);
    QTest::keyClicks(s.notes, "c");
    EXPECT_EQ(s.notes->toPlainText(), "AB\nC");
    EXPECT_EQ(s.focused(), s.notes);
}

TEST(EntryRules, ComboBoxesFollowTheRules)
{
    Screen s;
    auto* editable = new QComboBox(&s);
    editable->setEditable(true);
    auto* listOnly = new QComboBox(&s);
    listOnly->addItems({"Retail", "Wholesale"});
    s.layout()->addWidget(editable);
    s.layout()->addWidget(listOnly);
    editable->show();
    listOnly->show();
    EntryRules rules(&s);
    rules.capitals().keys(listOnly, KeyRule::NoTyping).enterMoves(EnterOrder::inOrder({editable, listOnly, s.txt[0]}));

    editable->setFocus();
    QTest::keyClicks(editable, "zip");
    EXPECT_EQ(editable->currentText(), "ZIP");
    QTest::keyClick(editable, Qt::Key_Return);
    EXPECT_EQ(editable->count(), 0); // Enter moved on instead of adding an entry
    EXPECT_EQ(s.focused(), listOnly);

    QTest::keyClicks(listOnly, "w");
    EXPECT_EQ(listOnly->currentText(), "Retail");
}

TEST(EntryRules, FormWithRulesOfItsOwnInsideAnotherKeepsItsOwn)
{
    Screen outer;
    auto* inner = new QWidget(&outer);
    auto* box = new QLineEdit(inner);
    outer.layout()->addWidget(inner);
    inner->show();
    EntryRules outerRules(&outer);
    outerRules.capitals();
    auto* innerRules = new EntryRules(inner);
    innerRules->keys(box, KeyRule::Digits);
    EXPECT_EQ(typed(box, "a1b"), "1");
    delete innerRules;
    EXPECT_EQ(typed(box, "c"), "1C");
}

// A number box shows a figure to type over however the focus comes in; once
// it has the focus, the mouse places the caret or selection as it would
// anywhere. A box that takes any text keeps its caret.
TEST(EntryRules, EveryWayIntoANumberBoxSelectsItsFigure)
{
    Screen s;
    EntryRules rules(&s);
    rules.keys(s.txt[1], KeyRule::Numeric).enterMoves(EnterOrder::inOrder({s.txt[0], s.txt[1], s.txt[2], s.txt[3]}));
    EXPECT_TRUE(takesNumbers(s.txt[1]));
    EXPECT_FALSE(takesNumbers(s.txt[0]));
    QLineEdit* box = s.txt[1];
    for (QLineEdit* b : s.txt)
        GiveSharedKeys(b); // as the kit gives every box it makes
    const auto at = [box](int characters) {
        return QPoint(box->fontMetrics().horizontalAdvance(box->text().left(characters)) + 3, box->height() / 2);
    };
    const auto settle = [] { QCoreApplication::processEvents(); };
    const struct {
        const char* how;
        std::function<void()> enter;
    } ways[] = {
        {"the program", [&] { box->setFocus(); }},
        {"Tab", [&] { box->setFocus(Qt::TabFocusReason); }},
        {"Enter", [&] { s.enterIn(s.txt[0]); }},
        {"a click", [&] { QTest::mouseClick(box, Qt::LeftButton, {}, at(2)); }},
        {"the focus back from another window",
         [&] {
             box->setFocus();
             box->setCursorPosition(1);
             QWidget other;
             other.show();
             other.activateWindow();
             (void)QTest::qWaitForWindowActive(&other);
             other.close();
             s.activateWindow();
             (void)QTest::qWaitForWindowActive(&s);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        box->setText(QStringLiteral("0.00"));
        s.txt[3]->setFocus();
        way.enter();
        settle();
        ASSERT_TRUE(box->hasFocus());
        EXPECT_TRUE(selectedAll(box)) << box->selectedText().toStdString();
        EXPECT_EQ(typed(box, QStringLiteral("1200")), QStringLiteral("1200"));
    }

    // Once in, a click places the caret, a drag or Shift+click selects as it goes.
    box->setText(QStringLiteral("2500.00"));
    QTest::mouseClick(box, Qt::LeftButton, {}, at(2));
    settle();
    EXPECT_FALSE(box->hasSelectedText());
    EXPECT_EQ(box->cursorPosition(), 2);
    QTest::mouseClick(box, Qt::LeftButton, Qt::ShiftModifier, at(4));
    settle();
    EXPECT_EQ(box->selectedText(), QStringLiteral("00"));
    s.txt[3]->setFocus();
    QTest::mousePress(box, Qt::LeftButton, {}, at(0));
    QTest::mouseMove(box, at(4));
    QTest::mouseRelease(box, Qt::LeftButton, {}, at(4));
    settle();
    EXPECT_EQ(box->selectedText(), QStringLiteral("2500"));

    // A text box entered by the program keeps its caret where it was.
    s.txt[0]->setCursorPosition(1);
    s.txt[0]->setFocus();
    settle();
    EXPECT_FALSE(s.txt[0]->hasSelectedText());
}

// What a box shows makes it a number box, whole numbers included: a count of
// months or miles is typed over like an amount, a text is not.
TEST(EntryRules, ABoxShowingAWholeNumberIsTypedOver)
{
    Screen s;
    for (QLineEdit* b : s.txt)
        GiveSharedKeys(b);
    const auto settle = [] { QCoreApplication::processEvents(); };
    const struct {
        const char* shown;
        const char* typed;
        const char* after;
    } cases[] = {
        {"60", "72", "72"},           // a term
        {"0", "9", "9"},              // a count not yet given
        {"112,000", "112050", "112050"},
        {"-5", "3", "3"},
        {"12.5%", "9", "9"},
        {"AB12", "3", "AB123"},      // a text with figures in it
        {"SMITH", "S", "SMITHS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        for (bool click : {false, true}) {
            s.txt[1]->setText(QString::fromLatin1(c.shown)); // the caret after the text
            s.txt[0]->setFocus();
            settle();
            if (click)
                QTest::mouseClick(s.txt[1], Qt::LeftButton, {}, QPoint(s.txt[1]->width() - 4, s.txt[1]->height() / 2));
            else
                s.txt[1]->setFocus();
            settle();
            EXPECT_EQ(typed(s.txt[1], QString::fromLatin1(c.typed)), QString::fromLatin1(c.after)) << click;
        }
    }
}

// A box the focus is handed to and then filled (a pick moves the focus on,
// saves, waits and writes its figures) shows the figure it ends on selected,
// however it is written; once the user acts in it, the program's writes no
// longer select anything.
TEST(EntryRules, AFigureWrittenAfterTheFocusCameInIsSelected)
{
    Screen s;
    for (QLineEdit* b : s.txt)
        GiveSharedKeys(b);
    const auto settle = [] { QCoreApplication::processEvents(); };
    QLineEdit* box = s.txt[2];
    const struct {
        const char* before;
        std::function<void()> fill;
        const char* typed;
        const char* after;
    } cases[] = {
        {"", [box] { box->setText(QStringLiteral("112000")); }, "112050", "112050"},
        {"0", [box] { box->setText(QStringLiteral("40")); }, "35", "35"},
        // a save shows the stored row again: the same figure written over itself
        {"4.9", [box] { box->setText(QStringLiteral("4.9")); }, "6", "6"},
        {"4.9", [box] { QMetaObject::invokeMethod(box, [box] { box->setText(QStringLiteral("5.25")); }, Qt::QueuedConnection); }, "6", "6"},
        // a name written into a box keeps the caret after it
        {"", [box] { box->setText(QStringLiteral("SMITH")); }, "S", "SMITHS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setText(QString::fromLatin1(c.before));
        s.txt[0]->setFocus();
        settle();
        box->setFocus();
        c.fill();
        settle();
        EXPECT_EQ(typed(box, QString::fromLatin1(c.typed)), QString::fromLatin1(c.after));
    }

    // Typed in, the box is the user's: a figure the program writes then is not selected.
    box->setText(QStringLiteral("10"));
    s.txt[0]->setFocus();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    box->setText(QStringLiteral("20"));
    EXPECT_EQ(typed(box, QStringLiteral("5")), QStringLiteral("205"));
}

// Enter on a button that has the focus presses that button, not the window's
// default one.
TEST(SharedKeys, EnterOnAFocusedButtonPressesIt)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* start = new QPushButton(QStringLiteral("Start Log"), &dialog);
    auto* done = new QPushButton(QStringLiteral("Done"), &dialog);
    done->setAutoDefault(false);
    for (QPushButton* b : {start, done}) {
        layout->addWidget(b);
        GiveSharedKeys(b);
    }
    start->setDefault(true);
    QStringList pressed;
    for (QPushButton* b : {start, done})
        QObject::connect(b, &QPushButton::clicked, [&pressed, b] { pressed << b->text(); });
    dialog.show();
    dialog.activateWindow();
    (void)QTest::qWaitForWindowActive(&dialog);
    done->setFocus();
    QTest::keyClick(done, Qt::Key_Return);
    QTest::keyClick(done, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pressed, (QStringList{"Done", "Done"}));
    EXPECT_TRUE(dialog.isVisible());
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(pressed.size(), 3);
    EXPECT_EQ(pressed.last(), "Start Log");
}
