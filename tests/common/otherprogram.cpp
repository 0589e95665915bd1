/*
 * Runs a named routine in a second copy of the test executable and steps it turn by turn over its
 * standard streams. The test writes "go" for each turn. The child's Turns::next reads it, the
 * routine does its step, writes "key=value" lines and ends the turn with "!done".
 * OtherProgram::readLines collects those lines as they arrive: it counts finished turns, fails the
 * test on "!failure=" lines and keeps the last value of each key. Closing the child's input makes
 * next return false, and end then waits for the routine to return.
 */
#include "otherprogram.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace lmtest {

namespace {

// The child learns which routine to run from this variable, which is set only in the environment
// of the process that OtherProgram starts.
const char* const kVariable = "LM_TEST_OTHER_PROGRAM";
// Each step of a slow machine is far quicker than this; only a program that
// hangs reaches it.
constexpr int kStepLimitMs = 120000;

// A function-local static, so registrations made from other files' static initialisers find the
// map already built, whatever order the files are initialised in.
std::map<std::string, OtherMain>& routines()
{
    static std::map<std::string, OtherMain> r;
    return r;
}

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl; // flushed: the test waits on it
}

} // namespace

bool Turns::next()
{
    std::string line;
    // False at end of input, when the test closed the channel or is gone, and also on any line
    // other than "go".
    return bool(std::getline(std::cin, line)) && line == "go";
}

void Turns::report(const QString& key, const QVariant& value)
{
    QString text = value.toString();
    // A value holding newlines would otherwise split into several lines, and the test would
    // misread the later ones.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    say(key + QLatin1Char('=') + text);
}

void Turns::fail(const QString& what)
{
    report(QStringLiteral("!failure"), what);
}

void Turns::done()
{
    say(QStringLiteral("!done"));
}

bool RegisterOtherProgram(const char* name, OtherMain main)
{
    routines()[name] = main;
    return true;
}

int RunOtherProgramIfAsked()
{
    if (!qEnvironmentVariableIsSet(kVariable))
        return -1;
    const auto it = routines().find(qEnvironmentVariable(kVariable).toStdString());
    if (it == routines().end()) {
        std::cerr << "no other program named " << qgetenv(kVariable).constData() << std::endl;
        // Exit code 2 marks a name that no routine was registered under.
        return 2;
    }
    // The first argument is the program's own path, so the routine sees only what the test passed.
    Turns turns(QCoreApplication::arguments().mid(1));
    return it->second(turns);
}

OtherProgram::OtherProgram(const char* name, const QStringList& arguments) : name_(QString::fromLatin1(name))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kVariable), name_);
    process_.setProcessEnvironment(env);
    // The child's error output goes straight to the test's own, so standard output carries only
    // the turn lines.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    process_.start(QCoreApplication::applicationFilePath(), arguments);
    EXPECT_TRUE(process_.waitForStarted(kStepLimitMs)) << name << ": " << process_.errorString().toStdString();
}

OtherProgram::~OtherProgram()
{
    if (process_.state() != QProcess::NotRunning) {
        // A child still waiting for a turn after a failed test would never exit by itself.
        process_.kill();
        process_.waitForFinished(kStepLimitMs);
    }
}

void OtherProgram::readLines()
{
    pending_ += process_.readAllStandardOutput();
    // An incomplete last line stays in pending_ until the rest arrives: "notic" then "es=0\n"
    // yields one line, "notices=0".
    for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        if (line == QLatin1String("!done"))
            ++turnsDone_;
        else if (line.startsWith(QLatin1String("!failure=")))
            ADD_FAILURE() << name_.toStdString() << ": " << line.mid(9).toStdString();
        else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0)
            seen_[line.left(eq)] = line.mid(eq + 1);
    }
}

bool OtherProgram::turn()
{
    const int before = turnsDone_;
    process_.write("go\n");
    // Comparing counts rather than flags means a "!done" read during the wait is never missed. The
    // wait also stops when the child exits, so a crash does not use up the whole limit.
    const bool finished = QTest::qWaitFor(
        [&] { return turnsDone_ > before || process_.state() == QProcess::NotRunning; }, kStepLimitMs);
    // Reads output that arrived just before the exit but was not yet handled when the wait
    // returned.
    readLines();
    if (turnsDone_ > before)
        return true;
    ADD_FAILURE() << name_.toStdString() << (finished ? " ended before its step was done" : " did not finish its step");
    return false;
}

bool OtherProgram::end()
{
    // End of input makes the child's next return false, which lets the routine return.
    process_.closeWriteChannel();
    const bool ended = QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, kStepLimitMs);
    readLines();
    EXPECT_TRUE(ended) << name_.toStdString() << " did not end";
    EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit) << name_.toStdString() << " crashed";
    EXPECT_EQ(process_.exitCode(), 0) << name_.toStdString();
    return ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

} // namespace lmtest
