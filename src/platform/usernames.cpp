/*
 * Compares user names by a case-folded form with trailing blanks cut, and names the built-in
 * log-on that a given name matches.
 */
#include "platform/usernames.h"

namespace lm {

namespace {

QString typedForm(const QString& name)
{
    qsizetype end = name.size();
    // Only blanks at the end are cut, so " owner" stays apart from "owner".
    while (end > 0 && name.at(end - 1).isSpace())
        --end;
    return name.left(end).toCaseFolded();
}

} // namespace

bool SameUserName(const QString& a, const QString& b)
{
    return typedForm(a) == typedForm(b);
}

QString BuiltInLogOn(const QString& name)
{
    for (const QString& builtIn : {QStringLiteral("OWNER"), QStringLiteral("DEVELOPER")})
        if (SameUserName(name, builtIn))
            return builtIn;
    return {};
}

} // namespace lm
