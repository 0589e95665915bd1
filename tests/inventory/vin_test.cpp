#include <gtest/gtest.h>

#include "program_env.h"
#include "vindb.h"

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

// ---------------------------------------------------------------------------
// Decoding over the vPIC database

#include "inventory/vinbas.h"

#include <QFileInfo>

namespace {

TEST(VinKeys, PrefixPatternsWithClassesAndWildcards)
{
    // Descriptor: positions 4-8, "|", positions 10-17 of 1HGCM82633A004352.
    const QString d = QStringLiteral("CM826|3A004352");
    struct Case {
        const char* key;
        bool matches;
    } cases[] = {
        {"CM826", true},          {"CM8", true},       {"C", true},          {"CM827", false},
        {"*M8**", true},          {"CM82[67]", true},  {"CM82[0-5]", false}, {"CM8[0-9A]6", true},
        {"[A-BC]M", true},        {"*****|3", true},   {"*****|*A0", true},  {"*****|*B", false},
        {"*****|*[A-C]", true},   {"*****|*[0-9]", false},
        {"CM826|3A004352X", false}, // longer than the VIN
        {"CM8[26", false},        // an unclosed class never matches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(inventory::VinKeyMatches(QString::fromLatin1(c.key), d), c.matches);
    }
}

TEST(VinRecord, DoorsAndCylindersReadFromBodyAndEngine)
{
    struct Case {
        const char* body;
        const char* engine;
        const char* bodyType;
        const char* doors;
        const char* cylinders;
    } cases[] = {
        {"4 Door Sedan/Saloon", "V6 3.8L", "SEDAN/SALOON", "4", "6"},
        {"2 DOOR", "V12", "", "2", "12"},
        {"SEDAN 4 DOOR", "L4 2.0L", "SEDAN 4 DOOR", "", "4"},
        {"10 DOOR VAN", "V8", "10 DOOR VAN", "", "8"},
        {"Pickup", "V10 6.8L", "PICKUP", "", ""},
        {"Coupe", "H4 2.5L", "COUPE", "", ""},
        {"Hatchback", "ELECTRIC", "HATCHBACK", "", ""},
        {"Wagon", "L6 V8", "WAGON", "", "6"}, // the last rule found wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        inventory::VinValues v;
        v.status = inventory::VinStatus::Decoded;
        v.items = {{QStringLiteral("Body Type"), QString::fromLatin1(c.body)},
                   {QStringLiteral("Engine Type"), QString::fromLatin1(c.engine)},
                   {QStringLiteral("Make"), QStringLiteral("Honda")}};
        const inventory::DecodedVIN d = inventory::ToDecodedVIN(v);
        EXPECT_EQ(d.BodyType, QString::fromLatin1(c.bodyType));
        EXPECT_EQ(d.Doors, QString::fromLatin1(c.doors));
        EXPECT_EQ(d.Cylinders, QString::fromLatin1(c.cylinders));
        EXPECT_EQ(d.Make, QStringLiteral("HONDA"));
    }
}

// The database the install step puts in place; tests of real decodes skip
// where it is not installed.
class VinDecoding : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        lm::ScopedSettingsStore none(s_settings);
        const QString path = inventory::VinDatabasePath();
        if (QFileInfo(path).isFile()) {
            s_db = new inventory::VinDatabase(path);
            s_db->setLatestYear(2026);
        }
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }
    void SetUp() override
    {
        LM_REQUIRE_VIN_DATABASE(s_db);
    }
    static inline lm::MemorySettingsStore s_settings;
    static inline inventory::VinDatabase* s_db = nullptr;
};

