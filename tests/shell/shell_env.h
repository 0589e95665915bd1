#pragma once
// What the shell's tests share: settings in memory, scripted prompts, the
// fake clock, a fresh data folder with the sample company, a program folder
// of its own (so this computer is not the host) and an end of the program
// that a test can see.

#include "core/info.h"
#include "core/lmbas.h"
#include "datafolder.h"
#include "program_env.h"
#include "realwait.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/helpwindow.h"
#include "platform/launcher.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "shell/launch.h"
#include "shell/mdilm.h"
#include "shell/screens.h"
#include "shell/shareddata.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace shelltest {

using ProgramEnded = lmtest::ProgramEnded;

// Settings, prompts, clock and the program's end, without a data folder.
class SettingsEnv : public lmtest::ProgramEnv {
protected:
    void SetUp() override
    {
        ProgramEnv::SetUp();
        lm::setLauncher(&launches);
        lm::setHelpViewer(&help);
        lmbas::SetInstanceLockFile(dir.filePath(QStringLiteral("lotmark.lock")));
        lmbas::LoggedIn = 0;
        lmbas::ActivatedRun = 0;
        lmbas::OptCompanySwitching = 0;
        shell::SetCommandLine({});
        shell::InstallHooks();
    }
    void TearDown() override
    {
        mdiLM::SetEndsProgram(false);
        lm::UnloadAll();
        mdiLM::SetEndsProgram(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lm::Unload<frmInfo>();
        lmbas::SetInstanceLockFile(QString());
        lm::setHelpViewer(nullptr);
        lm::setLauncher(nullptr);
        ProgramEnv::TearDown();
    }

    void set(const char* section, const char* key, const QString& value)
    {
        lm::SaveSetting(lmbas::AppName, QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    QString get(const char* section, const char* key, const QString& def = {})
    {
        return lm::GetSetting(lmbas::AppName, QString::fromLatin1(section), QString::fromLatin1(key), def);
    }

    // Lets events run on the fake clock until `done` or about `seconds`
    // of fake time have gone by, then as many seconds of real time for a
    // hand on real timers (realwait.h). True when `done` came.
    bool runUntil(const std::function<bool()>& done, double seconds = 60) { return lmtest::WaitFor(done, seconds); }

    lm::RecordingLauncher launches;
    lm::RecordingHelpViewer help;
};

// The same with a fresh data folder holding the sample company.
class ShellEnv : public SettingsEnv {
protected:
    void SetUp() override
    {
        SettingsEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(useDataFolder(data));
        set("Network", "Path", data.path());
    }

    lmtest::DataFolder data{true};
};

} // namespace shelltest
