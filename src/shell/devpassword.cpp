#include "shell/devpassword.h"

#include "core/lmbas.h"
#include "server/passwordhash.h"
#include "platform/settings.h"

namespace shell {

namespace {

const QString kSection = QStringLiteral("Defaults");
const QString kKey = QStringLiteral("Developer Password");

QString stored()
{
    return lm::GetSetting(lmbas::AppName, kSection, kKey, QString());
}

} // namespace

bool DeveloperLogOnIsSet()
{
    return !stored().isEmpty();
}

bool DeveloperPasswordMatches(const QString& typed)
{
    const QString kept = stored();
    if (kept.isEmpty() || typed.isEmpty())
        return false;
    if (lmserver::IsPasswordHash(kept))
        return lmserver::VerifyPassword(typed, kept);
    // Set by hand as plain text: it matches, and from now on only its hash is kept.
    if (typed != kept)
        return false;
    SetDeveloperPassword(typed);
    return true;
}

void SetDeveloperPassword(const QString& password)
{
    if (password.isEmpty())
        return;
    lm::SaveSetting(lmbas::AppName, kSection, kKey, lmserver::HashPassword(password));
}

} // namespace shell
