#pragma once
// What the maintenance tests share: the program's state (settings in memory,
// scripted prompts, the fake clock) and a fresh data folder with the sample
// company, plus readers that tell whether two data folders hold the same rows.

#include "core/folders.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "datafolder.h"
#include "shell/backupengine.h"
#include "platform/db/database.h"
#include "platform/forms.h"
#include "program_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace mainttest {

class MaintEnv : public lmtest::ProgramEnv {
protected:
    void SetUp() override
    {
        ProgramEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(useDataFolder(data));
        lmbas::OptFormsDrive = QStringLiteral("a:");
    }
    void TearDown() override
    {
        // A form's unload may load the shared form again (the toolbox writes
        // its task counter there): it goes last.
        lm::UnloadAll();
        lm::Unload<frmInfo>();
        ProgramEnv::TearDown();
    }

    QString programFolder() const { return lmbas::OwnDataFolder(); }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every table of every database of the folder with a digest of its rows.
    static QMap<QString, QString> rowsOf(const QString& folder)
    {
        QMap<QString, QString> out;
        for (const QString& name : maint::BackupDatabases()) {
            const QString path = QDir(folder).filePath(name);
            if (!QFile::exists(path))
                continue;
            const lm::DatabasePtr db = lm::Database::open(path);
            for (const QString& table : db->tableNames()) {
                QCryptographicHash hash(QCryptographicHash::Sha1);
                const lm::QueryResult rows =
                    db->query(QStringLiteral("SELECT * FROM ") + lm::Database::quoteName(table) + QStringLiteral(" ORDER BY rowid"));
                for (const auto& row : rows.rows)
                    for (const QVariant& v : row)
                        hash.addData((v.toString() + QLatin1Char('\x1f')).toUtf8());
                out.insert(name + QLatin1Char('/') + table,
                           QString::number(rows.rows.size()) + QLatin1Char(' ') + QString::fromLatin1(hash.result().toHex()));
            }
        }
        return out;
    }

    static qint64 count(const QString& dbPath, const QString& sql)
    {
        const lm::DatabasePtr db = lm::Database::open(dbPath);
        return db->scalar(sql).toLongLong();
    }

    lmtest::DataFolder data{true};
};

} // namespace mainttest
