/*
 * Tests the lmbas form and field helpers on a CoreEnv fixture. It covers how change flags are
 * scanned and cleared, how No_Blank fills and caps a text box, and how Key_Filter treats keys in
 * each mode. It also covers turning off tooltips from the Options setting, the transaction sound
 * and timed pauses. TearDown resets the globals ChangedBoundOnly and OptTransBeep and detaches the
 * sound sink, so every test starts with both flags off. Prompts, settings and the clock come from
 * CoreEnv, and a test queues its prompt answers before the call that shows the prompt.
 */
#include "core_env.h"

#include "core/lmbas_helpers.h"
#include "platform/sound.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

class FieldHelpers : public coretest::CoreEnv {
protected:
    void TearDown() override
    {
        // Both flags are globals that the helpers read. Leaving -1 in either one would change the
        // results of later tests in the same run.
        lmbas::ChangedBoundOnly = 0;
        lmbas::OptTransBeep = 0;
        // Each test's RecordingSound lives on that test's stack and is gone when the test ends, so
        // the sink must not keep pointing at it.
        lm::setSound(nullptr);
        CoreEnv::TearDown();
    }
};

// A box that reports changes the way bound controls do.
QLineEdit* changeBox(QWidget* form, const QString& field, bool changed)
{
    // The box is parented to form, so the form's child scan finds it and the form deletes it.
    auto* box = new QLineEdit(form);
    // DataChanged is the flag that the helpers read and clear. An empty DataField marks the box as
    // unbound.
    box->setProperty("DataChanged", changed);
    box->setProperty("DataField", field);
    return box;
}

TEST_F(FieldHelpers, FormChangedLooksAtTheChangeFlags)
{
    QWidget form;
    // A label has no DataChanged property at all, so it tests that controls without the flag are
    // skipped.
    new QLabel(QStringLiteral("no flag"), &form);
    changeBox(&form, QStringLiteral("Name"), false);
    QLineEdit* unbound = changeBox(&form, QString(), false);
    // One bound box and one unbound box exist, and neither is flagged, so nothing counts as
    // changed.
    EXPECT_FALSE(lmbas::FormChanged(&form));

    // While ChangedBoundOnly is 0, a changed unbound box is enough to make the form count as
    // changed.
    unbound->setProperty("DataChanged", true);
    EXPECT_TRUE(lmbas::FormChanged(&form));
    lmbas::ChangedBoundOnly = -1; // a changed unbound box does not count then
    EXPECT_FALSE(lmbas::FormChanged(&form));

    QLineEdit* bound = changeBox(&form, QStringLiteral("City"), true);
    EXPECT_TRUE(lmbas::FormChanged(&form));

    // SetDataChanged clears the flag on bound and unbound boxes alike, as the next two checks
    // show.
    lmbas::SetDataChanged(&form);
    EXPECT_FALSE(bound->property("DataChanged").toBool());
    EXPECT_FALSE(unbound->property("DataChanged").toBool());
    lmbas::ChangedBoundOnly = 0;
    // With ChangedBoundOnly back at 0, the unbound box would count again, so false here proves its
    // flag was really cleared.
    EXPECT_FALSE(lmbas::FormChanged(&form));
    // Controls without a flag do not get one.
    for (auto* label : form.findChildren<QLabel*>())
        EXPECT_FALSE(label->property("DataChanged").isValid());
}

TEST_F(FieldHelpers, NoBlankFillsAndLimitsMargins)
{
    // text is the starting text, flag is No_Blank's second argument, expected is the text
    // afterwards, and notice says whether one prompt appears.
    struct Case {
        QString text;
        int flag;
        QString expected;
        bool notice;
    };
    // For example, "12.5" with flag -1 is over 10, so it becomes "10" and shows a Notice. With
    // flag 0 the same text is kept. Blank or empty text becomes "0" in both modes.
    const Case cases[] = {
        {QStringLiteral("   "), 0, QStringLiteral("0"), false},
        {QString(), -1, QStringLiteral("0"), false},
        {QStringLiteral("12.5"), -1, QStringLiteral("10"), true},
        {QStringLiteral("12.5"), 0, QStringLiteral("12.5"), false},
        {QStringLiteral("10"), -1, QStringLiteral("10"), false},
    };
    for (const Case& c : cases) {
        // The prompts are cleared for each case, so shown() counts only this call's prompt, and
        // the OK answer is queued only when a prompt is expected.
        prompts.clear();
        if (c.notice)
            prompts.answer(lm::vbOK);
        QLineEdit box;
        box.setText(c.text);
        lmbas::No_Blank(&box, c.flag);
        EXPECT_EQ(box.text(), c.expected) << c.text.toStdString();
        // This is an ASSERT so that prompts.last() is never read when no prompt was shown.
        ASSERT_EQ(prompts.shown().size(), c.notice ? 1 : 0) << c.text.toStdString();
        if (c.notice) {
            EXPECT_EQ(prompts.last().text, QStringLiteral("Margins cannot exceed 10 inches!"));
            EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));
            EXPECT_EQ(prompts.last().icon(), lm::vbInformation);
        }
    }
}

