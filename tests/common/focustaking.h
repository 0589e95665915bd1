#pragma once
// A message box that takes the focus while it is up and gives it back to its
// owner when it closes, as the real one does; its answers are scripted and
// every box is recorded, so a test counts the notices a step tells.
#include "platform/prompter.h"

#include <QApplication>
#include <QDialog>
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
// every box is recorded.
class ModalBoxPrompter : public lm::ScriptedPrompter {
public:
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

} // namespace lmtest
