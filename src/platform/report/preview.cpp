/*
 * Shows a laid-out report one page at a time. Each page is painted into an image at 96 dots per
 * inch scaled by the zoom and shown in a label inside a scroll area. showControls keeps the page
 * label and buttons in step with the page shown and with whether the document is whole.
 * setDocument lets a running report replace the pages while it continues, and print and export act
 * only once the document is whole.
 */
#include "platform/report/preview.h"

#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/prompter.h"
#include "platform/report/engine.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lm::report {
namespace {

void showError(const RuntimeError& e)
{
    MsgBox(FailureText(e), vbOKOnly, QStringLiteral("Error"));
}

} // namespace

ReportPreview::ReportPreview(Document doc, const QString& baseName, bool restricted, QWidget* parent)
    : QWidget(parent, Qt::Window), doc_(std::move(doc)), baseName_(baseName)
{
    setObjectName(QLatin1String(kPreviewObjectName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(doc_.title);

    LM_NEW(cmdFirst, QStringLiteral("|<"), this)->setToolTip(QStringLiteral("First page"));
    LM_NEW(cmdPrev, QStringLiteral("<"), this)->setToolTip(QStringLiteral("Previous page"));
    LM_NEW(labPage, this);
    LM_NEW(cmdNext, QStringLiteral(">"), this)->setToolTip(QStringLiteral("Next page"));
    LM_NEW(cmdLast, QStringLiteral(">|"), this)->setToolTip(QStringLiteral("Last page"));
    LM_NEW(cboZoom, this);
    // Each zoom entry carries its percent as item data; index 2 is 100%, matching the default of
    // zoom_.
    for (int z : {50, 75, 100, 125, 150, 200})
        cboZoom->addItem(QStringLiteral("%1%").arg(z), z);
    cboZoom->setCurrentIndex(2);
    LM_NEW(cmdPrint, QStringLiteral("&Print"), this)->setToolTip(QStringLiteral("Print the report"));
    LM_NEW(cmdExport, QStringLiteral("&Export"), this)->setToolTip(QStringLiteral("Save the report as a PDF file"));
    LM_NEW(cmdClose, QStringLiteral("&Close"), this)->setToolTip(QStringLiteral("Close this window"));

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    pageView_ = lm::Named(new QLabel, "pageView");
    scroll_->setWidget(pageView_);

    lm::VBox(this, {lm::HBox(nullptr, {cmdFirst, cmdPrev, labPage, cmdNext, cmdLast, cboZoom, cmdPrint, cmdExport,
                                       lm::Item::Stretch(), cmdClose}),
                    scroll_});

    // A restricted window keeps only the page moves.
    if (restricted)
        for (QWidget* w : std::initializer_list<QWidget*>{cmdPrint, cmdExport, cboZoom, cmdClose})
            w->setVisible(false);

    connect(cmdFirst, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { showPage(int(doc_.pages.size()) - 1); });
    connect(cboZoom, &QComboBox::currentIndexChanged, this, [this](int i) { setZoom(cboZoom->itemData(i).toInt()); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { print(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { exportPdf(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    resize(900, 1000);
    // Taken before any setDocument call replaces the pages.
    pagesWhenOpened_ = int(doc_.pages.size());
    render();
}

void ReportPreview::setDocument(Document doc)
{
    const bool wasWhole = doc_.whole;
    doc_ = std::move(doc);
    // The page index stays within the new page count, or 0 when there are no pages.
    page_ = std::clamp(page_, 0, std::max(0, int(doc_.pages.size()) - 1));
    // The page on the screen changes only where it prints the page count.
    if (doc_.whole != wasWhole)
        render();
    else
        showControls();
}

void ReportPreview::showPage(int page)
{
    // Requests past either end stop at the first or last page, so Previous on page 0 stays on page
    // 0.
    page_ = std::clamp(page, 0, std::max(0, int(doc_.pages.size()) - 1));
    render();
}

void ReportPreview::setZoom(int percent)
{
    zoom_ = std::clamp(percent, 10, 400);
    render();
}

void ReportPreview::showControls()
{
    const int count = int(doc_.pages.size());
    // With no pages the label reads Page 0 of 0.
    labPage->setText(doc_.whole ? QStringLiteral("Page %1 of %2").arg(count ? page_ + 1 : 0).arg(count)
                                : QStringLiteral("Page %1 of %2 so far").arg(count ? page_ + 1 : 0).arg(count));
    cmdFirst->setEnabled(page_ > 0);
    cmdPrev->setEnabled(page_ > 0);
    cmdNext->setEnabled(page_ + 1 < count);
    cmdLast->setEnabled(page_ + 1 < count);
    // Print and export stay off until the document is whole.
    cmdPrint->setEnabled(doc_.whole);
    cmdExport->setEnabled(doc_.whole);
}

void ReportPreview::render()
{
    showControls();

    // Paper size is in inches, so at 150% (144 dpi) an 8.5-inch-wide page is 1224 pixels wide; the
    // dots per meter carry the same resolution at 0.0254 m per inch.
    const double dpi = 96.0 * zoom_ / 100.0;
    QImage img(QSize(int(doc_.paper.width() * dpi), int(doc_.paper.height() * dpi)), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dpi / 0.0254));
    img.setDotsPerMeterY(int(dpi / 0.0254));
    img.fill(Qt::white);
    {
        // The painter ends with this block, before the image is copied into the pixmap.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        PaintPage(p, doc_, page_, dpi, dpi);
    }
    pageView_->setPixmap(QPixmap::fromImage(img));
    pageView_->resize(img.size());
}

void ReportPreview::print()
{
    try {
        // A failure is shown in a message box and the window stays open.
        PrintOrSavePdf(doc_, baseName_);
    } catch (const RuntimeError& e) {
        showError(e);
    }
}

void ReportPreview::exportPdf()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Export Report");
    o.fileName = baseName_ + QStringLiteral(".pdf");
    o.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
    o.defaultExt = QStringLiteral("pdf");
    const QString path = SaveFileDialog(o);
    // No file is written when the dialog returns an empty path.
    if (path.isEmpty())
        return;
    try {
        WritePdf(doc_, path);
    } catch (const RuntimeError& e) {
        showError(e);
    }
}

} // namespace lm::report
