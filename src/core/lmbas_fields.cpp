// Small field and form helpers that nearly every screen calls.
#include "core/folders.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"

#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/boundcontrol.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "platform/sound.h"

#include <QLineEdit>
#include <QWidget>

namespace lmbas {

namespace {
// Property names read and written on widgets that are not bound controls; a widget without the
// DataChanged property is left out of both FormChanged and SetDataChanged.
const char kChanged[] = "DataChanged";
const char kField[] = "DataField";

// Returns every descendant widget of the form, not only its direct children, and an empty list for
// a null form, so the callers then do nothing or report no change.
QList<QWidget*> controlsOf(QWidget* form)
{
    return form ? form->findChildren<QWidget*>() : QList<QWidget*>();
}
} // namespace

// A bound box keeps its own changed flag; other widgets may carry one in
// the "DataChanged" property (and their field in "DataField").
bool FormChanged(QWidget* form)
{
    for (QWidget* control : controlsOf(form)) {
        bool changed = false;
        QString field;
        if (const auto* bound = dynamic_cast<const lm::BoundControl*>(control)) {
            changed = bound->DataChanged();
            field = bound->DataField();
        } else {
            const QVariant flag = control->property(kChanged);
            if (!flag.isValid())
                continue;
            changed = flag.toBool();
            field = control->property(kField).toString();
        }
        // With ChangedBoundOnly at -1 a control naming no field is skipped, so a changed search
        // box with no DataField does not make the form count as changed.
        if (ChangedBoundOnly == -1 && field.isEmpty())
            continue;
        if (changed)
            return true;
    }
    return false;
}

void SetDataChanged(QWidget* form)
{
    // Only widgets that already carry the property are cleared, so no DataChanged property is
    // added to the others.
    for (QWidget* control : controlsOf(form)) {
        if (auto* bound = dynamic_cast<lm::BoundControl*>(control))
            bound->setDataChanged(false);
        else if (control->property(kChanged).isValid())
            control->setProperty(kChanged, false);
    }
}

void No_Blank(QLineEdit* box, int marginFlag)
{
    lm::ProcScope scope("LMBAS.BAS", "No_Blank");
    if (!box)
        return;
    // Trimmed first, so a box holding only blanks also becomes "0".
    if (box->text().trimmed().isEmpty())
        box->setText(QStringLiteral("0"));
    // A value of exactly 10 passes; "10.5" gives 10.5, which raises the notice and is replaced by
    // "10".
    if (marginFlag == -1 && lm::Val(box->text()) > 10) {
        lm::MsgBox(QStringLiteral("Margins cannot exceed 10 inches!"), lm::vbInformation, QStringLiteral("Notice"));
        box->setText(QStringLiteral("10"));
    }
}

int Key_Filter(int keyAscii, int mode)
{
    return lm::KeyFilterCode(keyAscii, mode);
}

void Chk_ShutOffTips(QWidget* form)
{
    const QString tips = lm::GetSetting(AppName, QStringLiteral("Options"), QStringLiteral("Show Button Tips"),
                                        QStringLiteral("1"));
    // The setting defaults to "1" when missing; any other value, "0" included, clears the tips of
    // every descendant control.
    if (lm::Val(tips) == 1)
        return;
    for (QWidget* control : controlsOf(form))
        control->setToolTip(QString());
}

void Transaction_Snd()
{
    lm::ProcScope scope("LMBAS.BAS", "Transaction_Snd");
    if (OptTransBeep == 0)
        return;
    // The global TempPath is overwritten with the sound's path as a side effect.
    TempPath = ShippedFile(QStringLiteral("blip.wav"));
    // Played once to its end, then started once more: the double blip users know.
    lm::PlaySound(TempPath);
    lm::PlaySound(TempPath);
}

void Pause_Secs(int seconds, int noEvents)
{
    // Measured on the monotonic clock, so a pause begun just before midnight
    // still lasts its seconds.
    lm::Skip([&] {
        if (noEvents != 0)
            lm::WaitBlocking(seconds);
        else
            lm::WaitWithEvents(seconds);
    });
}

QString CharStringReplace(const QString& text, const QString& character, const QString& replacement)
{
    // Only the first character of `character` is matched, so with "ab" just each "a" is replaced,
    // and an empty one returns the text unchanged; for example "1,234" with "," and "" gives
    // "1234".
    if (character.isEmpty())
        return text;
    const QChar ch = character.at(0);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == ch)
            out += replacement;
        else
            out += c;
    }
    return out;
}

} // namespace lmbas
