#include "platform/settings.h"
#include "platform/settingsscratch.h"

#include "noisebytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace lm;

namespace {

// The names and values that trip an INI file: blanks, slashes, backslashes,
// percent signs, commas, leading blanks, brackets, "@", equal signs, quotes,
// semicolons, line breaks and letters outside ASCII.
struct Awkward {
    const char* section;
    const char* key;
    const char* value;
};

const Awkward kAwkward[] = {
    {"Options", "Rate Basis", "365"},
    {"Deals", "Sorting", " Order By [Last/CoName] Asc"},
    {"Network", "Path", "/srv/lot mark/data"},
    {"Settings", "Active Company", "0"},
    {"BHPH Edit", "Col/Width\\1", "a,b, c"},
    {"A/B Section", "100% key", "@Variant(x)"},
    {"Options", "SVR Support", "http://example.com/SVRSupport.asp?x=1;y=2"},
    {"Odd", "=;#", "\"quoted\" = 'text'"},
    {"Odd", "multi", "line one\r\nline two"},
    {"Odd", "latin", "Se\xc3\xb1or M\xc3\xbcller"},
    {"Odd", "empty", ""},
};

void roundTrip(SettingsStore& store)
{
    for (const auto& a : kAwkward)
        store.save(QStringLiteral("Lotmark"), QString::fromUtf8(a.section), QString::fromUtf8(a.key),
                   QString::fromUtf8(a.value));
    for (const auto& a : kAwkward)
        EXPECT_EQ(store.get(QStringLiteral("Lotmark"), QString::fromUtf8(a.section), QString::fromUtf8(a.key),
                            QStringLiteral("<missing>")),
                  QString::fromUtf8(a.value))
            << a.section << " / " << a.key;
}

void caseAndDefaults(SettingsStore& store)
{
    store.save(QStringLiteral("Lotmark"), QStringLiteral("Options"), QStringLiteral("Show Tips"), QStringLiteral("1"));
    // Names match without regard to case and keep their first spelling.
    EXPECT_EQ(store.get(QStringLiteral("lotmark"), QStringLiteral("OPTIONS"), QStringLiteral("show tips"), {}),
              QStringLiteral("1"));
    store.save(QStringLiteral("Lotmark"), QStringLiteral("options"), QStringLiteral("SHOW TIPS"), QStringLiteral("0"));
    const auto all = store.all(QStringLiteral("Lotmark"), QStringLiteral("Options"));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].first, QStringLiteral("Show Tips"));
    EXPECT_EQ(all[0].second, QStringLiteral("0"));

    EXPECT_EQ(store.get(QStringLiteral("Lotmark"), QStringLiteral("Options"), QStringLiteral("Nothing"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_EQ(store.get(QStringLiteral("Lotmark"), QStringLiteral("No Section"), QStringLiteral("Nothing"), QStringLiteral("d")),
              QStringLiteral("d"));

    // Programs are kept apart.
    EXPECT_EQ(store.get(QStringLiteral("LMServer"), QStringLiteral("Options"), QStringLiteral("Show Tips"), QStringLiteral("none")),
              QStringLiteral("none"));

    store.removeKey(QStringLiteral("Lotmark"), QStringLiteral("OPTIONS"), QStringLiteral("show tips"));
    EXPECT_EQ(store.get(QStringLiteral("Lotmark"), QStringLiteral("Options"), QStringLiteral("Show Tips"), QStringLiteral("gone")),
              QStringLiteral("gone"));
    store.removeKey(QStringLiteral("Lotmark"), QStringLiteral("Options"), QStringLiteral("Show Tips")); // missing: no error
    store.save(QStringLiteral("Lotmark"), QStringLiteral("Temp"), QStringLiteral("a"), QStringLiteral("1"));
    store.removeSection(QStringLiteral("Lotmark"), QStringLiteral("temp"));
    EXPECT_TRUE(store.all(QStringLiteral("Lotmark"), QStringLiteral("Temp")).isEmpty());
    store.removeSection(QStringLiteral("Lotmark"), QStringLiteral("Temp"));
}

TEST(MemorySettings, AwkwardNamesAndValuesRoundTrip)
{
    MemorySettingsStore store;
    roundTrip(store);
}

TEST(MemorySettings, CaseDefaultsAndDeletion)
{
    MemorySettingsStore store;
    caseAndDefaults(store);
}

TEST(IniSettings, AwkwardNamesAndValuesRoundTripThroughTheFile)
{
    QTemporaryDir dir;
    {
        IniSettingsStore writer(dir.path());
        roundTrip(writer);
    }
    // A second store (another program reading the file) sees the same.
    IniSettingsStore reader(dir.path());
    for (const auto& a : kAwkward)
        EXPECT_EQ(reader.get(QStringLiteral("Lotmark"), QString::fromUtf8(a.section), QString::fromUtf8(a.key), {}),
                  QString::fromUtf8(a.value))
            << a.section << " / " << a.key;
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Lotmark.ini"))));
}

TEST(IniSettings, CaseDefaultsAndDeletion)
{
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    caseAndDefaults(store);
}

TEST(IniSettings, OneFilePerProgramUnderTheConfiguredFolder)
{
    QTemporaryDir dir;
    qputenv("LOTMARK_CONFIG_DIR", dir.path().toUtf8());
    IniSettingsStore store;
    EXPECT_EQ(store.folder(), dir.path());
    // The repair program reads the main program's data folder.
    store.save(QStringLiteral("Lotmark"), QStringLiteral("Network"), QStringLiteral("Path"), QStringLiteral("/data"));
    store.save(QStringLiteral("LMServer"), QStringLiteral("Defaults"), QStringLiteral("Port"), QStringLiteral("1125"));
    // A program name never leaves the folder.
    EXPECT_EQ(store.filePath(QStringLiteral("../evil")), dir.filePath(QStringLiteral(".._evil.ini")));
    qunsetenv("LOTMARK_CONFIG_DIR");
    EXPECT_NE(store.folder(), dir.path()); // looked up at each use
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Lotmark.ini"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("LMServer.ini"))));
    IniSettingsStore repairView(dir.path());
    EXPECT_EQ(repairView.get(QStringLiteral("Lotmark"), QStringLiteral("Network"), QStringLiteral("Path"), {}),
              QStringLiteral("/data"));
}

// A settings write killed before its rename leaves its copy of the program's
// INI file, or the copy's lock or save file, beside it: those of the
// program's own file go, unless a write of it is going on (its lock held,
// here by another program), and nothing else: not the dealer's own copies of
// the file, whatever their names.
TEST(IniSettings, ScratchOfKilledWritesGoesWhileNoWriteIsGoingOn)
{
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    store.save(QStringLiteral("Lotmark"), QStringLiteral("Options"), QStringLiteral("BUFile"), QStringLiteral("a.zip"));
    // A write that ends leaves nothing beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Lotmark.ini")});
    const QStringList stale = {"Lotmark.ini.lm-write", "Lotmark.ini.lm-write.a1B2c3", "Lotmark.ini.lm-write.lock"};
    const QStringList others = {"Lotmark.ini", "LMServer.ini.lm-write", "Lotmark.ini.bak", "Lotmark.ini.backup",
                                "Lotmark.ini.old123", "Lotmark.ini.a1B2c3", "Lotmark.ini.abc1234",
                                "Lotmark.ini.lm-write.bak", "Lotmark.ini.lm-write.abc1234", "Other.ini"};
    for (const QString& name : stale + others) {
        QFile f(dir.filePath(name));
        if (!f.exists()) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    const auto left = [&] {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    const QStringList all = left();
    {
        QLockFile writing(dir.filePath(QStringLiteral("Lotmark.ini.lock")));
        ASSERT_TRUE(writing.lock());
        ScopedSettingsStore scope(store);
        RemoveStaleSettingsScratch(QStringLiteral("Lotmark"));
        QStringList expected = all;
        expected << QStringLiteral("Lotmark.ini.lock");
        expected.sort();
        EXPECT_EQ(left(), expected);
    }
    {
        ScopedSettingsStore scope(store);
        RemoveStaleSettingsScratch(QStringLiteral("Lotmark"));
    }
    QStringList expected = others;
    expected.sort();
    EXPECT_EQ(left(), expected);
    EXPECT_EQ(store.get(QStringLiteral("Lotmark"), QStringLiteral("Options"), QStringLiteral("BUFile"), {}),
              QStringLiteral("a.zip"));
}

TEST(SettingsCalls, GoToTheInstalledStore)
{
    MemorySettingsStore store;
    ScopedSettingsStore scope(store);
    SaveSetting(QStringLiteral("Lotmark"), QStringLiteral("DealInfo"), QStringLiteral("Conjunctive"), QStringLiteral("AND"));
    EXPECT_EQ(GetSetting(QStringLiteral("Lotmark"), QStringLiteral("DealInfo"), QStringLiteral("Conjunctive"), QStringLiteral("OR")),
              QStringLiteral("AND"));
    EXPECT_EQ(GetAllSettings(QStringLiteral("Lotmark"), QStringLiteral("DealInfo")).size(), 1);
    DeleteSetting(QStringLiteral("Lotmark"), QStringLiteral("DealInfo"), QStringLiteral("Conjunctive"));
    EXPECT_EQ(GetSetting(QStringLiteral("Lotmark"), QStringLiteral("DealInfo"), QStringLiteral("Conjunctive"), QStringLiteral("OR")),
              QStringLiteral("OR"));
    SaveSetting(QStringLiteral("Lotmark"), QStringLiteral("X"), QStringLiteral("k"), QStringLiteral("v"));
    DeleteSetting(QStringLiteral("Lotmark"), QStringLiteral("X"));
    EXPECT_TRUE(store.all(QStringLiteral("Lotmark"), QStringLiteral("X")).isEmpty());
}

} // namespace

namespace {

quint64 Inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<quint64>(info.st_ino) : 0;
}

// Another program rewrites the file whole, as it would.
void WriteAsAnotherProgram(const QString& path, const QByteArray& text, const QDateTime& modified)
{
    QSaveFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    ASSERT_TRUE(f.commit());
    QFile touched(path);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

TEST(IniSettings, TheFileIsReadOnceAndAgainOnlyWhenItChanged)
{
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    const QString app = QStringLiteral("LMServer"), section = QStringLiteral("Defaults");
    store.save(app, section, QStringLiteral("Port"), QStringLiteral("1125"));
    const QString path = store.filePath(app);
    const quint64 revision = store.revision(app); // reads the file
    const int reads = store.fileReads();
    EXPECT_EQ(reads, 1);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(store.get(app, section, QStringLiteral("port"), {}), QStringLiteral("1125"));
        ASSERT_EQ(store.get(app, QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("d")), QStringLiteral("d"));
    }
    EXPECT_EQ(store.fileReads(), reads);
    EXPECT_EQ(store.revision(app), revision);

    // Another program changes it: a new size, then the same size later on.
    const QDateTime start = QFileInfo(path).lastModified();
    struct Change {
        QByteArray text;
        int seconds;
        const char* port;
    };
    for (const Change& c : {Change{"[Defaults]\nPort=11250\n", 2, "11250"}, Change{"[Defaults]\nPort=21250\n", 4, "21250"}}) {
        WriteAsAnotherProgram(path, c.text, start.addSecs(c.seconds));
        EXPECT_EQ(store.get(app, section, QStringLiteral("Port"), {}), QString::fromLatin1(c.port));
        EXPECT_NE(store.revision(app), revision);
    }
    EXPECT_EQ(store.fileReads(), reads + 2);

    // Our own writes replace the file whole and are read back.
    const quint64 before = Inode(path);
    store.save(app, section, QStringLiteral("Code Set"), QStringLiteral("2"));
    EXPECT_NE(Inode(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("LMServer.ini")});
    EXPECT_EQ(store.get(app, section, QStringLiteral("code set"), {}), QStringLiteral("2"));
    EXPECT_EQ(store.get(app, section, QStringLiteral("Port"), {}), QStringLiteral("21250"));

    // A file that appears later, under another spelling, is found.
    EXPECT_EQ(store.get(QStringLiteral("Lotmark"), QStringLiteral("Network"), QStringLiteral("Path"), QStringLiteral("-")),
              QStringLiteral("-"));
    WriteAsAnotherProgram(dir.filePath(QStringLiteral("lotmark.ini")), "[Network]\nPath=/data\n", start);
    // (later than the folder was last read, as a real program's write would be)
    const struct timespec later[2] = {{start.toSecsSinceEpoch() + 6, 0}, {start.toSecsSinceEpoch() + 6, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.path()).constData(), later, 0), 0);
    EXPECT_EQ(store.get(QStringLiteral("Lotmark"), QStringLiteral("network"), QStringLiteral("PATH"), {}),
              QStringLiteral("/data"));
}

// A settings file that does not read whole (good lines followed by the bytes
// of nothing a crash leaves, such bytes in front of a section header, or no
// settings file at all) would take no write again. It is set aside beside
// itself, byte for byte, and written anew with the values that could be
// read, each in its own section, whether its first use is a read or a write;
// later writes land, and it is told once, by its path. An empty set-aside
// copy, which a kill between the two steps leaves, is no copy: its name is
// taken again.
TEST(IniSettings, ADamagedFileIsSetAsideWrittenAnewWithWhatCouldBeReadAndToldOnce)
{
    const QByteArray good = "[Defaults]\nHostPort=1125\nForceDDE=0\n[Dealer]\nRuns=3\n";
    const QByteArray noise = lmtest::NoiseBytes(99, 3000);
    const struct {
        const char* name;
        QByteArray file;
        bool readFirst;
        bool damaged;
        const char* runs; // as read from it
        const char* port;
        bool emptyAside = false; // left by a kill at an earlier set-aside
    } cases[] = {
        {"good lines, then 4,096 NUL bytes, read first", good + QByteArray(4096, '\0'), true, true, "3", "1125"},
        {"good lines, then 4,096 NUL bytes, written first", good + QByteArray(4096, '\0'), false, true, "3", "1125"},
        {"random bytes", noise, true, true, "", ""},
        {"a good file", good, true, false, "3", "1125"},
        {"2,048 NUL bytes before the second section's header",
         QByteArray(good).replace("[Dealer]", QByteArray(2048, '\0') + "[Dealer]"), true, true, "3", "1125"},
        {"2,048 NUL bytes before the first and only header", QByteArray(2048, '\0') + good, false, true, "3", "1125"},
        {"good lines, then NULs, an empty set-aside copy beside it", good + QByteArray(4096, '\0'), true, true, "3",
         "1125", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Lotmark.ini"));
        const QString aside = path + QStringLiteral(".damaged");
        for (const QString& file : {path, dir.filePath(QStringLiteral("probe.ini"))}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        {
            // Looked at through a copy: QSettings tells a format error only
            // to the first reader of a file in a process.
            QSettings probe(dir.filePath(QStringLiteral("probe.ini")), QSettings::IniFormat);
            (void)probe.allKeys();
            ASSERT_EQ(probe.status() == QSettings::FormatError, c.damaged);
        }
        if (c.emptyAside) {
            QFile empty(aside);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        IniSettingsStore store(dir.path());
        ScopedSettingsStore use(store);
        if (c.readFirst) {
            EXPECT_EQ(store.get(QStringLiteral("Lotmark"), QStringLiteral("Dealer"), QStringLiteral("Runs"), {}),
                      QLatin1String(c.runs));
        }
        store.save(QStringLiteral("Lotmark"), QStringLiteral("Dealer"), QStringLiteral("Runs"), QStringLiteral("4"));

        QSettings after(path, QSettings::IniFormat);
        EXPECT_EQ(after.value(QStringLiteral("Dealer/Runs")).toString(), QStringLiteral("4"));
        EXPECT_EQ(after.status(), QSettings::NoError);
        EXPECT_EQ(after.value(QStringLiteral("Defaults/HostPort")).toString(), QLatin1String(c.port));
        // Every value read in its own section, none in another.
        EXPECT_EQ(after.value(QStringLiteral("Defaults/Runs")).toString(), QString());
        EXPECT_EQ(after.value(QStringLiteral("Dealer/HostPort")).toString(), QString());
        EXPECT_EQ(store.get(QStringLiteral("Lotmark"), QStringLiteral("Defaults"), QStringLiteral("HostPort"), {}),
                  QLatin1String(c.port));
        const QList<DamagedSettingsFile> told = TakeDamagedSettingsFiles(QStringLiteral("Lotmark"));
        if (!c.damaged) {
            EXPECT_TRUE(told.isEmpty());
            EXPECT_FALSE(QFile::exists(aside));
            continue;
        }
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.file);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].path, QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(told[0].keptAs, QFileInfo(aside).absoluteFilePath());
        EXPECT_TRUE(DamagedSettingsText(told[0]).contains(told[0].path));
        EXPECT_TRUE(DamagedSettingsText(told[0]).contains(told[0].keptAs));
        // Once: the next start's look finds the new file whole.
        store.save(QStringLiteral("Lotmark"), QStringLiteral("Dealer"), QStringLiteral("Runs"), QStringLiteral("5"));
        EXPECT_TRUE(TakeDamagedSettingsFiles(QStringLiteral("Lotmark")).isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Lotmark.ini*")}, QDir::Files),
                  (QStringList{QStringLiteral("Lotmark.ini"), QStringLiteral("Lotmark.ini.damaged")}));
    }
}
