#include "platform/settings.h"
#include "platform/lockname.h"
#include "platform/settingsscratch.h"
#include "platform/settingswrites.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <functional>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace lm {

namespace {
std::atomic<quint64> settingsWrites{0};
} // namespace

quint64 SettingsWritesInProcess() { return settingsWrites.load(); }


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

quint64 SettingsStore::revision(const QString&) { return ++revision_; }

// ---------------------------------------------------------------------------

namespace {

// What tells one version of a file from another: its identity (a file
// written whole and renamed over the old one is a new file), its size and
// its modification time.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;

    static FileStamp of(const QString& path)
    {
        FileStamp st;
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return st;
        st.exists = true;
        st.device = static_cast<quint64>(info.st_dev);
        st.inode = static_cast<quint64>(info.st_ino);
        st.size = static_cast<qint64>(info.st_size);
        st.mtimeNs = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        return st;
    }
};

// The file a write of `path` replaces: `path`, or where its links lead.
QString WrittenFile(const QString& path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 16; ++hops)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

// The copy a write changes and renames over `file`; QSettings saves it
// through save files of its name followed by a dot and six letters.
QString SettingsWriteCopy(const QString& file)
{
    return file + QStringLiteral(".lm-write");
}

// `from` copied to a new file `to`, with its permissions. Written in place
// (QFile::copy would write a scratch file of its own first), so a copy
// killed midway leaves nothing but `to`.
bool CopyInPlace(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray bytes = in.readAll();
    return out.write(bytes) == bytes.size() && out.setPermissions(in.permissions());
}

// Settings files found damaged in this process, each told once.
QMutex damagedMutex;
QList<DamagedSettingsFile> damagedFiles;
QStringList damagedTold;

void NoteDamaged(const DamagedSettingsFile& file)
{
    QMutexLocker lock(&damagedMutex);
    if (damagedTold.contains(file.path))
        return;
    damagedTold.append(file.path);
    damagedFiles.append(file);
}

// A settings name that held what the store could not use, told by `text`.
void NoteName(const QString& path, const QString& text)
{
    const QString name = QFileInfo(path).absoluteFilePath();
    NoteDamaged({name, {}, text});
}

// How long a settings write waits for another program's write of the file.
constexpr int kSettingsLockWaitMs = 5000;

const QString kNotStored = QStringLiteral("the settings that could be read are used, but no change of them is stored "
                                          "until it is taken away.");

