// The file test and the end of the program the core routines need; closing
// the screens is in lmbas_unload.cpp, with the screens.
#include "core/lmbas.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

namespace lmbas {

namespace {

[[noreturn]] void exitNow()
{
    std::exit(0);
}

void (*g_endHandler)() = nullptr;

} // namespace

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo exact(path);
    if (exact.isFile())
        return true;
    // Callers mix the case of file names; the name is looked up without it.
    const QFileInfo info(path);
    const QDir dir = info.dir();
    if (!dir.exists())
        return false;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void SetEndProgramHandler(void (*handler)())
{
    g_endHandler = handler;
}

void EndProgram()
{
    if (g_endHandler)
        g_endHandler();
    exitNow();
}

} // namespace lmbas
