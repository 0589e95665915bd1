#pragma once
// The main program's state in the other program a test starts on its data
// folder (otherprogram.h): settings in memory, a program folder of its own (so
// it is a workstation, not the host), the data folder the test named as its
// first argument, the program's error policy, and real message boxes run
// modal as the program's are, each counted, answered as scripted and closed
// once it is up. A box not scripted is reported to the test as a fault.
#include "focustaking.h"
#include "otherprogram.h"
#include "program_env.h"

#include "core/lmbas.h"
#include "core/schema.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

namespace lmtest {

class SecondProgram : public ProgramEnv {
public:
    explicit SecondProgram(Turns& turns) : turns_(turns)
    {
        ProgramEnv::SetUp();
        const QDir data(turns.args.value(0));
        lmbas::DataPath = data.path();
        lmbas::MainDBPath = data.filePath(schema::fileName(schema::DbFile::Main));
        lmbas::SysDBPath = data.filePath(schema::fileName(schema::DbFile::System));
        lmbas::InstallErrorPolicy();
        notices.setFailureHook([this](const QString& what) { turns_.fail(what); });
        lm::setPrompter(&notices);
    }
    ~SecondProgram() override
    {
        unloadScreens();
        ProgramEnv::TearDown();
    }
    void TestBody() override {}

    // Lets what a step set going (a queued notice, a grid read again) run
    // out before the step is reported.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }
    // Ends the turn with the notices told so far and their titles.
    void done()
    {
        settle();
        QStringList titles;
        for (const lm::PromptRecord& p : notices.shown())
            titles << p.title;
        turns_.report(QStringLiteral("notices"), notices.shown().size());
        turns_.report(QStringLiteral("titles"), titles.join(QLatin1Char('|')));
        turns_.done();
    }

    ModalBoxPrompter notices;

private:
    Turns& turns_;
};

} // namespace lmtest