TEST_F(FieldHelpers, KeyFilterModes)
{
    struct Case {
        char key;
        int mode;
        bool passes;
    };
    // Mode 0 passes digits, '/', Enter (13) and Backspace (8). Mode 1 passes capitals and Enter.
    // Mode 2 passes '-', digits and capitals but not '.' or lowercase. Both mode 7 cases pass.
    const Case cases[] = {
        {'/', 0, true}, {'7', 0, true}, {'a', 0, false}, {'A', 0, false}, {13, 0, true}, {8, 0, true},
        {'1', 1, false}, {'a', 1, false}, {'A', 1, true}, {13, 1, true},
        {'-', 2, true}, {'.', 2, false}, {'Z', 2, true}, {'z', 2, false}, {'5', 2, true},
        {'a', 7, true}, {'%', 7, true},
    };
    // A key that passes comes back as itself, and a dropped key comes back as 0.
    for (const Case& c : cases)
        EXPECT_EQ(lmbas::Key_Filter(c.key, c.mode), c.passes ? c.key : 0) << c.key << " mode " << c.mode;
}

TEST_F(FieldHelpers, ToolTipsClearedOnlyWhenTheOptionIsOff)
{
    QWidget form;
    auto* a = new QLineEdit(&form);
    auto* b = new QCheckBox(&form);
    a->setToolTip(QStringLiteral("Stock number"));
    b->setToolTip(QStringLiteral("Sold"));

    lmbas::Chk_ShutOffTips(&form); // no setting yet: tips are on
    EXPECT_EQ(a->toolTip(), QStringLiteral("Stock number"));
    set(QStringLiteral("Options"), QStringLiteral("Show Button Tips"), QStringLiteral("1"));
    // The value "1" keeps the tips. Only "0" clears them.
    lmbas::Chk_ShutOffTips(&form);
    EXPECT_EQ(a->toolTip(), QStringLiteral("Stock number"));

    set(QStringLiteral("Options"), QStringLiteral("Show Button Tips"), QStringLiteral("0"));
    // Clearing reaches every child of the form, here both a line edit and a check box.
    lmbas::Chk_ShutOffTips(&form);
    EXPECT_TRUE(a->toolTip().isEmpty());
    EXPECT_TRUE(b->toolTip().isEmpty());
}

TEST_F(FieldHelpers, TransactionSoundFollowsTheOption)
{
    // RecordingSound lists the paths it was asked to play, and the checks read them through
    // played().
    lm::RecordingSound sound;
    lm::setSound(&sound);
    lmbas::OptTransBeep = 0;
    lmbas::Transaction_Snd();
    EXPECT_TRUE(sound.played().isEmpty());

    lmbas::OptTransBeep = -1;
    lmbas::Transaction_Snd();
    ASSERT_FALSE(sound.played().isEmpty());
    EXPECT_TRUE(sound.played().first().endsWith(QStringLiteral("blip.wav")));
    // Transaction_Snd also leaves the played path in the global TempPath.
    EXPECT_EQ(lmbas::TempPath, sound.played().first());
}

TEST_F(FieldHelpers, PauseLastsItsSecondsAcrossMidnight)
{
    // Two seconds before midnight, a 5-second wait crosses into the next day. The monotonic time
    // that passes must still fall between 5000 and 6000 ms.
    clock.setNow(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 58)));
    const auto start = clock.monotonicMs();
    lmbas::Pause_Secs(5, -1);
    EXPECT_GE(clock.monotonicMs() - start, 5000);
    EXPECT_LT(clock.monotonicMs() - start, 6000);
    EXPECT_GE(clock.sleptMs(), 5000); // no events ran: the wait blocked

    // This is the sleep so far, used to show that the event-running wait below adds none.
    const auto blocked = clock.sleptMs();
    lmbas::Pause_Secs(2, 0);
    EXPECT_GE(clock.monotonicMs() - start, 7000);
    EXPECT_EQ(clock.sleptMs(), blocked); // this one let events run
}

TEST_F(FieldHelpers, CharStringReplace)
{
    EXPECT_EQ(lmbas::CharStringReplace(QStringLiteral("A-B-C"), QStringLiteral("-"), QString()), QStringLiteral("ABC"));
    EXPECT_EQ(lmbas::CharStringReplace(QStringLiteral("a'b"), QStringLiteral("'"), QStringLiteral("''")),
              QStringLiteral("a''b"));
    // The replacement is case-sensitive, so the capital A stays.
    EXPECT_EQ(lmbas::CharStringReplace(QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("x")),
              QStringLiteral("xAx"));
}

} // namespace
