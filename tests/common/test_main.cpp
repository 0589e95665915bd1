#include "platform/prompter.h"
#include "platform/trappedevents.h"

#include <gtest/gtest.h>

// Every test executable runs inside one QApplication (offscreen in CI), so
// widgets, timers and sockets behave as they do in the programs (an error a
// handler lets out is answered as the programs answer it); the tests of the
// UI-free libraries, which link no widgets, in a QGuiApplication.
#ifdef LM_TEST_UIFREE
#include <QGuiApplication>
using TestApplication = lm::TrappedApplication<QGuiApplication>;
#else
#include "otherprogram.h"

#include <QApplication>
using TestApplication = lm::TrappedApplication<QApplication>;
#endif

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("LotmarkTests"));
#ifndef LM_TEST_UIFREE
    // Started again by a test as the other program on its data folder.
    if (const int code = lmtest::RunOtherProgramIfAsked(); code >= 0)
        return code;
#endif
    ::testing::InitGoogleTest(&argc, argv);
    // A prompt that no test scripted fails that test instead of waiting for
    // a click that never comes.
    lm::ScriptedPrompter unscripted;
    unscripted.setFailureHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    lm::ScopedPrompter noRealBoxes(unscripted);
    return RUN_ALL_TESTS();
}
