/*
 * Builds one fresh data folder and opens each of its database files in turn, checking that every
 * table the data model assigns to that file is present there. It also checks that the main
 * database holds none of the three legacy tables, so a fresh set never creates them.
 */
#include "core/newdata.h"
#include "core/schema.h"
#include "filedb.h"
#include "datafolder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace schema;

TEST(FreshDataFolder, HoldsEveryCurrentTableInItsFile)
{
    lmtest::DataFolder df;
    ASSERT_TRUE(df.ok()) << df.error().toStdString();
    for (DbFile f : allFiles()) {
        lmtest::FileDb db(df.file(f), false);
        ASSERT_TRUE(db.isOpen()) << fileName(f).toStdString();
        for (const TableDef* t : tablesOf(f))
            EXPECT_TRUE(db.hasTable(t->name)) << t->name.toStdString();
    }
    lmtest::FileDb main(df.mainDb(), false);
    for (const char* legacy : {"BHPH", "TaxTables", "ToDo"})
        EXPECT_FALSE(main.hasTable(QString::fromLatin1(legacy))) << legacy;
}
