#include "core/activecompany.h"

#include "core/info.h"
#include "platform/basic.h"
#include "platform/formopening.h"
#include "platform/db/boundwidgets.h"

namespace core {

namespace {

bool g_owedBack = false;

} // namespace

QString ActiveCompanyText() { return lm::Form<frmInfo>()->txtDlrNum->text(); }

int ActiveCompanyId() { return int(lm::Val(ActiveCompanyText())); }

frmInfo* SharedForm()
{
    // Not while its own Load runs: what it tells of the company as it
    // loads reads it once it is there.
    if (!lm::IsLoaded<frmInfo>() && (!g_owedBack || lm::LoadingForms().contains(QLatin1String("frmInfo"))))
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
