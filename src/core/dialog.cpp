#include "core/dialog.h"

#include "core/lmbas.h"
#include "platform/formkit.h"
#include "platform/forms.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

Dialog::Dialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("LOTMARK SYSTEM MESSAGE"));
    setFixedSize(lm::Twips(0, 0, 5115, 2790).size());

    LM_NEW(panMSG, this);
    panMSG->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panMSG->setWordWrap(true);
    panMSG->setAlignment(Qt::AlignCenter);
    panMSG->setGeometry(lm::Twips(120, 120, 3855, 2175));

    LM_NEW(OKButton, QStringLiteral("&OK"), this);
    OKButton->setGeometry(lm::Twips(4080, 120, 975, 375));
    OKButton->setDefault(true);

    LM_NEW(cmdCancel, QStringLiteral("&Cancel"), this);
    cmdCancel->setGeometry(lm::Twips(4080, 720, 975, 375));

    LM_NEW(Check1, QStringLiteral("Don't show this message again"), this);
    // Drawn wider than the box it sits in: its caption fits well inside, so it
    // ends at the box's right margin instead of running past the window.
    Check1->setGeometry(lm::Twips(120, 2400, 5115 - 2 * 120, 255));

    LM_NEW(Image1, this);
    Image1->setGeometry(lm::Twips(4320, 1320, 480, 480));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));

    connect(OKButton, &QPushButton::clicked, this, &Dialog::OKButton_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &Dialog::cmdCancel_Click);
}

void Dialog::OKButton_Click()
{
    lmbas::ReturnCode = 0;
    accept();
}

void Dialog::cmdCancel_Click()
{
    lmbas::ReturnCode = -500;
    reject();
}

void Dialog::keyPressEvent(QKeyEvent* e)
{
    // With Cancel offered, Esc is Cancel; without it, Esc closes as the
    // close box does and leaves the answer as it was.
    if (!lm::EscapeCancels(this, e))
        QDialog::keyPressEvent(e);
}

void Dialog::done(int r)
{
    // Every way of closing records the box, the close button included.
    lmbas::DontShowAgain = Check1->isChecked() ? 1 : 0;
    QDialog::done(r);
}
