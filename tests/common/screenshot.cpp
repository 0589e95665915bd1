/*
 * Saves a window as a PNG into the folder named by LM_SCREENSHOT_DIR, optionally with an open
 * pop-up drawn where it sits on the screen. Each picture also adds a line to the folder's ".index"
 * file.
 */
#include "screenshot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace lm::test {

namespace {

QString save(QWidget* window, QWidget* popup, const QString& name)
{
    const QString folder = qEnvironmentVariable("LM_SCREENSHOT_DIR");
    // With no folder set, nothing is shown or written, and the empty result tells the caller so.
    if (folder.isEmpty() || window == nullptr)
        return {};
    QDir().mkpath(folder);
    window->show();
    window->raise();
    // Several rounds of events let the window, once shown, finish laying out and painting before
    // it is grabbed.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    QPixmap shot = window->grab();
    if (popup && popup->isVisible()) {
        // A list that opens past the window's edge is pictured whole.
        const QRect at(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->size());
        // Sizes are in logical pixels, so the grab's size is divided by its pixel ratio. The union
        // can start at a negative point when the pop-up opens above or left of the window.
        const QRect whole = QRect(QPoint(0, 0), shot.size() / shot.devicePixelRatio()).united(at);
        QPixmap canvas(whole.size() * shot.devicePixelRatio());
        canvas.setDevicePixelRatio(shot.devicePixelRatio());
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        // Shifting by the union's origin keeps everything on the canvas: with a pop-up at (-20,0),
        // the window is drawn at (20,0).
        painter.drawPixmap(-whole.topLeft(), shot);
        painter.drawPixmap(at.topLeft() - whole.topLeft(), popup->grab());
        painter.end();
        shot = canvas;
    }
    shot.save(path);
    // One line a picture for the gallery's list: file, window title, test.
    QFile index(QDir(folder).filePath(QStringLiteral(".index")));
    if (index.open(QIODevice::Append | QIODevice::Text)) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Empty when called outside a running test.
        const QString made = test ? QStringLiteral("%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                               QString::fromLatin1(test->name()))
                                  : QString();
        index.write(QStringLiteral("%1\t%2\t%3\n").arg(name, window->window()->windowTitle().simplified(), made).toUtf8());
    }
    return path;
}

} // namespace

QString SaveScreenshot(QWidget* window, const QString& name)
{
    return save(window, nullptr, name);
}

QString SaveScreenshotWithPopup(QWidget* window, QWidget* popup, const QString& name)
{
    return save(window, popup, name);
}

} // namespace lm::test