// The file's write lock, taken within `waitMs`; what stood in its way is
// noted once (a wait that runs out only where the caller waits).
bool TakeSettingsLock(QLockFile& lock, const QString& file, int waitMs = kSettingsLockWaitMs)
{
    const QString path = file + QStringLiteral(".lock");
    std::optional<LockNameFault> fault;
    if (TakeLock(lock, path, waitMs, &fault)) {
        if (fault)
            NoteName(path, QStringLiteral("The lock file %1 of the settings file %2 was %3, and it was taken away.")
                               .arg(QFileInfo(path).absoluteFilePath(), QFileInfo(file).absoluteFilePath(), fault->what));
        return true;
    }
    if (fault) {
        NoteName(path, QStringLiteral("The lock file %1 of the settings file %2 is %3, which could not be taken away: ")
                               .arg(QFileInfo(path).absoluteFilePath(), QFileInfo(file).absoluteFilePath(), fault->what)
                           + kNotStored);
    } else if (waitMs > 0) {
        const QString text = QStringLiteral("The settings file %1 stayed locked by another program for %2 seconds (its "
                                            "lock is %3): a change of the settings was not stored.")
                                 .arg(QFileInfo(file).absoluteFilePath())
                                 .arg(kSettingsLockWaitMs / 1000)
                                 .arg(QFileInfo(path).absoluteFilePath());
        NoteName(path, text);
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    return false;
}

// Clears the names a write of `file` makes for itself (its copy, the copy's
// lock), held by the file's lock so no live write is using them. False when
// one holds what cannot be taken away: then nothing can be written.
bool ClearWriteNames(const QString& file, const QString& copy)
{
    for (const QString& name : {copy, copy + QStringLiteral(".lock"), copy + QStringLiteral(".lock.rmlock")}) {
        if (const std::optional<LockNameFault> fault = ClearLockName(name)) {
            const QString path = QFileInfo(name).absoluteFilePath();
            const QString of = QFileInfo(file).absoluteFilePath();
            if (!fault->cleared) {
                NoteName(name, QStringLiteral("%1, a name the settings file %2 is written through, is %3, which could "
                                              "not be taken away: ")
                                       .arg(path, of, fault->what)
                                   + kNotStored);
                return false;
            }
            NoteName(name, QStringLiteral("%1, a name the settings file %2 is written through, was %3, and it was "
                                          "taken away.")
                               .arg(path, of, fault->what));
        }
        // A killed write's; no live write has it while the file's lock is held.
        QFile::remove(name);
    }
    return true;
}

// Text as a settings file holds it: what a damaged file gives for its
// unreadable bytes (control characters, the replacement character) is none.
bool IsText(const QString& text, bool lineBreaks)
{
    for (QChar c : text) {
        if (c == QChar::ReplacementCharacter || c.isNonCharacter() || c.isSurrogate())
            return false;
        if (c.unicode() < 32 && !(lineBreaks && (c == u'\t' || c == u'\n' || c == u'\r')))
            return false;
    }
    return true;
}

// Whether `name` may take a damaged file set aside: nothing is there, or an
// empty file, which a set-aside killed before it could copy left and which
// keeps nothing of anyone's.
bool FreeAside(const QString& name)
{
    const QFileInfo info(name);
    if (info.isSymLink())
        return false;
    return !info.exists() || (info.isFile() && info.size() == 0 && NotPlainFile(name, false).isEmpty());
}

// A name beside `file` that nothing holds yet, for a damaged file set aside.
QString AsideName(const QString& file)
{
    const QString base = file + QStringLiteral(".damaged");
    if (FreeAside(base))
        return base;
    for (int n = 2; n < 10000; ++n) {
        const QString name = base + QStringLiteral("-%1").arg(n);
        if (FreeAside(name))
            return name;
    }
    return {};
}

// One value as QSettings read it from a file: the names as the file spells them.
struct ReadValue {
    QString group, key, value;
};

// A byte no settings file holds as text: what a crash leaves (runs of NULs)
// and other control bytes; a tab is text.
bool IsNoText(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u < 32 && c != '\t') || u == 127;
}

// The lines of a damaged file that are still text: a run of bytes that are
// no text in front of a line is taken away, so a section header behind it
// still opens its section; a line with such bytes further in is left out
// whole, never kept altered.
QByteArray ReadableLines(const QByteArray& bytes)
{
    QByteArray out;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype from = start;
        while (from < end && IsNoText(bytes[from]))
            ++from;
        const QByteArray line = bytes.mid(from, end - from);
        if (std::none_of(line.cbegin(), line.cend(), IsNoText))
            out += line + '\n';
        start = end + 1;
    }
    return out;
}

// What can be read of the damaged file `file`: its readable lines, read as
// a settings file of their own beside it (under a name the start clears
// should a kill leave it), never through QSettings' memory of `file`.
QList<ReadValue> Salvage(const QString& file, const QString& copy)
{
    QList<ReadValue> values;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return values;
    QTemporaryFile lines(copy + QStringLiteral(".XXXXXX"));
    if (!lines.open())
        return values;
    lines.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray text = ReadableLines(in.readAll());
    if (lines.write(text) != text.size() || !lines.flush())
        return values;
    QSettings s(lines.fileName(), QSettings::IniFormat);
    for (const QString& g : s.childGroups()) {
        s.beginGroup(g);
        for (const QString& k : s.childKeys()) {
            const QVariant v = s.value(k);
            values.append({g, k, v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", "))
                                                                      : v.toString()});
        }
        s.endGroup();
    }
    return values;
}

