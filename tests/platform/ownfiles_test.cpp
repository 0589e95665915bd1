// The files the programs write by their own names in a shared folder are
// never written through a link planted under those names.
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/ownfiles.h"
#include "platform/scratchfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lm;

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
}

} // namespace
