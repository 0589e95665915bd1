#pragma once
// Forms in the middle of their showing (forms.cpp keeps the list).
#include <QList>
#include <QtGlobal>
#include <QStringList>

class QWidget;

namespace lm {

// A form whose showing has begun and not yet ended: its show handlers (its
// opening) are running. Unloaded then, it is hidden once the showing is
// over, so a modal wait begun for it ends at once.
bool IsOpening(const QWidget* form);
QList<QWidget*> OpeningForms();
// The loaded forms loaded after the given number of loads (DeliveryLoadsBefore).
QList<QWidget*> FormsLoadedAfter(quint64 loads);
// The class names of the forms whose Load (constructor) is running now,
// outermost first: such a form is not loaded yet, and is not if its Load
// raises.
QStringList LoadingForms();
// Unloads a form without running its unload handlers: one whose own unload
// could not close it while the program closes it all the same (a damaged
// database met).
void DropForm(QWidget* form);

} // namespace lm
