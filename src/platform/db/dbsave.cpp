#include "platform/db/dbsave.h"
#include "platform/clock.h"
#include "platform/db/boundcontrol.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"
#include "platform/hourglass.h"

#include <QApplication>
#include <QWidget>

namespace lm {

void DB_Save(QWidget* form, DataControl* data, const QString& table)
{
    Hourglass hourglass;
    const QList<QWidget*> controls = form ? form->findChildren<QWidget*>() : QList<QWidget*>();
    for (QWidget* w : controls) {
        auto* box = dynamic_cast<BoundControl*>(w);
        if (!box || !box->isTextBox() || box->DataSource() != data || !data)
            continue;
        // A data combo stores the id it holds, not what it shows: an entry
        // without a name (a memo left untitled) is no blank figure.
        if (qobject_cast<DataCombo*>(w))
            continue;
        // A box whose field or table cannot be read is passed over.
        try {
            const DatabasePtr db = data->database();
            if (!db)
                continue;
            const int type = db->fieldType(table, box->DataField());
            if ((type == dbInteger || type == dbLong || type == dbCurrency) && box->boxText().trimmed().isEmpty())
                box->setBoxText(QStringLiteral("0"));
        } catch (const DbError& e) {
            // A damaged file is no field passed over: it goes up to be asked about.
            if (e.number() == dbErrDamaged)
                throw;
        } catch (const std::exception&) {
        }
    }
    // Nothing may change the boxes between the filling and the caller's write.
    WaitBlocking(1.0);
}

} // namespace lm
