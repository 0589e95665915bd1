// What leaves an event handler: an error is answered where the event is
// delivered (logged, the policy asked) and the program goes on; a handler
// ended on purpose asks nothing.
#include "platform/errorkit.h"
#include "platform/trappedevents.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lm;

namespace {

// Each test here changes two process-wide settings, the error kit's options and the error policy,
// so TearDown puts both back to their defaults; the policy lambda captures locals of the test body
// by reference, and those are gone once the test ends.
class TrappedEvents : public ::testing::Test {
protected:
    void TearDown() override
    {
        setErrorKitOptions({});
        setErrorPolicy({});
    }
    QTemporaryDir dir;
};

TEST_F(TrappedEvents, WhatAClickedButtonsHandlerLetsOutIsAnsweredAndTheProgramGoesOn)
{
    // Errors are logged to a file in this test's own temporary folder, which errorLog() reads back
    // at the end.
    setErrorKitOptions({dir.filePath(QStringLiteral("Fserror.log")), true, false});
    QList<int> asked;
    ErrorAnswer answer = ErrorAnswer::Next;
    // The policy records each error number it is asked about and answers with whatever `answer`
    // holds at that moment, so each case sets `answer` before it clicks.
    setErrorPolicy([&](const RuntimeError& e) {
        asked << e.number();
        return answer;
    });
    QPushButton button(QStringLiteral("Edit"));
    button.setObjectName(QStringLiteral("cmdEdit"));
    button.show();
    // The clicks below go to a shown, exposed window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int runs = 0;
    std::function<void()> handler;
    // One connection serves every case: it counts the run, then calls whatever `handler` holds at
    // the time of the click.
    QObject::connect(&button, &QPushButton::clicked, [&] { ++runs; handler(); });

    // A std::runtime_error is asked as error 5, and HandlerEnded asks nothing; even Retry leaves
    // `runs` at 1, so the handler is not called again.
    const struct {
        const char* name;
        std::function<void()> raise;
        ErrorAnswer answer;
        QList<int> asked;
        int runs;
    } cases[] = {
        {"a database error", [] { throw RuntimeError(3167, QStringLiteral("Record is deleted.")); },
         ErrorAnswer::Next, {3167}, 1},
        {"any exception", [] { throw std::runtime_error("bad_alloc"); }, ErrorAnswer::Leave, {5}, 1},
        // What ran before the error is not run again.
        {"Retry", [] { throw RuntimeError(7, QStringLiteral("Out of memory")); }, ErrorAnswer::Retry, {7}, 1},
        {"ended on purpose", [] { throw HandlerEnded{}; }, ErrorAnswer::Next, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        runs = 0;
        answer = c.answer;
        handler = c.raise;
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(runs, c.runs);
        // The button goes on working.
        handler = [] {};
        runs = 0;
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(runs, 1);
    }
    // Three records are expected, one for each error the policy was asked about; the ended handler
    // logs nothing, and a record's procedure is "Event " followed by the button's object name.
    const QList<ErrorRecord> logged = errorLog().read();
    ASSERT_EQ(logged.size(), 3);
    EXPECT_EQ(logged.first().number, 3167);
    EXPECT_EQ(logged.first().procedure, QStringLiteral("Event cmdEdit"));
}

} // namespace
