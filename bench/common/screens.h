#pragma once
// For benchmarks that open the program's screens: the program's settings and
// prompts kept in memory, any message ending the run with a failure; and the
// program's files set on a data folder with one of its companies active.
#include "core/info.h"
#include "core/lmbas.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QDir>

namespace lmbench {

struct ScreenEnv {
    lm::MemorySettingsStore settings;
    lm::ScriptedPrompter prompts;
    ScreenEnv()
    {
        lm::setSettingsStore(&settings);
        lm::setPrompter(&prompts);
        prompts.setFailureHook([](const QString& what) { qFatal("unexpected prompt: %s", qPrintable(what)); });
    }
};

inline ScreenEnv& Screens()
{
    static ScreenEnv e;
    return e;
}

inline void UseDataFolder(const QString& folder, const QString& company)
{
    lmbas::DataPath = folder;
    lmbas::MainDBPath = QDir(folder).filePath(QStringLiteral("lotmark.mdb"));
    lmbas::SysDBPath = QDir(folder).filePath(QStringLiteral("lotmark1.mdb"));
    lm::SaveSetting(lmbas::AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"), company);
    lm::Form<frmInfo>()->SetDealer();
}

} // namespace lmbench
