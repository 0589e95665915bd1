/*
 * Runs a report end to end: finds the report file without regard to case, loads its definition,
 * builds the query and lays out the pages, then sends them to a preview window, the printer or a
 * PDF file. When no printer is found, printing falls back to a time-stamped PDF in a fallback
 * folder and tells the user its path. The fallback folder and the printer check are process-wide
 * settings held in function-local statics, so tests can replace them before a run.
 */
#include "platform/report/engine.h"

#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/report/layout.h"
#include "platform/report/preview.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace lm::report {
namespace {

// Empty means the documents-folder default that pdfFallbackFolder builds on each call.
QString& fallbackFolder()
{
    static QString folder;
    return folder;
}

std::function<bool()>& printerProbe()
{
    // The default probe: a printer counts as installed when the system reports a default one.
    static std::function<bool()> probe = [] { return !QPrinterInfo::defaultPrinter().isNull(); };
    return probe;
}

// Report files are looked up without regard to case, as the data folder's
// files were named on systems that ignored it.
QString findReportFile(const QString& path)
{
    // Doubled slashes, as from joining a folder that already ends in one, are collapsed before the
    // file is looked up.
    QString p = QDir::fromNativeSeparators(path);
    p.replace(QLatin1String("//"), QLatin1String("/"));
    if (QFileInfo::exists(p))
        return p;
    const QFileInfo fi(p);
    const QDir dir = fi.dir();
    // Only when the exact name is missing is the folder scanned, taking the first entry that
    // matches ignoring case.
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    // No match returns the normalized path unchanged, so loading it reports the file as missing.
    return p;
}

} // namespace

void setPdfFallbackFolder(const QString& folder)
{
    fallbackFolder() = folder;
}

QString pdfFallbackFolder()
{
    if (!fallbackFolder().isEmpty())
        return fallbackFolder();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Lotmark Reports"));
}

void setPrinterProbe(std::function<bool()> probe)
{
    // An empty function restores the default probe rather than leaving nothing to call.
    printerProbe() = probe ? std::move(probe) : [] { return !QPrinterInfo::defaultPrinter().isNull(); };
}

Document BuildReport(const ReportRequest& request)
{
    const QString path = findReportFile(request.path);
    const ReportDefinition def = LoadDefinition(path);
    // The report's own folder is the data folder its database files are read from.
    ReportData data(QFileInfo(path).absolutePath());
    const BuiltQuery q = BuildQuery(def, data, request.selection, request.sort, request.run);
    LayoutOptions opt;
    opt.title = request.title.isEmpty() ? def.title : request.title;
    // Margins come in twips, 1440 to the inch: 720 twips becomes 0.5 inch.
    opt.margins = QMarginsF(request.margins.left / 1440.0, request.margins.top / 1440.0, request.margins.right / 1440.0,
                            request.margins.bottom / 1440.0);
    opt.printDate = Today();
    return LayoutReport(def, q, data, opt);
}

QString PrintOrSavePdf(const Document& doc, const QString& baseName)
{
    // The probe is asked on every print, so a printer installed or removed meanwhile is seen.
    if (!printerProbe()()) {
        const QDir dir(pdfFallbackFolder());
        if (!dir.mkpath(QStringLiteral(".")))
            Raise(76, QStringLiteral("Path not found: %1").arg(dir.path()), QStringLiteral("Report Engine"));
        // The name is the base name, a space and the current time to the second.
        const QString stamp = baseName + u' ' + Now().toString(QStringLiteral("yyyy-MM-dd hhmmss"));
        QString file = dir.filePath(stamp + QStringLiteral(".pdf"));
        // Adds " (2)", " (3)" and so on to the stamp until a free name is found.
        for (int n = 2; QFileInfo::exists(file); ++n) // two prints within a second keep both files
            file = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(stamp).arg(n));
        WritePdf(doc, file);
        MsgBox(QStringLiteral("No printer is installed on this computer.  The report was saved as a PDF file:") + u'\r'
                   + QDir::toNativeSeparators(file),
               vbInformation, QStringLiteral("Notice"));
        return file;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Full-page mode puts the origin at the paper's corner, where the DrawOp rectangles are
    // measured from.
    printer.setFullPage(true);
    printer.setDocName(doc.title);
    printer.setPageSize(QPageSize(doc.paper, QPageSize::Inch));
    printer.setPageOrientation(doc.paper.width() > doc.paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!printer.isValid())
        Raise(482, QStringLiteral("Printer error"), QStringLiteral("Report Engine"));
    PaintDocument(printer, doc);
    return {};
}

QString RunReport(const ReportRequest& request)
{
    Document doc = BuildReport(request);
    const QString base = QFileInfo(request.path).completeBaseName();
    switch (request.dest) {
    case Destination::Printer:
        // The base name comes from the requested path, not the case-corrected one, so a fallback
        // PDF is named as the caller spelled it.
        return PrintOrSavePdf(doc, base);
    case Destination::PdfFile:
        WritePdf(doc, request.pdfPath);
        return request.pdfPath;
    case Destination::Window:
    case Destination::RestrictedWindow: {
        // The preview takes the pages by move; the restricted flag is set only for
        // RestrictedWindow.
        auto* w = new ReportPreview(std::move(doc), base, request.dest == Destination::RestrictedWindow);
        w->show();
        w->raise();
        return {};
    }
    }
    // Reached only for a value outside the enumeration.
    return {};
}

} // namespace lm::report
