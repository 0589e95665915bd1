#pragma once
// The help: one HTML page per help context number (<number>.html in the help
// folder), shown in a help window; the index page stands in for a number
// that has no page of its own.
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace lm {

// The folder of the help pages: set by the program, else <program folder>/resources/help.
QString helpFolder();
void setHelpFolder(const QString& folder);
// The page shown for a context number (its own page, else the index page);
// "" when neither exists.
QString helpPagePath(int contextId);

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void showContext(int contextId) = 0;
    virtual void showContents() = 0;
    virtual void quit() = 0;
};

// The real one: a help window with a QTextBrowser.
class HelpWindowViewer : public HelpViewer {
public:
    void showContext(int contextId) override;
    void showContents() override;
    void quit() override;
};

// The fake: records the context numbers (0 for the contents).
class RecordingHelpViewer : public HelpViewer {
public:
    void showContext(int contextId) override { shown_ << contextId; }
    void showContents() override { shown_ << 0; }
    void quit() override { ++quits_; }
    const QList<int>& shown() const { return shown_; }
    int quits() const { return quits_; }

private:
    QList<int> shown_;
    int quits_ = 0;
};

// The window the help belongs to (the program's frame; not owned): the help
// stays above it, and opens first clear of what `keepClear` gives (in
// screen coordinates: the main menu's buttons) where the screen allows.
void setHelpOwner(QWidget* owner, std::function<QRect()> keepClear = {});

void ShowHelp(int contextId);
void ShowHelpContents();
void QuitHelp();

HelpViewer& helpViewer();
void setHelpViewer(HelpViewer* viewer); // not owned; nullptr restores the real one

} // namespace lm
