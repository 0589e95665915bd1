// The program's answer to a trapped error, and the mailing of the error log.
#include "core/activecompany.h"
#include "core/dbcheck.h"
#include "core/folders.h"
#include "core/hooks.h"
#include "core/lmbas.h"

#include "platform/basic.h"
#include "platform/db/dberror.h"
#include "platform/db/shutfiles.h"
#include "platform/errorkit.h"
#include "platform/formopening.h"
#include "platform/forms.h"
#include "platform/mailer.h"
#include "platform/prompter.h"
#include "platform/scratchfiles.h"
#include "platform/settings.h"
#include "platform/trappedevents.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWindow>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace lmbas {

namespace {

bool g_hadMemoryError = false;
bool g_repairDeclined = false;
bool g_askingRepair = false;
int g_programSteps = 0;
// Steps whose skipped statements pass the damage over (screens being closed
// on a damaged database, whose skipping is part of the answer already given,
// and the program's own way back): the deliveries under way as each began.
std::vector<int> g_passingDamageOver;
// Questions asked of actions so far, and whether one is waiting for a
// painting's loops to end.
int g_questions = 0;
bool g_askLater = false;

// A step of the program's own (or one outside any event), not an action of
// the user's; the question's own box runs the user's events.
bool isProgramsOwnStep()
{
    return (lm::Deliveries() == 0 || g_programSteps > 0) && !g_askingRepair;
}

int trackingMode()
{
    return lm::CInt(lm::Val(lm::GetSetting(AppName, QStringLiteral("Options"), QStringLiteral("Error Tracking"),
                                           QStringLiteral("1"))));
}

// A failed write is logged even when the kit's log is off, and told.
int tellFailedWrite(const lm::RuntimeError& error, int mode)
{
    if (mode == 2)
        return 0; // the kit logs it and its window shows it
    if (!lm::errorKitOptions().logging)
        LogAnyway(error);
    lm::MsgBox(QStringLiteral("The last change could not be saved!") + QStringLiteral("\r\r") + QStringLiteral("Error ")
                   + QString::number(error.number()) + QStringLiteral(": ") + error.description(),
               lm::vbExclamation, QStringLiteral("Database Error"));
    return 2;
}

} // namespace

bool IsFailedWrite(const lm::RuntimeError& error)
{
    // Only the data layer's errors; these numbers are a change that did not
    // reach the file.
    const auto* dbError = dynamic_cast<const lm::DbError*>(&error);
    if (!dbError)
        return false;
    switch (error.number()) {
    case lm::dbErrNoCurrentUpdate:
    case lm::dbErrDuplicateKey:
    case lm::dbErrReadOnly:
    case lm::dbErrRequired:
    case lm::dbErrConversion:
        return true;
    case lm::dbErrInUse:
        // A file held by another program stops a save only when a write met
        // it; a compaction or an open that is refused saved nothing.
        return dbError->duringWrite();
    default:
        return false;
    }
}

namespace {

// The frame, the link and the shared form are no screen the user opened:
// they answer for their own loading. The main menu comes back by itself.
bool programsOwn(const QString& name)
{
    return name == QLatin1String("mdiLM") || name == QLatin1String("frmTcp") || name == QLatin1String("frmInfo")
        || name == QLatin1String("frmMain");
}

int askRepair()
{
    const QScopedValueRollback<bool> asking(g_askingRepair, true);
    return lm::MsgBox(QStringLiteral("The system has detected a potential problem with one of your databases.  "
                                     "Would you like to attempt to repair it now?"),
                      lm::vbQuestion | lm::vbYesNo, QStringLiteral("Repair Database?"));
}

void unloadQuietly(QWidget* form)
{
    // A screen closed on a damaged database saves nothing and reads nothing
    // more as it goes; its own unload meeting the damage, or refusing,
    // neither keeps it nor the others open.
    const lm::ShutFiles shut;
    const DamagePassedOver unloading;
    try {
        if (lm::IsLoaded(form))
            lm::Unload(form);
    } catch (const lm::HandlerEnded&) {
    } catch (const std::exception&) {
    }
    if (lm::IsLoaded(form))
        lm::DropForm(form);
}

// The objects of a screen an event can be delivered to.
QSet<const QObject*> partsOf(QWidget* form)
{
    QSet<const QObject*> parts{form};
    if (QWindow* handle = form->windowHandle())
        parts.insert(handle);
    for (QObject* child : form->findChildren<QObject*>())
        parts.insert(child);
    return parts;
}

} // namespace

