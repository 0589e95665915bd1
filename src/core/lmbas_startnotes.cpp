// What the start tells of its own files: an entry in the error log, which
// the kit may not keep yet, and a message. Shared by the main program and
// the repair program.
#include "core/folders.h"
#include "core/lmbas.h"

#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"

namespace lmbas {

void LogAnyway(const lm::RuntimeError& error)
{
    lm::ErrorLog log(lm::errorLog().path().isEmpty() ? OwnDataFolder() + QStringLiteral("/Fserror.log")
                                                     : lm::errorLog().path());
    log.append(lm::MakeRecord(error));
}

void TellDamagedSettings(const QString& app)
{
    for (const lm::DamagedSettingsFile& file : lm::TakeDamagedSettingsFiles(app)) {
        const QString text = lm::DamagedSettingsText(file);
        // 75: the file could not be read as it should.
        LogAnyway(lm::RuntimeError(75, text, app));
        lm::MsgBox(text, lm::vbExclamation, QStringLiteral("Settings"));
    }
}

} // namespace lmbas
