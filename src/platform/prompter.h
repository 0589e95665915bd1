#pragma once
// Message boxes, input boxes and the common dialogs. Every screen asks the
// user through prompter() so that tests can script the answers and read back
// exactly what was shown.
#include "platform/service.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

namespace lm {

// Buttons (style & 7).
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
// Icons (style & 0x70).
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
// Default button (style & 0x300).
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;
// Modality.
constexpr int vbApplicationModal = 0;
constexpr int vbSystemModal = 4096;

// Answers.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// The parts of a message-box style.
inline int msgButtons(int style) { return style & 7; }
inline int msgIcon(int style) { return style & 0x70; }
inline int msgDefaultButton(int style) { return (style & 0x300) >> 8; } // 0-based
inline bool msgSystemModal(int style) { return (style & vbSystemModal) != 0; }
// The answers a button set offers, in the order the buttons are shown.
QList<int> msgAnswers(int style);
// The answer of a box nobody answered: Cancel, No, Abort, else OK.
int msgSafeAnswer(int style);

// File dialogs. The filter is "description|pattern|description|pattern"
// (patterns separated by ';'); filterIndex counts from 1.
struct FileDialogOptions {
    QString title;
    QString folder;    // starting folder
    QString fileName;  // proposed name (may be a pattern such as "*.jpg")
    QString filter;
    int filterIndex = 1;
    QString defaultExt; // added to a typed name without extension (".jpg" or "jpg")
};

// A "description|pattern|..." filter as a Qt name-filter list.
QStringList qtNameFilters(const QString& filter);

struct PrintChoice {
    QString printer; // printer name; empty = the default printer
    int copies = 1;
    bool selectionOnly = false; // "print the selection" was chosen
    bool allowSelection = false; // offer "selection" (request only)
};

enum class PromptKind { Message, Input, OpenFile, SaveFile, Folder, Font, Print };
QString promptKindName(PromptKind kind);

// One prompt as it was put to the user.
struct PromptRecord {
    PromptKind kind = PromptKind::Message;
    QString text;  // message, input prompt; empty for dialogs
    QString title; // title as shown (the application name when none was given)
    int style = 0; // message box style as passed
    QString defaultText; // input default, proposed file name, start folder
    int maxLength = 0;      // input box: the most characters it takes (0: no limit)
    FileDialogOptions file; // file dialogs
    QFont font;             // font dialog: the font offered
    PrintChoice print;      // print dialog: the choice offered
    bool answered = false;  // false: nothing was queued for it (test fault)

    int buttons() const { return msgButtons(style); }
    int icon() const { return msgIcon(style); }
    int defaultButton() const { return msgDefaultButton(style); }
};

// The title a box shows when the caller gives none: the application name.
QString defaultPromptTitle();
// The title a box shows: the caller's, else the default.
QString promptTitle(const QString& title);

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual int msgBox(const QString& text, int style, const QString& title) = 0;
    // The typed text; "" when cancelled (callers cannot tell Cancel from an empty answer).
    // With `maxLength`, the box takes no more characters than that.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& def, int maxLength = 0) = 0;
    // The chosen path; "" when cancelled.
    virtual QString openFile(const FileDialogOptions& options) = 0;
    virtual QString saveFile(const FileDialogOptions& options) = 0;
    virtual QString folder(const QString& title, const QString& startFolder) = 0;
    virtual std::optional<QFont> font(const QFont& initial, const QString& title) = 0;
    virtual std::optional<PrintChoice> print(const PrintChoice& initial, const QString& title) = 0;
    virtual void beep() = 0;
};

// The real one: QMessageBox, QInputDialog, QFileDialog, QFontDialog, QPrintDialog.
// It lives in the widget kit (qtprompter.cpp), above the UI-free libraries
// that ask through prompter(); a program with screens makes it its own with
// UseQtPrompter() at start.
class QtPrompter : public Prompter {
public:
    int msgBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& def, int maxLength = 0) override;
    QString openFile(const FileDialogOptions& options) override;
    QString saveFile(const FileDialogOptions& options) override;
    QString folder(const QString& title, const QString& startFolder) override;
    std::optional<QFont> font(const QFont& initial, const QString& title) override;
    std::optional<PrintChoice> print(const PrintChoice& initial, const QString& title) override;
    void beep() override;
};

