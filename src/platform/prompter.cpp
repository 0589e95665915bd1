/*
 * Turns message-box styles and file filters into answer lists and Qt name filters, fakes the
 * prompts with a queue of scripted answers, and picks the prompter every screen call reaches. Each
 * ScriptedPrompter prompt builds a PromptRecord and hands it to take(). take() records it in
 * shown_ and pops the next queued answer only when that answer's kind fits. takeAs() then checks
 * the answer's type. A prompt left without a fitting answer, or with an answer that is not one of
 * its buttons, is reported through fail() and gets the safe answer. prompter() looks first at the
 * installed service, then at the program's own, and otherwise falls back to a static
 * ScriptedPrompter.
 */
#include "platform/prompter.h"

#include <QCoreApplication>

namespace lm {

// The button bits select the set; the default covers vbOKOnly and the unused values 6 and 7.
// vbYesNo | vbQuestion = 36, and 36 & 7 = 4, which gives {vbYes, vbNo}.
QList<int> msgAnswers(int style)
{
    switch (msgButtons(style)) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

// Parts are taken in pairs, and a trailing part without a partner is dropped.
// "Pictures|*.jpg;*.png|All|*.*" gives "Pictures (*.jpg *.png)" and "All (*)".
QStringList qtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file, also those without an extension.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        const QString description = parts[i].trimmed();
        // "JPEG Images (*.jpg)" already names its patterns.
        if (description.endsWith(QStringLiteral("(%1)").arg(patterns)))
            result << description;
        else
            result << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    // A filter with no '|' yields no pair, so it is kept whole as a single filter: "*.txt" gives
    // ["*.txt"].
    if (result.isEmpty() && !filter.trimmed().isEmpty())
        result << filter.trimmed();
    return result;
}

QString promptKindName(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Message: return QStringLiteral("message box");
    case PromptKind::Input: return QStringLiteral("input box");
    case PromptKind::OpenFile: return QStringLiteral("open-file dialog");
    case PromptKind::SaveFile: return QStringLiteral("save-file dialog");
    case PromptKind::Folder: return QStringLiteral("folder dialog");
    case PromptKind::Font: return QStringLiteral("font dialog");
    case PromptKind::Print: return QStringLiteral("print dialog");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString defaultPromptTitle()
{
    return QCoreApplication::applicationName();
}

QString promptTitle(const QString& title)
{
    return title.isEmpty() ? defaultPromptTitle() : title;
}

// Cancel is preferred over No, so vbYesNoCancel gives vbCancel. vbAbortRetryIgnore gives vbAbort,
// vbRetryCancel gives vbCancel, and a lone OK gives vbOK.
int msgSafeAnswer(int style)
{
    const QList<int> answers = msgAnswers(style);
    if (answers.contains(vbCancel))
        return vbCancel;
    if (answers.contains(vbNo))
        return vbNo;
    if (answers.contains(vbAbort))
        return vbAbort;
    return vbOK;
}

// ---- ScriptedPrompter ----

ScriptedPrompter::~ScriptedPrompter()
{
    if (!queue_.isEmpty())
        fail(QStringLiteral("%1 queued answer(s) never used; the first was for a %2")
                 .arg(queue_.size())
                 .arg(promptKindName(queue_.first().kind)));
    // Clears the installed pointer when it is this object, so prompter() does not hand out a
    // destroyed prompter.
    if (InstalledService<Prompter>::current == this)
        InstalledService<Prompter>::current = nullptr;
}

ScriptedPrompter& ScriptedPrompter::answer(int vbAnswer)
{
    queue_.append({PromptKind::Message, vbAnswer, false});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::input(const QString& text)
{
    queue_.append({PromptKind::Input, text, false});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::file(const QString& path)
{
    queue_.append({PromptKind::OpenFile, path, false});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::folderChoice(const QString& path)
{
    queue_.append({PromptKind::Folder, path, false});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::fontChoice(const QFont& font)
{
    queue_.append({PromptKind::Font, font, false});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::printChoice(const PrintChoice& choice)
{
    queue_.append({PromptKind::Print, choice, false});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::cancel()
{
    // anyKind lets this entry match a prompt of any kind. Its Cancel value is no type takeAs asks
    // for, so the prompt gets nullopt and its safe answer without a fault. After cancel(), a
    // vbYesNo box returns vbNo.
    queue_.append({PromptKind::Message, Cancel{}, true});
    return *this;
}

QStringList ScriptedPrompter::messages() const
{
    QStringList texts;
    for (const PromptRecord& r : shown_)
        if (r.kind == PromptKind::Message)
            texts << r.text;
    return texts;
}

void ScriptedPrompter::clear()
{
    queue_.clear();
    shown_.clear();
    failures_.clear();
    beeps_ = 0;
}

void ScriptedPrompter::fail(const QString& what)
{
    failures_ << what;
    qWarning("ScriptedPrompter: %s", qPrintable(what));
    if (hook_)
        hook_(what);
}

// Every prompt lands in shown_, marked answered only when an answer was taken. A mismatched answer
// stays at the front of the queue, so later prompts keep failing until it is used or cleared.
std::optional<ScriptedPrompter::Answer> ScriptedPrompter::take(PromptRecord& record)
{
    auto kindMatches = [&](const Queued& q) {
        if (q.anyKind || q.kind == record.kind)
            return true;
        // One queued file name serves either file dialog.
        const bool queuedFile = q.kind == PromptKind::OpenFile || q.kind == PromptKind::SaveFile;
        const bool shownFile = record.kind == PromptKind::OpenFile || record.kind == PromptKind::SaveFile;
        return queuedFile && shownFile;
    };
    // Dialogs carry no text, so their title names them in the fault.
    const QString shownText = record.text.isEmpty() ? record.title : record.text;
    if (queue_.isEmpty()) {
        fail(QStringLiteral("unexpected %1: \"%2\" (no answer queued)")
                 .arg(promptKindName(record.kind), shownText));
        shown_.append(record);
        return std::nullopt;
    }
    if (!kindMatches(queue_.first())) {
        fail(QStringLiteral("unexpected %1: \"%2\" (next queued answer is for a %3)")
                 .arg(promptKindName(record.kind), shownText, promptKindName(queue_.first().kind)));
        shown_.append(record);
        return std::nullopt;
    }
    record.answered = true;
    shown_.append(record);
    return queue_.takeFirst().value;
}

template <class V>
std::optional<V> ScriptedPrompter::takeAs(PromptRecord record)
{
    // The answer is already taken from the queue even when its type differs, as for Cancel.
    const auto a = take(record);
    if (!a || !std::holds_alternative<V>(*a))
        return std::nullopt;
    return std::get<V>(*a);
}

int ScriptedPrompter::msgBox(const QString& text, int style, const QString& title)
{
    PromptRecord r;
    r.kind = PromptKind::Message;
    r.text = text;
    r.title = promptTitle(title);
    r.style = style;
    const std::optional<int> value = takeAs<int>(r);
    if (!value)
        return msgSafeAnswer(style);
    // A queued answer the box does not offer is a fault: answer(vbYes) for a vbOKOnly box gives
    // vbOK.
    if (!msgAnswers(style).contains(*value)) {
        fail(QStringLiteral("answer %1 is not a button of the message box \"%2\"").arg(*value).arg(text));
        return msgSafeAnswer(style);
    }
    return *value;
}

QString ScriptedPrompter::inputBox(const QString& prompt, const QString& title, const QString& def, int maxLength)
{
    PromptRecord r;
    r.kind = PromptKind::Input;
    r.text = prompt;
    r.title = promptTitle(title);
    r.defaultText = def;
    r.maxLength = maxLength;
    const QString typed = takeAs<QString>(r).value_or(QString());
    // Cut as typing would be: input("abcdef") for a box with maxLength 3 returns "abc".
    return maxLength > 0 ? typed.left(maxLength) : typed;
}

QString ScriptedPrompter::fileDialog(PromptKind kind, const FileDialogOptions& options)
{
    PromptRecord r;
    r.kind = kind;
    r.title = options.title;
    r.defaultText = options.fileName;
    r.file = options;
    return takeAs<QString>(r).value_or(QString());
}

QString ScriptedPrompter::openFile(const FileDialogOptions& options)
{
    return fileDialog(PromptKind::OpenFile, options);
}

QString ScriptedPrompter::saveFile(const FileDialogOptions& options)
{
    return fileDialog(PromptKind::SaveFile, options);
}

QString ScriptedPrompter::folder(const QString& title, const QString& startFolder)
{
    PromptRecord r;
    r.kind = PromptKind::Folder;
    r.title = title;
    r.defaultText = startFolder;
    return takeAs<QString>(r).value_or(QString());
}

std::optional<QFont> ScriptedPrompter::font(const QFont& initial, const QString& title)
{
    PromptRecord r;
    r.kind = PromptKind::Font;
    r.title = title;
    r.font = initial;
    return takeAs<QFont>(r);
}

std::optional<PrintChoice> ScriptedPrompter::print(const PrintChoice& initial, const QString& title)
{
    PromptRecord r;
    r.kind = PromptKind::Print;
    r.title = title;
    r.print = initial;
    return takeAs<PrintChoice>(r);
}

// ---- accessors ----

namespace {

Prompter* g_programPrompter = nullptr;

} // namespace

Prompter& prompter()
{
    if (Prompter* installed = InstalledService<Prompter>::current)
        return *installed;
    if (g_programPrompter)
        return *g_programPrompter;
    // Nobody can answer in a program without screens: each prompt is logged
    // as a fault and gets the safe answer (Cancel, No, OK for a lone OK).
    static ScriptedPrompter unattended;
    return unattended;
}

void setProgramPrompter(Prompter* p)
{
    // Not owned: the caller keeps the object alive while it is set.
    g_programPrompter = p;
}

void setPrompter(Prompter* p)
{
    installService(p);
}

int MsgBox(const QString& text, int style, const QString& title)
{
    return prompter().msgBox(text, style, title);
}

QString InputBox(const QString& prompt, const QString& title, const QString& def, int maxLength)
{
    return prompter().inputBox(prompt, title, def, maxLength);
}

QString OpenFileDialog(const FileDialogOptions& options)
{
    return prompter().openFile(options);
}

QString SaveFileDialog(const FileDialogOptions& options)
{
    return prompter().saveFile(options);
}

QString FolderDialog(const QString& title, const QString& startFolder)
{
    return prompter().folder(title, startFolder);
}

std::optional<QFont> FontDialog(const QFont& initial, const QString& title)
{
    return prompter().font(initial, title);
}

std::optional<PrintChoice> PrintDialog(const PrintChoice& initial, const QString& title)
{
    return prompter().print(initial, title);
}

void Beep()
{
    prompter().beep();
}

} // namespace lm
