#pragma once
// Totals of a deal's promissory-note and pick-up entries (PNotes) and
// whether an insurance broker has its rate table (LAHIns).
#include "platform/currency.h"
#include "platform/db/database.h"

#include <QString>
#include <QVariant>

namespace deals {

// The sum of the amounts due of the company's deal's entries; 0 without any.
lm::Currency PNoteOrig(lm::Database& mainDb, const QVariant& company, const QString& dealNumber);
// That sum less the amounts paid (an entry with nothing paid counts as 0 paid).
lm::Currency PNoteBal(lm::Database& mainDb, const QVariant& company, const QString& dealNumber);
// Whether the broker (a Vend_ID) has at least one rate row.
bool LAH_Setup(lm::Database& mainDb, const QString& brokerId);

} // namespace deals
