/*
 * The tip-of-the-day dialog: a white panel holding a heading and a word-wrapped tip label, OK and
 * Next Tip buttons, and a start-up check box. On load it logs usage, sets the start-up choice back
 * on and saves it, seeds its random generator from the clock and loads the tips file, taking the
 * data folder's copy over the shipped one. Each Next Tip draws a 1-based index with PickTip and
 * shows that line. When there is no file, the label shows the missing-file text instead.
 */
#include "shell/tipofday.h"

#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/formkit.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

using namespace lmbas;

namespace shell {

int PickTip(int count, double r)
{
    // r lies in [0,1), so count*r truncates to 0..count-1 and the result runs from 1 to count. For
    // example, 5 tips and r = 0.73 give int(3.65)+1 = 4. A count of 0 gives 1, which
    // DisplayCurrentTip then ignores.
    return int(count * r) + 1;
}

} // namespace shell

frmTip::frmTip()
{
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* picture = lm::Named(new QFrame(this), "Picture1");
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setAutoFillBackground(true);
    QPalette white = picture->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    picture->setPalette(white);
    auto* did = lm::Named(new QLabel(QStringLiteral("Did you know..."), picture), "Label1");
    QFont bold = did->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    did->setFont(bold);
    LM_NEW(lblTipText, picture)->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipText->setMinimumSize(330, 130);
    lm::VBox(picture, {did, {lblTipText, 1}});

    // Next Tip is not auto-default, so Enter still goes to OK.
    LM_NEW(cmdNextTip, QStringLiteral("&Next Tip"), this)->setAutoDefault(false);
    LM_NEW(cmdOK, QStringLiteral("OK"), this)->setDefault(true);
    LM_NEW(chkLoadTipsAtStartup, QStringLiteral("&Show Tips at Startup"), this);
    lm::VBox(this, {lm::HBox(nullptr, {{picture, 1}, lm::ButtonColumn({cmdOK, cmdNextTip})}), chkLoadTipsAtStartup});

    connect(cmdNextTip, &QPushButton::clicked, this, [this] { DoNextTip(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    connect(chkLoadTipsAtStartup, &QCheckBox::clicked, this, [this] { chkLoadTipsAtStartup_Click(); });

    lm::ProcScope scope("TIPOFDAY.FRM", "Form_Load");
    lm::Trap([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmTip")); });
    // Opening the window turns the showing at start-up on again.
    lm::Trap([this] {
        // setChecked does not emit clicked, so the save is called directly to write "1".
        chkLoadTipsAtStartup->setChecked(true);
        chkLoadTipsAtStartup_Click();
    });
    // A default-built QRandomGenerator repeats the same sequence every time. Seeding from the
    // clock's milliseconds gives a different run of tips at each opening.
    m_random.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
    lm::Trap([this] {
        // This must come after the seeding, because LoadTips draws the first tip straight away.
        if (!LoadTips(TipsFile()))
            lblTipText->setText(MissingText());
    });
}

QString frmTip::TipsFile()
{
    // The dealer's own tips in the data folder, else the ones that ship.
    const QString name = QString::fromLatin1(shell::TipsFileName);
    const QString own = lm::ResolveFileCI(DataPath, name);
    // The own file is used only when it exists. Otherwise the shipped folder's path is returned
    // even if that file is missing too, and LoadTips then returns false.
    if (QFileInfo::exists(own))
        return own;
    return lm::ResolveFileCI(lm::ShippedFolder(QStringLiteral("tips")), name);
}

QString frmTip::MissingText()
{
    const QString file = QString::fromLatin1(shell::TipsFileName);
    return QStringLiteral("That the ") + file + QStringLiteral(" file was not found? ") + QStringLiteral("\r\n\r\n")
           + QStringLiteral("Create a text file named ") + file + QStringLiteral(" using NotePad with 1 tip per line. ")
           + QStringLiteral("Then place it in the same directory as the application. ");
}

bool frmTip::LoadTips(const QString& path)
{
    // Returns false before reading, so a missing file never raises. Error 53 below comes only when
    // the file exists but cannot be read.
    if (path.isEmpty() || !FileExists(path))
        return false;
    bool ok = false;
    const QStringList lines = lm::ReadLatin1Lines(path, &ok);
    if (!ok)
        lm::Raise(53, QStringLiteral("File not found"), QStringLiteral("Lotmark"));
    // Lines are appended, not replaced, so a second call adds to the tips already loaded.
    m_tips += lines;
    DoNextTip();
    return true;
}

void frmTip::DoNextTip()
{
    m_current = shell::PickTip(int(m_tips.size()), m_random.generateDouble());
    DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip()
{
    // Guards the 1-based index. With no tips, PickTip's 1 fails the emptiness check and the label
    // keeps its current text, such as the missing-file message.
    if (!m_tips.isEmpty() && m_current >= 1 && m_current <= m_tips.size())
        lblTipText->setText(m_tips.at(m_current - 1));
}

void frmTip::chkLoadTipsAtStartup_Click()
{
    lm::ProcScope scope("TIPOFDAY.FRM", "chkLoadTipsAtStartup_Click");
    lm::Trap([this] {
        // Stored as "1" or "0" under "Show Tips at Startup" in the Options section.
        lm::SaveSetting(AppName, QStringLiteral("Options"), QStringLiteral("Show Tips at Startup"),
                        chkLoadTipsAtStartup->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void frmTip::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lm::Skip([this] { Chk_ShutOffTips(this); });
}

void frmTip::formUnload()
{
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmTip")); });
}
