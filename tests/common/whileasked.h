#pragma once
// Scripted answers with a step run while one message box is up: what another
// workstation does between a question and the user's answer to it.
#include "platform/prompter.h"

#include <QString>
#include <functional>
#include <utility>

namespace lmtest {

class WhileAsked : public lm::ScriptedPrompter {
public:
    // `step` runs once, while the first box whose text is `text` is up.
    WhileAsked(QString text, std::function<void()> step) : text_(std::move(text)), step_(std::move(step)) {}
    int msgBox(const QString& text, int style, const QString& title) override
    {
        if (step_ && text == text_)
            std::exchange(step_, nullptr)();
        return ScriptedPrompter::msgBox(text, style, title);
    }
    bool ran() const { return !step_; }

private:
    QString text_;
    std::function<void()> step_;
};

} // namespace lmtest