enum class Settled { Replaced, Kept, Refused };

// A settings file that QSettings reads with a format error (a crash left
// bytes of nothing in it, or it is no settings file at all) would never be
// written again: QSettings keeps it as it is. Called with the file's write
// lock held: what can be read of it is written as a new file in its place,
// and the damaged one is kept beside it under a new name, never deleted.
// `path` is the settings name; `file` the file it is or leads to. A link to
// a file that holds no settings at all leads elsewhere than the dealer
// meant: that file is left as it is, and nothing is stored through the link.
Settled SettleDamagedFile(const QString& path, const QString& file)
{
    const QString copy = SettingsWriteCopy(file);
    if (!ClearWriteNames(file, copy))
        return Settled::Kept;
    QList<ReadValue> kept;
    for (const ReadValue& v : Salvage(file, copy))
        if (IsText(v.group, false) && IsText(v.key, false) && IsText(v.value, true))
            kept.append(v);
    if (kept.isEmpty() && QFileInfo(path).isSymLink()) {
        NoteName(path, QStringLiteral("The settings file %1 leads to %2, which holds no settings: that file is left as "
                                      "it is, the default settings are used, and no change of them is stored until the "
                                      "link is mended or taken away.")
                           .arg(QFileInfo(path).absoluteFilePath(), QFileInfo(file).absoluteFilePath()));
        return Settled::Refused;
    }
    DamagedSettingsFile told{QFileInfo(file).absoluteFilePath(), {}, {}};
    const QString aside = AsideName(file);
    if (!aside.isEmpty())
        QFile::remove(aside); // an empty one a killed set-aside left
    bool written = false;
    {
        // Made first, with the old file's permissions (it may hold passwords).
        QFile fresh(copy);
        written = fresh.open(QIODevice::WriteOnly | QIODevice::NewOnly)
                  && fresh.setPermissions(QFile::permissions(file));
    }
    if (written) {
        QSettings s(copy, QSettings::IniFormat);
        for (const ReadValue& e : kept) {
            s.beginGroup(e.group);
            s.setValue(e.key, e.value);
            s.endGroup();
        }
        s.sync();
        written = s.status() == QSettings::NoError;
    }
    // The damaged bytes are copied aside before the new file replaces them.
    if (written && !aside.isEmpty() && CopyInPlace(file, aside)
        && std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) == 0) {
        told.keptAs = QFileInfo(aside).absoluteFilePath();
    } else {
        QFile::remove(copy);
    }
    NoteDamaged(told);
    return told.keptAs.isEmpty() ? Settled::Kept : Settled::Replaced;
}

} // namespace

QList<DamagedSettingsFile> TakeDamagedSettingsFiles(const QString& app)
{
    // Reading the file is what finds it damaged.
    (void)settingsStore().revision(app);
    QMutexLocker lock(&damagedMutex);
    return std::exchange(damagedFiles, {});
}

void NoteSettingsFault(const QString& path, const QString& text) { NoteName(path, text); }

QString DamagedSettingsText(const DamagedSettingsFile& file)
{
    if (!file.text.isEmpty())
        return file.text;
    if (file.keptAs.isEmpty())
        return QStringLiteral("The settings file %1 could not be read whole, and it could not be replaced: the "
                              "settings that could be read are used, but no change is stored until the file is "
                              "mended or removed.")
            .arg(file.path);
    return QStringLiteral("The settings file %1 could not be read whole. The settings that could be read are kept "
                          "in a new file of that name, and the damaged file is kept as %2.")
        .arg(file.path, file.keptAs);
}

struct IniSettingsStore::Cache {
    struct Group {
        QString stored; // the name as the file spells it
        QList<QPair<QString, QString>> entries; // stored key, value; in the file's order
        QHash<QString, int> byKey; // folded name -> first entry of that name
    };
    struct Snapshot {
        FileStamp stamp;
        QList<Group> groups;
        QHash<QString, int> byGroup;
        quint64 revision = 0;
        bool whole = true; // read without a format error
        bool refused = false; // no settings file: nothing is stored through its name
    };
    struct Listing {
        FileStamp stamp;
        QStringList files;
    };

