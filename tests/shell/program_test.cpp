// The programs as a user starts them from a shell: --help and --version
// print and end, and write nothing, also where there is no display at all
// (a terminal on a server, an ssh session).

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The environment of a terminal with no display, settings and data in `dir`.
QProcessEnvironment withoutADisplay(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(display));
    env.insert(QStringLiteral("LOTMARK_CONFIG_DIR"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("LOTMARK_DATA"), dir.filePath(QStringLiteral("data")));
    return env;
}

} // namespace

TEST(ProgramSwitches, HelpAndVersionPrintAndEndWithoutStarting)
{
    for (const char* name : {"Lotmark", "repair", "LMServer"}) {
        SCOPED_TRACE(name);
        const QString exe = qEnvironmentVariable("LM_TEST_BUILD_DIR") + QLatin1Char('/') + QString::fromLatin1(name);
        ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
        QTemporaryDir dir;
        const QProcessEnvironment env = withoutADisplay(dir);
        for (const char* option : {"--help", "--version"}) {
            QProcess program;
            program.setProcessEnvironment(env);
            program.start(exe, {QString::fromLatin1(option)});
            ASSERT_TRUE(program.waitForFinished(30000)) << option;
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << option;
            EXPECT_EQ(program.exitCode(), 0) << option << program.readAllStandardError().toStdString();
            const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
            if (QByteArray(option) == "--help") {
                EXPECT_TRUE(out.contains(QStringLiteral("--version"))) << out.toStdString();
                if (QByteArray(name) == "Lotmark") {
                    EXPECT_TRUE(out.contains(QStringLiteral("-N"))) << out.toStdString();
                    // The ranges the port switch and the connection dialog take, so a port that would be
                    // dropped or clamped is never chosen for the server.
                    const QString flat = out.simplified();
                    // And when a stored switch takes effect: not for the link this start has chosen.
                    for (const char* range : {"1001 to 9999", "1000 to 3000 only", "keep the server's port within 1000 to 3000",
                                              "take effect at the next start, or at a Retry of the \"Connection Error\" dialog"})
                        EXPECT_TRUE(flat.contains(QLatin1String(range))) << range << "\n" << out.toStdString();
                }
            } else {
                EXPECT_TRUE(out.startsWith(QString::fromLatin1(name) + QLatin1Char(' '))) << out.toStdString();
            }
        }
        // Nothing was started: no data folder, no settings.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

// Where there is no display, a switch the program does not know is told and
// ends the program with an error, as it does on a desktop.
TEST(ProgramSwitches, AnUnknownSwitchWithoutADisplayIsToldAndFails)
{
    const QString exe = qEnvironmentVariable("LM_TEST_BUILD_DIR") + QStringLiteral("/Lotmark");
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    QTemporaryDir dir;
    const QProcessEnvironment env = withoutADisplay(dir);
    for (const QStringList& arguments : {QStringList{"-X"}, QStringList{"/N", "-X"}, QStringList{"-P"}}) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(exe, arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(program.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(arguments.last() == u"-P" ? QStringLiteral("Missing value") : QStringLiteral("Unknown option")))
            << err.toStdString();
    }
    // Nothing was started: no data folder, no settings.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
