/*
 * Sends the DEVELOPER password to the server and reports whether the server answered with its done
 * reply.
 */
#include "shell/devpassword.h"

#include "core/lmbas.h"
#include "platform/errorkit.h"
#include "platform/serverlink/protocol.h"

namespace shell {

bool SetDeveloperPassword(const QString& password)
{
    lm::ProcScope scope("LMBAS.BAS", "SaveDeveloperPassword");
    // Nothing is sent for an empty password.
    if (password.isEmpty())
        return true;
    return lmbas::ServerRequest(
               lmbas::BuildRequest(QLatin1String(lm::serverlink::cmd::SaveDeveloperPassword), {password}))
        == QLatin1String(lm::serverlink::ReplyDone);
}

} // namespace shell
