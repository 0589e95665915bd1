#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <vector>

namespace lm {

// A run-time error as the procedures raise and trap it: a number callers test
// (6 overflow, 13 type mismatch, 53 file not found, 3044 folder not found, ...),
// its description and the source that raised it.
class RuntimeError : public std::exception {
public:
    RuntimeError(int number, QString description, QString source = {});
    int number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QString source_;
    QByteArray what_;
};

// Throws RuntimeError. An empty description takes the standard text of the
// number (DescriptionOf), an empty source the program's name.
[[noreturn]] void Raise(int number, const QString& description = {}, const QString& source = {});

// The standard text of the common run-time error numbers ("Overflow" for 6 ...);
// "Application-defined or object-defined error" for numbers it does not know.
QString DescriptionOf(int number);

// What a trapped procedure does with a failed statement.
enum class ErrorAnswer {
    Retry, // run the statement again
    Next,  // go on with the next statement
    Leave  // leave the procedure through its exit
};

// One level of the call record: the procedure's source file and title.
struct CallFrame {
    QString module;    // "LMBAS.BAS", "INFO.FRM"
    QString procedure; // "Get_Settings" or "Sub Get_Settings"
};

// Procedure scope: the call record grows by one level for the scope's life,
// so an error trapped inside knows where it happened and how it got there.
class ProcScope {
public:
    ProcScope(const char* module, const char* procedure);
    ProcScope(const QString& module, const QString& procedure);
    ~ProcScope();
    ProcScope(const ProcScope&) = delete;
    ProcScope& operator=(const ProcScope&) = delete;

private:
    std::size_t depth_;
};

// The call record (outermost first).
const std::vector<CallFrame>& CallStack();
// The innermost frame, or an empty one outside every scope.
CallFrame CurrentFrame();

// One error as the log and the error window show it.
struct ErrorRecord {
    QDateTime when;
    QString category;    // "Run-time error"
    QString source;      // the error's source (program or component)
    QString module;      // source file of the procedure that trapped it
    QString procedure;   // the procedure's name
    int lineNumber = 0;  // statement line when known, else 0
    int number = 0;
    QString description;
    QStringList callStack; // "MODULE.Procedure", outermost first
};

// The error log file. Each entry starts with a line whose first nineteen
// characters are the time "mm/dd/yyyy hh:mm:ss" (so its first ten form a
// date), followed by one line per label: "Category", "Source", "Module",
// "Procedure", "Line Number", "Error No.", "Description", each label padded
// to a common width and followed by ": " and the value; then the call record
// and a blank line.
class ErrorLog {
public:
    explicit ErrorLog(QString path = {});
    const QString& path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }

    // Appends one entry; false when the file cannot be written (never throws).
    bool append(const ErrorRecord& record) const;
    // The entries of the file, in order; empty when there is no file.
    QList<ErrorRecord> read() const;
    bool exists() const;
    bool remove() const; // true also when there was no file

    static QString formatEntry(const ErrorRecord& record);
    static QList<ErrorRecord> parse(const QString& text);

private:
    QString path_;
};

// The kit's own handling of an error once the policy hands it back: the
// error window when it is allowed (the user's choice), else Leave.
using ErrorWindowFn = std::function<ErrorAnswer(const ErrorRecord&)>;
using ErrorPolicyFn = std::function<ErrorAnswer(const RuntimeError&)>;

struct ErrorKitOptions {
    QString logPath;            // empty: no log
    bool logging = false;       // write each trapped error to the log
    bool windowAllowed = false; // the kit may show its error window

    // The options of an error-tracking mode: 1 log without window, 2 log and
    // window, any other value neither.
    static ErrorKitOptions forTrackingMode(const QString& logPath, int mode);
};

// Settings of the kit (the programs set them at start-up).
void setErrorKitOptions(const ErrorKitOptions& options);
const ErrorKitOptions& errorKitOptions();
ErrorLog& errorLog();

// The program's policy; an empty function restores the default (KitAnswer).
void setErrorPolicy(ErrorPolicyFn policy);
// The policy installed now (empty: the default).
ErrorPolicyFn errorPolicy();
// The window the kit shows; an empty function restores the real window.
void setErrorWindow(ErrorWindowFn window);

// The record of an error trapped in the current scope.
ErrorRecord MakeRecord(const RuntimeError& error);
// What the kit itself answers: the window's choice when the window is allowed,
// otherwise Leave.
ErrorAnswer KitAnswer(const RuntimeError& error);

// Handles one trapped error: writes the log when logging is on, then asks the
// installed policy. An error thrown by the policy itself counts as KitAnswer.
ErrorAnswer HandleError(const RuntimeError& error);

// Converts what a statement may throw into a RuntimeError (std::exception
// becomes number 5 with its text), so callers trap one type.
RuntimeError ToRuntimeError(const std::exception& e);

// Runs one statement under the kit: Retry runs it again, Next returns true
// (go on), Leave returns false (leave the procedure).
bool Trap(const std::function<void()>& statement);

// Ends the handler that is running, and every procedure it called, once
// the action it belongs to is over (a damaged database was met and asked
// about) or the program has closed the screen it was working for. Ending a
// handler so is no error: no trap takes it (it is no std::exception), and
// the event's delivery ends quietly (trappedevents.h).
struct HandlerEnded {};

// Where a skipped statement met an error the program must not pass over
// (a damaged database), the installed check sends it on; it may end the
// handler (HandlerEnded). No check: every error is skipped.
using SkippedErrorCheck = std::function<void(const RuntimeError&)>;
void setSkippedErrorCheck(SkippedErrorCheck check);
// Asks the installed check about an error a statement raised under Skip;
// never while another exception is already leaving.
void CheckSkippedError(const std::exception& error);

// Runs one statement and ignores any error it raises ("errors are skipped"),
// but one the installed check sends on: whatever the statement would have set
// keeps its value, and the caller goes on. The end of an action is no error
// and passes, except in a clean-up run while another exception is already
// leaving, where it could only end the program.
template <typename Statement>
void Skip(Statement&& statement)
{
    try {
        statement();
    } catch (const std::exception& e) {
        CheckSkippedError(e);
    } catch (const HandlerEnded&) {
        if (std::uncaught_exceptions() == 0)
            throw;
    }
}

// The kit's system-information text (program, version, platform, memory).
QString SystemInfoText();

} // namespace lm
