/*
 * Exercises the error kit. ProcScope objects build a call record that unwinds with exceptions,
 * Raise throws a numbered RuntimeError, and ErrorLog writes and reads entries in a text file. Trap
 * runs a body and settles any error through the policy, the kit's prompt window or the log, as the
 * kit options direct. The fixture resets options, policy and window hook before and after each
 * test and installs a fake clock, so every logged time is the fixed moment that clock holds.
 */
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lm;

namespace {

// Each test starts from the kit's defaults and leaves them behind.
class ErrorKitTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Empty options, policy and window put the kit back to its defaults, so settings made in one
    // test do not carry into the next.
    static void reset()
    {
        setErrorKitOptions({});
        setErrorPolicy({});
        setErrorWindow({});
    }
    QString logPath() const { return dir.filePath(QStringLiteral("Fserror.log")); }
    QTemporaryDir dir;
    FakeClock fake{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    // Members are destroyed in reverse order, so clockScope releases the fake clock before fake
    // itself goes away.
    ScopedClock clockScope{fake};
};

TEST_F(ErrorKitTest, ProcScopesKeepTheCallRecord)
{
    EXPECT_TRUE(CallStack().empty());
    {
        // Each ProcScope pushes a frame when constructed and pops it when destroyed, so the stack
        // mirrors the nested blocks.
        ProcScope outer("LMBAS.BAS", "GetApp_Settings");
        {
            ProcScope inner("INFO.FRM", "SetDealer");
            ASSERT_EQ(CallStack().size(), 2u);
            EXPECT_EQ(CurrentFrame().module, QStringLiteral("INFO.FRM"));
        }
        EXPECT_EQ(CurrentFrame().procedure, QStringLiteral("GetApp_Settings"));
    }
    EXPECT_TRUE(CallStack().empty());
}

TEST_F(ErrorKitTest, CallRecordUnwindsWhenAnErrorLeavesProcedures)
{
    try {
        ProcScope a("A.BAS", "One");
        ProcScope b("B.BAS", "Two");
        // Raise throws here, and unwinding destroys b then a, popping both frames before the catch
        // block runs.
        Raise(53);
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), QStringLiteral("File not found"));
    }
    EXPECT_TRUE(CallStack().empty());
}

TEST_F(ErrorKitTest, LogLinesHaveTheShapeTheReaderExpects)
{
    ErrorRecord r;
    r.when = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    r.category = QStringLiteral("Run-time error");
    r.source = QStringLiteral("Lotmark");
    r.module = QStringLiteral("LMBAS.BAS");
    r.procedure = QStringLiteral("Get_Settings");
    r.number = 53;
    // The embedded CR LF must not split the entry: formatEntry folds it into one space, giving "a
    // b".
    r.description = QStringLiteral("File not found: a\r\nb");
    r.callStack = {QStringLiteral("LAUNCH.FRM.Form_Load"), QStringLiteral("LMBAS.BAS.Get_Settings")};
    const QStringList lines = ErrorLog::formatEntry(r).split(u'\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0].left(19), QStringLiteral("03/05/2024 14:07:09"));
    // The entry lines after the timestamp carry these labels in this order, and the Error No. line
    // ends with the number.
    const char* labels[] = {"Category", "Source", "Module", "Procedure", "Line Number", "Error No.", "Description"};
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(lines[i + 1].startsWith(QString::fromLatin1(labels[i]))) << lines[i + 1].toStdString();
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral(": 53")));
    EXPECT_EQ(lines[7], QStringLiteral("Description : File not found: a b")); // one line
    // No other line may look like the start of an entry.
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].trimmed().left(2).at(0).isDigit()) << lines[i].toStdString();
}

TEST_F(ErrorKitTest, LogRoundTripsThroughTheFile)
{
    ErrorLog log(logPath());
    EXPECT_TRUE(log.read().isEmpty());
    ErrorRecord a;
    a.when = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    a.category = QStringLiteral("Run-time error");
    a.source = QStringLiteral("LMServer");
    a.module = QStringLiteral("MODLMS.BAS");
    a.procedure = QStringLiteral("Setup_Comm");
    a.lineNumber = 12;
    a.number = 10048;
    a.description = QStringLiteral("Address in use: port 1125");
    a.callStack = {QStringLiteral("MODLMS.BAS.Setup_Comm")};
    // b differs in time, number and description and has an empty call stack. The read-back
    // therefore checks that entries are split apart correctly and that an empty stack survives the
    // round trip.
    ErrorRecord b = a;
    b.when = b.when.addDays(1);
    b.number = 5;
    b.description = QStringLiteral("Invalid procedure call or argument");
    b.callStack.clear();
    ASSERT_TRUE(log.append(a));
    ASSERT_TRUE(log.append(b));
    const auto back = log.read();
    ASSERT_EQ(back.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const ErrorRecord& want = i == 0 ? a : b;
        EXPECT_EQ(back[i].when, want.when);
        EXPECT_EQ(back[i].category, want.category);
        EXPECT_EQ(back[i].source, want.source);
        EXPECT_EQ(back[i].module, want.module);
        EXPECT_EQ(back[i].procedure, want.procedure);
        EXPECT_EQ(back[i].lineNumber, want.lineNumber);
        EXPECT_EQ(back[i].number, want.number);
        EXPECT_EQ(back[i].description, want.description);
        EXPECT_EQ(back[i].callStack, want.callStack);
    }
    EXPECT_TRUE(log.remove());
    EXPECT_FALSE(log.exists());
    EXPECT_TRUE(log.remove()); // a missing file is no error
}

