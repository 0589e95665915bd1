#pragma once
// Screens that write past every right the owner set (the raw table editor)
// are the owner's alone while security is on.

namespace lmbas {

// True with security off, or for the owner; anyone else is told why not.
bool Chk_OwnerAccess();

} // namespace lmbas
