#pragma once
// Step helpers of the shared form's routines.
#include "platform/db/database.h"
#include "platform/errorkit.h"

#include <functional>

namespace infosteps {

// Runs a step under the error kit and tells whether it completed. The kit's
// Next goes on after a failed statement; a later step that deletes or
// overwrites rows on the strength of this one must not run on what was left
// from before, nor on a result that was never made.
inline bool Completed(const std::function<void()>& step)
{
    bool done = false;
    lm::Trap([&] {
        step();
        done = true;
    });
    return done;
}

// A database the form could not open raises, as any use of a missing object
// does, instead of being reached through a null connection.
inline const lm::DatabasePtr& Opened(const lm::DatabasePtr& db)
{
    if (!db)
        lm::Raise(91);
    return db;
}

} // namespace infosteps
