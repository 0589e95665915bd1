#include <gtest/gtest.h>

#include "program_env.h"

#include "inventory/invedit_vin.h"

using inventory::CheckVin;

namespace {

const QString kDigitError = QStringLiteral("Invalid Vin #...  Check for Digit Error!\nDo You Wish To Correct It Now?");
const QString kLengthError = QStringLiteral("Invalid Vin #...  17 Digits Required!\nDo You Wish To Correct It Now?");

struct VinCase {
    const char* name;
    const char* vin;
    const char* year;
    bool tested;
    bool passed;
    const char* shown;         // the box afterwards
    const QString* message;    // null: nothing shown
};

const VinCase kCases[] = {
    {"a correct VIN", "1M8GDM9AXKP042788", "1995", true, true, "1M8GDM9AXKP042788", nullptr},
    {"wrong check digit", "1M8GDM9A1KP042788", "1995", true, false, "1M8GDM9A1KP042788", &kDigitError},
    {"an empty year still tests", "1M8GDM9A1KP042788", "", true, false, "1M8GDM9A1KP042788", &kDigitError},
    {"letter O read and shown as 0", "1M8GOM9A5KP042788", "", true, true, "1M8G0M9A5KP042788", nullptr},
    {"letter Q read and shown as 0", "1M8GQM9A5KP042788", "", true, true, "1M8G0M9A5KP042788", nullptr},
    {"letter I read and shown as 1", "1M8GDM9A6KI042788", "", true, true, "1M8GDM9A6K1042788", nullptr},
    {"a check letter other than X counts 0", "1M8GDM9AAKP042704", "", true, true, "1M8GDM9AAKP042704", nullptr},
    {"16 characters failing ask for 17", "1M8GDM9AXKP04278", "", true, false, "1M8GDM9AXKP04278", &kLengthError},
    {"16 characters whose sum matches pass", "1M8GDM9A5KP04278", "", true, true, "1M8GDM9A5KP04278", nullptr},
    {"a leading blank shifts and counts in the length", " 1M8GDM9AXKP042788", "", true, false,
     "1M8GDM9AXKP042788", &kLengthError},
    {"an 18th character is not weighed", "1M8GDM9AXKP0427880", "", true, true, "1M8GDM9AXKP0427880", nullptr},
    {"18 characters failing ask for 17", "1M8GDM9A1KP0427880", "", true, false, "1M8GDM9A1KP0427880", &kLengthError},
    {"before 1980 nothing is tested or corrected", "1M8GOM9A1KP042788", "1979", false, true, "1M8GOM9A1KP042788",
     nullptr},
    {"1980 is tested", "1M8GDM9A1KP042788", "1980", true, false, "1M8GDM9A1KP042788", &kDigitError},
    {"an empty VIN is not tested", "", "2001", false, true, "", nullptr},
};

} // namespace

TEST(VinCheckDigit, TableOfVins)
{
    for (const VinCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const inventory::VinResult r = CheckVin(QString::fromLatin1(c.vin), QString::fromLatin1(c.year));
        EXPECT_EQ(r.tested, c.tested);
        EXPECT_EQ(r.passed, c.passed);
        EXPECT_EQ(r.vin, QString::fromLatin1(c.shown));
        EXPECT_EQ(r.message, c.message ? *c.message : QString());
    }
}

class VinPrompt : public lmtest::ProgramEnv {};

TEST_F(VinPrompt, FailedTestAsksAndKeepsTheAnswer)
{
    for (const int answer : {lm::vbYes, lm::vbNo}) {
        inventory::VinBoxes boxes{QStringLiteral("1M8GOM9A1KP042788"), QStringLiteral("2003")};
        prompts.answer(answer);
        EXPECT_EQ(inventory::VinChk(boxes), answer == lm::vbYes);
        EXPECT_EQ(lmbas::ReturnCode, answer);
        EXPECT_EQ(boxes.txtVin, QStringLiteral("1M8G0M9A1KP042788"));
        ASSERT_FALSE(prompts.shown().isEmpty());
        const auto& p = prompts.shown().last();
        EXPECT_EQ(p.text, kDigitError);
        EXPECT_EQ(p.title, QStringLiteral("Vin# Error"));
        EXPECT_EQ(p.style, lm::vbYesNo | lm::vbExclamation);
    }
}

TEST_F(VinPrompt, PassingVinShowsNothing)
{
    lmbas::ReturnCode = 0;
    inventory::VinBoxes boxes{QStringLiteral("1M8GDM9AXKP042788"), QString()};
    EXPECT_FALSE(inventory::VinChk(boxes));
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(lmbas::ReturnCode, 0);
}
