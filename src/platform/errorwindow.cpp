#include "platform/errorwindow.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lm {

ErrorAnswer ShowErrorWindow(const ErrorRecord& r)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return ErrorAnswer::Leave; // no screen to ask on

    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("frmErrorWindow"));
    dlg.setWindowTitle(QStringLiteral("Run-time Error"));
    auto* layout = new QVBoxLayout(&dlg);
    auto* head = new QLabel(QStringLiteral("Error %1: %2").arg(r.number).arg(r.description.toHtmlEscaped()), &dlg);
    head->setWordWrap(true);
    layout->addWidget(head);
    auto* details = new QPlainTextEdit(&dlg);
    details->setReadOnly(true);
    details->setPlainText(QStringLiteral("Source: %1\nModule: %2\nProcedure: %3\nLine Number: %4\n\nCall Stack:\n%5")
                              .arg(r.source, r.module, r.procedure)
                              .arg(r.lineNumber)
                              .arg(r.callStack.join(u'\n')));
    layout->addWidget(details);
    auto* buttons = new QDialogButtonBox(&dlg);
    auto* retry = buttons->addButton(QStringLiteral("&Retry"), QDialogButtonBox::ActionRole);
    auto* next = buttons->addButton(QStringLiteral("&Next Statement"), QDialogButtonBox::ActionRole);
    auto* leave = buttons->addButton(QStringLiteral("&Exit Procedure"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    ErrorAnswer answer = ErrorAnswer::Leave;
    QObject::connect(retry, &QPushButton::clicked, &dlg, [&] { answer = ErrorAnswer::Retry; dlg.accept(); });
    QObject::connect(next, &QPushButton::clicked, &dlg, [&] { answer = ErrorAnswer::Next; dlg.accept(); });
    QObject::connect(leave, &QPushButton::clicked, &dlg, [&] { answer = ErrorAnswer::Leave; dlg.reject(); });
    leave->setDefault(true);
    dlg.exec();
    return answer;
}

} // namespace lm
