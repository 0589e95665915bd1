/*
 * Builds NamedWidgets' name table in one recursive walk: each level's widgets are entered before
 * its children are walked, and a name is never replaced, so the first found wins.
 */
#include "platform/namedwidgets.h"

#include <QObject>

namespace lm {

namespace {

void addChildren(const QObject* parent, QHash<QString, QObject*>& byName)
{
    const QObjectList& children = parent->children();
    for (QObject* child : children)
        if (child->isWidgetType() && !child->objectName().isEmpty() && !byName.contains(child->objectName()))
            byName.insert(child->objectName(), child);
    // Children that are not widgets are still walked, so named widgets below them are found.
    for (QObject* child : children)
        addChildren(child, byName);
}

} // namespace

NamedWidgets::NamedWidgets(const QObject* root) { addChildren(root, m_byName); }

} // namespace lm
