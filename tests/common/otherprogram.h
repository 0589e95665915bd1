#pragma once
// A second program on the same data folder: the test executable started
// again, its main running a named routine instead of the tests. The two take
// turns: the test lets the other program do its next step and waits until it
// says the step is done; in between, the other program waits for its turn.
// What the other program saw (notices it was told, what its boxes showed) it
// reports as "key=value" lines, which the test reads back after each turn.
//
//   // in the test's file: the other workstation's steps, one per turn
//   const bool hostRegistered = lmtest::RegisterOtherProgram("host", [](lmtest::Turns& t) {
//       ...open a screen...;  t.done();      // turn 1
//       ...type, click OK...; t.report("notices", n); t.done(); // turn 2
//       return 0;
//   });
//   // in the test
//   lmtest::OtherProgram host("host", {folder.path()});
//   ASSERT_TRUE(host.turn()); ... ASSERT_TRUE(host.turn()); EXPECT_EQ(host.seen("notices"), "0");
//   EXPECT_TRUE(host.end());

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace lmtest {

// The other program's side of the turns.
class Turns {
public:
    explicit Turns(QStringList arguments) : args(std::move(arguments)) {}
    const QStringList args; // what the test started it with

    // Waits for the test to give it its next turn; false once the test has
    // ended the run (or the test itself is gone): the routine then returns.
    bool next();
    // Tells the test `key` is `value` (the last value of a key stands).
    void report(const QString& key, const QVariant& value);
    // A fault the test fails on.
    void fail(const QString& what);
    // Ends the turn: the test goes on.
    void done();
};

using OtherMain = int (*)(Turns& turns);

// Registers at static initialisation; returns true so it can seed a constant.
bool RegisterOtherProgram(const char* name, OtherMain main);

// In the test executable's main: when it was started as an other program,
// runs that routine and returns its exit code; otherwise -1.
int RunOtherProgramIfAsked();

// The test's side: the other program, started on construction.
class OtherProgram {
public:
    OtherProgram(const char* name, const QStringList& arguments);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Gives the other program its next turn and waits, the test's own events
    // running, until it has done the step. False (and a test failure) when
    // it ended or did not answer; the faults it reported fail the test.
    bool turn();
    // What it reported (empty when nothing was).
    QString seen(const QString& key) const { return seen_.value(key); }
    // Ends its run; true once it has ended by itself with exit code 0.
    bool end();

private:
    void readLines();
    QProcess process_;
    QString name_;
    QByteArray pending_;
    QMap<QString, QString> seen_;
    int turnsDone_ = 0;
};

} // namespace lmtest
