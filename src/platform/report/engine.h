#pragma once
// The report runner's engine: a report file of the data folder, a selection
// formula, a sort field, margins and a destination in; pages on the screen,
// on the printer or in a PDF file out.
#include "platform/report/document.h"
#include "platform/report/query.h"

#include <functional>

namespace lm::report {

enum class Destination {
    Window,           // preview window
    Printer,          // the default printer (a PDF file when there is none)
    RestrictedWindow, // preview window without its print, export, zoom and close buttons
    PdfFile           // straight to `pdfPath`
};

struct Twips {
    int left = 1, right = 1, top = 1, bottom = 1;
};

struct ReportRequest {
    QString path;      // the report file; its folder is the data folder
    QString title;
    QString selection; // selection formula, may be empty
    QString sort;      // "+{T.F}" / "-{T.F}", may be empty
    Destination dest = Destination::Window;
    Twips margins;
    RunParams run;
    QString pdfPath;   // for Destination::PdfFile
};

// Reads, queries and lays the report out. Throws RuntimeError: 53 missing
// file, kErrBadDefinition damaged file, 515 selection or sort refused,
// database errors with their numbers.
Document BuildReport(const ReportRequest& request);

// BuildReport, then hands the pages to the destination. Returns the path of
// the PDF file written, if any.
QString RunReport(const ReportRequest& request);

// Sends pages to the default printer, or when the machine has none writes
// them to a PDF file in the fallback folder and tells the user where.
QString PrintOrSavePdf(const Document& doc, const QString& baseName);

// Where pages go when there is no printer (default: the user's documents
// folder, subfolder "Lotmark Reports").
void setPdfFallbackFolder(const QString& folder);
QString pdfFallbackFolder();

// Whether a printer is installed; tests replace the probe.
void setPrinterProbe(std::function<bool()> probe);

// The fixed texts of a window opened by RunReport, for tests.
inline constexpr const char* kPreviewObjectName = "ReportPreview";

} // namespace lm::report