bool OfferRepair()
{
    ReturnCode = 3049;
    // While the question is up its box runs the events of the windows
    // beneath it; one that meets the damage again (a list or a combo that
    // reads its rows as it lays them out, a timer) is answered by the
    // question already asked. Asking again would stack a second box over the
    // first, and a Yes to it would open the repair screen with the first box
    // still waiting under it.
    if (g_askingRepair)
        throw lm::HandlerEnded{};
    if (askRepair() == lm::vbNo) {
        g_repairDeclined = true;
        return false;
    }
    CloseAllForms(QString());
    core::Call(core::hooks().ShowRepairScreen);
    return true;
}

namespace {

// The question and what its answer does, for the deliveries from `start`
// on (ended whatever the answer), begun at loop `level`, and the screens
// they were opening.
[[noreturn]] void endOnDamage(const lm::RuntimeError& error, int start, int level, const QList<QPointer<QWidget>>& opening)
{
    ReturnCode = 3049;
    ++g_questions;
    const int answer = askRepair();
    lm::BeginAftermath(level);
    if (answer == lm::vbNo) {
        g_repairDeclined = true;
        // The screens open before the action stay as they were; one it was
        // opening is never shown.
        for (qsizetype i = opening.size() - 1; i >= 0; --i)
            if (opening[i])
                unloadQuietly(opening[i]);
        // The kit's own window still follows a No where the user asked for
        // it; whatever is chosen there, the action is over.
        if (lm::errorKitOptions().windowAllowed)
            lm::KitAnswer(error);
        lm::RunAtLoopLevel(level, [] { core::Call(core::hooks().MenuBack); });
    } else {
        // Yes: every screen but the frame, the link and the active one
        // closes, and a screen the action was opening even when it is the
        // active one. A handler of a closed screen goes no further, one
        // waiting on a modal screen it opened included.
        std::vector<std::pair<QPointer<QWidget>, QSet<const QObject*>>> before;
        for (QWidget* form : lm::LoadedForms())
            before.emplace_back(form, partsOf(form));
        const QList<QWidget*> forms = lm::LoadedForms();
        QWidget* active = lm::ActiveForm();
        for (QWidget* form : forms) {
            const QString name = form->objectName();
            if (form == active || name == QLatin1String("mdiLM") || name == QLatin1String("frmTcp"))
                continue;
            if (name == QLatin1String("frmInfo"))
                core::SharedFormClosedForRepair();
            unloadQuietly(form);
        }
        for (qsizetype i = opening.size() - 1; i >= 0; --i)
            if (opening[i])
                unloadQuietly(opening[i]);
        for (const auto& [form, parts] : before) {
            if (form && lm::IsLoaded(form))
                continue;
            for (int d = 0; d < start; ++d)
                if (parts.contains(lm::DeliveryReceiver(d)))
                    lm::EndDelivery(d);
        }
        // Once the action's handlers are over, at the loop it began in.
        lm::RunAtLoopLevel(level, [] { core::Call(core::hooks().ShowRepairScreen); });
    }
    for (int d = start; d < lm::Deliveries(); ++d)
        lm::EndDelivery(d);
    throw lm::HandlerEnded{};
}

[[noreturn]] void EndActionOnDamage(const lm::RuntimeError& error)
{
    const int start = lm::ActionStart();
    // The screens the action was opening, taken before the question: its
    // box takes the activation away and gives it back.
    QList<QPointer<QWidget>> opening;
    for (QWidget* form : lm::FormsLoadedAfter(lm::DeliveryLoadsBefore(start)) + lm::OpeningForms())
        if (!programsOwn(form->objectName()) && !opening.contains(form))
            opening << form;
    endOnDamage(error, start, lm::DeliveryLoopLevel(start), opening);
}

// Damage met while a window paints or lays itself out: that is no action of
// the user's, and a box cannot be put up in the middle of a painting. The
// painting ends quietly and the question is the program's own step, once the
// painting's loops are over, unless one was asked meanwhile; it ends no
// handler of the screens it keeps, and opens none: Yes keeps the screen the
// user is in, as it keeps the active screen of an action.
[[noreturn]] void AskAfterPainting(const lm::RuntimeError& error, int level)
{
    if (!g_askLater) {
        g_askLater = true;
        const int asked = g_questions;
        lm::RunAtLoopLevel(level, [error, level, asked] {
            g_askLater = false;
            if (asked != g_questions || lm::InAftermath())
                return;
            try {
                core::Call(core::hooks().EndWhenStillDamaged);
                endOnDamage(error, lm::Deliveries(), level, {});
            } catch (const lm::HandlerEnded&) {
            }
        });
    }
    throw lm::HandlerEnded{};
}

} // namespace

