// Closing the loaded screens, for the routines that end or restart a part
// of the program.
#include "core/lmbas.h"

#include "platform/forms.h"

#include <QWidget>

namespace lmbas {

void CloseAllForms(const QString& keep)
{
    QWidget* active = lm::ActiveForm();
    const QList<QWidget*> forms = lm::LoadedForms();
    for (QWidget* form : forms) {
        if (!form || form == active)
            continue;
        const QString name = form->objectName();
        if (name == QLatin1String("mdiLM") || name == QLatin1String("frmTcp") || (!keep.isEmpty() && name == keep))
            continue;
        lm::Unload(form);
    }
}

void UnloadAllForms(const QString& keep)
{
    const QList<QWidget*> forms = lm::LoadedForms();
    for (QWidget* form : forms) {
        if (form && form->objectName() != keep)
            lm::Unload(form);
    }
}

} // namespace lmbas
