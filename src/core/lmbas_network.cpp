// The start's check that the data folder and its main database are reached
// (whether the databases are whole is the start-up form's next step): it may
// close every screen and end the program, so it sits with the screens, apart
// from the data-folder helpers of lmbas_datapath.cpp.
#include "core/folders.h"
#include "core/hooks.h"
#include "core/lmbas.h"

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
}

} // namespace lmbas
