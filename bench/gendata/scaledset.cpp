#include "dataset.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace lmbench {

QString ScaledSet(double scale, QString* error)
{
    static std::map<double, QString> made;
    if (const auto it = made.find(scale); it != made.end())
        return it->second;
    if (scale == 1.0 && qEnvironmentVariableIsSet("LM_BENCH_TENYEAR"))
        return made[scale] = qEnvironmentVariable("LM_BENCH_TENYEAR");
    static std::unique_ptr<QTemporaryDir> temp;
    QString root = qEnvironmentVariable("LM_BENCH_SETS");
    if (root.isEmpty()) {
        if (!temp)
            temp = std::make_unique<QTemporaryDir>();
        root = temp->path();
    }
    const QString folder = QDir(root).filePath(QString::number(scale));
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("lotmark.mdb")))) {
        DatasetOptions o;
        o.scale = scale;
        if (!GenerateDataFolder(folder, o, nullptr, error))
            return {};
    }
    return made[scale] = folder;
}

} // namespace lmbench
