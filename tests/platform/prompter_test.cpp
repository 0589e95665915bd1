/*
 * Tests the prompting layer through its free functions: MsgBox, InputBox, the file, folder, font
 * and print dialogs and Beep all reach whichever prompter a ScopedPrompter has installed.
 * ScriptedPrompter answers from a queue filled by chained calls and records every prompt in
 * shown(). It also lists each fault in failures() and passes the same text to an optional failure
 * hook. QtPrompter's real dialogs are driven by a zero-delay timer that finds the dialog as the
 * active modal widget once its event loop runs, then clicks, types, accepts or rejects.
 */
#include "platform/prompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lm;

TEST(ScriptedPrompter, RecordsExactlyWhatWasShownAndAnswersInOrder)
{
    ScriptedPrompter p;
    ScopedPrompter use(p);
    // Answers are taken in queue order, each by the next prompt of its own kind: vbNo for the
    // first box, "SMITH" for the input box, vbOK for the last box.
    p.answer(vbNo).input("SMITH").answer(vbOK);

    // The style is a sum of button, icon and default-button flags; the record splits it back into
    // buttons(), icon() and defaultButton().
    EXPECT_EQ(MsgBox("Delete this deal?  ", vbYesNo + vbQuestion + vbDefaultButton2, "Confirm"), vbNo);
    EXPECT_EQ(InputBox("Enter the new caption for this label?", "Caption Change", "MEMO"), "SMITH");
    EXPECT_EQ(MsgBox("Saved."), vbOK);

    ASSERT_EQ(p.shown().size(), 3);
    const PromptRecord& first = p.shown()[0];
    EXPECT_EQ(first.kind, PromptKind::Message);
    EXPECT_EQ(first.text, "Delete this deal?  ");
    EXPECT_EQ(first.title, "Confirm");
    EXPECT_EQ(first.buttons(), vbYesNo);
    EXPECT_EQ(first.icon(), vbQuestion);
    // vbDefaultButton2 gives 1 because the default button is counted from zero.
    EXPECT_EQ(first.defaultButton(), 1);
    const PromptRecord& input = p.shown()[1];
    EXPECT_EQ(input.kind, PromptKind::Input);
    EXPECT_EQ(input.text, "Enter the new caption for this label?");
    EXPECT_EQ(input.defaultText, "MEMO");
    // No title given: the application's name.
    EXPECT_EQ(p.shown()[2].title, QCoreApplication::applicationName());
    EXPECT_TRUE(p.failures().isEmpty());
    EXPECT_EQ(p.pending(), 0);
}

TEST(ScriptedPrompter, UnexpectedPromptFailsLoudlyAndGetsTheSafeAnswer)
{
    struct Case {
        int style;
        int safe;
    };
    // With nothing queued, each button set gets its safe answer: Cancel wherever it is offered,
    // otherwise No, Abort or OK.
    const Case cases[] = {
        {vbOKOnly, vbOK},
        {vbOKCancel, vbCancel},
        {vbAbortRetryIgnore, vbAbort},
        {vbYesNoCancel, vbCancel},
        {vbYesNo, vbNo},
        {vbRetryCancel, vbCancel},
    };
    for (const Case& c : cases) {
        ScriptedPrompter p;
        QStringList reported;
        // The hook receives exactly the texts that failures() collects, as the next lines check.
        p.setFailureHook([&](const QString& what) { reported << what; });
        ScopedPrompter use(p);
        EXPECT_EQ(MsgBox("Surprise", c.style, "T"), c.safe) << c.style;
        ASSERT_EQ(p.failures().size(), 1);
        EXPECT_EQ(reported, p.failures());
        EXPECT_TRUE(p.failures().first().contains("Surprise"));
        // answered stays false when the prompt got the fallback rather than a scripted answer.
        EXPECT_FALSE(p.last().answered);
    }

    ScriptedPrompter p;
    ScopedPrompter use(p);
    // Unscripted input and file dialogs give empty text, and the font and print dialogs give an
    // empty optional; each adds one failure, four in all.
    EXPECT_EQ(InputBox("Name?"), "");
    EXPECT_EQ(OpenFileDialog({}), "");
    EXPECT_FALSE(FontDialog(QFont()).has_value());
    EXPECT_FALSE(PrintDialog().has_value());
    EXPECT_EQ(p.failures().size(), 4);
}

