#pragma once
// A message box that takes the focus while it is up and gives it back to its
// owner when it closes, as the real one does; its answers are scripted and
// every box is recorded, so a test counts the notices a step tells.
#include "platform/prompter.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace lmtest {

class FocusTakingPrompter : public lm::ScriptedPrompter {
public:
    int msgBox(const QString& text, int style, const QString& title) override
    {
        QWidget* owner = QApplication::activeWindow();
        QDialog box(owner);
        box.setModal(true);
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        box.hide();
        if (owner) {
            owner->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(owner));
        }
        return ScriptedPrompter::msgBox(text, style, title);
    }
};

// A real message box, run modal with its own event loop as the program's
// is, closed once it is the active window; its answers are scripted and
// every box is recorded; a box not scripted fails the test.
class ModalBoxPrompter : public lm::ScriptedPrompter {
public:
    ModalBoxPrompter()
    {
        setFailureHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    }
    int msgBox(const QString& text, int style, const QString& title) override
    {
        const int answer = ScriptedPrompter::msgBox(text, style, title);
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, QApplication::activeWindow());
        QTimer close;
        QObject::connect(&close, &QTimer::timeout, &box, [&box] {
            if (QApplication::activeModalWidget() == &box)
                box.accept();
        });
        close.start(20);
        box.exec();
        return answer;
    }
};

// The ways a grid's cell is left, each with the notices a refusal met on
// leaving it tells: Esc drops what was typed, so there is nothing to refuse.
enum class CellLeave { Tab, Enter, ClickAway, Esc, CloseBox };
struct CellLeaveCase {
    const char* name;
    CellLeave way;
    int told;
};
inline QList<CellLeaveCase> CellLeaves()
{
    return {{"Tab", CellLeave::Tab, 1},
            {"Enter", CellLeave::Enter, 1},
            {"click away", CellLeave::ClickAway, 1},
            {"Esc", CellLeave::Esc, 0},
            {"the close box", CellLeave::CloseBox, 1}};
}

} // namespace lmtest
