// The deal editor's vendor links and invoice memo: the slot shown with its
// details, "NONE" for an empty link, the deal kept when a link is left, what
// a removed vendor takes with it, and the option buttons.
#include "deals/dealedit.h"

#include "core/lmbas.h"
#include "deals/deal_links.h"
#include "deals/dealedit_hooks.h"
#include "deals/dealrecord.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/errorkit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

bool emptyLink(const lm::DataCombo* combo) { return lm::Val(combo->BoundText().toString()) == 0; }

// An empty link reads "NONE" once its text is cleared.
void noneWhenCleared(lm::DataCombo* combo)
{
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo](const QString& text) {
        if (text.trimmed().isEmpty() && emptyLink(combo))
            combo->setEditText(QStringLiteral("NONE"));
    });
}

} // namespace

void frmDeals::connectVendors()
{
    for (int i = 0; i < deals::kVendorSlots; ++i) {
        lm::DataCombo* combo = dbcVendors(i);
        noneWhenCleared(combo);
        trackListOpen(combo);
        connect(optVendor(i), &QRadioButton::toggled, this, [combo](bool on) {
            if (on && combo->isEnabled())
                combo->setFocus();
        });
        deals::OnEvent(combo, [this](QEvent* e) {
            // The link and what came with it are kept as soon as the slot is left.
            if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason
                && !loading_)
                lm::Trap([this] { SaveDeal(); });
            return false;
        });
        connect(cmdVend_Opts(i), &QPushButton::clicked, this, [this, i] { cmdVend_Opts_Click(i); });
    }
    noneWhenCleared(dbcMemo);
    trackListOpen(dbcMemo);
    connect(cmdMemo_Opts, &QPushButton::clicked, this, [this] { cmdMemo_Opts_Click(); });
}

void frmDeals::Remove_VendorVariables(int slot)
{
    for (const auto& [name, value] : deals::VendorLinkClears(slot))
        lm::Skip([&, name = name, value = value] {
            QWidget* w = findChild<QWidget*>(name);
            if (auto* box = qobject_cast<QLineEdit*>(w))
                box->setText(value);
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                combo->setEditText(value);
            else
                lm::Raise(424, QStringLiteral("Object required: ") + name, QStringLiteral("frmDeals"));
        });
}

void frmDeals::cmdVend_Opts_Click(int slot)
{
    lmbas::MenuSlot = slot;
    optVendor(slot)->setChecked(true);
    tabVend->setCurrentIndex(slot);
    lm::Skip([this, slot] { dbcVendors(slot)->setFocus(); });
    const bool linked = !emptyLink(dbcVendors(slot));
    mnuEditVendor->setEnabled(linked);
    mnuRemoveVendor->setEnabled(linked);
    popUp(mnuVendors, cmdVend_Opts(slot));
}

void frmDeals::cmdMemo_Opts_Click()
{
    lm::Skip([this] { dbcMemo->setFocus(); });
    const bool linked = !emptyLink(dbcMemo);
    mnuEditMemo->setEnabled(linked);
    mnuUnlinkMemo->setEnabled(linked);
    popUp(mnuMemos, cmdMemo_Opts);
}

void frmDeals::refreshMemos()
{
    lm::Trap([this] {
        Data5->Refresh();
        dbcMemo->setRowSource(Data5->database(), Data5->RecordSource(), {}, QStringLiteral("Title"),
                              QStringLiteral("Memo_ID"));
    });
}
