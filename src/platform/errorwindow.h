#pragma once
#include "platform/errorkit.h"

namespace lm {

// The kit's error window, shown as a message box through the prompter: the
// error's number, text, source, module, procedure, line and call record, with
// Abort (leave the procedure), Retry (run the statement again) and Ignore (go
// on with the next statement).
ErrorAnswer ShowErrorWindow(const ErrorRecord& record);
QString ErrorWindowText(const ErrorRecord& record);

} // namespace lm
