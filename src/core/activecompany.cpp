#include "core/activecompany.h"

#include "core/info.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"

namespace core {

QString ActiveCompanyText() { return lm::Form<frmInfo>()->txtDlrNum->text(); }

int ActiveCompanyId() { return int(lm::Val(ActiveCompanyText())); }

} // namespace core
