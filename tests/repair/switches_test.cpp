// The repair program started from a terminal with no display: a switch it
// does not know is told, and the program ends with an error, starting nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

TEST(RepairSwitches, AnUnknownSwitchWithoutADisplayIsToldAndFails)
{
    // Without LM_TEST_BUILD_DIR set, the path is just "/repair" and the check below fails and
    // prints it.
    const QString exe = qEnvironmentVariable("LM_TEST_BUILD_DIR") + QStringLiteral("/repair");
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing QT_QPA_PLATFORM as well keeps the program from being told to use any display
    // platform at all.
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(display));
    // Both folders point inside the empty temporary folder, so the last check proves the refused
    // start created neither.
    env.insert(QStringLiteral("LOTMARK_CONFIG_DIR"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("LOTMARK_DATA"), dir.filePath(QStringLiteral("data")));
    for (const char* option : {"-X", "--fix"}) {
        SCOPED_TRACE(option);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(exe, {QString::fromLatin1(option)});
        // A start that hung past 30 seconds fails here instead of blocking the suite.
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
        // A normal exit with code 1 separates a refusal from a crash.
        EXPECT_EQ(program.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("Unknown option"))) << err.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