    QMutex mutex;
    std::map<QString, Snapshot> files; // by path
    std::map<QString, Listing> folders;
    quint64 nextRevision = 1;
    int reads = 0;

    static QString fold(const QString& name) { return decodeName(name).toCaseFolded(); }

    QString resolve(const QString& folder, const QString& app)
    {
        // Program names match without regard to case, as section and key names do.
        const QString name = safeFileName(app) + QStringLiteral(".ini");
        const QDir dir(folder);
        Listing& listing = folders[folder];
        const FileStamp now = FileStamp::of(folder);
        if (!(now == listing.stamp) || !now.exists) {
            listing.stamp = now;
            listing.files = now.exists ? dir.entryList({QStringLiteral("*.ini")}, QDir::Files) : QStringList();
        }
        for (const QString& f : listing.files)
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return dir.filePath(f);
        return dir.filePath(name);
    }

    Snapshot& load(const QString& path)
    {
        Snapshot& snap = files[path];
        const FileStamp now = FileStamp::of(path);
        if (snap.revision != 0 && now == snap.stamp)
            return snap;
        read(path, now, snap);
        if (!snap.whole && !snap.refused) {
            // Set aside and written anew, unless another program has just
            // done so: then it is read as that program left it.
            Settled settled = Settled::Kept;
            {
                QLockFile writing(path + QStringLiteral(".lock"));
                if (TakeSettingsLock(writing, path) && FileStamp::of(path) == now)
                    settled = SettleDamagedFile(path, WrittenFile(path));
            }
            if (settled == Settled::Refused) {
                // Read as no file: the defaults.
                snap.groups.clear();
                snap.byGroup.clear();
                snap.refused = true;
            } else if (settled == Settled::Replaced || !(FileStamp::of(path) == now)) {
                ++settingsWrites;
                read(path, FileStamp::of(path), snap);
            }
        }
        return snap;
    }

