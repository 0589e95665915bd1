#pragma once
// The DEVELOPER log-on's password, kept in this computer's settings
// ([Defaults] "Developer Password" of Lotmark.ini) as a salted hash. There is
// no built-in password: until the owner sets one, the DEVELOPER log-on is off.

#include <QString>

namespace shell {

// True once a password has been set for the DEVELOPER log-on.
bool DeveloperLogOnIsSet();

// True when `typed` is the DEVELOPER password. A password an earlier release
// kept as plain text still matches once, and is then kept hashed.
bool DeveloperPasswordMatches(const QString& typed);

// Keeps `password` (hashed) as the DEVELOPER password; an empty one changes nothing.
void SetDeveloperPassword(const QString& password);

} // namespace shell
