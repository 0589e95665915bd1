#pragma once
// The master-data screens on a fresh data folder: the program's state from
// ProgramEnv (settings in memory, scripted prompts, fake clock), the paths
// pointed at the folder, and small helpers to read and write its rows and
// to drive a modal editor from inside its own event loop.
#include "datafolder.h"
#include "program_env.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/forms.h"

#include <QApplication>
#include <QTimer>
#include <functional>

namespace recordstest {

class SysDataEnv : public lmtest::ProgramEnv {
protected:
    explicit SysDataEnv(bool withSample = true) : folder(withSample) {}

    void SetUp() override
    {
        ProgramEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(useDataFolder(folder));
        lmbas::CallerForm.clear();
        lmbas::OptZipCodes = 0;
        lmbas::OptTransBeep = 0;
        lmbas::SortDir.clear();
        mainDb = lm::Database::open(folder.mainDb());
        sysDb = lm::Database::open(folder.sysDb());
        // A trapped error is recorded instead of opening the error window.
        lm::setErrorPolicy([this](const lm::RuntimeError& e) {
            errors << QStringLiteral("%1 %2").arg(e.number()).arg(e.description());
            return lm::ErrorAnswer::Leave;
        });
    }
    void TearDown() override
    {
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        unloadScreens();
        mainDb.reset();
        sysDb.reset();
        ProgramEnv::TearDown();
    }

    void exec(const QString& sql, const QVariantList& params = {}) { mainDb->execute(sql, params); }
    void execSys(const QString& sql, const QVariantList& params = {}) { sysDb->execute(sql, params); }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return mainDb->scalar(sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }

    QString get(const char* key) const
    {
        return lm::GetSetting(lmbas::AppName, QStringLiteral("SysData"), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    void set(const char* key, const QString& value)
    {
        lm::SaveSetting(lmbas::AppName, QStringLiteral("SysData"), QString::fromLatin1(key), value);
    }

    // Runs `step` once the next modal window's event loop is running.
    static void whenModal(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

    lmtest::DataFolder folder;
    lm::DatabasePtr mainDb;
    lm::DatabasePtr sysDb;
    QStringList errors;
};

} // namespace recordstest
