#pragma once
// The ways a database file of the data folder is found damaged: emptied,
// replaced by another program's database, replaced by one that has our
// table names and none of our fields (and a company "X"), or cut to half.

#include "core/schema.h"
#include "filedb.h"
#include "noisebytes.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <gtest/gtest.h>

namespace lmtest {

enum class Damage { Empty, Foreign, NamesOnly, CutToHalf };

inline const QList<Damage>& AllDamage()
{
    static const QList<Damage> all = {Damage::Empty, Damage::Foreign, Damage::NamesOnly, Damage::CutToHalf};
    return all;
}

inline const char* DamageName(Damage d)
{
    switch (d) {
    case Damage::Empty: return "zero bytes";
    case Damage::Foreign: return "another program's database";
    case Damage::NamesOnly: return "our table names without our fields";
    case Damage::CutToHalf: return "cut to half";
    }
    return "";
}

// The bytes of a file of `kind` damaged so; `whole` is the whole file's bytes
// (the half is cut from them), `scratch` a folder to build a database in.
inline QByteArray DamagedBytes(Damage d, schema::DbFile kind, const QByteArray& whole, const QString& scratch)
{
    if (d == Damage::Empty)
        return {};
    if (d == Damage::CutToHalf)
        return whole.left(whole.size() / 2);
    const QString path = QDir(scratch).filePath(QStringLiteral("damaged-build.db"));
    QFile::remove(path);
    {
        FileDb db(path, true);
        if (d == Damage::Foreign) {
            EXPECT_TRUE(db.exec(QStringLiteral("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Body TEXT); "
                                               "INSERT INTO Notes (Body) VALUES ('x')")));
        } else {
            for (const schema::TableDef* t : schema::tablesOf(kind)) {
                EXPECT_TRUE(db.exec(QStringLiteral("CREATE TABLE [%1] ([X] TEXT)").arg(t->name)));
            }
            if (kind == schema::DbFile::Main) {
                EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO [Company] ([X]) VALUES ('X')")));
            }
        }
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QFile::remove(path);
    return bytes;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

} // namespace lmtest
