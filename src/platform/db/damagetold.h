#pragma once
// Where a screen tells a failure in a box of its own (a report that could not
// run), a damaged database is not told so: the program's policy offers the
// repair once and ends the action, as it does wherever else the damage is met.
#include "platform/db/dberror.h"
#include "platform/errorkit.h"
#include "platform/trappedevents.h"

#include <exception>

namespace lm {

// True when `e` was the damaged database and the policy has answered it (it
// returns only for a step that is no action of the user's); the caller then
// shows nothing of its own.
inline bool DamageToldByPolicy(const RuntimeError& e)
{
    if (e.number() != dbErrDamaged)
        return false;
    HandleError(e);
    return true;
}

// A clean-up at the end of a scope (a file let go) cannot let an error out.
// The damage it meets while no other error is leaving is the action's all the
// same, answered as the handler under way returns; anything else is passed
// over.
inline void DamageOfCleanUpToPolicy(const std::exception& error)
{
    const auto* runtime = dynamic_cast<const RuntimeError*>(&error);
    if (runtime && runtime->number() == dbErrDamaged && std::uncaught_exceptions() == 0)
        AnswerAsTheHandlerReturns(*runtime);
}

} // namespace lm
