/*
 * Ties a bound box to one data control's bound list and tracks edits: load() fills the box without
 * marking it changed, and noteChange() marks other changes unless the box is show-only.
 */
#include "platform/db/boundcontrol.h"
#include "platform/db/datacontrol.h"

namespace lm {

BoundControl::~BoundControl()
{
    if (m_source)
        m_source->removeBound(this);
}

void BoundControl::setDataSource(DataControl* source, const QString& field)
{
    if (m_source)
        m_source->removeBound(this);
    m_source = source;
    if (!field.isEmpty())
        m_field = field;
    if (m_source)
        m_source->addBound(this);
}

void BoundControl::load(const QVariant& value)
{
    m_loading = true;
    try {
        showValue(value);
    } catch (...) {
        // Reset before rethrowing so a failed fill does not leave later edits unmarked.
        m_loading = false;
        throw;
    }
    m_loading = false;
    m_changed = false;
}

bool BoundControl::noteChange()
{
    if (m_source && !m_source->hasCurrentRow())
        return false;
    if (!m_loading && !m_showOnly)
        m_changed = true;
    return true;
}

} // namespace lm