TEST(ScriptedPrompter, AnswerOfTheWrongKindStaysQueuedForItsOwnPrompt)
{
    ScriptedPrompter p;
    ScopedPrompter use(p);
    p.input("ABC");
    // The queued input answer does not fit a message box, so the box gets vbNo and a failure,
    // while "ABC" waits for the input box below.
    EXPECT_EQ(MsgBox("Not expected", vbYesNo), vbNo);
    EXPECT_EQ(p.failures().size(), 1);
    EXPECT_EQ(InputBox("Expected"), "ABC");
    EXPECT_EQ(p.failures().size(), 1);

    // An answer that is not one of the box's buttons is a fault too.
    p.answer(vbRetry);
    // vbRetry is not a Yes/No button, so the safe vbNo is returned and a second failure is logged.
    EXPECT_EQ(MsgBox("Yes or no?", vbYesNo), vbNo);
    EXPECT_EQ(p.failures().size(), 2);
}

TEST(ScriptedPrompter, AnswerNeverAskedForIsReportedAtTheEnd)
{
    QStringList reported;
    {
        ScriptedPrompter p;
        p.setFailureHook([&](const QString& what) { reported << what; });
        p.answer(vbYes);
    }
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().contains("never used"));
}

TEST(ScriptedPrompter, DialogsRecordTheirOptionsAndCancelWorksForAnyKind)
{
    ScriptedPrompter p;
    ScopedPrompter use(p);
    PrintChoice chosen;
    chosen.printer = "Office";
    chosen.copies = 3;
    // cancel() fits any prompt kind: here it makes SaveFileDialog return "" and the final
    // Ok/Cancel box return vbCancel, with no failure.
    p.file("/tmp/photo.jpg").cancel().folderChoice("/data").printChoice(chosen).cancel();

    FileDialogOptions o;
    o.title = "Browse to photo...";
    o.fileName = "*.jpg";
    o.defaultExt = ".jpg";
    o.filter = "JPEG Images (*.jpg)|*.jpg";
    EXPECT_EQ(OpenFileDialog(o), "/tmp/photo.jpg");
    EXPECT_EQ(SaveFileDialog(o), "");
    EXPECT_EQ(FolderDialog("Choose", "/home"), "/data");
    const auto print = PrintDialog();
    ASSERT_TRUE(print.has_value());
    EXPECT_EQ(print->printer, "Office");
    EXPECT_EQ(print->copies, 3);
    EXPECT_EQ(MsgBox("Go on?", vbOKCancel), vbCancel);

    EXPECT_EQ(p.shown()[0].file.filter, "JPEG Images (*.jpg)|*.jpg");
    EXPECT_EQ(p.shown()[0].title, "Browse to photo...");
    // FolderDialog's starting folder is recorded as defaultText.
    EXPECT_EQ(p.shown()[2].defaultText, "/home");
    EXPECT_TRUE(p.failures().isEmpty());

    Beep();
    Beep();
    EXPECT_EQ(p.beeps(), 2);
}

TEST(Prompter, FilterTextBecomesQtNameFilters)
{
    // A description that already shows its pattern is kept as is; otherwise each
    // description|pattern pair becomes "description (patterns)", with ';' turned into spaces and
    // "*.*" into "*".
    EXPECT_EQ(qtNameFilters("JPEG Images (*.jpg)|*.jpg"), QStringList{"JPEG Images (*.jpg)"});
    EXPECT_EQ(qtNameFilters("Text|*.txt;*.dat|All Files|*.*"),
              (QStringList{"Text (*.txt *.dat)", "All Files (*)"}));
    EXPECT_TRUE(qtNameFilters("").isEmpty());
}

