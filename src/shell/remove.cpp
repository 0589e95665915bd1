/*
 * Shows a status label and a progress bar, and once the dialog is first shown asks for a typed
 * confirmation. On "YES" it runs the sample-data removal, and a callback reports each step on the
 * label and the bar. A damaged database goes to the damage policy. Any other failure gets a
 * message listing the places that failed and their errors. Success shows a completion line and
 * sets the general place screen to 0, and usage is logged on opening and on unload.
 */
#include "shell/remove.h"

#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "shell/sampleremoval.h"
#include "platform/db/damagetold.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "shell/shareddata.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using namespace lmbas;

frmRemove::frmRemove()
{
    setObjectName(QStringLiteral("frmRemove"));
    setWindowTitle(QStringLiteral("Removing Sample Data..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    LM_NEW(labStatus, this)->setMinimumWidth(360);
    LM_NEW(panStatus, this)->setRange(0, 100);
    lm::VBox(this, {labStatus, panStatus});
    lm::Skip([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmRemove")); });
}

void frmRemove::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_activated keeps Form_Activate to the first show; the zero-delay timer runs it only after
    // control returns to the event loop, once the show has finished.
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
    }
}

void frmRemove::Form_Activate()
{
    const QString answer = lm::InputBox(
        QStringLiteral("To remove all of the Lotmark sample data type 'YES' to confirm the action."),
        QStringLiteral("Confirmation"));
    if (answer.toUpper() == QLatin1String("YES"))
        Remove_It();
    // The dialog unloads whatever the answer and whether or not the removal went through.
    lm::Unload(this);
}

bool frmRemove::Remove_It()
{
    lm::ProcScope scope("REMOVE.FRM", "Remove_It");
    // Other forms are closed first; this one is kept, named by its object name.
    lm::Skip([this] { CloseAllForms(objectName()); });
    const maint::RemovalResult result =
        maint::RemoveSampleData(MainDBPath, SysDBPath, [this](const maint::SampleStep& step) {
            labStatus->setText(QString::fromLatin1(step.status));
            labStatus->repaint();
            panStatus->setValue(step.progress);
            // Each step pauses one second, so its status stays readable.
            Pause_Secs(1, 0);
        });
    if (result.damaged) {
        // The errors are joined by "\r", so "a" and "b" become "a\rb".
        lm::DamageToldByPolicy(lm::RuntimeError(lm::dbErrDamaged, result.errors.join(QStringLiteral("\r"))));
        return false;
    }
    if (!result.ok()) {
        // The flag stays, so the menu offers the removal again.
        lm::MsgBox(QStringLiteral("The sample data could not be removed from ") + result.failed.join(QStringLiteral(", "))
                       + QStringLiteral("; nothing was changed there.") + QStringLiteral("\r\r")
                       + result.errors.join(QStringLiteral("\r")) + QStringLiteral("\r\r")
                       + QStringLiteral("Make sure no other user is working in LOTMARK and try again."),
                   lm::vbExclamation, QStringLiteral("Remove Sample Data"));
        return false;
    }
    labStatus->setText(QStringLiteral("Operation Complete!"));
    labStatus->repaint();
    Pause_Secs(1, 0);
    bool cleared = false;
    // cleared turns true only once SetGeneralPlaceScreen has returned, so the result is false when
    // that call does not complete.
    lm::Trap([&cleared] {
        shell::SetGeneralPlaceScreen(0);
        cleared = true;
    });
    return cleared;
}

void frmRemove::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmRemove")); });
}
