#pragma once
// Typing and pasting as a user does, letters of any alphabet included
// (QTest::keyClicks sends Latin-1 only).

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace lmtest {

inline void TypeText(QWidget* box, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

// Puts `text` on the clipboard and pastes it into the box.
inline void PasteText(QLineEdit* box, const QString& text)
{
    QApplication::clipboard()->setText(text);
    box->setFocus();
    box->paste();
}

// A box typed over as a user does: the focus in it, what it holds selected.
inline void TypeOver(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// A click of the mouse on the middle of `w`, and what it set going run.
inline void ClickOn(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    QApplication::processEvents();
}

} // namespace lmtest
