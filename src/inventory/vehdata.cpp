/*
 * Shows the Other Vehicle Data window, a read-only two-column table of names and values from
 * vinbas::GetVINOther, and holds two helpers for editors' VIN boxes. ShowFor decodes the VIN first
 * and opens the window modally only when the decode succeeds. The constructor fills the table from
 * GetVINOther when the window is made.
 */
#include "inventory/vehdata.h"

#include "core/lmbas.h"
#include "inventory/vinbas.h"
#include "platform/errorkit.h"
#include "platform/forms.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>

namespace {
const QString kFormName = QStringLiteral("frmVehData");
}

frmVehData::frmVehData(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Other Vehicle Data"));
    // A fixed tool window: no minimize or maximize, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LM_NEW(labCaption, QStringLiteral("Other Vehicle Data"), this);
    labCaption->setAlignment(Qt::AlignCenter);
    labCaption->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px;"));
    LM_NEW(dbgOther, this);
    dbgOther->setColumnCount(2);
    dbgOther->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Value")});
    dbgOther->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgOther->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgOther->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgOther->verticalHeader()->hide();
    // Each row is the font's height plus 6 pixels.
    dbgOther->verticalHeader()->setDefaultSectionSize(dbgOther->fontMetrics().height() + 6);
    dbgOther->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    dbgOther->horizontalHeader()->setStretchLastSection(true);
    // The Description column starts at 230 pixels and can be dragged; the Value column stretches
    // over the rest of the fixed 560-pixel window.
    dbgOther->setColumnWidth(0, 230);
    dbgOther->setWordWrap(false);
    lm::VBox(this, {labCaption, {dbgOther, 1}});
    setFixedSize(560, 460);

    lm::ProcScope scope("VEHDATA.FRM", "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    const QList<inventory::VinItem> items = vinbas::GetVINOther();
    dbgOther->setRowCount(int(items.size()));
    for (int r = 0; r < items.size(); ++r) {
        dbgOther->setItem(r, 0, new QTableWidgetItem(items[r].name));
        auto* value = new QTableWidgetItem(items[r].value);
        // Word wrap is off, so a long value is cut off in its cell; the tooltip shows it whole.
        value->setToolTip(items[r].value);
        dbgOther->setItem(r, 1, value);
    }
}

void frmVehData::ShowFor(const QString& vin)
{
    // A VIN that did not decode has nothing to list; its notice said why.
    if (vinbas::DecodeVIN(vin, true).ok())
        lm::ShowModal<frmVehData>();
}

void frmVehData::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centred on its screen's available area each time it is shown; with no screen it keeps its
    // position.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Esc and the close box unload it as a user close.
void frmVehData::reject() { lm::Unload(this, lm::UnloadMode::User); }

void frmVehData::formUnload()
{
    lmbas::LogUsage(QStringLiteral("OUT"), kFormName);
}

void inventory::RoomForDescriptions(std::initializer_list<QLineEdit*> boxes)
{
    for (QLineEdit* box : boxes)
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(15, QLatin1Char('0'))) + 12);
}

void inventory::DecodeIntoBoxes(const VinEditBoxes& b)
{
    // The boxes' current texts go in so DecodeOnLeavingVin can work on them. When it returns false
    // no box is written; when it returns true all six are written back, changed or not.
    VinBoxes6 boxes{b.year->text(), b.make->text(), b.model->text(), b.type->text(), b.cyls->text(), b.doors->text()};
    if (!DecodeOnLeavingVin(b.vin->text(), boxes))
        return;
    b.year->setText(boxes.txtYear);
    b.make->setText(boxes.txtMake);
    b.model->setText(boxes.txtModel);
    b.type->setText(boxes.txtType);
    b.cyls->setText(boxes.txtCyls);
    b.doors->setText(boxes.txtDoors);
}
