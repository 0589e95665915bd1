#pragma once
// The names users log on with. A log-on finds its profile by the name typed,
// so a name the person typing cannot tell from another one (by case or by
// blanks at its end), or one of the built-in log-ons', would be a profile no
// one can log on to.
#include <QString>

namespace lm {

// Whether two user names are one to the person typing them: they differ
// only in case or in blanks at their end.
bool SameUserName(const QString& a, const QString& b);

// The built-in log-on ("OWNER", "DEVELOPER") that `name` is taken for, or "".
QString BuiltInLogOn(const QString& name);

} // namespace lm
