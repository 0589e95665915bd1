#pragma once
// Module-level helpers of the server program: its settings, the scrambler of
// stored texts, the blocking wait and small file helpers.

#include <QString>

namespace lmserver {

// The server's own settings application name.
inline constexpr const char* AppName = "LMServer";

QString Setting(const QString& key, const QString& def);
void SaveServerSetting(const QString& key, const QString& value);

// `Defaults`/"Default Owner Password": the owner's password of a new security
// database.
QString DefaultOwnerPassword();

// The listening port: the numeric value of `Defaults`/"Port", 1125 when missing.
int ListeningPort();

// Symmetric XOR scramble of stored texts under the key chosen by
// `Defaults`/"Code Set" and "Custom Code"; applied twice it gives the text
// back. The key is read when the scrambler is made, so a request reads the
// settings once and a changed key holds from the next request on.
class Scrambler {
public:
    Scrambler(); // the key the settings choose now
    QString operator()(const QString& text) const;
    bool operator==(const Scrambler& o) const { return m_key == o.m_key; }

private:
    QString m_key; // empty: no scrambling
};

QString XOREncription(const QString& text);
// The key set letter the information window shows: "A".."D" or "Custom".
QString CodeSetLetter();

bool FileExists(const QString& path);
// Returns after `seconds` on the monotonic clock; lets no event run.
void WaitSeconds(int seconds);

} // namespace lmserver
