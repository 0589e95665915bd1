#include "platform/db/search.h"

#include <sqlite3.h>

namespace lm {

namespace {

bool isAscii(const unsigned char* text, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        if (text[i] & 0x80)
            return false;
    return true;
}

void foldFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_value* value = argv[0];
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = sqlite3_value_text(value);
    const int bytes = sqlite3_value_bytes(value);
    // LIKE itself folds ASCII: such a text is handed back untouched, so a
    // search costs almost nothing more than before.
    if (!text || isAscii(text, bytes)) {
        sqlite3_result_value(context, value);
        return;
    }
    const QByteArray folded =
        CaseFold(QString::fromUtf8(reinterpret_cast<const char*>(text), bytes)).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

QString CaseFold(const QString& text)
{
    return text.toCaseFolded();
}

void RegisterCaseFold(sqlite3* handle)
{
    sqlite3_create_function(handle, "LM_FOLD", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                            foldFunction, nullptr, nullptr);
}

bool IsAsciiText(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

namespace {

// `column` Like the typed text between `before` and `after` (wildcards or
// nothing), the typed text's own wildcards taken literally.
QString likeTyped(const QString& column, const QString& typed, QVariantList& params, const QString& before,
                  const QString& after)
{
    if (typed.size() > MaxSearchLength)
        return QStringLiteral("0");
    QString pattern = typed;
    pattern.replace(u'\\', QStringLiteral("\\\\"));
    pattern.replace(u'%', QStringLiteral("\\%"));
    pattern.replace(u'_', QStringLiteral("\\_"));
    pattern = before + pattern + after;
    // An ASCII search keeps the plain LIKE, which an index can serve; only
    // other letters pay for folding every row.
    if (IsAsciiText(typed)) {
        params << pattern;
        return column + QStringLiteral(" Like ? Escape '\\'");
    }
    params << CaseFold(pattern);
    return QStringLiteral("LM_FOLD(") + column + QStringLiteral(") Like ? Escape '\\'");
}

} // namespace

QString TypedSearch(const QString& column, const QString& typed, QVariantList& params, bool anywhere)
{
    return likeTyped(column, typed, params, anywhere ? QStringLiteral("%") : QString(), QStringLiteral("%"));
}

QString TypedWhole(const QString& column, const QString& typed, QVariantList& params)
{
    return likeTyped(column, typed, params, QString(), QString());
}

std::optional<qlonglong> TypedWholeNumber(const QString& typed)
{
    bool ok = false;
    const qlonglong n = typed.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

} // namespace lm
