#pragma once
#include "platform/errorkit.h"

namespace lm {

// The kit's error window: the error's number, text, module, procedure, line
// and call record, with the choice to run the statement again, go on with the
// next one, or leave the procedure. Modal.
ErrorAnswer ShowErrorWindow(const ErrorRecord& record);

} // namespace lm
