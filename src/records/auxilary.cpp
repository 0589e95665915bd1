/*
 * Runs one report for the program. Print_Report turns the typed margins into twips and maps the
 * destination code to a window kind. It takes the company and date range from the caller, or else
 * from the first Reports row in the report file's folder, and calls the report engine under an
 * hourglass. An lm::RuntimeError from that work is shown once by ShowReportError and its number is
 * returned; 0 means the report ran.
 */
#include "records/auxilary.h"

#include "platform/basic.h"
#include "platform/db/damagetold.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/report/datasource.h"
#include "platform/report/engine.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kDefaultTitle = QStringLiteral("LOTMARK Reports");

// The user hears of a failed report once, here: the report menu's wording for
// a refused selection, the standard error box for the rest.
void ShowReportError(const lm::RuntimeError& e)
{
    // An error that the policy check says the user was already told of gets no second box.
    if (lm::DamageToldByPolicy(e))
        return;
    if (e.number() == lm::report::kErrBadFormula) {
        lm::MsgBox(QStringLiteral("Invalid Report Query!  Please Try Again"), lm::vbOKOnly | lm::vbInformation, QStringLiteral("Error"));
        return;
    }
    lm::MsgBox(lm::report::FailureText(e), lm::vbOKOnly, QStringLiteral("Error"));
}

QDate isoDate(const QVariant& v)
{
    // Only the first ten characters are parsed, so a stored value with a trailing time still reads
    // as YYYY-MM-DD; any other text gives a null date.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

frmAux::frmAux(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Reports Printing"));
}

int MarginTwips(const QString& inches)
{
    // Example: "1.5" gives 1.5 x 1440 + 1 = 2161, and an empty box gives 1.
    return lm::CLng(lm::Val(inches) * 1440.0 + 1.0);
}

lm::report::RunParams ReadReportsRow(const QString& dataFolder)
{
    lm::report::RunParams run;
    lm::report::ReportData data(dataFolder);
    // Only the first row by rowid is read. With an empty table the callback never runs and the
    // default RunParams is returned.
    data.query(QStringLiteral("SELECT [ID#], [Desc], [DateFrom], [DateTo] FROM [Reports] ORDER BY rowid LIMIT 1"), {},
               [&](const QVariantList& r) {
                   run.company = r[0].toInt();
                   run.desc = r[1].toString();
                   run.from = isoDate(r[2]);
                   run.to = isoDate(r[3]);
               });
    return run;
}

int frmAux::Print_Report(const QString& FName, QString MenuCap, const QString& Select_Criteria, const QString& Sort_Criteria,
                         const QString& Dest, const QString& LMargin, const QString& RMargin, const QString& TMargin,
                         const QString& BMargin, const std::optional<lm::report::RunParams>& run)
{
    lm::ProcScope scope("AUXILARY.FRM", "Print_Report");
    if (MenuCap.isEmpty())
        MenuCap = kDefaultTitle;
    lm::report::ReportRequest r;
    r.path = FName;
    r.title = MenuCap;
    r.selection = Select_Criteria;
    r.sort = Sort_Criteria;
    r.margins = {MarginTwips(LMargin), MarginTwips(RMargin), MarginTwips(TMargin), MarginTwips(BMargin)};
    // Example: "0" or "" gives Window, "1" gives Printer, and "2" or any other value gives
    // RestrictedWindow.
    const double dest = lm::Val(Dest);
    r.dest = dest == 0 ? lm::report::Destination::Window
           : dest == 1 ? lm::report::Destination::Printer
                       : lm::report::Destination::RestrictedWindow;
    try {
        // The hourglass lives only for the try block, so it is gone before the catch shows the
        // error box.
        const lm::Hourglass busy;
        r.run = run ? *run : ReadReportsRow(QFileInfo(QDir::fromNativeSeparators(FName)).absolutePath());
        lm::report::RunReport(r);
    } catch (const lm::RuntimeError& e) {
        ShowReportError(e);
        return e.number();
    }
    return 0;
}