bool RepairDeclined()
{
    return g_repairDeclined;
}

void SetRepairDeclined(bool declined)
{
    g_repairDeclined = declined;
}

DamagePassedOver::DamagePassedOver()
{
    g_passingDamageOver.push_back(lm::Deliveries());
}

DamagePassedOver::~DamagePassedOver()
{
    g_passingDamageOver.pop_back();
}

ProgramStep::ProgramStep()
{
    ++g_programSteps;
}

ProgramStep::~ProgramStep()
{
    --g_programSteps;
}

int Error_Policy(const lm::RuntimeError& error)
{
    switch (error.number()) {
    case lm::dbErrCancelled:
        // The form that refused the move has told why.
        return 2;
    case lm::dbErrChangedElsewhere:
        // Nothing was lost to a fault: the user is told what to do, not shown an error.
        lm::MsgBox(error.description(), lm::vbExclamation, QStringLiteral("Record Changed"));
        return 2;
    case lm::dbErrDeletedElsewhere:
        lm::MsgBox(error.description(), lm::vbExclamation, QStringLiteral("Record Deleted"));
        return 2;
    case 7:
        CloseAllForms(QString());
        ++MemErrCount;
        if (!g_hadMemoryError) {
            g_hadMemoryError = true;
            return 1;
        }
        lm::MsgBox(QStringLiteral("Could not process last request due to low memory resources.") + QStringLiteral("\r\r")
                       + QStringLiteral("Unloading any unnecessary applications and try again!"),
                   lm::vbExclamation, QStringLiteral("Low Memory Resources"));
        return 2;
    case 3044:
        if (lm::MsgBox(NetworkErrorText(), lm::vbQuestion | lm::vbYesNo, QStringLiteral("Network Error")) == lm::vbYes) {
            core::Call(core::hooks().ShowNetworkSetup);
            return 2;
        }
        EndProgram();
    case 3049:
        // Offering a repair that cannot run would close every screen for
        // nothing: without a repair screen the kit handles the error.
        if (!core::hooks().ShowRepairScreen)
            return 0;
    {
        // A step of the program's own, or one outside any event, is
        // answered as that step; an action of the user's ends here.
        const bool ownStep = isProgramsOwnStep();
        // One question an action: whatever meets the damage again once it
        // has been asked about (the question's box running the events
        // beneath it, a screen closing on it, a handler of a screen the
        // action closed, the activations given back as the boxes close)
        // ends quietly, the answer given standing for it.
        if (!ownStep && (g_askingRepair || lm::InAftermath() || lm::HandlerWasEnded())) {
            ReturnCode = 3049;
            throw lm::HandlerEnded{};
        }
        int paintingLevel = 0;
        const QObject* painted = nullptr;
        if (!ownStep && lm::MetInPaintingOrLayout(&paintingLevel, &painted)) {
            // A screen still opening paints as part of its showing.
            const QList<QWidget*> opening = lm::OpeningForms();
            if (std::none_of(opening.begin(), opening.end(),
                             [&](QWidget* w) { return w == painted || w->windowHandle() == painted; }))
                AskAfterPainting(error, paintingLevel);
        }
        // A file the repair has already had and could not mend is not
        // offered to it again, and nothing goes on on it.
        core::Call(core::hooks().EndWhenStillDamaged);
        if (ownStep) {
            OfferRepair();
            return 0;
        }
        EndActionOnDamage(error);
    }
    default:
        break;
    }
    // A save the user closes a screen with is left at its first error,
    // whatever the tracking mode: the screen stays with what was typed, and
    // the user hears once why, rather than the screen closing as if saved.
    if (lm::InClosingSave()) {
        if (!lm::errorKitOptions().logging)
            LogAnyway(error);
        const QString words = lm::ClosingSaveFailed(error);
        if (!words.isEmpty())
            lm::MsgBox(words, lm::vbExclamation, QStringLiteral("Changes Not Saved"));
        return 3;
    }
    const int mode = trackingMode();
    if (IsFailedWrite(error))
        return tellFailedWrite(error, mode);
    return mode == 2 ? 0 : 2;
}

