/*
 * Text and arithmetic helpers for the inventory screen's prompts and status panel. Apart from
 * TellVehicleLinked, which shows a message box, each one works only on its arguments. Amounts
 * arrive as text, are read with lm::Val, are added or subtracted as lm::Currency, and go back out
 * as trimmed lm::Str text or a double. Where a function returns an optional, an empty answer gives
 * no value, so callers can tell a cancel from a given answer. Message-box texts break lines with
 * pairs of carriage returns, and StatusPanel turns them into line feeds for a label.
 */
#include "inventory/invent_rules.h"

#include "platform/basic.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFileInfo>

namespace inventory {

namespace {
const QChar kCR(13);
}

// The stock is trimmed first, so blank, "0" and "none" in any case all count as no vehicle.
bool NoVehicleStock(const QString& stock)
{
    const QString s = stock.trimmed();
    return s.isEmpty() || s == QLatin1String("0") || s.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0;
}

void TellVehicleLinked()
{
    lm::MsgBox(QStringLiteral("This Vehicle is linked to one or more deals and cannot be deleted!"), lm::vbExclamation,
               QStringLiteral("Note"));
}

QString AssignStockPrompt(const QString& lastStock)
{
    QString prompt = QStringLiteral("Enter the stock# that you wish to assign to the vehicle?");
    // The last stock line, after two carriage returns, is added only when that stock is not blank.
    if (!lastStock.trimmed().isEmpty())
        prompt += QString(2, kCR) + QStringLiteral("LAST RECORDED STOCK# WAS ... ") + lastStock;
    return prompt;
}

// Any status other than 1 or 2, negatives included, reads "Incoming".
QString StatusWord(int status)
{
    switch (status) {
    case 1: return QStringLiteral("In-Stock");
    case 2: return QStringLiteral("Delivered");
    default: return QStringLiteral("Incoming");
    }
}

QString StatusPrompt(const QString& stock, const QString& year, const QString& make, const QString& model,
                     int status)
{
    // Only the year is trimmed; the stock, make and model are used as given.
    const QString vehicle = QStringLiteral("Stock# - ") + stock + QStringLiteral(" - ") + year.trimmed() + u' ' +
                            make + u' ' + model;
    return QStringLiteral("WARNING!") + QString(2, kCR) +
           QStringLiteral("Status changes are normally handled automatically when you mark deals deleivered!") +
           QString(2, kCR) + vehicle + kCR + QStringLiteral("The current status of this vehicle is ... ") +
           StatusWord(status) + QString(2, kCR) +
           QStringLiteral("Enter the new status below (0=Incoming, 1=In-Stock, 2=Delivered)?");
}

// A blank answer gives no value (no change), and a value outside 0..2 gives -1 as a rejection
// marker. For example, "3" gives -1, and "2" gives 2.
std::optional<int> StatusAnswer(const QString& answer)
{
    if (answer.trimmed().isEmpty())
        return std::nullopt;
    const double v = lm::Val(answer);
    if (v < 0 || v > 2)
        return -1;
    return lm::CInt(v);
}

// For example, "1000", "250.5" and "100" sum to 1350.5, which is returned as lm::Str's text,
// trimmed.
QString TotalCost(const QString& acv, const QString& costAdjust, const QString& pack)
{
    const lm::Currency total = lm::Currency::fromDouble(lm::Val(acv)) + lm::Currency::fromDouble(lm::Val(costAdjust)) +
                               lm::Currency::fromDouble(lm::Val(pack));
    return lm::Str(total.toDouble()).trimmed();
}

// For status 1, a non-empty pending note replaces the default second line. The note is appended
// with no separator added, so any break before it must come from the note itself.
std::optional<QString> StatusPanel(int status, const StatusFacts& facts)
{
    // The panel is a label: its lines break on a line feed (the deposit note
    // and the sold-to text, written for a message box, bring carriage returns).
    const QChar lf(u'\n');
    switch (status) {
    case 0: return QStringLiteral("This Unit Is Incoming") + lf + QStringLiteral("The Expected Arrival Date Is : ") + facts.arrival;
    case 1:
        return QStringLiteral("This Unit Is In-Stock")
            + (facts.pendingNote.isEmpty() ? lf + QStringLiteral("There Are No Pending Deposits On This Vehicle")
                                           : QString(facts.pendingNote).replace(kCR, lf));
    case 2: return QStringLiteral("This Unit Was Delivered To ") + QString(facts.soldTo).replace(kCR, lf);
    default: return std::nullopt;
    }
}

// Computes the limit minus the sum of other floored amounts and this balance. For example,
// "50000", 30000 and "12000" give 8000, and the result goes negative once the limit is exceeded.
double FloorAvailable(const QString& limit, lm::Currency otherFloored, const QString& balance)
{
    const lm::Currency avail = lm::Currency::fromDouble(lm::Val(limit)) -
                               (otherFloored + lm::Currency::fromDouble(lm::Val(balance)));
    return avail.toDouble();
}

// Returns the signed day count, which is negative once the due date has passed; unreadable text
// gives "N/A".
QString DaysUntil(const QString& dueText, const QDate& today)
{
    const QDate due = lm::CDate(dueText);
    if (!due.isValid())
        return QStringLiteral("N/A");
    return QString::number(today.daysTo(due));
}

// The day count is truncated by lm::Int, and fewer than 1 day or an unreadable floor date gives no
// due date.
std::optional<QDate> DueFromLender(const QString& floorDateText, const QString& floorDays)
{
    const int days = int(lm::Int(lm::Val(floorDays)));
    const QDate floor = lm::CDate(floorDateText);
    if (!floor.isValid() || days < 1)
        return std::nullopt;
    return floor.addDays(days);
}

// An empty answer gives no value. Zero gives true with empty text. Otherwise the adjustment is
// subtracted: a balance of "5000" with an answer of "1200" gives false and "3800".
std::optional<Adjustment> AdjustBalance(const QString& balanceText, const QString& answer)
{
    if (answer.isEmpty())
        return std::nullopt;
    const double adj = lm::Val(answer);
    if (adj == 0)
        return Adjustment{true, QString()};
    const lm::Currency balance = lm::Currency::fromDouble(lm::Val(balanceText)) - lm::Currency::fromDouble(adj);
    return Adjustment{false, lm::Str(balance.toDouble()).trimmed()};
}

// An answer of only spaces is not empty, so it gives an empty caption rather than no value. Longer
// answers keep their first 20 characters.
std::optional<QString> MemoCaption(const QString& answer)
{
    if (answer.isEmpty())
        return std::nullopt;
    return answer.trimmed().left(20);
}

// Names with separators, NUL, "." or ".." are refused before any path is built.
std::optional<QString> PhotoPath(const QString& dataPath, const QString& fileName)
{
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\') || fileName == QLatin1String(".") ||
        fileName == QLatin1String("..") || fileName.contains(QChar(0)))
        return std::nullopt;
    const QString folder = QDir::cleanPath(dataPath + QStringLiteral("/Photos"));
    const QString path = QDir::cleanPath(folder + u'/' + fileName);
    // After cleaning, the file's folder must be the Photos folder itself; any name that resolves
    // elsewhere gives no path.
    if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath())
        return std::nullopt;
    return path;
}

} // namespace inventory
