#include "inventory/invedit_vin.h"

#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/prompter.h"

namespace inventory {
namespace {

constexpr int kWeights[17] = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};

// The number of a character by the transliteration table; small letters,
// blanks and signs count 0.
int transliterate(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'H')
        return u - u'A' + 1;
    if (u >= u'J' && u <= u'N')
        return u - u'J' + 1;
    if (u >= u'S' && u <= u'Z')
        return u - u'S' + 2;
    switch (u) {
    case u'P': return 7;
    case u'R': return 9;
    case u'I': return 1;
    default: return 0; // O and Q count as the digit 0
    }
}

} // namespace

VinResult CheckVin(const QString& vinText, const QString& year)
{
    VinResult r;
    r.vin = vinText;
    if (vinText.isEmpty())
        return r;
    if (!year.isEmpty() && lm::Val(year) < 1980)
        return r;
    r.tested = true;

    // A VIN may not hold O, Q or I: they are read, and shown, as 0 and 1.
    QString corrected = vinText;
    for (qsizetype i = 0; i < corrected.size() && i < 17; ++i) {
        const QChar c = corrected.at(i);
        if (c == u'O' || c == u'Q')
            corrected[i] = u'0';
        else if (c == u'I')
            corrected[i] = u'1';
    }
    int sum = 0;
    for (int pos = 0; pos < 17; ++pos) {
        if (pos < corrected.size())
            sum += transliterate(corrected.at(pos)) * kWeights[pos];
    }
    r.sum = sum;
    r.vin = corrected.trimmed();

    // The check character is read from the VIN as the box shows it, so a
    // leading blank moves it.
    int check = 0;
    if (r.vin.size() >= 9) {
        const QChar c = r.vin.at(8);
        if (c == u'X')
            check = 10;
        else if (c.isDigit())
            check = c.digitValue();
    }
    r.passed = sum % 11 == check;
    if (!r.passed) {
        r.message = (vinText.size() != 17 ? QStringLiteral("Invalid Vin #...  17 Digits Required!")
                                          : QStringLiteral("Invalid Vin #...  Check for Digit Error!"))
            + QChar(10) + QStringLiteral("Do You Wish To Correct It Now?");
    }
    return r;
}

bool VinChk(VinBoxes& boxes)
{
    const VinResult r = CheckVin(boxes.txtVin, boxes.txtYear);
    if (!r.tested)
        return false;
    boxes.txtVin = r.vin;
    if (r.passed)
        return false;
    lm::Beep();
    lmbas::ReturnCode = lm::MsgBox(r.message, lm::vbYesNo | lm::vbExclamation, QStringLiteral("Vin# Error"));
    return lmbas::ReturnCode == lm::vbYes;
}

} // namespace inventory
