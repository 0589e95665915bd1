#pragma once
// What the repair tests share: a fresh data folder named by the settings,
// scripted prompts, a fake clock and launcher, a program folder of its own,
// and a plain SQLite connection of another "user" to look at or lock files.
#include "core/folders.h"
#include "core/lmbas.h"
#include "datafolder.h"
#include "printers.h"
#include "repair/repairengine.h"

#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace repairtest {

// A connection of its own, outside the data layer, as another program has.
class OtherUser {
public:
    explicit OtherUser(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherUser() { sqlite3_close(db); }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    bool exec(const QString& sql) { return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    // First column of the first row as text; "<null>" for Null, "<none>" without a row.
    QString value(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        QString v = QStringLiteral("<error>");
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                v = sqlite3_column_type(st, 0) == SQLITE_NULL
                        ? QStringLiteral("<null>")
                        : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            else if (rc == SQLITE_DONE)
                v = QStringLiteral("<none>");
        }
        sqlite3_finalize(st);
        return v;
    }
    sqlite3* db = nullptr;
};

// The engine's view, recorded.
class RecordingView : public repair::RepairView {
public:
    void setStatus(const QString& text) override { statuses << text; }
    int progress() const override { return value; }
    void setProgress(int percent) override
    {
        value = percent;
        steps << percent;
    }
    void notice(const QString& text) override { notices << text; }

    QStringList statuses;
    QList<int> steps;
    QStringList notices;
    int value = 0;
};

class RepairEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.ok()) << data.error().toStdString();
        ASSERT_TRUE(program.isValid());
        prompts.setFailureHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        lm::setSettingsStore(&settings);
        lm::setPrompter(&prompts);
        lm::setClock(&clock);
        lm::setLauncher(&launcher);
        lmbas::SetOwnDataFolder(program.path());
        lmbas::SetBinaryFolder(program.path()); // the main program is found beside repair
        lm::SaveSetting(QStringLiteral("Lotmark"), QStringLiteral("Network"), QStringLiteral("Path"), data.path());
    }
    void TearDown() override
    {
        lm::setLauncher(nullptr);
        lm::setClock(nullptr);
        lm::setPrompter(nullptr);
        lm::setSettingsStore(nullptr);
        lmbas::SetOwnDataFolder(QString());
        lmbas::SetBinaryFolder(QString());
    }

    QString file(const QString& name) const { return QDir(data.path()).filePath(name); }
    bool exists(const QString& name) const { return QFile::exists(file(name)); }

    lmtest::DataFolder data{true};
    QTemporaryDir program;
    lm::MemorySettingsStore settings;
    lm::ScriptedPrompter prompts;
    lm::FakeClock clock;
    lm::RecordingLauncher launcher;
};

} // namespace repairtest
