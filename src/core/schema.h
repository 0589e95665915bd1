#pragma once

// The one description of the five database files: every table with every
// field in stored order, its kind, size, default and flags, and its indexes.
// Fresh files, the schema upgrade and the tests all read it, so a field is
// described once.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/db/schema.h"

namespace schema {

// The five files of a data folder.
enum class DbFile { Main, System, Credit, Features, Amort };

// "lotmark.mdb", "lotmark1.mdb", "credit.mdb", "features.mdb", "amort.mdb".
QString fileName(DbFile file);
const QList<DbFile>& allFiles();
// The file its name names, in any case ("LOTMARK.MDB"); none for another name.
std::optional<DbFile> fileOf(const QString& name);

// A field as the description gives it: the platform's field (kind as the
// data layer's type code, size, default as an SQL literal, required,
// zero-length rule, counter) and what only the description knows.
struct FieldDef : lm::FieldDef {
    int step = 0;        // upgrade step that adds the field; 0 = base field
    QString collation;   // text and memo: "NOCASE" unless a list's order rule needs another
};

struct TableDef {
    QString name;
    DbFile file = DbFile::Main;
    QList<FieldDef> fields;
    // One plain ascending index per entry, named <table>_<field>; an entry
    // "A,B" is one index over both fields, named <table>_A_B.
    QStringList indexes;
    // The part of `indexes` that rows are looked up by (the link checks of
    // the start-up cleaning): the upgrade adds these to any file that lacks
    // them, so a lookup never has to read the whole table.
    QStringList lookupIndexes;
    int step = 0;        // upgrade step that creates the table; 0 = shipped with the files
    bool legacy = false; // table of older releases; fresh files do not hold it

    const FieldDef* field(QStringView fieldName) const; // case-insensitive, nullptr when missing
    QStringList fieldNames() const;
};

// Every table of the five files (legacy tables included), grouped by file.
const QList<TableDef>& tables();
// Case-insensitive; nullptr when the name is unknown.
const TableDef* table(QStringView tableName);
// The tables a fresh file holds (no legacy tables), in creation order.
QList<const TableDef*> tablesOf(DbFile file);

QString indexName(const QString& tableName, const QString& fieldName);
// The fields of an index entry ("A,B" holds two).
QStringList indexFields(const QString& index);

// "[Name] TYPE [PRIMARY KEY AUTOINCREMENT] [NOT NULL] [DEFAULT x] [COLLATE c]"
QString columnSql(const FieldDef& field);

// CREATE TABLE for the table with the given fields (all fields when `fields` is empty).
QString createTableSql(const TableDef& table, const QList<FieldDef>& fields = {});
QString createIndexSql(const TableDef& table, const QString& fieldName);

// Makes one empty file holding every table the description gives it, with
// their indexes. Fails (false, with the reason) when the file already exists.
bool createFile(const QString& path, DbFile file, QString* error = nullptr);
// Makes the five files in `folder`; none of them may exist yet.
bool createFiles(const QString& folder, QString* error = nullptr);

} // namespace schema
