#pragma once
// What every core test needs: settings in memory, scripted prompts, a fake
// clock, a fresh data folder, and an end of the program that can be seen.
#include "program_env.h"

namespace coretest {

using ProgramEnded = lmtest::ProgramEnded;

class CoreEnv : public lmtest::ProgramEnv {
protected:
    void SetUp() override
    {
        ProgramEnv::SetUp();
        lmbas::DataPath = dir.path();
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
};

} // namespace coretest
