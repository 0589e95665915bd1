#pragma once
// The search boxes of the lists take no more than the field they search can
// hold: a longer text can never match, and a pasted page of text never
// reaches the database as a search.

#include <QString>

class QLineEdit;

namespace core {

// The characters a search of `table`.`field` can usefully hold: a text
// field's size, 20 for a number or date, lm::MaxSearchLength when unknown.
int SearchLength(const QString& table, const QString& field);

// Caps `box` at SearchLength(table, field).
void CapSearchBox(QLineEdit* box, const QString& table, const QString& field);

} // namespace core