// The fake: answers come from a queue the test fills; every prompt is recorded.
// A prompt that finds no answer of its kind is a test fault: it is recorded in
// failures(), reported through the failure hook (and qWarning), and given the
// safe answer (Cancel, No, OK for a lone OK, "" or nothing for dialogs).
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter() = default;
    // Answers still queued at the end are a fault too: their prompt never came.
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    ScriptedPrompter& answer(int vbAnswer);          // next message box
    ScriptedPrompter& input(const QString& text);   // next input box ("" = Cancel; cut to the box's limit as typing is)
    ScriptedPrompter& file(const QString& path);    // next open/save dialog ("" = Cancel)
    ScriptedPrompter& folderChoice(const QString& path); // next folder dialog
    ScriptedPrompter& fontChoice(const QFont& font); // next font dialog
    ScriptedPrompter& printChoice(const PrintChoice& choice); // next print dialog
    ScriptedPrompter& cancel();                     // next dialog or box of any kind is cancelled

    const QList<PromptRecord>& shown() const { return shown_; }
    const PromptRecord& last() const { return shown_.last(); }
    QStringList messages() const; // texts of the message boxes shown, in order
    const QStringList& failures() const { return failures_; }
    int pending() const { return int(queue_.size()); } // answers not used yet
    int beeps() const { return beeps_; }
    void clear(); // forget records, failures and queued answers

    // Called with a description of each fault (e.g. a test's ADD_FAILURE).
    void setFailureHook(std::function<void(const QString&)> hook) { hook_ = std::move(hook); }

    int msgBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& def, int maxLength = 0) override;
    QString openFile(const FileDialogOptions& options) override;
    QString saveFile(const FileDialogOptions& options) override;
    QString folder(const QString& title, const QString& startFolder) override;
    std::optional<QFont> font(const QFont& initial, const QString& title) override;
    std::optional<PrintChoice> print(const PrintChoice& initial, const QString& title) override;
    void beep() override { ++beeps_; }

private:
    struct Cancel {};
    using Answer = std::variant<int, QString, QFont, PrintChoice, Cancel>;
    struct Queued { PromptKind kind; Answer value; bool anyKind; };

    std::optional<Answer> take(PromptRecord& record);
    template <class V>
    std::optional<V> takeAs(PromptRecord record);
    QString fileDialog(PromptKind kind, const FileDialogOptions& options);
    void fail(const QString& what);

    QList<Queued> queue_;
    QList<PromptRecord> shown_;
    QStringList failures_;
    int beeps_ = 0;
    std::function<void(const QString&)> hook_;
};

// The installed prompter; else the program's own (setProgramPrompter); else,
// in a program without screens, one that logs each prompt as a fault and
// gives its safe answer.
Prompter& prompter();
// Installs p (not owned); nullptr restores the program's own.
void setPrompter(Prompter* p);
// The program's own prompter (not owned), set once at start.
void setProgramPrompter(Prompter* p);
// Makes the QtPrompter the program's own (widget kit).
void UseQtPrompter();

// Installs a prompter for the life of a scope and restores the previous one.
using ScopedPrompter = ScopedService<Prompter>;

// The calls the screens use.
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& def = QString(),
                 int maxLength = 0);
QString OpenFileDialog(const FileDialogOptions& options);
QString SaveFileDialog(const FileDialogOptions& options);
QString FolderDialog(const QString& title, const QString& startFolder = QString());
std::optional<QFont> FontDialog(const QFont& initial, const QString& title = QString());
std::optional<PrintChoice> PrintDialog(const PrintChoice& initial = {}, const QString& title = QString());
void Beep();

} // namespace lm
