#include "core/dialog.h"

#include "core/lmbas.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
// Positions are laid out in twips; 15 twips to a pixel.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}
} // namespace

Dialog::Dialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("LOTMARK SYSTEM MESSAGE"));
    setFixedSize(5115 / 15, 2790 / 15);

    panMSG = new QLabel(this);
    panMSG->setObjectName(QStringLiteral("panMSG"));
    panMSG->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panMSG->setWordWrap(true);
    panMSG->setAlignment(Qt::AlignCenter);
    panMSG->setGeometry(twips(120, 120, 3855, 2175));

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(twips(4080, 120, 975, 375));
    OKButton->setDefault(true);

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twips(4080, 720, 975, 375));

    Check1 = new QCheckBox(QStringLiteral("Don't show this message again"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twips(120, 2400, 5895, 255));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twips(4320, 1320, 480, 480));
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

void Dialog::done(int r)
{
    // Every way of closing records the box, the close button included.
    lmbas::DontShowAgain = Check1->isChecked() ? 1 : 0;
    QDialog::done(r);
}
