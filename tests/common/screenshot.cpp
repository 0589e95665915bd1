#include "screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace lm::test {

QString SaveScreenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("LM_SCREENSHOT_DIR");
    if (folder.isEmpty() || window == nullptr)
        return {};
    QDir().mkpath(folder);
    window->show();
    window->raise();
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    window->grab().save(path);
    return path;
}

} // namespace lm::test
