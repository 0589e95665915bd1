#include "platform/settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace lm {

namespace {

// QSettings reads '/' and '\' in names as group separators; they, and the
// escape character itself, are written as %XX so every name comes back as it
// was given.
QString encodeName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == u'%' || c == u'/' || c == u'\\')
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString decodeName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        if (name[i] == u'%' && i + 2 < name.size()) {
            bool ok = false;
            const int v = name.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(v);
                i += 2;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

// A program name becomes a file name: no folder parts.
QString safeFileName(const QString& app)
{
    QString s = app;
    for (QChar& c : s)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32)
            c = u'_';
    if (s.isEmpty() || s == u"." || s == u"..")
        s = QStringLiteral("_");
    return s;
}

// The stored spelling of a name that matches `wanted` without regard to case.
QString findName(const QStringList& stored, const QString& wanted)
{
    for (const QString& s : stored)
        if (decodeName(s).compare(wanted, Qt::CaseInsensitive) == 0)
            return s;
    return {};
}

} // namespace

// ---------------------------------------------------------------------------

IniSettingsStore::IniSettingsStore(QString folder) : folder_(std::move(folder)) {}

QString IniSettingsStore::folder() const { return folder_.isEmpty() ? defaultFolder() : folder_; }

IniSettingsStore::~IniSettingsStore() = default;

QString IniSettingsStore::defaultFolder()
{
    const QString env = qEnvironmentVariable("LOTMARK_CONFIG_DIR");
    if (!env.isEmpty())
        return env;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Lotmark");
}

QString IniSettingsStore::filePath(const QString& app) const
{
    // Program names match without regard to case, as section and key names do.
    const QString name = safeFileName(app) + QStringLiteral(".ini");
    const QDir dir(folder());
    const QStringList present = dir.entryList({QStringLiteral("*.ini")}, QDir::Files);
    for (const QString& f : present)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return dir.filePath(name);
}

QString IniSettingsStore::get(const QString& app, const QString& section, const QString& key, const QString& def)
{
    QSettings s(filePath(app), QSettings::IniFormat);
    const QString group = findName(s.childGroups(), section);
    if (group.isEmpty())
        return def;
    s.beginGroup(group);
    const QString k = findName(s.childKeys(), key);
    if (k.isEmpty())
        return def;
    const QVariant v = s.value(k);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

void IniSettingsStore::save(const QString& app, const QString& section, const QString& key, const QString& value)
{
    QDir().mkpath(folder());
    QSettings s(filePath(app), QSettings::IniFormat);
    QString group = findName(s.childGroups(), section);
    if (group.isEmpty())
        group = encodeName(section);
    s.beginGroup(group);
    QString k = findName(s.childKeys(), key);
    if (k.isEmpty())
        k = encodeName(key);
    s.setValue(k, value);
    s.endGroup();
    s.sync();
}

void IniSettingsStore::removeKey(const QString& app, const QString& section, const QString& key)
{
    QSettings s(filePath(app), QSettings::IniFormat);
    const QString group = findName(s.childGroups(), section);
    if (group.isEmpty())
        return;
    s.beginGroup(group);
    const QString k = findName(s.childKeys(), key);
    if (!k.isEmpty())
        s.remove(k);
    s.endGroup();
    s.sync();
}

void IniSettingsStore::removeSection(const QString& app, const QString& section)
{
    QSettings s(filePath(app), QSettings::IniFormat);
    const QString group = findName(s.childGroups(), section);
    if (group.isEmpty())
        return;
    s.remove(group);
    s.sync();
}

QList<QPair<QString, QString>> IniSettingsStore::all(const QString& app, const QString& section)
{
    QList<QPair<QString, QString>> out;
    QSettings s(filePath(app), QSettings::IniFormat);
    const QString group = findName(s.childGroups(), section);
    if (group.isEmpty())
        return out;
    s.beginGroup(group);
    for (const QString& k : s.childKeys()) {
        const QVariant v = s.value(k);
        out.append({decodeName(k), v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", "))
                                                                        : v.toString()});
    }
    return out;
}

// ---------------------------------------------------------------------------

MemorySettingsStore::Section* MemorySettingsStore::findSection(const QString& app, const QString& section, bool create)
{
    auto it = apps_.find(app.toLower());
    if (it == apps_.end()) {
        if (!create)
            return nullptr;
        it = apps_.emplace(app.toLower(), QList<Section>{}).first;
    }
    for (Section& s : it->second)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    if (!create)
        return nullptr;
    it->second.append({section, {}});
    return &it->second.last();
}

QString MemorySettingsStore::get(const QString& app, const QString& section, const QString& key, const QString& def)
{
    const Section* s = findSection(app, section, false);
    if (!s)
        return def;
    for (const auto& e : s->entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0)
            return e.second;
    return def;
}

void MemorySettingsStore::save(const QString& app, const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(app, section, true);
    for (auto& e : s->entries) {
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
            e.second = value;
            return;
        }
    }
    s->entries.append({key, value});
}

void MemorySettingsStore::removeKey(const QString& app, const QString& section, const QString& key)
{
    Section* s = findSection(app, section, false);
    if (!s)
        return;
    s->entries.removeIf([&](const QPair<QString, QString>& e) { return e.first.compare(key, Qt::CaseInsensitive) == 0; });
}

void MemorySettingsStore::removeSection(const QString& app, const QString& section)
{
    auto it = apps_.find(app.toLower());
    if (it == apps_.end())
        return;
    it->second.removeIf([&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

QList<QPair<QString, QString>> MemorySettingsStore::all(const QString& app, const QString& section)
{
    const Section* s = findSection(app, section, false);
    return s ? s->entries : QList<QPair<QString, QString>>{};
}

bool MemorySettingsStore::contains(const QString& app, const QString& section, const QString& key) const
{
    auto* self = const_cast<MemorySettingsStore*>(this);
    const Section* s = self->findSection(app, section, false);
    if (!s)
        return false;
    for (const auto& e : s->entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------

SettingsStore& settingsStore() { return installedOr<SettingsStore, IniSettingsStore>(); }

void setSettingsStore(SettingsStore* store) { installService(store); }

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def)
{
    return settingsStore().get(app, section, key, def);
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value)
{
    settingsStore().save(app, section, key, value);
}

void DeleteSetting(const QString& app, const QString& section) { settingsStore().removeSection(app, section); }

void DeleteSetting(const QString& app, const QString& section, const QString& key)
{
    settingsStore().removeKey(app, section, key);
}

QList<QPair<QString, QString>> GetAllSettings(const QString& app, const QString& section)
{
    return settingsStore().all(app, section);
}

} // namespace lm