    void read(const QString& path, const FileStamp& now, Snapshot& snap)
    {
        snap = Snapshot{};
        snap.stamp = now;
        snap.revision = nextRevision++;
        // Never opened: a pipe would hold the program in its open, and a
        // folder or a link to nowhere can take no write.
        if (const QString what = NotPlainFile(path, true); !what.isEmpty()) {
            snap.refused = true;
            NoteName(path, QStringLiteral("The settings file %1 is %2, not a file of settings: the default settings are "
                                          "used, and no change of them is stored until it is taken away.")
                               .arg(QFileInfo(path).absoluteFilePath(), what));
            return;
        }
        if (!now.exists)
            return;
        ++reads;
        QSettings s(path, QSettings::IniFormat);
        // With two spellings of one name, the first in the file's order counts.
        for (const QString& g : s.childGroups()) {
            Group group;
            group.stored = g;
            s.beginGroup(g);
            for (const QString& k : s.childKeys()) {
                const QVariant v = s.value(k);
                if (!group.byKey.contains(fold(k)))
                    group.byKey.insert(fold(k), static_cast<int>(group.entries.size()));
                group.entries.append({k, v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", "))
                                                                             : v.toString()});
            }
            s.endGroup();
            if (!snap.byGroup.contains(fold(g)))
                snap.byGroup.insert(fold(g), static_cast<int>(snap.groups.size()));
            snap.groups.append(std::move(group));
        }
        snap.whole = s.status() != QSettings::FormatError;
    }

    const Group* group(const Snapshot& snap, const QString& section) const
    {
        const auto it = snap.byGroup.constFind(section.toCaseFolded());
        return it == snap.byGroup.constEnd() ? nullptr : &snap.groups[*it];
    }

    // Our own write: read the file again at its next use.
    // Every write, from this program or another, holds the file's lock while
    // it changes a copy of the file under a name of its own (QSettings saving
    // that copy through save files named after it) and renames the copy over
    // the file; then it tells the cache, so the next read sees the file as
    // written. `change` answers whether it wrote. A write killed midway
    // leaves only names made from the copy's, which the start removes.
    // A change that could not be stored (the file, its lock or its copy
    // could not be used, which the start tells) still holds for this run:
    // kept in what this program read, so the run never goes round on a
    // setting it has just changed (a connection chosen again and again).
    struct Change {
        QString section;
        std::optional<QString> key; // none: the whole section goes
        std::optional<QString> value; // none: the key goes
    };
    void remember(const QString& path, const Change& c)
    {
        Snapshot& snap = files[path];
        const QString folded = c.section.toCaseFolded();
        auto at = snap.byGroup.constFind(folded);
        if (at == snap.byGroup.constEnd()) {
            if (!c.value)
                return;
            at = snap.byGroup.insert(folded, static_cast<int>(snap.groups.size()));
            snap.groups.append(Group{encodeName(c.section), {}, {}});
        }
        Group& group = snap.groups[*at];
        if (c.key && c.value) {
            const auto k = group.byKey.constFind(c.key->toCaseFolded());
            if (k == group.byKey.constEnd()) {
                group.byKey.insert(c.key->toCaseFolded(), static_cast<int>(group.entries.size()));
                group.entries.append({encodeName(*c.key), *c.value});
            } else {
                group.entries[*k].second = *c.value;
            }
        } else {
            group.entries.removeIf([&](const QPair<QString, QString>& e) {
                return !c.key || fold(e.first) == c.key->toCaseFolded();
            });
            group.byKey.clear();
            for (int i = static_cast<int>(group.entries.size()) - 1; i >= 0; --i)
                group.byKey.insert(fold(group.entries[i].first), i);
        }
        snap.revision = nextRevision++;
    }

    void edit(const QString& folder, const QString& app, bool makeFolder, const Change& memo,
              const std::function<bool(QSettings&)>& change)
    {
        QMutexLocker lock(&mutex);
        if (makeFolder)
            QDir().mkpath(folder);
        const QString path = resolve(folder, app);
        // Read first, as it is now: a damaged file would take no write, and
        // reading it sets it aside and writes it anew.
        if (const Snapshot& snap = load(path); !snap.whole || snap.refused)
            return remember(path, memo);
        QLockFile writing(path + QStringLiteral(".lock"));
        if (!TakeSettingsLock(writing, path))
            return remember(path, memo);
        const QString target = WrittenFile(path);
        const QString copy = SettingsWriteCopy(target);
        if (!ClearWriteNames(target, copy))
            return remember(path, memo);
        if (QFileInfo::exists(target) && !CopyInPlace(target, copy)) {
            QFile::remove(copy);
            return remember(path, memo);
        }
        bool changed = false, saved = false;
        {
            QSettings s(copy, QSettings::IniFormat);
            changed = change(s);
            if (changed) {
                s.sync();
                saved = s.status() == QSettings::NoError;
            }
        }
        if (!changed) {
            QFile::remove(copy);
            return;
        }
        if (!saved || std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(copy);
            return remember(path, memo);
        }
        written(folder, path);
    }

    void written(const QString& folder, const QString& path)
    {
        ++settingsWrites;
        files.erase(path);
        folders.erase(folder);
    }
};

IniSettingsStore::IniSettingsStore(QString folder) : folder_(std::move(folder)), cache_(std::make_unique<Cache>()) {}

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
    QMutexLocker lock(&cache_->mutex);
    return cache_->resolve(folder(), app);
}

int IniSettingsStore::fileReads() const
{
    QMutexLocker lock(&cache_->mutex);
    return cache_->reads;
}

quint64 IniSettingsStore::revision(const QString& app)
{
    QMutexLocker lock(&cache_->mutex);
    return cache_->load(cache_->resolve(folder(), app)).revision;
}