TEST(QtPrompter, MessageBoxShowsButtonsInOrderWithTheChosenDefault)
{
    QtPrompter real;
    QStringList texts;
    QString title;
    QString defaultText;
    bool onTop = false;
    // The zero-delay timer fires inside msgBox's modal loop, so the box is the active modal
    // widget; clicking its default button ends the loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        defaultText = box->defaultButton()->text();
        box->defaultButton()->click();
    });
    // vbDefaultButton3 makes the third button, Cancel, the default, and vbSystemModal adds the
    // stays-on-top flag.
    const int result = real.msgBox("Line 1\r\nLine 2", vbYesNoCancel + vbExclamation + vbDefaultButton3 + vbSystemModal, "Notice");
    EXPECT_EQ(result, vbCancel);
    EXPECT_EQ(title, "Notice");
    EXPECT_EQ(texts.size(), 3);
    EXPECT_TRUE(defaultText.contains("Cancel"));
    EXPECT_TRUE(onTop);
}

TEST(QtPrompter, ABoxOverASplashIsCentredOnTheScreenInTheUsualColours)
{
    // A start-up splash: frameless, white labels on a dark ground.
    QWidget splash(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    // The test checks that the box takes none of this styling: it has no parent and uses the
    // application palette's text colour.
    splash.setStyleSheet("QWidget { background: rgb(0, 0, 64); } QLabel { color: white; }");
    splash.setGeometry(0, 0, 352, 304);
    splash.show();
    QApplication::setActiveWindow(&splash);

    QtPrompter real;
    QWidget* parent = &splash;
    QPoint offCentre;
    QColor textColour;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        parent = box->parentWidget();
        // The box must sit within 4 pixels (Manhattan length) of the centre of its screen's
        // available area.
        offCentre = box->frameGeometry().center() - box->screen()->availableGeometry().center();
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label"))
            textColour = label->palette().color(QPalette::WindowText);
        box->defaultButton()->click();
    });
    real.msgBox("Network Error", vbOKOnly + vbExclamation, "Notice");
    EXPECT_EQ(parent, nullptr);
    EXPECT_LE(offCentre.manhattanLength(), 4);
    EXPECT_EQ(textColour, QApplication::palette().color(QPalette::WindowText));
}

// A limited box takes no more characters than its limit, typed or
// scripted: an answer can never be longer than the field it is for.
TEST(QtPrompter, InputBoxTakesNoMoreThanItsLimit)
{
    QtPrompter real;
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto* edit = d->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // Eleven characters are typed, but the limit of 10 keeps only "ABCDEFGHIJ".
        QTest::keyClicks(edit, "ABCDEFGHIJK");
        d->accept();
    });
    EXPECT_EQ(real.inputBox("Stock#?", "T", QString(), 10), "ABCDEFGHIJ");

    ScriptedPrompter scripted;
    // The scripted prompter cuts to the limit the same way; the second answer, asked for without a
    // limit, comes back whole.
    scripted.input("ABCDEFGHIJK").input("ABCDEFGHIJK");
    EXPECT_EQ(scripted.inputBox("Stock#?", "T", QString(), 10), "ABCDEFGHIJ");
    EXPECT_EQ(scripted.last().maxLength, 10);
    EXPECT_EQ(scripted.inputBox("Name?", "T", QString()), "ABCDEFGHIJK");
}

TEST(QtPrompter, CancelledInputBoxGivesEmptyText)
{
    QtPrompter real;
    QTimer::singleShot(0, [] {
        // Rejecting cancels the box, so the result is empty rather than the "default" text.
        if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    EXPECT_EQ(real.inputBox("Name?", "T", "default"), "");
}
