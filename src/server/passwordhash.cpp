#include "server/passwordhash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>
#include <atomic>

namespace lmserver {

namespace {

std::atomic<int> g_iterations{100000};

constexpr int BlockSize = 64; // SHA-256 block
constexpr int SaltSize = 16;
constexpr int HashSize = 32;

// HMAC-SHA256 with the key's pads prepared once: the inner and outer hashes
// of every PBKDF2 round reuse them.
class HmacSha256 {
public:
    explicit HmacSha256(QByteArray key)
    {
        if (key.size() > BlockSize)
            key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        key.resize(BlockSize, '\0');
        m_ipad = key;
        m_opad = key;
        for (int i = 0; i < BlockSize; ++i) {
            m_ipad[i] = static_cast<char>(m_ipad[i] ^ 0x36);
            m_opad[i] = static_cast<char>(m_opad[i] ^ 0x5c);
        }
    }
    QByteArray mac(const QByteArray& data)
    {
        m_inner.reset();
        m_inner.addData(m_ipad);
        m_inner.addData(data);
        m_outer.reset();
        m_outer.addData(m_opad);
        m_outer.addData(m_inner.resultView());
        return m_outer.result();
    }

private:
    QByteArray m_ipad, m_opad;
    QCryptographicHash m_inner{QCryptographicHash::Sha256};
    QCryptographicHash m_outer{QCryptographicHash::Sha256};
};

bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b)
{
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
    HmacSha256 hmac(password);
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray s = salt;
        s.append(static_cast<char>(block >> 24)).append(static_cast<char>(block >> 16))
            .append(static_cast<char>(block >> 8)).append(static_cast<char>(block));
        QByteArray u = hmac.mac(s);
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            u = hmac.mac(u);
            for (int j = 0; j < t.size(); ++j)
                t[j] = static_cast<char>(t[j] ^ u[j]);
        }
        out.append(t);
    }
    out.truncate(length);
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
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltSize / 4);
    const int iterations = PasswordHashIterations();
    const QByteArray hash = Pbkdf2Sha256(password.toLatin1(), salt, iterations, HashSize);
    return QStringLiteral("pbkdf2$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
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
