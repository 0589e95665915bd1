// Help topics by context number.
#include "core/contextids.h"
#include "core/help.h"

#include "platform/helpwindow.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The fixture points help at the source tree's pages and sends each shown topic to a recorder.
class Help : public ::testing::Test {
protected:
    void SetUp() override
    {
        lm::setHelpFolder(QStringLiteral(LM_SOURCE_RESOURCES) + "/help");
        lm::setHelpViewer(&viewer);
    }
    void TearDown() override
    {
        // The viewer and folder are cleared so that later tests find neither left over from this
        // one.
        lm::setHelpViewer(nullptr);
        lm::setHelpFolder(QString());
    }
    lm::RecordingHelpViewer viewer;
};

} // namespace

TEST_F(Help, EveryTopicTheScreensNameHasItsOwnPage)
{
    // Each number must map to a page named "<number>.html" that exists and has an <h1>; 64000 is
    // checked the same way as the rest.
    const long topics[] = {9660, 9670, 9760, 9840, 9850, 2980, 108,  10560, 9250, 3150, 4720, 4730, 4770, 4780, 4790,
                           4810, 4820, 130,  6970, 7040, 6990, 7010, 7030,  7470, 140,  3130, 6230, 6300, 6320, 6330,
                           6350, 3170, 7020, 9450, 8540, 7340, 7930, 7940,  9470, 3100, 210,  4320, 3160, 3120, 8560,
                           8570, 8590, 8600, 8610, 4340, 8530, 8270, 7780,  6030, 250,  8410, 35,   64000};
    for (long id : topics) {
        const QString page = lm::helpPagePath(int(id));
        EXPECT_EQ(QFileInfo(page).fileName(), QString::number(id) + ".html") << id;
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << id;
        EXPECT_TRUE(f.readAll().contains("<h1>")) << id;
    }
}

TEST_F(Help, CommandsShowTheirTopics)
{
    ContextIDs::Help_Init(nullptr);
    ContextIDs::Help_Context(help::GettingStarted);
    ContextIDs::Help_Glossary();
    ContextIDs::Help_Contents();
    ContextIDs::Help_Context(help::CommonQuestions);
    ContextIDs::Help_Macro("JumpContents(`support.hlp')");
    ContextIDs::Help_ContextWnd2(help::NetworkSetup);
    // Help_Init records nothing, so the six entries match the six calls that follow in order;
    // Contents and the macro each record 0.
    EXPECT_EQ(viewer.shown(), (QList<int>{8530, 64000, 0, 7470, 0, 8540}));

    // Before any set, the window sits at 256,256 and measures 512 by 512.
    EXPECT_EQ(ContextIDs::Help_WinPos(), QRect(256, 256, 512, 512));
    ContextIDs::Help_SetWinPos(10, 20, 300, 400);
    EXPECT_EQ(ContextIDs::Help_WinPos(), QRect(10, 20, 300, 400));

    ContextIDs::Help_Quit();
    // A single Help_Quit is counted once.
    EXPECT_EQ(viewer.quits(), 1);
}
