// The few form helpers the core routines need: file test, closing screens
// and ending the program.
#include "core/lmbas.h"

#include "platform/forms.h"

#include <QCoreApplication>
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

void CloseAllForms(const QString& keep)
{
    QWidget* active = lm::ActiveForm();
    const QList<QWidget*> forms = lm::LoadedForms();
    for (QWidget* form : forms) {
        if (!form || form == active)
            continue;
        const QString name = form->objectName();
        if (name == QLatin1String("mdiLM") || name == QLatin1String("frmTcp") || (!keep.isEmpty() && name == keep))
            continue;
        lm::Unload(form);
    }
}

void UnloadAllForms(const QString& keep)
{
    const QList<QWidget*> forms = lm::LoadedForms();
    for (QWidget* form : forms) {
        if (form && form->objectName() != keep)
            lm::Unload(form);
    }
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
