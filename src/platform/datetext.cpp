#include "platform/datetext.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include "platform/basic.h"
#include "platform/datetyping.h"
#include "platform/db/storecheck.h"
#include "platform/prompter.h"

namespace lm {

namespace {

const char* const kCaption = "lmDateCaption";
const char* const kTelling = "lmTellingDate"; // its refusal is on the screen
const QString kTextForm = QStringLiteral("MM/dd/yyyy");

bool telling(const QLineEdit* box) { return box->property(kTelling).toBool(); }

// A typed date is kept in the box's text form.
void tidy(QLineEdit* box)
{
    if (!box->isModified())
        return;
    const QDate date = DateIn(box);
    if (date.isValid() && box->text() != date.toString(kTextForm))
        box->setText(date.toString(kTextForm));
}

class DateText : public QObject {
public:
    explicit DateText(QLineEdit* box) : QObject(box), box_(box) { box_->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut)
            left(static_cast<QFocusEvent*>(e)->reason());
        return false;
    }

private:
    void left(Qt::FocusReason reason)
    {
        // Another window, a pop-up or a shortcut takes the focus for a
        // moment: the user has not left the box.
        switch (reason) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::OtherFocusReason: break;
        default: return;
        }
        if (telling(box_))
            return;
        tidy(box_);
        if (DateRefusal(box_).isEmpty())
            return;
        // Told once the focus has moved, so the click that took it away (on
        // a button, say) is not carried out behind the message.
        QTimer::singleShot(0, this, [this] {
            if (!box_->hasFocus() && !telling(box_) && box_->window()->isVisible())
                CheckDate(box_);
        });
    }

    QLineEdit* box_;
};

} // namespace

void HoldDates(QLineEdit* box, const QString& caption)
{
    if (!box || HoldsDates(box))
        return;
    box->setProperty(kCaption, caption);
    TypeWholeDates(box);
    new DateText(box);
    AnswerStoreChecks(box, [box] { return CheckDate(box); });
}

bool HoldsDates(const QWidget* box) { return box && box->property(kCaption).isValid(); }

QDate DateIn(const QLineEdit* box)
{
    const QString text = box->text().trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
    if (digits.match(text).hasMatch())
        return QDate::fromString(text, QStringLiteral("MMddyyyy"));
    return CDate(text);
}

QString DateRefusal(const QLineEdit* box)
{
    // What the box was given passes as it is; only what was typed is judged.
    if (!box->isModified() || box->text().trimmed().isEmpty() || DateIn(box).isValid())
        return {};
    return box->property(kCaption).toString() + QStringLiteral(" must be a date (MM/DD/YYYY), or empty.");
}

bool CheckDate(QLineEdit* box)
{
    const QString why = DateRefusal(box);
    if (why.isEmpty()) {
        tidy(box);
        return true;
    }
    // Asked again while its message is up (a write set off as the focus
    // comes and goes): refused, told once.
    if (telling(box))
        return false;
    box->setProperty(kTelling, true);
    BringIntoView(box);
    Beep();
    MsgBox(why, vbExclamation, QStringLiteral("Notice"));
    box->setFocus();
    box->selectAll();
    box->setProperty(kTelling, false);
    return false;
}

bool DatesAcceptable(const QWidget* within)
{
    for (QLineEdit* box : within->findChildren<QLineEdit*>()) {
        if (HoldsDates(box) && !CheckDate(box))
            return false;
    }
    return true;
}

void BringIntoView(QWidget* box)
{
    for (QWidget* w = box->parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(box))
                    tabs->setCurrentIndex(i);
}

} // namespace lm
