/*
 * Derives and checks password hashes with OpenSSL's PBKDF2-HMAC-SHA256. HashPassword draws a fresh
 * salt, hashes with the current iteration count, and packs the count, salt and hash into the
 * stored text. VerifyPassword parses that text, recomputes with the stored count and salt, and
 * compares without an early exit. The iteration count is a process-wide atomic because hashing can
 * run off the event thread.
 */
#include "server/passwordhash.h"

#include <QRandomGenerator>
#include <QStringList>
#include <atomic>
#include <openssl/evp.h>

namespace lmserver {

namespace {

std::atomic<int> g_iterations{100000};

constexpr int SaltSize = 16;
constexpr int HashSize = 32;

bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    // The loop ORs together the XOR of every byte pair, so its time does not depend on where the
    // first difference lies.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray out(length > 0 ? length : 0, '\0');
    // Any failure gives an empty array, and an empty array never equals the 32-byte expected hash.
    if (out.isEmpty() || iterations <= 0)
        return {};
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        return {};
    return out;
}

int PasswordHashIterations()
{
    return g_iterations.load();
}

void SetPasswordHashIterations(int iterations)
{
    g_iterations.store(iterations > 0 ? iterations : 1);
}

QString HashPassword(const QString& password)
{
    QByteArray salt(SaltSize, '\0');
    // The salt is filled as four 32-bit words; in base64 it becomes 24 characters and the hash 44.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltSize / 4);
    const int iterations = PasswordHashIterations();
    // QString::toLatin1 turns characters beyond Latin-1 into '?', so such passwords hash that
    // byte.
    const QByteArray hash = Pbkdf2Sha256(password.toLatin1(), salt, iterations, HashSize);
    return QStringLiteral("pbkdf2$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("pbkdf2$"));
}

bool VerifyPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != HashSize)
        return false;
    return ConstantTimeEqual(Pbkdf2Sha256(password.toLatin1(), salt, iterations, HashSize), expected);
}

} // namespace lmserver
