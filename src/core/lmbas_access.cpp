// Current user and access rights.
#include "core/lmbas.h"
#include "core/owneraccess.h"

#include "platform/db/boundcontrol.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"

#include <QWidget>
#include <array>

namespace lmbas {

namespace {

// Shared by Chk_Access and No_AccessMsg, so both denial paths show the same wording.
const QString kAccessDenied = QStringLiteral(
    "Access To This Feature Is Not Available With Your Password!  "
    "If You Need Access To This Feature Talk To Your Systems Administrator.");

} // namespace

// Each of the first fifteen characters of `rights` becomes one flag, in the order of the `fields`
// table below. For example, "110000000000001" sets Backup, Billing and HideCost to 1 and every
// other flag to 0.
void Set_AccessRights(const QString& rights, const QString& userName, const QString& userID)
{
    lm::ProcScope scope("LMBAS.BAS", "Set_AccessRights");
    // A position that is missing or holds no digit is a conversion error: the
    // policy decides, and a skipped position grants nothing.
    std::array<int, 15> flag{};
    for (int i = 0; i < 15; ++i) {
        for (;;) {
            const QChar c = i < rights.size() ? rights.at(i) : QChar();
            // The ASCII check keeps each flag between 0 and 9; other Unicode digits count as bad
            // positions.
            if (c.isDigit() && c.unicode() < 128) {
                flag[i] = c.digitValue();
                break;
            }
            const lm::ErrorAnswer answer =
                lm::HandleError(lm::RuntimeError(13, lm::DescriptionOf(13), QStringLiteral("Lotmark")));
            if (answer == lm::ErrorAnswer::Retry)
                continue;
            // Leave returns before CurrentUser is touched, so the previous user's rights stay in
            // force.
            if (answer == lm::ErrorAnswer::Leave)
                return;
            break;
        }
    }

    UserAccess& u = CurrentUser;
    // These are cleared first so an OWNER or DEVELOPER mark cannot carry over to the next user.
    u.IsDeveloper = 0;
    u.IsOwner = 0;
    int* fields[15] = {&u.Backup,     &u.Billing,        &u.CreditBureau,  &u.DealRecords, &u.Inventory,
                       &u.MarkDeliveries, &u.Wholesale,  &u.Reminders,     &u.Reports,     &u.SystemData,
                       &u.Preferences, &u.VehicleHistory, &u.WindowStickers, &u.InHouse,    &u.HideCost};
    for (int i = 0; i < 15; ++i)
        *fields[i] = flag[i];
    u.UserName = userName;
    u.UserID = userID;
    if (userName == QLatin1String("OWNER"))
        u.IsOwner = -1;
    // DEVELOPER counts as owner too, so Chk_OwnerAccess passes it.
    if (userName == QLatin1String("DEVELOPER")) {
        u.IsDeveloper = -1;
        u.IsOwner = -1;
    }
}

// Any nonzero flag grants access, including -1 for IsOwner. With security off, every check passes
// and no message is shown.
bool Chk_Access(int rightFlag)
{
    if (SecurityOn == 0)
        return true;
    if (rightFlag != 0)
        return true;
    lm::Beep();
    lm::MsgBox(kAccessDenied, lm::vbExclamation, QStringLiteral("Access Denied"));
    return false;
}

bool Chk_OwnerAccess()
{
    return Chk_Access(CurrentUser.IsOwner);
}

void No_AccessMsg()
{
    lm::MsgBox(kAccessDenied, lm::vbExclamation, QStringLiteral("Access Denied"));
}

// findChildren searches the whole tree, so controls inside nested containers are disabled too.
// Controls naming no field, or only blanks, stay enabled.
void Lock_Controls(QWidget* form)
{
    if (!form)
        return;
    // A bound box names its field; other widgets may carry the name in the
    // "DataField" property.
    const auto children = form->findChildren<QWidget*>();
    for (QWidget* w : children) {
        QString field;
        // A bound control's own field name is read first; for those controls the "DataField"
        // property is never consulted.
        if (const auto* bound = dynamic_cast<const lm::BoundControl*>(w)) {
            field = bound->DataField();
        } else {
            const QVariant property = w->property("DataField");
            if (!property.isValid())
                continue;
            field = property.toString();
        }
        if (!field.trimmed().isEmpty())
            w->setEnabled(false);
    }
}

} // namespace lmbas
