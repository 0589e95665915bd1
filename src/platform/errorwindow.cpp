/*
 * Builds the run-time error text from an ErrorRecord and shows it as an Abort/Retry/Ignore box
 * through the prompter's MsgBox, then turns the button pressed into an ErrorAnswer.
 */
#include "platform/errorwindow.h"

#include "platform/prompter.h"

namespace lm {

QString ErrorWindowText(const ErrorRecord& r)
{
    QString text = QStringLiteral("Run-time error %1: %2").arg(r.number).arg(r.description);
    // The three-argument arg fills %1 to %3 in one pass, so a "%" inside a source or module name
    // is not read as a placeholder; the line number then fills %4.
    text += QStringLiteral("\r\n\r\nSource: %1\r\nModule: %2\r\nProcedure: %3\r\nLine Number: %4")
                .arg(r.source, r.module, r.procedure)
                .arg(r.lineNumber);
    if (!r.callStack.isEmpty())
        text += QStringLiteral("\r\n\r\nCall Stack:\r\n") + r.callStack.join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n\r\nAbort leaves the procedure, Retry runs the statement again, "
                           "Ignore goes on with the next statement.");
    return text;
}

ErrorAnswer ShowErrorWindow(const ErrorRecord& record)
{
    // Through the prompter, so tests answer it like any other box.
    const int answer = MsgBox(ErrorWindowText(record), vbAbortRetryIgnore | vbCritical | vbDefaultButton1,
                              QStringLiteral("Run-time Error"));
    // Retry maps to Retry and Ignore to Next; Abort, or any other answer the prompter gives, falls
    // through to Leave.
    if (answer == vbRetry)
        return ErrorAnswer::Retry;
    if (answer == vbIgnore)
        return ErrorAnswer::Next;
    return ErrorAnswer::Leave;
}

} // namespace lm