TEST_F(VinDecoding, RealVinsOfSeveralMakesAndYears)
{
    struct Case {
        const char* vin;
        const char* year;
        const char* make;
        const char* model;
        const char* body;
        const char* doors;
        const char* cylinders;
        const char* engine;
    } cases[] = {
        // passenger cars: position 7 a digit (1980-2009) and a letter (2010-2039)
        {"1HGCM82633A004352", "2003", "HONDA", "ACCORD", "COUPE", "2", "6", "V6"},
        {"KM8K2CAB4PU001140", "2023", "HYUNDAI", "KONA", "SPORT UTILITY VEHICLE (SUV)/MULTI-PURPOSE VEHICLE (MPV)", "5",
         "4", "L4 2.0L"},
        // a WMI of two makes: the model's own make
        {"WDBRN47J92A180928", "2002", "MERCEDES-BENZ", "C-CLASS", "COUPE", "2", "4", "L4 2.3L"},
        // pickups, with and without a door count
        {"1GTJC33181F197578", "2001", "GMC", "SIERRA", "PICKUP", "4", "8", "V8 6.6L"},
        {"1FTRW04W67KC42178", "2007", "FORD", "F-150", "PICKUP", "", "8", "V8 4.6L"},
        {"3C63R3GT5DG540067", "2013", "RAM", "3500", "PICKUP", "", "8", "V8 5.7L"},
        // a motorcycle: its year from the schemas, a twin that names no cylinders
        {"1HD1BTY326Y071305", "2006", "HARLEY-DAVIDSON", "NIGHT TRAIN", "MOTORCYCLE - CUSTOM", "", "", "2 CYL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vin);
        const inventory::VinValues v = s_db->Decode(QString::fromLatin1(c.vin));
        ASSERT_EQ(v.status, inventory::VinStatus::Decoded);
        const inventory::DecodedVIN d = inventory::ToDecodedVIN(v);
        EXPECT_EQ(d.Year, QString::fromLatin1(c.year));
        EXPECT_EQ(d.Make, QString::fromLatin1(c.make));
        EXPECT_EQ(d.Model, QString::fromLatin1(c.model));
        EXPECT_EQ(d.BodyType, QString::fromLatin1(c.body));
        EXPECT_EQ(d.Doors, QString::fromLatin1(c.doors));
        EXPECT_EQ(d.Cylinders, QString::fromLatin1(c.cylinders));
        EXPECT_EQ(d.EngineType, QString::fromLatin1(c.engine));
        EXPECT_EQ(d.CheckDigit, QString::fromLatin1(c.vin).mid(8, 1));
        EXPECT_EQ(d.ProdSeqNum, QString::fromLatin1(c.vin).mid(11));
    }
}

TEST_F(VinDecoding, VinsThatDoNotDecode)
{
    struct Case {
        const char* vin;
        inventory::VinStatus status;
    } cases[] = {
        {"1HGCM82613A004352", inventory::VinStatus::Incorrect},         // check digit changed
        {"ZZZCM82653A004350", inventory::VinStatus::NotFound},          // no maker has ZZZ
        {"1HGCM82633A00435", inventory::VinStatus::TooShort},
        {"1HGCM82633A0043521", inventory::VinStatus::TooLong},
        {"1HGCM82633A0O4352", inventory::VinStatus::IllegalCharacters}, // letter O
        {"1HGCM8263-A004352", inventory::VinStatus::IllegalCharacters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vin);
        const inventory::VinValues v = s_db->Decode(QString::fromLatin1(c.vin));
        EXPECT_EQ(v.status, c.status);
        EXPECT_TRUE(v.items.isEmpty());
    }
}

TEST_F(VinDecoding, SmallMakerIsFoundByPositions12To14)
{
    // "9" in position 3: the maker's code is VF9 + 795 (a serial built for
    // the test); the production number is then positions 15-17. Position 7 a
    // letter with "9" in position 10 would be 2039, past the latest year.
    const inventory::VinValues v = s_db->Decode(QStringLiteral("VF9SC2C299M795012"));
    ASSERT_EQ(v.status, inventory::VinStatus::Decoded);
    const inventory::DecodedVIN d = inventory::ToDecodedVIN(v);
    EXPECT_EQ(d.Make, QStringLiteral("BUGATTI"));
    EXPECT_EQ(d.Model, QStringLiteral("VEYRON"));
    EXPECT_EQ(d.Year, QStringLiteral("2009"));
    EXPECT_EQ(d.ProdSeqNum, QStringLiteral("012"));
}

TEST_F(VinDecoding, FurtherItemsListTheDatabasesOwnNames)
{
    const inventory::VinValues v = s_db->Decode(QStringLiteral(" 1hgcm82633a004352 "));
    ASSERT_EQ(v.status, inventory::VinStatus::Decoded);
    EXPECT_EQ(v.value(QStringLiteral("Manufacturer Name")), QStringLiteral("AMERICAN HONDA MOTOR CO., INC."));
    EXPECT_EQ(v.value(QStringLiteral("Trim")), QStringLiteral("EX-V6"));
    EXPECT_EQ(v.value(QStringLiteral("Trim Level")), QStringLiteral("EX-V6"));
    EXPECT_EQ(v.value(QStringLiteral("Country")), QStringLiteral("UNITED STATES (USA)"));
    EXPECT_TRUE(v.value(QStringLiteral("Assy. Plant")).startsWith(QStringLiteral("MARYSVILLE")));
}

} // namespace

