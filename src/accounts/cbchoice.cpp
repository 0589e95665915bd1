/*
 * Builds the "Please Choose" dialog that asks whether to order a credit report again or view the
 * one ordered before. Each of its three buttons, and the window's close box through reject, ends
 * in cmdDone_Click, which hides the dialog, leaves that button's index in lmbas::ReturnCode and
 * unloads it. The caller reads ReturnCode once the dialog is gone.
 */
#include "accounts/cbchoice.h"

#include "core/lmbas.h"
#include "platform/errorkit.h"
#include "platform/forms.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

frmCBChoice::frmCBChoice()
{
    setObjectName(QStringLiteral("frmCBChoice"));
    setWindowTitle(QStringLiteral("Please Choose"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    LM_NEW(labInfo, this)->setWordWrap(true);
    labInfo->setMinimumWidth(lm::Twips(0, 0, 4200, 0).width());
    // The buttons are made in Cancel, RequestNew, ViewOld order, so each index equals its Choice
    // value; the row below shows them in another order without changing that.
    lm::AddElements(cmdDone, 0, {"&Cancel", "&Request New Report", "&Veiw Old Report"}, this);
    for (int i = 0; i < 3; ++i) {
        // No button takes Enter by focus; only RequestNew, made default below, answers it.
        cmdDone(i)->setAutoDefault(false);
        connect(cmdDone(i), &QPushButton::clicked, this, [this, i] { cmdDone_Click(i); });
    }
    cmdDone(RequestNew)->setDefault(true);
    lm::VBox(this, {lm::HBox(nullptr, {{icon, 0, Qt::AlignTop}, {labInfo, 1}}),
                    lm::ButtonRow({cmdDone(RequestNew), cmdDone(ViewOld), cmdDone(Cancel)}, lm::Align::Right)});
}

void frmCBChoice::SetCaption(const QString& date)
{
    // The date is shown as the caller passes it, with no formatting of its own.
    labInfo->setText(QStringLiteral("This report was requested on ") + date
                     + QStringLiteral("!\r\nDo you want to request a new report or view the old one?"));
}

void frmCBChoice::reject()
{
    cmdDone_Click(Cancel);
}

void frmCBChoice::cmdDone_Click(int index)
{
    lm::ProcScope scope("FRMCBCHOICE.FRM", "cmdDone_Click");
    hide();
    // ReturnCode is written before the unload, so it already holds the choice when the dialog goes
    // away.
    lmbas::ReturnCode = index;
    lm::Unload(this);
}
