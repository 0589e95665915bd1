#pragma once
// Typed searches of the lists: the rows whose field begins with (or holds)
// what was typed, in either case, for every alphabet. SQLite's LIKE folds
// only ASCII letters, so every connection carries LM_FOLD, Unicode case
// folding, and a search with other letters compares folded texts.

#include <QString>
#include <QVariantList>

#include <optional>

struct sqlite3;

namespace lm {

// No text field holds more characters; a longer search can never match.
constexpr int MaxSearchLength = 255;

// Unicode case folding ("ÜNAL" and "ünal" fold alike).
QString CaseFold(const QString& text);

// Adds LM_FOLD(text) to a connection: the text case-folded, Null for Null.
void RegisterCaseFold(sqlite3* handle);

// The condition for a typed search on `column` (an SQL expression such as
// "c.[City]"), its value appended to `params`. The typed text is a bound
// value: quotes, % and _ are plain characters. `anywhere` finds it inside the
// field, otherwise at its start. A text longer than any field matches nothing.
QString TypedSearch(const QString& column, const QString& typed, QVariantList& params, bool anywhere = false);

// The condition for a `column` that is the whole typed text, in either case,
// for every alphabet; the text is a bound value as above.
QString TypedWhole(const QString& column, const QString& typed, QVariantList& params);

// Whether a text holds ASCII alone: such a search can be served by an index
// of a NOCASE column, which folds ASCII letters only.
bool IsAsciiText(const QString& text);

// A typed record number (a deal or account number): the whole text, blanks
// around it aside, as a whole number; none when it is anything else.
std::optional<qlonglong> TypedWholeNumber(const QString& typed);

} // namespace lm
