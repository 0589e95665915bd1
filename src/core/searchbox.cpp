/*
 * Caps each list's search box at the width of the schema field it searches. The width comes from
 * the field's type and size, with lm::MaxSearchLength used when the table or field is unknown.
 */
#include "core/searchbox.h"

#include "core/schema.h"
#include "platform/db/dbvalue.h"
#include "platform/db/search.h"

#include <QLineEdit>

namespace core {

int SearchLength(const QString& table, const QString& field)
{
    const schema::TableDef* t = schema::table(table);
    const schema::FieldDef* f = t ? t->field(field) : nullptr;
    if (!f)
        return lm::MaxSearchLength;
    // A text field with size 0 falls through to 20. A size-10 field gives 10, so an eleventh typed
    // character is refused.
    if (f->type == lm::dbText && f->size > 0)
        return f->size;
    if (f->type == lm::dbMemo)
        return lm::MaxSearchLength;
    return 20; // the longest text of a number or a date
}

void CapSearchBox(QLineEdit* box, const QString& table, const QString& field)
{
    // A null box is ignored.
    if (box)
        box->setMaxLength(SearchLength(table, field));
}

} // namespace core
