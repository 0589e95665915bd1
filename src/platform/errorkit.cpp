/*
 * Raises, records and handles run-time errors. RuntimeError carries a number, a description and a
 * source, and Raise fills an empty description and source from DescriptionOf and the program name.
 * Each ProcScope adds a frame to one shared call record, which MakeRecord copies into an
 * ErrorRecord together with the innermost frame. Trap runs a statement and passes each caught
 * error to HandleError. HandleError logs the error when the options allow it, then asks the
 * installed policy, and falls back to KitAnswer (the window, or Leave) when there is no policy or
 * the policy throws. ErrorLog writes each entry as labelled single lines and reads entries back by
 * their date line and labels.
 */
#include "platform/errorkit.h"

#include "platform/appversion.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/errorwindow.h"
#include "platform/ownfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextStream>

namespace lm {

// ---------------------------------------------------------------------------
// Errors

RuntimeError::RuntimeError(int number, QString description, QString source)
    : number_(number), description_(std::move(description)), source_(std::move(source))
{
    // Kept as bytes so what() can hand out a pointer that lives as long as the error, e.g. number
    // 6 with "Overflow" gives "Run-time error 6: Overflow".
    what_ = QStringLiteral("Run-time error %1: %2").arg(number_).arg(description_).toUtf8();
}

QString DescriptionOf(int number)
{
    // Any number not listed gets the generic default text, so 3044 is described as
    // "Application-defined or object-defined error".
    switch (number) {
    case 3: return QStringLiteral("Return without GoSub");
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 68: return QStringLiteral("Device unavailable");
    case 70: return QStringLiteral("Permission denied");
    case 71: return QStringLiteral("Disk not ready");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable or With block variable not set");
    case 94: return QStringLiteral("Invalid use of Null");
    case 380: return QStringLiteral("Invalid property value");
    case 3021: return QStringLiteral("No current record.");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

void Raise(int number, const QString& description, const QString& source)
{
    // Raise(11) throws number 11 with "Division by zero" and ProgramName() as its source.
    throw RuntimeError(number, description.isEmpty() ? DescriptionOf(number) : description,
                       source.isEmpty() ? ProgramName() : source);
}

RuntimeError ToRuntimeError(const std::exception& e)
{
    // A RuntimeError keeps its own number; any other std::exception becomes number 5 with its
    // what() text, decoded as local 8-bit.
    if (auto* r = dynamic_cast<const RuntimeError*>(&e))
        return *r;
    return RuntimeError(5, QString::fromLocal8Bit(e.what()), ProgramName());
}

// ---------------------------------------------------------------------------
// Call record

namespace {

std::vector<CallFrame>& stack()
{
    // One call record, created on first use and shared by every ProcScope.
    static std::vector<CallFrame> s;
    return s;
}

// Filled by the setters below; an empty g_policy or g_window selects the default handling.
ErrorKitOptions g_options;
ErrorPolicyFn g_policy;
ErrorWindowFn g_window;

} // namespace

ProcScope::ProcScope(const char* module, const char* procedure)
    : ProcScope(QString::fromLatin1(module), QString::fromLatin1(procedure))
{
}

// depth_ is the size before the push, so a scope entered at depth 2 adds frame 3 and cuts the
// record back to 2 when it ends.
ProcScope::ProcScope(const QString& module, const QString& procedure) : depth_(stack().size())
{
    stack().push_back({module, procedure});
}

ProcScope::~ProcScope()
{
    // Restores the depth at entry even if an inner scope was never closed.
    if (stack().size() > depth_)
        stack().resize(depth_);
}

const std::vector<CallFrame>& CallStack() { return stack(); }

// Outside every scope MakeRecord therefore gets an empty module and procedure.
CallFrame CurrentFrame() { return stack().empty() ? CallFrame{} : stack().back(); }

// ---------------------------------------------------------------------------
// The log file

namespace {

const QStringList& labels()
{
    // The order must match the values list in formatEntry, index by index.
    static const QStringList l = {QStringLiteral("Category"),    QStringLiteral("Source"),
                                  QStringLiteral("Module"),      QStringLiteral("Procedure"),
                                  QStringLiteral("Line Number"), QStringLiteral("Error No."),
                                  QStringLiteral("Description")};
    return l;
}

// "Module" is padded to "Module      : value"; "Line Number" (11 characters) gets a single space.
constexpr int kLabelWidth = 12;
const QString kCallStackLabel = QStringLiteral("Call Stack");

// One physical line: the log's reader reads line by line.
QString oneLine(const QString& s)
{
    QString out = s;
    // The CRLF pair is replaced first, so it becomes one space rather than two.
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return out;
}

QString labelled(const QString& label, const QString& value)
{
    return label.leftJustified(kLabelWidth, u' ') + QStringLiteral(": ") + oneLine(value);
}

// The value of a "Label      : value" line, or a null string when the line
// has another label.
QString valueOf(const QString& line, const QString& label)
{
    // After the label only spaces may come before the colon: "Module      : INFO.FRM" yields
    // "INFO.FRM", while "Modules: x" fails on the 's'.
    if (!line.startsWith(label))
        return {};
    QString rest = line.mid(label.size());
    int i = 0;
    while (i < rest.size() && rest[i] == u' ')
        ++i;
    if (i >= rest.size() || rest[i] != u':')
        return {};
    ++i;
    // Only one space after the colon is dropped, so any further leading spaces of the value stay.
    if (i < rest.size() && rest[i] == u' ')
        ++i;
    QString v = rest.mid(i);
    if (v.isNull())
        v = QStringLiteral(""); // never null once the label matched
    return v;
}

bool startsWithDate(const QString& line)
{
    // The "mm/dd/yyyy" part of the header line takes exactly ten characters.
    return line.size() >= 10 && IsDate(line.left(10));
}

} // namespace

ErrorLog::ErrorLog(QString path) : path_(std::move(path)) {}

QString ErrorLog::formatEntry(const ErrorRecord& r)
{
    // A record without a valid time is stamped with the current time.
    const QDateTime when = r.when.isValid() ? r.when : Now();
    QStringList lines;
    lines << Format(when, QStringLiteral("mm/dd/yyyy hh:nn:ss")) + QStringLiteral("  Error trapped");
    const QStringList values = {r.category,
                                r.source,
                                r.module,
                                r.procedure,
                                QString::number(r.lineNumber),
                                QString::number(r.number),
                                r.description};
    for (int i = 0; i < labels().size(); ++i)
        lines << labelled(labels()[i], values[i]);
    lines << labelled(kCallStackLabel, r.callStack.join(QStringLiteral(" > ")));
    // The empty last line makes the join end in a blank line, which separates entries.
    lines << QString();
    return lines.join(u'\n') + u'\n';
}

QList<ErrorRecord> ErrorLog::parse(const QString& text)
{
    QList<ErrorRecord> out;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // Trimming removes a trailing \r and surrounding spaces, so label and date matching work
        // on lines from text-mode files.
        line = line.trimmed();
        if (startsWithDate(line)) {
            ErrorRecord r;
            // The first nineteen characters hold the date and time; if they do not parse, the date
            // alone at midnight is kept.
            r.when = CDateTime(line.left(19));
            if (!r.when.isValid())
                r.when = QDateTime(CDate(line.left(10)), QTime(0, 0));
            out.append(r);
            continue;
        }
        // Lines before the first dated line belong to no entry and are dropped.
        if (out.isEmpty())
            continue;
        ErrorRecord& r = out.last();
        QString v;
        // The labels are tried in turn and the first non-null value wins; blank lines and unknown
        // labels change nothing.
        if (!(v = valueOf(line, QStringLiteral("Category"))).isNull())
            r.category = v;
        else if (!(v = valueOf(line, QStringLiteral("Source"))).isNull())
            r.source = v;
        else if (!(v = valueOf(line, QStringLiteral("Module"))).isNull())
            r.module = v;
        else if (!(v = valueOf(line, QStringLiteral("Procedure"))).isNull())
            r.procedure = v;
        else if (!(v = valueOf(line, QStringLiteral("Line Number"))).isNull())
            r.lineNumber = v.toInt();
        else if (!(v = valueOf(line, QStringLiteral("Error No."))).isNull())
            r.number = v.toInt();
        else if (!(v = valueOf(line, QStringLiteral("Description"))).isNull())
            r.description = v;
        else if (!(v = valueOf(line, kCallStackLabel)).isNull())
            r.callStack = v.isEmpty() ? QStringList() : v.split(QStringLiteral(" > "));
    }
    return out;
}

bool ErrorLog::append(const ErrorRecord& record) const
{
    if (path_.isEmpty())
        return false;
    QFile f(path_);
    if (!OpenOwnFile(f, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // Latin-1 here matches the fromLatin1 decoding in read().
    const QByteArray bytes = formatEntry(record).toLatin1();
    // True only when every byte was written.
    return f.write(bytes) == bytes.size();
}

QList<ErrorRecord> ErrorLog::read() const
{
    return parse(QString::fromLatin1(ReadOwnFile(path_)));
}

bool ErrorLog::exists() const { return !path_.isEmpty() && QFileInfo::exists(path_); }

bool ErrorLog::remove() const
{
    // No path, or no file at the path, counts as removed.
    if (!exists())
        return true;
    return QFile::remove(path_);
}

// ---------------------------------------------------------------------------
// Handling

ErrorKitOptions ErrorKitOptions::forTrackingMode(const QString& logPath, int mode)
{
    ErrorKitOptions o;
    o.logPath = logPath;
    // forTrackingMode(path, 0) keeps the path but leaves logging off, so HandleError writes
    // nothing.
    o.logging = mode == 1 || mode == 2;
    o.windowAllowed = mode == 2;
    return o;
}

void setErrorKitOptions(const ErrorKitOptions& options)
{
    g_options = options;
    // The shared log takes the path even while logging is off, so read() and remove() still reach
    // the file.
    errorLog().setPath(options.logPath);
}

const ErrorKitOptions& errorKitOptions() { return g_options; }

ErrorLog& errorLog()
{
    static ErrorLog log;
    return log;
}

void setErrorPolicy(ErrorPolicyFn policy) { g_policy = std::move(policy); }

ErrorPolicyFn errorPolicy() { return g_policy; }

void setErrorWindow(ErrorWindowFn window) { g_window = std::move(window); }

ErrorRecord MakeRecord(const RuntimeError& error)
{
    ErrorRecord r;
    r.when = Now();
    r.category = QStringLiteral("Run-time error");
    r.source = error.source();
    const CallFrame f = CurrentFrame();
    r.module = f.module;
    r.procedure = f.procedure;
    r.number = error.number();
    r.description = error.description();
    // Scopes ("A", "f") then ("B", "g") give the call stack "A.f", "B.g", and module B with
    // procedure g.
    for (const CallFrame& c : CallStack())
        r.callStack << c.module + u'.' + c.procedure;
    return r;
}

ErrorAnswer KitAnswer(const RuntimeError& error)
{
    // Without the window the answer is Leave, and no record is built.
    if (!g_options.windowAllowed)
        return ErrorAnswer::Leave;
    const ErrorRecord r = MakeRecord(error);
    // An installed window function takes the place of ShowErrorWindow.
    return g_window ? g_window(r) : ShowErrorWindow(r);
}

ErrorAnswer HandleError(const RuntimeError& error)
{
    // The log is written before the policy is asked, so every failed attempt under Retry adds its
    // own entry.
    if (g_options.logging && !errorLog().path().isEmpty())
        errorLog().append(MakeRecord(error));
    if (!g_policy)
        return KitAnswer(error);
    // Only std::exception from the policy falls back to KitAnswer; anything else, such as
    // HandlerEnded, leaves HandleError.
    try {
        return g_policy(error);
    } catch (const std::exception&) {
        return KitAnswer(error);
    }
}

namespace {
SkippedErrorCheck g_skippedCheck;
}

void setSkippedErrorCheck(SkippedErrorCheck check)
{
    g_skippedCheck = std::move(check);
}

void CheckSkippedError(const std::exception& error)
{
    // Not while an exception is unwinding, so a HandlerEnded thrown by the check cannot end the
    // program; errors that are not RuntimeError never reach the check.
    if (!g_skippedCheck || std::uncaught_exceptions() != 0)
        return;
    if (const auto* runtime = dynamic_cast<const RuntimeError*>(&error))
        g_skippedCheck(*runtime);
}

bool Trap(const std::function<void()>& statement)
{
    // Only Retry repeats the loop; HandlerEnded is not caught here and leaves Trap.
    for (;;) {
        ErrorAnswer answer;
        try {
            statement();
            return true;
        } catch (const RuntimeError& e) {
            answer = HandleError(e);
        } catch (const std::exception& e) {
            answer = HandleError(ToRuntimeError(e));
        }
        // Answers Retry, Retry, Next run the statement three times, log three entries and return
        // true.
        if (answer == ErrorAnswer::Next)
            return true;
        if (answer == ErrorAnswer::Leave)
            return false;
    }
}

QString SystemInfoText()
{
    QStringList lines;
    lines << QStringLiteral("Program: %1 %2").arg(ProgramName(), appVersionText());
    lines << QStringLiteral("Date: %1").arg(Format(Now(), QStringLiteral("mm/dd/yyyy hh:nn:ss")));
    lines << QStringLiteral("System: %1 (%2)").arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture());
    lines << QStringLiteral("Qt: %1").arg(QString::fromLatin1(qVersion()));
    // /proc/meminfo exists only on Linux; elsewhere the open fails and the memory lines are left
    // out.
    QFile mem(QStringLiteral("/proc/meminfo"));
    if (mem.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QStringList memLines = QString::fromLatin1(mem.readAll()).split(u'\n');
        for (const QString& l : memLines)
            if (l.startsWith(QLatin1String("MemTotal")) || l.startsWith(QLatin1String("MemAvailable")))
                lines << l.simplified();
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace lm