// ---------------------------------------------------------------------------
// The module the editors call: notices, the option, the record it keeps

#include "inventory/vehdata.h"
#include "platform/forms.h"
#include "screenshot.h"

#include <QLabel>
#include <QTableWidget>

namespace {

const QString kAccord = QStringLiteral("1HGCM82633A004352");

class VinModule : public lmtest::ProgramEnv {
protected:
    void TearDown() override
    {
        vinbas::ReleaseVINDecoder();
        lmbas::OptVINDecoder = 0;
        ProgramEnv::TearDown();
    }
    bool databaseInstalled() const { return QFileInfo(inventory::VinDatabasePath()).isFile(); }
    void expectNotice(const QString& text)
    {
        ASSERT_FALSE(prompts.shown().isEmpty());
        EXPECT_EQ(prompts.last().text, text);
        EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));
        EXPECT_EQ(prompts.last().style, lm::vbInformation);
    }
    static inventory::VinBoxes6 typed()
    {
        return {QStringLiteral("0"), QStringLiteral("MY MAKE"), QStringLiteral("MY MODEL"),
                QStringLiteral("SEDAN"),  QStringLiteral("4"),     QStringLiteral("2")};
    }
    static void expectTyped(const inventory::VinBoxes6& b)
    {
        EXPECT_EQ(b.txtMake, QStringLiteral("MY MAKE"));
        EXPECT_EQ(b.txtModel, QStringLiteral("MY MODEL"));
        EXPECT_EQ(b.txtType, QStringLiteral("SEDAN"));
        EXPECT_EQ(b.txtCyls, QStringLiteral("4"));
        EXPECT_EQ(b.txtDoors, QStringLiteral("2"));
    }
};

TEST_F(VinModule, MissingDatabaseSaysWhereAndTypingIsKept)
{
    const QString path = dir.filePath(QStringLiteral("nowhere/vpic.lite.db"));
    lm::SaveSetting(lmbas::AppName, "Options", "VIN Database", path);
    lmbas::OptVINDecoder = -1;
    for (int attempt = 0; attempt < 2; ++attempt) { // each decode tries to start again
        inventory::VinBoxes6 boxes = typed();
        prompts.answer(lm::vbOK);
        EXPECT_FALSE(inventory::DecodeOnLeavingVin(kAccord, boxes));
        expectTyped(boxes);
        EXPECT_TRUE(prompts.last().text.contains(QDir::toNativeSeparators(path)));
        EXPECT_EQ(prompts.last().title, QStringLiteral("Notice"));
        EXPECT_EQ(vinbas::VINDecoderReady, 0);
    }
    EXPECT_EQ(prompts.shown().size(), 2);
}

TEST_F(VinModule, OptionOffShowsTheDeactivatedNoticeEvenWithoutMessages)
{
    lm::SaveSetting(lmbas::AppName, "Options", "VIN Decoder", "0");
    vinbas::DecodedVIN.Make = QStringLiteral("KEPT");
    prompts.answer(lm::vbOK);
    const inventory::VinDecode d = vinbas::DecodeVIN(kAccord, false);
    EXPECT_EQ(d.status, inventory::VinStatus::Deactivated);
    expectNotice(QStringLiteral(
        "The VIN Decoder has been deactivated! To turn it back on you must go to the Preferences screen."));
    EXPECT_EQ(vinbas::DecodedVIN.Make, QStringLiteral("KEPT"));
}

