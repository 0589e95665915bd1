#pragma once
// A pass over many rows without a locked column call per cell: the statement
// selects `lm_cells(?, <columns>)` and each step hands the columns to a
// reader bound to that first parameter, while the step reads them.
#include <functional>

struct sqlite3;
struct sqlite3_value;

namespace lm {

class Statement;

// Takes a row's cells; must not throw (a throw fails the step).
using CellReader = std::function<void(sqlite3_value** cells, int count)>;

// `reader` must outlive the statement's steps.
void BindCells(Statement& statement, int index, const CellReader& reader);

// Makes lm_cells known to a new connection.
void RegisterCells(sqlite3* handle);

} // namespace lm
