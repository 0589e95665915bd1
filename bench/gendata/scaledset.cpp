/*
 * Hands the benchmarks one generated data folder per scale, making it only when it lacks
 * lotmark.mdb and caching its path for the rest of the process. GeneratedSet picks the folder from
 * LM_BENCH_TENYEAR, LM_BENCH_SETS or a process-wide temporary directory. With LM_BENCH_UPGRADED
 * set, ScaledSet instead returns a copy made by UpgradedCopy: its look-up indexes are dropped, the
 * files vacuumed, then the host's field check is run and must restore exactly the indexes that
 * were dropped.
 */
#include "dataset.h"

#include "core/schema.h"
#include "core/check_fields.h"
#include "platform/db/database.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace lmbench {

namespace {

// A copy of `folder` as a data folder of an older release would stand: the
// look-up indexes of this release dropped, then brought back by the upgrade
// the host runs at its start, as an existing dealer's folder gets them.
QString UpgradedCopy(const QString& folder, QString* error)
{
    // An existing copy holding lotmark.mdb is returned as is, without checking its indexes again.
    const QString copy = folder + QStringLiteral("-upgraded");
    if (QFileInfo::exists(QDir(copy).filePath(QStringLiteral("lotmark.mdb"))))
        return copy;
    QDir().mkpath(copy);
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        // The old file is removed first because QFile::copy does not overwrite an existing target.
        QFile::remove(QDir(copy).filePath(f.fileName()));
        if (!QFile::copy(f.filePath(), QDir(copy).filePath(f.fileName()))) {
            if (error)
                *error = QStringLiteral("could not copy %1").arg(f.filePath());
            return {};
        }
    }
    // Every look-up index of the set, as (file, index name).
    QList<QPair<QString, QString>> lookups;
    for (schema::DbFile file : schema::allFiles()) {
        const QString path = QDir(copy).filePath(schema::fileName(file));
        if (QFileInfo::exists(path))
            for (const schema::TableDef* t : schema::tablesOf(file))
                for (const QString& f : t->lookupIndexes)
                    lookups << qMakePair(path, schema::indexName(t->name, f));
    }
    // Each call reopens every file and asks sqlite_master, and it returns names in the fixed order
    // of lookups, so the two results compare equal exactly when the same indexes exist.
    const auto present = [&lookups] {
        QStringList names;
        for (const auto& [path, name] : lookups)
            if (lm::Database::open(path)
                    ->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?"), {name})
                    .toInt())
                names << name;
        return names;
    };
    // Only indexes present at the start are dropped and later expected back; absent ones are left
    // out of both lists.
    const QStringList had = present();
    for (const auto& [path, name] : lookups)
        if (had.contains(name))
            lm::Database::open(path)->executeScript(QStringLiteral("DROP INDEX %1").arg(lm::Database::quoteName(name)));
    for (schema::DbFile file : schema::allFiles()) {
        const QString path = QDir(copy).filePath(schema::fileName(file));
        if (QFileInfo::exists(path)) {
            const lm::DatabasePtr db = lm::Database::open(path);
            // The file is vacuumed after the drops and closed before CheckFieldsIn reopens the
            // folder.
            db->executeScript(QStringLiteral("VACUUM"));
            db->close();
        }
    }
    // Runs the upgrade as the host would (isHost true) without forcing it, which should recreate
    // the dropped indexes.
    schema::CheckFieldsIn(copy, /*isHost=*/true, /*force=*/false);
    if (present() != had) {
        if (error)
            *error = QStringLiteral("the upgrade of %1 did not bring its look-up indexes back").arg(copy);
        return {};
    }
    qInfo("upgraded set %s: %lld look-up indexes dropped, then added by the host's upgrade", qPrintable(copy),
          static_cast<long long>(had.size()));
    return copy;
}

QString GeneratedSet(double scale, QString* error)
{
    // The cache is keyed by the exact double, so only an identical scale value reuses a path.
    static std::map<double, QString> made;
    if (const auto it = made.find(scale); it != made.end())
        return it->second;
    // Only scale 1.0 takes the LM_BENCH_TENYEAR folder, used without checking its contents.
    if (scale == 1.0 && qEnvironmentVariableIsSet("LM_BENCH_TENYEAR"))
        return made[scale] = qEnvironmentVariable("LM_BENCH_TENYEAR");
    // A single temporary directory serves every scale, and it lives until the process ends.
    static std::unique_ptr<QTemporaryDir> temp;
    QString root = qEnvironmentVariable("LM_BENCH_SETS");
    if (root.isEmpty()) {
        if (!temp)
            temp = std::make_unique<QTemporaryDir>();
        root = temp->path();
    }
    // The subfolder is named by QString::number(scale): 0.25 gives "0.25" and 1.0 gives "1".
    const QString folder = QDir(root).filePath(QString::number(scale));
    // A folder that already has lotmark.mdb is reused without regeneration, whatever options made
    // it.
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("lotmark.mdb")))) {
        DatasetOptions o;
        o.scale = scale;
        // A failure is returned without being cached, so a later call tries to generate again.
        if (!GenerateDataFolder(folder, o, nullptr, error))
            return {};
    }
    return made[scale] = folder;
}

} // namespace

QString ScaledSet(double scale, QString* error)
{
    // LM_BENCH_UPGRADED: measure on a folder upgraded from an older release.
    if (!qEnvironmentVariableIsSet("LM_BENCH_UPGRADED"))
        return GeneratedSet(scale, error);
    static std::map<double, QString> upgraded;
    if (const auto it = upgraded.find(scale); it != upgraded.end())
        return it->second;
    const QString plain = GeneratedSet(scale, error);
    return plain.isEmpty() ? QString() : upgraded[scale] = UpgradedCopy(plain, error);
}

} // namespace lmbench
