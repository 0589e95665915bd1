#pragma once
#include <QPointer>
#include <QString>
#include <QVariant>

#include "platform/db/datacontrol.h"

namespace lm {

// What every bound box shares: its data control and field, and the changed
// flag (set by any change of its content, by the user or by code, except when
// the data control fills it from the row). Forms' change handlers are reached
// through each box's Change signal, which stays silent while the data control
// has no current row.
class BoundControl {
public:
    virtual ~BoundControl();

    void setDataSource(DataControl* source, const QString& field = {});
    DataControl* DataSource() const { return m_source; }
    void setDataField(const QString& field) { m_field = field; }
    QString DataField() const { return m_field; }
    bool DataChanged() const { return m_changed; }
    void setDataChanged(bool changed) { m_changed = changed; }
    // A box that shows a figure the program keeps in the file itself (a
    // total its own writes store): what code puts into it is never an edit
    // of the row, so no save writes it over a newer stored figure.
    void setShowOnly(bool showOnly) { m_showOnly = showOnly; }

    // The value to store in the field. Throws DbError 3421 for content that
    // cannot be stored (a half-typed date).
    virtual QVariant boundValue() const = 0;
    // Shows a stored value (the data control calls it through load()).
    virtual void showValue(const QVariant& value) = 0;

    // Text boxes and combo boxes: the text a save may fill with "0".
    virtual bool isTextBox() const { return false; }
    virtual QString boxText() const { return {}; }
    virtual void setBoxText(const QString&) {}

    // Fills the box from the row without marking it changed.
    void load(const QVariant& value);

protected:
    // For the boxes: their content changed. Returns whether the box's Change
    // signal should be sent (false while its data control has no current row).
    bool noteChange();
    bool isLoading() const { return m_loading; }

private:
    QPointer<DataControl> m_source;
    QString m_field;
    bool m_changed = false;
    bool m_loading = false;
    bool m_showOnly = false;
};

} // namespace lm
