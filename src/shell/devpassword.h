#pragma once
// The DEVELOPER log-on's password is the server's: kept as a salted hash in
// the security database beside the owner's, checked by the server through the
// log-on's password request, and set only by the owner. No computer's own
// settings hold it. Until the owner sets one, the DEVELOPER log-on is off.

#include <QString>

namespace shell {

// Sends `password` to the server as the DEVELOPER password; an empty one
// changes nothing. The server takes it only from the owner's connection:
// false when it was not saved.
bool SetDeveloperPassword(const QString& password);

} // namespace shell
