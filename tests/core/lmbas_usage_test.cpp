// The usage log's line and switch.
#include "core_env.h"

#include <QFile>
#include <QRegularExpression>

using namespace coretest;

namespace {
class UsageLog : public CoreEnv {};

// Reads the log as Latin-1 and splits it into records on CRLF; a missing or unreadable file gives
// an empty list, so the size assertion fails cleanly instead of indexing into nothing.
QStringList usageLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
    // Every record ends in CRLF, so the split leaves one empty string after the last record;
    // dropping it makes the list size equal the record count.
    lines.removeLast(); // after the last line end
    return lines;
}
} // namespace

TEST(UsageLine, FiveQuotedItemsEndedByCrLf)
{
    struct Case {
        double seconds;
        const char* time;
    };
    // The time item keeps a leading blank, drops a leading zero and trailing zeros, and keeps at
    // most two decimals: 0.5 gives " .5", 86399.994 gives " 86399.99" and 45000 gives " 45000".
    const Case cases[] = {{34567.89, " 34567.89"}, {0.5, " .5"}, {86399.994, " 86399.99"}, {45000, " 45000"}};
    for (const Case& c : cases) {
        EXPECT_EQ(lmbas::UsageLine("IN", "frmDeals", c.seconds, QDate(2024, 3, 7), " 63%"),
                  QString("\"IN\",\"frmDeals\",\"%1\",\"03/07/2024\",\" 63%\"\r\n").arg(c.time));
    }
}

TEST(UsageLine, FreeMemoryIsAPercentWithTheLeadingBlank)
{
    EXPECT_TRUE(QRegularExpression("^ \\d{1,3}%$").match(lmbas::Free_Memory()).hasMatch()) << lmbas::Free_Memory().toStdString();
}

TEST_F(UsageLog, OnByDefaultOffWhenTheSwitchIsNotOne)
{
    // 9:30:00 is 9*3600 + 30*60 = 34200 seconds after midnight, which the first record carries as
    // " 34200".
    clock.setNow(QDateTime(QDate(2024, 3, 7), QTime(9, 30, 0)));
    lmbas::LogUsage("IN", "frmDeals");
    lmbas::LogUsage("OUT", "frmDeals");
    set("Options", "Log Usage", "0");
    // With the switch set to "0" and then to "2", neither call writes, so only the two calls made
    // before any switch was set reach the file.
    lmbas::LogUsage("IN", "frmInvent");
    set("Options", "Log Usage", "2");
    lmbas::LogUsage("IN", "frmInvent");

    const QStringList lines = usageLines(data("usage.dat"));
    ASSERT_EQ(lines.size(), 2);
    // Only the prefix is checked because the last item is the free-memory percent, which changes
    // from run to run.
    EXPECT_TRUE(lines[0].startsWith("\"IN\",\"frmDeals\",\" 34200\",\"03/07/2024\",\" ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("\"OUT\",\"frmDeals\","));
}

TEST_F(UsageLog, UnreachableFolderGoesToTheErrorPolicyAndTheCallerGoesOn)
{
    int handled = 0;
    lm::setErrorPolicy([&](const lm::RuntimeError& e) {
        ++handled;
        EXPECT_EQ(e.number(), 76); // path not found
        // Answering Next lets LogUsage return to the caller; the test reaching the count check
        // proves the caller went on.
        return lm::ErrorAnswer::Next;
    });
    lmbas::DataPath = dir.path() + "/gone";
    lmbas::LogUsage("IN", "frmDeals");
    EXPECT_EQ(handled, 1);
}
