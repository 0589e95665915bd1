/*
 * Reads and writes the server's settings under its application name in the Defaults section, and
 * derives the port, the owner's default password and the scrambling key from them. Scrambler picks
 * its key from Code Set and Custom Code when it is built, then XORs each character with it, so a
 * second pass restores the text. XOREncription builds a fresh scrambler for each call, so it
 * always uses the current settings. CodeSetLetter reports the same choice of key, and "Custom"
 * wins over any set letter.
 */
#include "server/modlms.h"

#include <QFileInfo>

#include "platform/clock.h"
#include "platform/settings.h"

namespace lmserver {

namespace {

const QString Section = QStringLiteral("Defaults");

// The stored format's fixed keys; an installation keeps them for the life of
// its security database. Kept in settings like every built-in key.
QString FixedKey(int set)
{
    static const char* defaults[] = {
        "Lm7#qT9!vR2@xW4zK6%nB8^pD1&hY", // 29 characters
        "Gs3*Fv8(Jk5)Qe1+Wt6=Rn9-Hb",    // 26
        "Zc4]Xm7[Pq2;Vd8",               // 15
    };
    // set must be 0, 1 or 2; the setting "Code Key N" can replace each built-in key.
    return Setting(QStringLiteral("Code Key %1").arg(set), QString::fromLatin1(defaults[set]));
}

} // namespace

QString Setting(const QString& key, const QString& def)
{
    return lm::GetSetting(QString::fromLatin1(AppName), Section, key, def);
}

void SaveServerSetting(const QString& key, const QString& value)
{
    lm::SaveSetting(QString::fromLatin1(AppName), Section, key, value);
}

QString DefaultOwnerPassword()
{
    return Setting(QStringLiteral("Default Owner Password"), QStringLiteral("QUINTA"));
}

int ListeningPort()
{
    // The numeric value of the text: its leading digits.
    const QString text = Setting(QStringLiteral("Port"), QStringLiteral("1125")).trimmed();
    qsizetype n = 0;
    // Example: " 80x" trims to "80x", n becomes 2 and the port is 80; "x80" gives 0; a digit run
    // too large for int gives -1.
    while (n < text.size() && text.at(n).isDigit())
        ++n;
    if (n == 0)
        return 0;
    bool ok = false;
    const int v = text.left(n).toInt(&ok);
    return ok ? v : -1;
}

Scrambler::Scrambler()
{
    const QString set = Setting(QStringLiteral("Code Set"), QStringLiteral("0"));
    // Code set 3 leaves the key empty, so texts pass through unchanged and Custom Code is never
    // read; any other unknown value falls back to set 0.
    if (set == QLatin1String("3"))
        return;
    m_key = FixedKey(set == QLatin1String("1") ? 1 : set == QLatin1String("2") ? 2 : 0);
    const QString custom = Setting(QStringLiteral("Custom Code"), QString());
    if (!custom.trimmed().isEmpty())
        m_key = custom;
}

QString Scrambler::operator()(const QString& text) const
{
    if (text.isEmpty() || m_key.isEmpty())
        return text;
    QString out(text.size(), QChar());
    const qsizetype len = m_key.size();
    for (qsizetype j = 0; j < text.size(); ++j) {
        // Text position i (from 1) pairs with key character (i mod L) + 1.
        const ushort c = text.at(j).unicode() & 0xFF;
        // Only the low byte of each character is used; with a 15-character key, text index 14
        // pairs with key index 0.
        const ushort k = m_key.at((j + 1) % len).unicode() & 0xFF;
        out[j] = QChar(static_cast<ushort>(c ^ k));
    }
    return out;
}

QString XOREncription(const QString& text)
{
    if (text.isEmpty())
        return text;
    return Scrambler()(text);
}

QString CodeSetLetter()
{
    if (!Setting(QStringLiteral("Custom Code"), QString()).trimmed().isEmpty())
        return QStringLiteral("Custom");
    const QString set = Setting(QStringLiteral("Code Set"), QStringLiteral("0"));
    if (set == QLatin1String("1"))
        return QStringLiteral("B");
    if (set == QLatin1String("2"))
        return QStringLiteral("C");
    if (set == QLatin1String("3"))
        return QStringLiteral("D");
    return QStringLiteral("A");
}

bool FileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

void WaitSeconds(int seconds)
{
    lm::WaitBlocking(seconds);
}

} // namespace lmserver
