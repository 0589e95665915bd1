#include "accounts/pdf.h"

#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "core/newdata.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/report/engine.h"
#include "platform/settings.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfDocument>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace accounts {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kKey = QStringLiteral("Dlr Agreement");

// Each page drawn as an image filling the device's page, one page after another.
void paintPages(QPdfDocument& doc, QPagedPaintDevice& device)
{
    // Sharp enough for a form to sign, without an image of a printer's full resolution.
    const int dpi = std::min(300, device.logicalDpiX());
    QPainter painter(&device);
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        const QSizeF points = doc.pagePointSize(i);
        const QSize pixels = (points * dpi / 72.0).toSize();
        const QImage image = doc.render(i, pixels);
        const QRect page = painter.viewport();
        QSize fitted = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.topLeft(), fitted), image);
    }
}

void setAgreement(bool printed)
{
    lm::SaveSetting(lmbas::AppName, kSettings, kKey, printed ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace

QString AgreementFile()
{
    // A data folder made before the agreement shipped gets it when it is first needed.
    const QString path = newdata::InstallAgreement(lmbas::DataPath);
    return !path.isEmpty() && lmbas::FileExists(path) ? path : QString();
}

bool AgreementPrinted()
{
    const QString v = lm::GetSetting(lmbas::AppName, kSettings, kKey, QStringLiteral("False")).trimmed();
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("-1")
        || v == QLatin1String("1");
}

QString PrintPdf(QPdfDocument& doc, const QString& docName)
{
    // The agreement's own paper, as a report keeps its own.
    const QSizeF paper = doc.pageCount() > 0 ? doc.pagePointSize(0) / 72.0 : QSizeF(8.5, 11.0);
    return lm::report::PrintPages(docName, docName, paper, [&doc](QPagedPaintDevice& device) { paintPages(doc, device); });
}

} // namespace accounts

frmPDF::frmPDF()
{
    setObjectName(QStringLiteral("frmPDF"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    LM_NEW(panInfo, this)->setWordWrap(true);
    panInfo->setFrameShape(QFrame::Panel);
    panInfo->setFrameShadow(QFrame::Sunken);
    panInfo->setMinimumWidth(lm::Twips(0, 0, 4500, 0).width());
    lm::AddElements(cmdAnswer, 0, {"&YES", "&NO", "&OK"}, this);
    for (int i = 0; i < 3; ++i) {
        cmdAnswer(i)->setAutoDefault(false);
        connect(cmdAnswer(i), &QPushButton::clicked, this, [this, i] { cmdAnswer_Click(i); });
    }
    lm::VBox(this, {lm::HBox(nullptr, {{icon, 0, Qt::AlignTop}, {panInfo, 1}}),
                    lm::ButtonRow({cmdAnswer(Yes), cmdAnswer(No), cmdAnswer(Ok)}, lm::Align::Right)});
    Pdf = new QPdfDocument(this);

    lm::ProcScope scope("PDF.FRM", "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), QStringLiteral("frmPDF")); });
    const QString file = accounts::AgreementFile();
    const bool found = !file.isEmpty() && Pdf->load(file) == QPdfDocument::Error::None;
    if (found) {
        setWindowTitle(QStringLiteral("Print Agreement?"));
        panInfo->setText(QStringLiteral("Before ordering credit reports you must fill out a dealer agreement!  Do you "
                                        "wish to print the agreement now?"));
    } else {
        setWindowTitle(QStringLiteral("Missing Files"));
        panInfo->setText(QStringLiteral("Some of the necessary files for running credit bureau reports are missing!  "
                                        "Please contact ")
                         + lmbas::MyDistributor() + QStringLiteral(" for further instructions!"));
    }
    cmdAnswer(Yes)->setVisible(found);
    cmdAnswer(No)->setVisible(found);
    cmdAnswer(Ok)->setVisible(!found);
    (found ? cmdAnswer(Yes) : cmdAnswer(Ok))->setDefault(true);
}

void frmPDF::formUnload()
{
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), QStringLiteral("frmPDF")); });
}

void frmPDF::cmdAnswer_Click(int index)
{
    lm::ProcScope scope("PDF.FRM", "cmdAnswer_Click");
    if (index == Yes) {
        bool printed = false;
        lm::Trap([this, &printed] {
            accounts::PrintPdf(*Pdf, QStringLiteral("Dealer Agreement"));
            printed = true;
        });
        // The printer takes the pages in its own time; the question follows a short wait.
        {
            const lm::Hourglass busy;
            lmbas::Pause_Secs(5, 0);
        }
        if (printed
            && lm::MsgBox(QStringLiteral("Did the agreement print correctly?"), lm::vbYesNo | lm::vbQuestion,
                          QStringLiteral("Confirm Print"))
                == lm::vbYes)
            accounts::setAgreement(true);
    } else {
        accounts::setAgreement(false);
    }
    lm::Unload(this);
}
