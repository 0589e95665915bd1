#include "core/activecompany.h"

#include "core/info.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"

namespace core {

namespace {

bool g_owedBack = false;

} // namespace

QString ActiveCompanyText() { return lm::Form<frmInfo>()->txtDlrNum->text(); }

int ActiveCompanyId() { return int(lm::Val(ActiveCompanyText())); }

frmInfo* SharedForm()
{
    if (!lm::IsLoaded<frmInfo>() && !g_owedBack)
        return nullptr;
    return lm::Form<frmInfo>(); // a load that fails raises, and is owed still
}

void SharedFormClosedForRepair()
{
    g_owedBack = true;
}

void SharedFormSettled()
{
    g_owedBack = false;
}

} // namespace core