TEST_F(VinModule, DecodesIntoTheRecordAndClearsItOnAFailure)
{
    LM_REQUIRE_VIN_DATABASE(databaseInstalled());
    // A missing option counts as on; once started, the option no longer stops it.
    inventory::VinDecode d = vinbas::DecodeVIN(kAccord, true);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(vinbas::DecodedVIN.Model, QStringLiteral("ACCORD"));
    EXPECT_EQ(vinbas::VehCyls(), QStringLiteral("6"));
    EXPECT_EQ(vinbas::GetVINOther().first().name, QStringLiteral("Model Year"));
    lm::SaveSetting(lmbas::AppName, "Options", "VIN Decoder", "0");

    d = vinbas::DecodeVIN(QStringLiteral("1HGCM82633A00435"), false); // no message asked for
    EXPECT_EQ(d.status, inventory::VinStatus::TooShort);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(vinbas::DecodedVIN.Model.isEmpty());
    EXPECT_TRUE(vinbas::GetVINOther().isEmpty());

    prompts.answer(lm::vbOK);
    vinbas::DecodeVIN(QStringLiteral("1HGCM82633A00435"), true);
    expectNotice(QStringLiteral("VIN to short to decode!"));
}

TEST_F(VinModule, LeavingTheVinFillsTheBoxesOnlyWhenItDecodes)
{
    LM_REQUIRE_VIN_DATABASE(databaseInstalled());
    lmbas::OptVINDecoder = -1;
    inventory::VinBoxes6 boxes = typed();
    ASSERT_TRUE(inventory::DecodeOnLeavingVin(kAccord, boxes));
    EXPECT_EQ(boxes.txtYear, QStringLiteral("2003"));
    EXPECT_EQ(boxes.txtMake, QStringLiteral("HONDA"));
    EXPECT_EQ(boxes.txtModel, QStringLiteral("ACCORD"));
    EXPECT_EQ(boxes.txtType, QStringLiteral("COUPE"));
    EXPECT_EQ(boxes.txtCyls, QStringLiteral("6"));
    EXPECT_EQ(boxes.txtDoors, QStringLiteral("2"));

    boxes = typed(); // a bad check digit: the notice, and what was typed stays
    prompts.answer(lm::vbOK);
    EXPECT_FALSE(inventory::DecodeOnLeavingVin(QStringLiteral("1HGCM82613A004352"), boxes));
    expectNotice(QStringLiteral("VIN is incorrect!"));
    expectTyped(boxes);

    boxes = typed(); // a year already there: no decode
    boxes.txtYear = QStringLiteral("1999");
    EXPECT_FALSE(inventory::DecodeOnLeavingVin(kAccord, boxes));
    lmbas::OptVINDecoder = 0; // the option off: no decode either
    boxes = typed();
    EXPECT_FALSE(inventory::DecodeOnLeavingVin(kAccord, boxes));
    expectTyped(boxes);
    EXPECT_EQ(prompts.shown().size(), 1);
}

TEST_F(VinModule, OtherVehicleDataScreenshot)
{
    LM_REQUIRE_VIN_DATABASE(databaseInstalled());
    ASSERT_TRUE(vinbas::DecodeVIN(QStringLiteral("1GTJC33181F197578"), true).ok());
    auto* form = lm::Form<frmVehData>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Other Vehicle Data"));
    EXPECT_EQ(form->dbgOther->horizontalHeaderItem(0)->text(), QStringLiteral("Description"));
    EXPECT_EQ(form->dbgOther->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    ASSERT_GT(form->dbgOther->rowCount(), 12);
    EXPECT_EQ(form->dbgOther->item(1, 1)->text(), QStringLiteral("GMC"));
    EXPECT_EQ(form->dbgOther->item(3, 0)->text(), QStringLiteral("Body Type"));
    EXPECT_EQ(form->dbgOther->item(3, 1)->text(), QStringLiteral("4 DOOR Pickup"));
    lm::test::SaveScreenshot(form, QStringLiteral("other-vehicle-data"));
    lm::Unload(form);
}

} // namespace
