// The module's own one-time upgrade task (the shared form's are in info_tasks.cpp).
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/errorkit.h"
#include "platform/files.h"

#include <QFile>

namespace lmbas {

void Task9()
{
    lm::ProcScope scope("LMBAS.BAS", "Task9");
    // Files an earlier error-trapping kit left in the data folder.
    for (const char* name : {"fsclient.ini", "fserror.log"}) {
        lm::Trap([&] {
            const QString path = lm::ResolveFileCI(DataPath, QString::fromLatin1(name));
            if (FileExists(path))
                QFile::remove(path);
        });
    }
}

} // namespace lmbas