TEST_F(ErrorKitTest, DefaultKitLogsAndLeavesWithoutAWindow)
{
    // Logging goes to the temp file and the window is off. With no policy set, Trap logs the error
    // once, does not retry, and returns false.
    setErrorKitOptions({logPath(), true, false});
    ProcScope scope("TECH.FRM", "cmdTest_Click");
    int runs = 0;
    EXPECT_FALSE(Trap([&] { ++runs; Raise(5); }));
    EXPECT_EQ(runs, 1);
    const auto entries = errorLog().read();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].number, 5);
    // The entry takes its module and procedure from the innermost ProcScope and its time from the
    // fake clock.
    EXPECT_EQ(entries[0].module, QStringLiteral("TECH.FRM"));
    EXPECT_EQ(entries[0].procedure, QStringLiteral("cmdTest_Click"));
    EXPECT_EQ(entries[0].when, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
}

TEST_F(ErrorKitTest, TrackingModesSetLogAndWindow)
{
    // Mode 1 logs only, mode 2 logs and allows the window, and mode 0 does neither.
    const auto m1 = ErrorKitOptions::forTrackingMode(logPath(), 1);
    const auto m2 = ErrorKitOptions::forTrackingMode(logPath(), 2);
    const auto m0 = ErrorKitOptions::forTrackingMode(logPath(), 0);
    EXPECT_TRUE(m1.logging && !m1.windowAllowed);
    EXPECT_TRUE(m2.logging && m2.windowAllowed);
    EXPECT_TRUE(!m0.logging && !m0.windowAllowed);
}

TEST_F(ErrorKitTest, LoggingOffWritesNothing)
{
    setErrorKitOptions(ErrorKitOptions::forTrackingMode(logPath(), 0));
    EXPECT_FALSE(Trap([] { Raise(5); }));
    // With logging off, no log file is created at all, not even an empty one.
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(ErrorKitTest, PolicyAnswersRetryNextOrLeave)
{
    int runs = 0;
    int calls = 0;
    // The policy is asked once per error. Retry reruns the whole body, and Next ends Trap with
    // true.
    setErrorPolicy([&](const RuntimeError& e) {
        ++calls;
        EXPECT_EQ(e.number(), 7);
        return calls == 1 ? ErrorAnswer::Retry : ErrorAnswer::Next;
    });
    EXPECT_TRUE(Trap([&] { ++runs; Raise(7); }));
    EXPECT_EQ(runs, 2); // tried again once, then skipped
    EXPECT_EQ(calls, 2);

    // Leave makes Trap return false, while a body that raises nothing returns true.
    setErrorPolicy([](const RuntimeError&) { return ErrorAnswer::Leave; });
    EXPECT_FALSE(Trap([] { Raise(3044); }));
    EXPECT_TRUE(Trap([] {})); // no error: go on
}

TEST_F(ErrorKitTest, PolicyCanHandBackToTheKitsWindow)
{
    setErrorKitOptions({logPath(), true, true});
    // KitAnswer hands the decision back to the kit's own prompt, which here goes to a
    // ScriptedPrompter answering from its queue. Ignore lets Trap go on, and Abort makes it return
    // false. The prompt shows the error number, the description and the procedure from the current
    // ProcScope, with Abort, Retry and Ignore buttons.
    setErrorPolicy([](const RuntimeError& e) { return KitAnswer(e); });
    ScriptedPrompter prompts;
    ScopedPrompter prompterScope(prompts);
    prompts.answer(vbIgnore);
    {
        ProcScope scope("LMBAS.BAS", "LogUsage");
        EXPECT_TRUE(Trap([] { Raise(53); }));
    }
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Run-time error 53: File not found")));
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("LogUsage")));
    EXPECT_EQ(prompts.last().buttons(), vbAbortRetryIgnore);

    prompts.answer(vbAbort);
    EXPECT_FALSE(Trap([] { Raise(53); }));
}

TEST_F(ErrorKitTest, WindowHookAndFailingPolicy)
{
    // No log path, logging off, window allowed. The error reaches the setErrorWindow hook, which
    // sees the original number 13 even though the policy itself raised 9, and the hook's Next
    // makes Trap return true.
    setErrorKitOptions({{}, false, true});
    int shown = 0;
    setErrorWindow([&](const ErrorRecord& r) {
        ++shown;
        EXPECT_EQ(r.number, 13);
        return ErrorAnswer::Next;
    });
    // A policy that fails itself leaves the error to the kit.
    setErrorPolicy([](const RuntimeError&) -> ErrorAnswer { Raise(9); });
    EXPECT_TRUE(Trap([] { Raise(13); }));
    EXPECT_EQ(shown, 1);
}

TEST_F(ErrorKitTest, OtherExceptionsAreTrappedAsErrors)
{
    int seen = 0;
    setErrorPolicy([&](const RuntimeError& e) {
        seen = e.number();
        return ErrorAnswer::Next;
    });
    // An exception that is not a RuntimeError reaches the policy as a RuntimeError numbered 5.
    EXPECT_TRUE(Trap([] { throw std::runtime_error("boom"); }));
    EXPECT_EQ(seen, 5);
    Skip([] { Raise(5); }); // passed over quietly
}

} // namespace
