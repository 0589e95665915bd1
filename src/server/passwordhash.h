#pragma once
// Stored form of a password: "pbkdf2$<iterations>$<salt base64>$<hash base64>",
// PBKDF2-HMAC-SHA256 over the Latin-1 bytes of the password with a random
// 16-byte salt. The password itself is never kept.

#include <QByteArray>
#include <QString>

namespace lmserver {

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// Iterations used for new hashes; verification reads them from the stored text.
int PasswordHashIterations();
void SetPasswordHashIterations(int iterations); // tests lower it

QString HashPassword(const QString& password);
// True when the password matches the stored text; compares in constant time.
// An empty or malformed stored text matches nothing.
bool VerifyPassword(const QString& password, const QString& stored);
// True when `stored` is in the stored form above rather than a password kept
// as typed.
bool IsPasswordHash(const QString& stored);

} // namespace lmserver
