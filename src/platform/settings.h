#pragma once
#include "platform/service.h"

#include <QList>
#include <QPair>
#include <QString>
#include <map>
#include <memory>

namespace lm {

// The per-program settings (what the programs kept in the registry): text
// values by program name, section and key. Sections and keys are matched
// without regard to case and keep the case they were first written with;
// blanks, slashes and any other character are kept as they are.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The value, or `def` when there is none.
    virtual QString get(const QString& app, const QString& section, const QString& key, const QString& def) = 0;
    virtual void save(const QString& app, const QString& section, const QString& key, const QString& value) = 0;
    // Removes one key; a missing key is no error.
    virtual void removeKey(const QString& app, const QString& section, const QString& key) = 0;
    // Removes a whole section; a missing section is no error.
    virtual void removeSection(const QString& app, const QString& section) = 0;
    // The section's keys and values (the INI store lists them sorted by name,
    // the memory store in the order they were first written).
    virtual QList<QPair<QString, QString>> all(const QString& app, const QString& section) = 0;
    // A number that moves whenever the program's settings may have changed,
    // so a caller can keep what it made of them until then. The default
    // moves at every call.
    virtual quint64 revision(const QString& app);

private:
    quint64 revision_ = 0;
};

// One INI file per program ("<folder>/<app>.ini"), the folder being
// $LOTMARK_CONFIG_DIR when set, else "Lotmark" in the user's config folder.
// A file is read once and again only when it changed (another program may
// write it): its size, modification time and identity are compared at each
// use. Writes replace the file whole (written beside it, then renamed).
class IniSettingsStore : public SettingsStore {
public:
    // An empty folder means the default above, looked up at each use.
    explicit IniSettingsStore(QString folder = {});
    ~IniSettingsStore() override;

    QString get(const QString& app, const QString& section, const QString& key, const QString& def) override;
    void save(const QString& app, const QString& section, const QString& key, const QString& value) override;
    void removeKey(const QString& app, const QString& section, const QString& key) override;
    void removeSection(const QString& app, const QString& section) override;
    QList<QPair<QString, QString>> all(const QString& app, const QString& section) override;
    quint64 revision(const QString& app) override;

    QString folder() const;
    QString filePath(const QString& app) const;
    static QString defaultFolder();
    // How many times a settings file has been read so far.
    int fileReads() const;

private:
    struct Cache;
    QString folder_;
    std::unique_ptr<Cache> cache_;
};

// Settings held in memory, for tests.
class MemorySettingsStore : public SettingsStore {
public:
    QString get(const QString& app, const QString& section, const QString& key, const QString& def) override;
    void save(const QString& app, const QString& section, const QString& key, const QString& value) override;
    void removeKey(const QString& app, const QString& section, const QString& key) override;
    void removeSection(const QString& app, const QString& section) override;
    QList<QPair<QString, QString>> all(const QString& app, const QString& section) override;

    quint64 revision(const QString& app) override;

    bool contains(const QString& app, const QString& section, const QString& key) const;
    void clear()
    {
        apps_.clear();
        ++changes_;
    }

private:
    quint64 changes_ = 0;
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    Section* findSection(const QString& app, const QString& section, bool create);
    std::map<QString, QList<Section>> apps_; // by app name in lower case
};

// A settings file that could not be read whole: `keptAs` is where the
// damaged file was set aside beside it (empty when it could not be replaced),
// the values that could be read having been written as the file anew. Or a
// settings name that holds what the store cannot use (no plain file, a link
// to a file of no settings, a lock that stayed held): `path` names it and
// `text` says what it held and what became of the settings.
struct DamagedSettingsFile {
    QString path;
    QString keptAs;
    QString text;
};
// Reads `app`'s settings now and hands over the damaged settings files and
// settings names met so far in this process (any program's), each once, for
// the start to tell.
QList<DamagedSettingsFile> TakeDamagedSettingsFiles(const QString& app);
// Notes a name of the settings folder that held what the program could not
// use (its single-copy lock), told with the settings files.
void NoteSettingsFault(const QString& path, const QString& text);
// What the start tells of one: its path, and where the damaged file is kept.
QString DamagedSettingsText(const DamagedSettingsFile& file);

// The store in use (an IniSettingsStore with the default folder unless a test
// or a program installed another).
SettingsStore& settingsStore();
// Installs a store (not owned); nullptr restores the default.
void setSettingsStore(SettingsStore* store);

// Installs a store for the life of the scope.
using ScopedSettingsStore = ScopedService<SettingsStore>;

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def = {});
void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
void DeleteSetting(const QString& app, const QString& section);
void DeleteSetting(const QString& app, const QString& section, const QString& key);
QList<QPair<QString, QString>> GetAllSettings(const QString& app, const QString& section);

} // namespace lm
