#include "shell/screens.h"

#include <QHash>

namespace shell {

namespace {
QHash<QString, Opener>& openers()
{
    static QHash<QString, Opener> map;
    return map;
}
} // namespace

void RegisterScreen(const QString& formName, Opener open)
{
    if (open)
        openers().insert(formName, std::move(open));
    else
        openers().remove(formName);
}

bool HasScreen(const QString& formName)
{
    return openers().contains(formName);
}

bool OpenScreen(const QString& formName)
{
    const Opener open = openers().value(formName);
    if (!open)
        return false;
    open();
    return true;
}

} // namespace shell
