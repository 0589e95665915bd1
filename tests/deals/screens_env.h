#pragma once
// The deal-desk screens in a fresh data folder with the sample company, with
// the program's settings, prompts and clock of their own.
#include "core/lmbas.h"
#include "datafolder.h"
#include "platform/db/database.h"
#include "platform/forms.h"
#include "program_env.h"

#include <QCoreApplication>
#include <QEvent>

namespace dealtest {

class ScreenEnv : public lmtest::ProgramEnv {
protected:
    void SetUp() override
    {
        ProgramEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(useDataFolder(df));
        lmbas::OptRateBasis = 365;
        lmbas::CallerForm.clear();
        lmbas::Finance = {};
    }
    void TearDown() override
    {
        unloadScreens();
        ProgramEnv::TearDown();
    }

    lm::DatabasePtr mainDb() const { return lm::Database::open(df.mainDb()); }
    lm::DatabasePtr sysDb() const { return lm::Database::open(df.sysDb()); }

    lmtest::DataFolder df{true};
};

} // namespace dealtest
