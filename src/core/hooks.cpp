/*
 * A function-local static gives the whole program one Hooks, built on first use.
 */
#include "core/hooks.h"

namespace core {

Hooks& hooks()
{
    static Hooks h;
    return h;
}

} // namespace core
