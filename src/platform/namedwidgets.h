#pragma once
// The named widgets under a window, looked up by name as findChild finds
// them (a direct child before a deeper one, an earlier branch before a later
// one), the tree walked once: for a screen that looks up its many controls by
// name while it is built, where a walk of the whole tree for each name costs
// more than the rest of the lookups together.
#include <QHash>
#include <QString>

class QObject;

namespace lm {

class NamedWidgets {
public:
    explicit NamedWidgets(const QObject* root);
    // The first widget of that name, or null.
    template <class W>
    W* widget(const QString& name) const
    {
        return static_cast<W*>(m_byName.value(name));
    }

private:
    QHash<QString, QObject*> m_byName;
};

} // namespace lm
