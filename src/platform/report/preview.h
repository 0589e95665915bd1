#pragma once
// The report window: one page at a time with zoom, page moves, print and
// export to PDF.
#include "platform/report/document.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace lm::report {

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    // `restricted` switches off print, export, zoom and close (the window's
    // own close box stays).
    ReportPreview(Document doc, const QString& baseName, bool restricted, QWidget* parent = nullptr);

    const Document& document() const { return doc_; }
    // The pages laid out so far, or at last the whole report: the page shown
    // stays, print and export wait for the whole.
    void setDocument(Document doc);
    // How many pages there were when the window opened.
    int pagesWhenOpened() const { return pagesWhenOpened_; }
    int currentPage() const { return page_; }
    int zoomPercent() const { return zoom_; }
    void showPage(int page);
    void setZoom(int percent);

    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdLast = nullptr;
    QLabel* labPage = nullptr;
    QComboBox* cboZoom = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void render();
    void showControls();
    void print();
    void exportPdf();

    Document doc_;
    QString baseName_;
    int page_ = 0;
    int zoom_ = 100;
    int pagesWhenOpened_ = 0;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;
};

} // namespace lm::report
