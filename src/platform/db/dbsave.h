#pragma once
#include <QString>

class QWidget;

namespace lm {

class DataControl;

// Readies the bound boxes of `form` for writing the data control's current
// row: every text or combo box bound to `data` whose field in `table` is an
// Integer, Long or Currency field and whose text is blank gets "0", so no such
// field is written from an empty box. Then it pauses one second without
// letting events run. It does not write the row; the caller does, right after.
void DB_Save(QWidget* form, DataControl* data, const QString& table);

} // namespace lm
