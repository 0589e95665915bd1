/*
 * Starts outside programs detached through QProcess, or, in the fake, records each start and
 * answers its preset result; launcher() gives the launcher installed with setLauncher, else the
 * real one.
 */
#include "platform/launcher.h"
#include "platform/service.h"

#include <QProcess>

namespace lm {

bool ProcessLauncher::start(const QString& program, const QStringList& args, const QString& workDir)
{
    // A blank or all-space program name is refused before any process is set up.
    if (program.trimmed().isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    // With no folder given, the program starts in this process's current folder.
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    return process.startDetached();
}

bool RecordingLauncher::start(const QString& program, const QStringList& args, const QString& workDir)
{
    starts_.append({program, args, workDir});
    return result_;
}

Launcher& launcher()
{
    return installedOr<Launcher, ProcessLauncher>();
}

void setLauncher(Launcher* l)
{
    installService(l);
}

} // namespace lm