namespace {

// A statement a screen runs with its errors skipped may meet the damage in
// the middle of the user's action: it is asked about as any other, once,
// rather than passed over to read or write on. The program's own steps skip
// it as they always did; they meet it again where they ask.
void checkSkipped(const lm::RuntimeError& error)
{
    if (error.number() != 3049 || !core::hooks().ShowRepairScreen)
        return;
    const bool passedOver = !g_passingDamageOver.empty() && lm::ActionStart() < g_passingDamageOver.back();
    if (isProgramsOwnStep() || passedOver || g_askingRepair || lm::InAftermath() || lm::HandlerWasEnded())
        return;
    lm::HandleError(error);
}

} // namespace

void InstallErrorPolicy()
{
    lm::setSkippedErrorCheck(checkSkipped);
    lm::setErrorPolicy([](const lm::RuntimeError& error) {
        switch (Error_Policy(error)) {
        case 1:
            return lm::ErrorAnswer::Retry;
        case 2:
            return lm::ErrorAnswer::Next;
        case 0:
            return lm::KitAnswer(error);
        default:
            return lm::ErrorAnswer::Leave;
        }
    });
}

QString SupportMailbox()
{
    return QStringLiteral("support@lotmark.example");
}

void Mail_ErrorLog(const QString& note, int& sent, const QString& companyName)
{
    sent = 0;
    lm::Skip([&] {
        if (lm::MsgBox(QStringLiteral("To use this feature you must have Email access on this PC.  If you use AOL "
                                      "(America On Line), you must log on to your service before proceeding!")
                           + QStringLiteral("\r\r") + QStringLiteral("Click 'Yes' to proceed or 'No' to cancel ..."),
                       lm::vbInformation | lm::vbYesNo, QStringLiteral("Email Instructions"))
            != lm::vbYes)
            return;
        lm::MailMessage mail;
        mail.subject = QStringLiteral("Remote Error Report From ") + companyName;
        mail.body = note;
        mail.to = SupportMailbox();
        // The program's own log only: a link planted under its name would
        // send whatever it points at.
        if (!lm::IsLink(lm::errorLog().path()))
            mail.attachment = lm::errorLog().path();
        mail.attachmentName = QStringLiteral("fserror.log");
        const lm::MailResult result = lm::mailer().send(mail);
        if (result.sent && !result.savedTo.isEmpty()) {
            // No mail program took it: the user sends the file written.
            lm::MsgBox(QStringLiteral("No e-mail program could take the message; it was written to ") + result.savedTo
                           + QStringLiteral("\r\r") + QStringLiteral("Send that file to ") + mail.to
                           + QStringLiteral(" from any e-mail program."),
                       lm::vbInformation, QStringLiteral("Email Notification"));
            sent = -1;
        } else if (result.sent) {
            lm::MsgBox(QStringLiteral("The message was successfully placed in you email out box!"), lm::vbInformation,
                       QStringLiteral("Email Notification"));
            sent = -1;
        } else {
            lm::MsgBox(QStringLiteral("Unable to send email at this time! Check email configuration and try again!"),
                       lm::vbExclamation, QStringLiteral("Email Notification"));
        }
    });
}

} // namespace lmbas
