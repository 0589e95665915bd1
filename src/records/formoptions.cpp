/*
 * Holds the widget-free rules that the form and report options grid applies: the caption length
 * check, the margin pattern, the report-type table with its choice list, and the line that reports
 * when a catalogue file last changed.
 */
#include "records/formoptions.h"

#include "platform/files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace records {

bool ValidMenuCaption(const QString& text)
{
    return text.size() <= 30;
}

bool ValidMarginText(const QString& text)
{
    // Optional spaces, up to two digits, an optional point with up to three decimals, then
    // optional spaces. "12.375", " .5 " and "" match, while "123" and "1.2345" do not.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{0,2}(\\.\\d{0,3})?)?\\s*$"));
    return re.match(text).hasMatch();
}

const QList<QPair<int, QString>>& ReportTypes()
{
    static const QList<QPair<int, QString>> types = {{0, QStringLiteral("Other Report")},
                                                     {1, QStringLiteral("Inventory Report")},
                                                     {2, QStringLiteral("Sales & Profit Report")},
                                                     {3, QStringLiteral("System Report")},
                                                     {4, QStringLiteral("Sample Report")}};
    return types;
}

QList<QPair<int, QString>> ReportTypeChoices()
{
    QList<QPair<int, QString>> out = ReportTypes();
    // This drops the last entry, so the sample type must stay last in ReportTypes.
    out.removeLast();
    return out;
}

QString LastModificationLine(const QString& caption, const QString& dataFolder, const QString& fileName)
{
    // Names with a path separator or ".." are refused, so only files directly inside the data
    // folder are looked at.
    if (fileName.contains(u'/') || fileName.contains(u'\\') || fileName.contains(QLatin1String("..")))
        return {};
    const QString path = lm::ResolveFileCI(dataFolder, fileName);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return {};
    return caption + QStringLiteral(" Last Modification :") + info.lastModified().toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

} // namespace records
