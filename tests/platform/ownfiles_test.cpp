// The files the programs write by their own names in a shared folder are
// never written through a link planted under those names, and the files they
// read there are read only as plain files of their own.
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/ownfiles.h"
#include "platform/ownfolder.h"
#include "platform/report/definition.h"
#include "platform/scratchfiles.h"
#include "plantedpipes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lm;

// A replacement killed between its write and its rename: the next rename of
// this process, once armed, kills it first; unarmed, every rename goes
// through unchanged.
namespace killpoint {
bool atRename = false;
} // namespace killpoint

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (killpoint::atRename)
        ::kill(::getpid(), SIGKILL);
    return real(from, to);
}

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A file of someone else's outside the shared folder, and a link to it
// planted there under `name`.
void plantLink(const QTemporaryDir& shared, const QString& name, const QString& target, const QByteArray& bytes)
{
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(bytes);
    t.close();
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(shared.filePath(name)).constData()),
              0);
}

struct Writer {
    const char* how;
    std::function<bool(const QString& path)> write;
    QByteArray expected; // what the program's own file holds afterwards
};

const Writer kWriters[] = {
    {"an appended line", [](const QString& p) { return AppendLatin1Line(p, QStringLiteral("line")); }, "line\r\n"},
    {"a replaced text", [](const QString& p) { return WriteLatin1Lines(p, {QStringLiteral("\"10.0.0.5\"")}); },
     "\"10.0.0.5\"\r\n"},
    {"an error record",
     [](const QString& p) {
         ErrorRecord r;
         r.number = 5;
         r.description = QStringLiteral("Invalid procedure call");
         return ErrorLog(p).append(r);
     },
     {}},
    {"a file written anew",
     [](const QString& p) {
         QFile f(p);
         return OpenOwnFile(f, QIODevice::WriteOnly | QIODevice::Truncate) && f.write("new") == 3;
     },
     "new"},
};

TEST(OwnFiles, AWriteUnderTheProgramsOwnNameNeverReachesALinksTarget)
{
    for (const Writer& w : kWriters) {
        QTemporaryDir shared, elsewhere;
        const QString target = elsewhere.filePath("private.txt");
        ASSERT_NO_FATAL_FAILURE(plantLink(shared, "usage.dat", target, "the owner's own text\n"));
        const QString name = shared.filePath("usage.dat");

        EXPECT_TRUE(w.write(name)) << w.how;
        EXPECT_EQ(bytesOf(target), "the owner's own text\n") << w.how;
        EXPECT_TRUE(IsOwnFile(name)) << w.how;
        if (!w.expected.isEmpty())
            EXPECT_EQ(bytesOf(name), w.expected) << w.how;
        else
            EXPECT_FALSE(bytesOf(name).isEmpty()) << w.how;

        // A link to nowhere makes no file where it points.
        const QString dangling = shared.filePath("Fserror.log");
        const QString nowhere = elsewhere.filePath("made.txt");
        ASSERT_EQ(::symlink(QFile::encodeName(nowhere).constData(), QFile::encodeName(dangling).constData()), 0);
        EXPECT_TRUE(w.write(dangling)) << w.how;
        EXPECT_FALSE(QFile::exists(nowhere)) << w.how;
        EXPECT_TRUE(IsOwnFile(dangling)) << w.how;
    }
}

TEST(OwnFiles, AppendsAddToTheProgramsOwnFileAndReadsRefuseALink)
{
    QTemporaryDir shared, elsewhere;
    const QString log = shared.filePath("usage.dat");
    ASSERT_TRUE(AppendLatin1Line(log, QStringLiteral("one")));
    ASSERT_TRUE(AppendLatin1Line(log, QStringLiteral("two")));
    EXPECT_EQ(bytesOf(log), "one\r\ntwo\r\n");
    ASSERT_TRUE(WriteLatin1Lines(log, {QStringLiteral("three")}));
    EXPECT_EQ(bytesOf(log), "three\r\n");
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"usage.dat"});

    ASSERT_NO_FATAL_FAILURE(plantLink(shared, "zz.rpt", elsewhere.filePath("private.txt"), "secret"));
    const QString link = shared.filePath("zz.rpt");
    QFile read(link);
    EXPECT_FALSE(OpenOwnFile(read, QIODevice::ReadOnly));
    EXPECT_EQ(OpenOwnFileForReading(link), -1);
    const int fd = OpenOwnFileForReading(log);
    EXPECT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(OpenOwnFileForReading(shared.path()), -1); // a folder is no file

    // Nor is a pipe, and one planted under a name the program writes or packs
    // does not hold the program waiting for someone at its other end.
    const QString pipe = shared.filePath("Fserror.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    QFile append(pipe);
    EXPECT_FALSE(OpenOwnFile(append, QIODevice::WriteOnly | QIODevice::Append));
    EXPECT_FALSE(AppendLatin1Line(pipe, QStringLiteral("line")));
    EXPECT_EQ(OpenOwnFileForReading(pipe), -1);
}

