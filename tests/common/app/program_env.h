#pragma once
// The main program's state that every screen and core test starts from:
// settings in memory, scripted prompts, a fake clock, a program folder of its
// own (so this computer is not the host) and an end of the program that a
// test can see. Everything installed here is taken away again after the test.

#include "datafolder.h"

#include "core/folders.h"
#include "core/hooks.h"
#include "core/lmbas.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lmtest {

struct ProgramEnded {};

class ProgramEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prompts.setFailureHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        lm::setSettingsStore(&settings);
        lm::setPrompter(&prompts);
        lm::setClock(&clock);
        lm::setErrorKitOptions({});
        lmbas::SetEndProgramHandler([] { throw ProgramEnded{}; });
        lmbas::SetOwnDataFolder(dir.filePath(QStringLiteral("program")));
        QDir().mkpath(dir.filePath(QStringLiteral("program")));
        lmbas::ReturnCode = 0;
        lmbas::SecurityOn = 0;
        lmbas::CurrentUser = {};
        lmbas::ServerTimeOut = 5;
    }
    void TearDown() override
    {
        core::hooks() = {};
        lmbas::SetEndProgramHandler(nullptr);
        lmbas::SetOwnDataFolder(QString());
        lm::setErrorPolicy({});
        lm::setClock(nullptr);
        lm::setPrompter(nullptr);
        lm::setSettingsStore(nullptr);
    }

    // The program works on `folder` as on the data folder it started on
    // (call it under ASSERT_NO_FATAL_FAILURE: a folder that could not be made
    // stops the test).
    static void useDataFolder(const DataFolder& folder)
    {
        ASSERT_TRUE(folder.ok()) << folder.error().toStdString();
        lmbas::DataPath = folder.path();
        lmbas::MainDBPath = folder.mainDb();
        lmbas::SysDBPath = folder.sysDb();
    }
    // Closes every screen the test left open and deletes it now, so the next
    // test starts without them and with the data files free.
    static void unloadScreens()
    {
        lm::UnloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    lm::MemorySettingsStore settings;
    lm::ScriptedPrompter prompts;
    lm::FakeClock clock;
};

} // namespace lmtest