QString IniSettingsStore::get(const QString& app, const QString& section, const QString& key, const QString& def)
{
    QMutexLocker lock(&cache_->mutex);
    const Cache::Snapshot& snap = cache_->load(cache_->resolve(folder(), app));
    const Cache::Group* g = cache_->group(snap, section);
    if (!g)
        return def;
    const auto it = g->byKey.constFind(key.toCaseFolded());
    return it == g->byKey.constEnd() ? def : g->entries[*it].second;
}

QList<QPair<QString, QString>> IniSettingsStore::all(const QString& app, const QString& section)
{
    QMutexLocker lock(&cache_->mutex);
    QList<QPair<QString, QString>> out;
    const Cache::Snapshot& snap = cache_->load(cache_->resolve(folder(), app));
    if (const Cache::Group* g = cache_->group(snap, section))
        for (const auto& [k, v] : g->entries)
            out.append({decodeName(k), v});
    return out;
}

// Writes go through QSettings, which writes the whole file beside its place
// and renames it over the old one.
void IniSettingsStore::save(const QString& app, const QString& section, const QString& key, const QString& value)
{
    cache_->edit(folder(), app, true, {section, key, value}, [&](QSettings& s) {
        QString group = findName(s.childGroups(), section);
        if (group.isEmpty())
            group = encodeName(section);
        s.beginGroup(group);
        QString k = findName(s.childKeys(), key);
        if (k.isEmpty())
            k = encodeName(key);
        s.setValue(k, value);
        s.endGroup();
        return true;
    });
}

void IniSettingsStore::removeKey(const QString& app, const QString& section, const QString& key)
{
    cache_->edit(folder(), app, false, {section, key, std::nullopt}, [&](QSettings& s) {
        const QString group = findName(s.childGroups(), section);
        if (group.isEmpty())
            return false;
        s.beginGroup(group);
        const QString k = findName(s.childKeys(), key);
        if (!k.isEmpty())
            s.remove(k);
        s.endGroup();
        return true;
    });
}

void IniSettingsStore::removeSection(const QString& app, const QString& section)
{
    cache_->edit(folder(), app, false, {section, std::nullopt, std::nullopt}, [&](QSettings& s) {
        const QString group = findName(s.childGroups(), section);
        if (group.isEmpty())
            return false;
        s.remove(group);
        return true;
    });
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
    ++changes_;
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
    ++changes_;
    Section* s = findSection(app, section, false);
    if (!s)
        return;
    s->entries.removeIf([&](const QPair<QString, QString>& e) { return e.first.compare(key, Qt::CaseInsensitive) == 0; });
}

void MemorySettingsStore::removeSection(const QString& app, const QString& section)
{
    ++changes_;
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

quint64 MemorySettingsStore::revision(const QString&) { return changes_; }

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

void RemoveStaleSettingsScratch(const QString& app)
{
    // Only an INI file is written through a save file.
    const auto* ini = dynamic_cast<const IniSettingsStore*>(&settingsStore());
    if (!ini)
        return;
    const QString path = ini->filePath(app);
    // Every write holds this lock, from this program or another: while it is
    // held, the copy may be a live write's. One left by a program that is
    // gone no longer counts, nor one its writer was killed before filling.
    QLockFile writing(path + QStringLiteral(".lock"));
    if (!TakeSettingsLock(writing, path, 0))
        return;
    // The copy, its lock and its save files (and the readable lines of a
    // damaged file); the dealer's own copies of the file (Lotmark.ini.backup)
    // are no names a write makes.
    const QFileInfo copy(SettingsWriteCopy(WrittenFile(path)));
    if (!ClearWriteNames(WrittenFile(path), copy.filePath()))
        return;
    const QRegularExpression scratch(QLatin1Char('^') + QRegularExpression::escape(copy.fileName())
                                     + QStringLiteral("(\\.lock|\\.[A-Za-z0-9]{6})?$"));
    const QDir dir = copy.dir();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (scratch.match(name).hasMatch())
            QFile::remove(dir.filePath(name)); // a link under such a name goes as a link
    }
}

} // namespace lm