struct Reader {
    const char* how;
    QByteArray text; // a file this reader takes
    std::function<QString(const QString& path)> read; // what it read ("" nothing)
};

QByteArray errorEntry()
{
    ErrorRecord r;
    r.number = 5;
    r.description = QStringLiteral("the owner's own text");
    return ErrorLog::formatEntry(r).toLatin1();
}

QByteArray shippedDefinition()
{
    QFile f(ShippedFolder(QStringLiteral("reports")) + QStringLiteral("/instock.rep"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const Reader kReaders[] = {
    {"a text by its lines", "the owner's own text\r\n",
     [](const QString& p) {
         bool ok = false;
         const QString text = ReadLatin1Lines(p, &ok).join(u'\n');
         return ok ? text + QStringLiteral(" (read)") : text;
     }},
    {"the error log", errorEntry(),
     [](const QString& p) {
         QStringList read;
         for (const ErrorRecord& r : ErrorLog(p).read())
             read << r.description;
         return read.join(u'\n');
     }},
    {"a report definition", shippedDefinition(),
     [](const QString& p) {
         try {
             return report::LoadDefinition(p).title;
         } catch (const RuntimeError&) {
             return QString();
         }
     }},
};

// A link or a pipe planted under a name the program reads is no file of its
// own: the link's target is not read, and the pipe does not hold the read
// waiting for someone at its other end.
TEST(OwnFiles, AReadUnderTheProgramsOwnNameTakesOnlyAPlainFileAndNeverWaits)
{
    for (const Reader& r : kReaders) {
        ASSERT_FALSE(r.text.isEmpty()) << r.how;
        QTemporaryDir shared, elsewhere;
        const QString plain = shared.filePath("plain.rep");
        {
            QFile f(plain);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(r.text);
        }
        EXPECT_FALSE(r.read(plain).isEmpty()) << r.how; // the reader's own kind of file

        const QString target = elsewhere.filePath("private.txt");
        ASSERT_NO_FATAL_FAILURE(plantLink(shared, "split1.lof", target, r.text));
        EXPECT_EQ(r.read(shared.filePath("split1.lof")), QString()) << r.how;
        EXPECT_EQ(bytesOf(target), r.text) << r.how;

        lmtest::PlantedPipes pipes;
        const QString pipe = shared.filePath("Fserror.log");
        ASSERT_TRUE(pipes.plant(pipe));
        EXPECT_EQ(r.read(pipe), QString()) << r.how;
        EXPECT_FALSE(pipes.waited()) << r.how << ": the read waited on the pipe";
    }
    bool ok = true;
    EXPECT_TRUE(ReadOwnFile(QTemporaryDir().filePath("missing"), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(OwnFiles, TheNextClearingRemovesWhatAReplacementKilledBeforeItsRenameLeft)
{
    QTemporaryDir shared, elsewhere;
    const QString network = shared.filePath("network.dat");
    ASSERT_TRUE(WriteLatin1Lines(network, {QStringLiteral("\"10.0.0.5\"")}));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        killpoint::atRename = true;
        WriteLatin1Lines(network, {QStringLiteral("\"10.0.0.9\"")});
        ::_exit(0); // not reached when the kill came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the write ended before it was killed";
    const QDir dir(shared.path());
    const auto scratch = [&dir] {
        return dir.entryList({QStringLiteral(".*.new-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    };
    ASSERT_EQ(scratch().size(), 1);
    EXPECT_EQ(bytesOf(network), "\"10.0.0.5\"\r\n");

    // Another computer's replacement, going on now; a link planted under such
    // a name; a dealer's own hidden file.
    const QString live = shared.filePath(".usage.dat.new-live01");
    const int fd = ::open(QFile::encodeName(live).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_NO_FATAL_FAILURE(plantLink(shared, ".network.dat.new-abc", elsewhere.filePath("private.txt"), "secret"));
    // The dealer's own hidden files, whose names merely look like scratch.
    const QStringList dealers = {".budget.new-2027", ".dealer.new-notes.txt", ".notes.new-a"};
    for (const QString& name : dealers)
        ASSERT_TRUE(AppendLatin1Line(shared.filePath(name), QStringLiteral("mine")));

    RemoveStaleOwnFileScratch(shared.path());
    EXPECT_EQ(scratch(), dealers + QStringList{".usage.dat.new-live01"});
    EXPECT_EQ(bytesOf(elsewhere.filePath("private.txt")), "secret");
    ::close(fd);
    RemoveStaleOwnFileScratch(shared.path());
    EXPECT_EQ(scratch(), dealers);
    for (const QString& name : dealers)
        EXPECT_EQ(bytesOf(shared.filePath(name)), "mine\r\n") << name.toStdString();
    EXPECT_EQ(bytesOf(network), "\"10.0.0.5\"\r\n");
}

// A folder read and cleared by its own name (the forms waiting in the shared
// folder): a link, a pipe or a file under the name is no folder and holds
// nothing; once it is open, a link put in its place changes nothing, and no
// read or removal reaches outside it.
TEST(OwnFiles, AFolderHeldByItsOwnNameIsNeverOneALinkLeadsTo)
{
    QTemporaryDir shared, elsewhere;
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath("forms")));
    const QString theirs = elsewhere.filePath("forms/q.rpt");
    {
        QFile t(theirs);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("theirs");
    }
    const QString name = shared.filePath("Forms");
    const auto linkTo = [&name](const QString& target) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) == 0;
    };
    ASSERT_TRUE(linkTo(elsewhere.filePath("forms")));
    {
        const OwnFolder link(name);
        EXPECT_FALSE(link.isOpen());
        EXPECT_FALSE(link.holds("q.rpt"));
        bool ok = true;
        EXPECT_TRUE(link.read("q.rpt", &ok).isEmpty());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(link.plainFiles().isEmpty());
        EXPECT_FALSE(link.removePlainFile("q.rpt"));
    }
    EXPECT_TRUE(OwnFolder(name, true).isOpen()); // a drive's folder the user set up behind a link
    ASSERT_TRUE(QFile::remove(name));
    {
        lmtest::PlantedPipes pipes;
        ASSERT_TRUE(pipes.plant(name));
        EXPECT_FALSE(OwnFolder(name).isOpen());
        EXPECT_FALSE(OwnFolder(name, true).isOpen());
        EXPECT_FALSE(pipes.waited());
        ASSERT_TRUE(QFile::remove(name));
    }

    // A folder of its own, with a link and a pipe among its files.
    ASSERT_TRUE(QDir().mkdir(name));
    for (const char* file : {"forms.dat", "q.rpt"}) {
        QFile f(name + '/' + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ours");
    }
    ASSERT_EQ(::symlink(QFile::encodeName(theirs).constData(), QFile::encodeName(name + "/zz.rpt").constData()), 0);
    lmtest::PlantedPipes pipes;
    ASSERT_TRUE(pipes.plant(name + "/pp.rpt"));
    const OwnFolder forms(name);
    ASSERT_TRUE(forms.isOpen());
    EXPECT_EQ(forms.resolve("FORMS.DAT"), "forms.dat");
    EXPECT_EQ(forms.resolve("missing.rpt"), "missing.rpt");
    QStringList plain = forms.plainFiles();
    plain.sort();
    EXPECT_EQ(plain, QStringList({"forms.dat", "q.rpt"}));
    for (const char* other : {"zz.rpt", "pp.rpt"}) {
        bool ok = true;
        EXPECT_TRUE(forms.holds(other)) << other;
        EXPECT_TRUE(forms.read(other, &ok).isEmpty()) << other;
        EXPECT_FALSE(ok) << other;
        EXPECT_FALSE(forms.removePlainFile(other)) << other;
    }
    EXPECT_FALSE(forms.removePlainFile("../Forms/q.rpt")); // no path, a name of the folder only
    EXPECT_FALSE(forms.removePlainFile(theirs));

    // Moved away, with a link to the other folder put in its place.
    ASSERT_TRUE(QDir().rename(name, shared.filePath("moved")));
    ASSERT_TRUE(linkTo(elsewhere.filePath("forms")));
    EXPECT_EQ(forms.read("q.rpt"), "ours");
    EXPECT_TRUE(forms.removePlainFile("q.rpt"));
    EXPECT_FALSE(QFile::exists(shared.filePath("moved/q.rpt")));
    EXPECT_EQ(bytesOf(theirs), "theirs");
    EXPECT_FALSE(pipes.waited());
}

} // namespace
