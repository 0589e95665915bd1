#pragma once
// What every core test needs: settings in memory, scripted prompts, a fake
// clock, a fresh data folder, and an end of the program that can be seen.
#include "core/lmbas.h"

#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace coretest {

struct ProgramEnded {};

class CoreEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prompts.setFailureHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        lm::setSettingsStore(&settings);
        lm::setPrompter(&prompts);
        lm::setClock(&clock);
        lmbas::SetEndProgramHandler([] { throw ProgramEnded{}; });
        lmbas::DataPath = dir.path();
        lmbas::SetProgramFolder(dir.path() + QStringLiteral("/program"));
        QDir().mkpath(dir.path() + QStringLiteral("/program"));
        lmbas::ReturnCode = 0;
        lmbas::SecurityOn = 0;
        lmbas::CurrentUser = {};
        lmbas::ServerTimeOut = 5;
        lm::setErrorKitOptions({});
    }
    void TearDown() override
    {
        lmbas::SetEndProgramHandler(nullptr);
        lm::setErrorPolicy({});
        lm::setClock(nullptr);
        lm::setPrompter(nullptr);
        lm::setSettingsStore(nullptr);
        lmbas::SetProgramFolder(QString());
    }

    QString data(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    void set(const QString& section, const QString& key, const QString& value)
    {
        lm::SaveSetting(lmbas::AppName, section, key, value);
    }
    QString get(const QString& section, const QString& key, const QString& def = {})
    {
        return lm::GetSetting(lmbas::AppName, section, key, def);
    }

    QTemporaryDir dir;
    lm::MemorySettingsStore settings;
    lm::ScriptedPrompter prompts;
    lm::FakeClock clock;
};

} // namespace coretest
