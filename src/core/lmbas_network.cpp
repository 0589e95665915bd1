// The start's check that the data folder is reached and its main database
// whole: it may close every screen and end the program, so it sits with the
// screens, apart from the data-folder helpers of lmbas_datapath.cpp.
#include "core/folders.h"
#include "core/hooks.h"
#include "core/lmbas.h"

#include "platform/db/dberror.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"

namespace lmbas {

void CheckNetworkConnection()
{
    lm::ProcScope scope("LMBAS.BAS", "CheckNetworkConnection");
    // The mapping is tried every time, also when the database is found, and
    // first, so the database is looked for through a drive it has just
    // mapped. The question comes back for as long as the database is
    // missing, whether the mapping worked or not: the start never goes on
    // (nor makes a file) without it.
    for (;;) {
        Try_AutoMap();
        if (!DataPath.isEmpty() && FileExists(DataPath + QStringLiteral("/lotmark.mdb")))
            break;
        if (lm::MsgBox(NetworkErrorText(), lm::vbQuestion | lm::vbYesNo, QStringLiteral("Network Error")) != lm::vbYes) {
            CloseAllForms(QString());
            EndProgram();
        }
        core::Call(core::hooks().ShowNetworkSetup);
        GetApp_Settings();
    }
    if (!MainDatabaseDamaged(DataPath))
        return;
    // The error policy offers the repair; a start on a damaged main database
    // would only show an empty main menu, so the program ends unless the
    // database is whole afterwards.
    lm::Trap([] {
        lm::Raise(lm::dbErrDamaged,
                  QStringLiteral("The database '%1' is damaged or no database.").arg(DataPath + QStringLiteral("/lotmark.mdb")),
                  QStringLiteral("Lotmark"));
    });
    if (MainDatabaseDamaged(DataPath)) {
        CloseAllForms(QString());
        EndProgram();
    }
}

} // namespace lmbas
