#include "platform/masktyping.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "platform/prompter.h"

namespace lm {

namespace {

const char* const kProperty = "lmTypesFromFirstOpen";

// The positions of the shown text that take a typed character, read from the
// line edit's own mask language; and the character an open position shows.
struct Places {
    QList<int> open;
    QChar blank = u' ';
};

Places placesOf(const QString& inputMask)
{
    static const QString placeholders = QStringLiteral("AaNnXx90Dd#HhBb");
    Places p;
    const qsizetype semicolon = inputMask.lastIndexOf(u';');
    const QString mask = semicolon < 0 ? inputMask : inputMask.left(semicolon);
    if (semicolon >= 0 && semicolon + 1 < inputMask.size())
        p.blank = inputMask.at(semicolon + 1);
    int pos = 0;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'>' || c == u'<' || c == u'!')
            continue; // a change of letter case, no position
        if (c == u'\\')
            ++i; // the next character is shown as it is
        else if (placeholders.contains(c))
            p.open << pos;
        ++pos;
    }
    return p;
}

class MaskTyping : public QObject {
public:
    explicit MaskTyping(QLineEdit* box) : QObject(box), box_(box) { box_->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const auto* m = static_cast<QMouseEvent*>(e);
            pressedAt_ = m->position().toPoint();
            selecting_ = m->modifiers() & Qt::ShiftModifier;
            break;
        }
        case QEvent::MouseButtonDblClick: selecting_ = true; break;
        case QEvent::MouseButtonRelease: {
            const auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton && !selecting_ && !box_->hasSelectedText()
                && (m->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
                clicked();
            break;
        }
        case QEvent::KeyPress: {
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool typed = !k->text().isEmpty() && k->text().at(0).isPrint()
                               && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            shownAtPress_ = typed ? box_->displayText() : QString();
            break;
        }
        case QEvent::KeyRelease:
            // The mask took nothing of the character typed.
            if (!shownAtPress_.isNull() && box_->displayText() == shownAtPress_ && !box_->inputMask().isEmpty()
                && !box_->isReadOnly())
                Beep();
            shownAtPress_ = QString();
            break;
        default: break;
        }
        return false;
    }

private:
    // A click right of what was typed goes back to the first open position.
    void clicked()
    {
        if (box_->inputMask().isEmpty())
            return;
        const Places places = placesOf(box_->inputMask());
        const QString shown = box_->displayText();
        int next = -1;
        for (qsizetype i = places.open.size() - 1; i >= 0; --i) {
            const int pos = places.open.at(i);
            if (pos < shown.size() && shown.at(pos) != places.blank)
                break;
            next = pos;
        }
        if (next >= 0 && box_->cursorPosition() > next)
            box_->setCursorPosition(next);
    }

    QLineEdit* box_;
    QPoint pressedAt_;
    bool selecting_ = false;
    QString shownAtPress_; // null when the key pressed types nothing
};

} // namespace

void TypeFromFirstOpen(QLineEdit* box)
{
    if (!box || box->property(kProperty).toBool())
        return;
    box->setProperty(kProperty, true);
    new MaskTyping(box);
}

} // namespace lm
