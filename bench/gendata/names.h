/*
 * Constant word and record tables that a generated dealership draws its people, addresses,
 * vehicles, expenses, equipment and vendors from. The plain lists let std::array deduce their type
 * and length from their initializers, so adding or removing a word needs no other edit. The record
 * tables (Town, Model, Expense, Option) declare their length explicitly, so their stated count
 * must change together with their rows. All entries are string literals and numbers fixed at
 * compile time, with no state to set up and no call order.
 */
#pragma once
// The word lists a generated dealership draws its people, places, vehicles
// and vendors from.

#include <array>

namespace lmbench::names {

// Surnames in upper case; the deduced type is std::array of const char*, with its length taken
// from the list.
inline constexpr std::array kLast = {
    "ADAMS", "ALLEN", "BAILEY", "BAKER", "BELL", "BENNETT", "BROOKS", "BROWN", "BUTLER", "CAMPBELL",
    "CARTER", "CLARK", "COLLINS", "COOK", "COOPER", "COX", "CRUZ", "DAVIS", "DIAZ", "EDWARDS",
    "EVANS", "FISHER", "FLORES", "FOSTER", "GARCIA", "GOMEZ", "GRAY", "GREEN", "HALL", "HARRIS",
    "HILL", "HOWARD", "HUGHES", "JACKSON", "JAMES", "JENKINS", "JOHNSON", "JONES", "KELLY", "KING",
    "LEE", "LEWIS", "LONG", "LOPEZ", "MARTIN", "MARTINEZ", "MILLER", "MITCHELL", "MOORE", "MORGAN",
    "MORRIS", "MURPHY", "MYERS", "NELSON", "NGUYEN", "OWENS", "PARKER", "PEREZ", "PETERSON", "PHILLIPS",
    "PRICE", "REED", "REYES", "RICHARDSON", "RIVERA", "ROBERTS", "ROGERS", "ROSS", "RUSSELL", "SANCHEZ",
    "SANDERS", "SCOTT", "SMITH", "STEWART", "SULLIVAN", "TAYLOR", "THOMAS", "THOMPSON", "TORRES", "TURNER",
    "WALKER", "WARD", "WATSON", "WHITE", "WILLIAMS", "WILSON", "WOOD", "WRIGHT", "YOUNG", "ZIMMERMAN"};

// First names, upper case like kLast; a few words (JAMES, SCOTT, THOMAS) also appear among the
// surnames.
inline constexpr std::array kFirst = {
    "AARON", "ALICIA", "AMANDA", "ANDREW", "ANGELA", "ANTHONY", "ASHLEY", "BRANDON", "BRENDA", "BRIAN",
    "CAROL", "CHARLES", "CHRISTOPHER", "CYNTHIA", "DANIEL", "DAVID", "DEBORAH", "DENNIS", "DONALD", "DONNA",
    "EDWARD", "ELIZABETH", "EMILY", "ERIC", "GARY", "GEORGE", "HEATHER", "JAMES", "JASON", "JEFFREY",
    "JENNIFER", "JESSICA", "JOHN", "JOSEPH", "JOSHUA", "JUSTIN", "KAREN", "KATHLEEN", "KENNETH", "KEVIN",
    "KIMBERLY", "LARRY", "LAURA", "LINDA", "LISA", "MARGARET", "MARIA", "MARK", "MARY", "MATTHEW",
    "MELISSA", "MICHAEL", "MICHELLE", "NANCY", "NICOLE", "PAMELA", "PATRICIA", "PAUL", "RACHEL", "REBECCA",
    "RICHARD", "ROBERT", "RONALD", "RYAN", "SANDRA", "SARAH", "SCOTT", "SHARON", "STEPHANIE", "STEPHEN",
    "STEVEN", "SUSAN", "TERESA", "THOMAS", "TIMOTHY", "TYLER", "WILLIAM"};

// Street names are mixed case, unlike the upper-case person lists, and some carry no suffix
// (Broadway).
inline constexpr std::array kStreets = {
    "Maple St", "Oak Ave", "Cherry St", "Walnut St", "Elm Dr", "Kearney St", "Battlefield Rd", "Sunshine St",
    "National Ave", "Grand St", "Division St", "Chestnut Expy", "Republic Rd", "Catalpa St", "Delmar St",
    "Cedarbrook Ave", "Pythian St", "Lone Pine Ave", "Glenstone Ave", "Campbell Ave", "Fremont Ave",
    "Broadway", "Main St", "Center St", "Mill St", "Church St", "Park Ave", "Lake Dr", "Hillcrest Rd",
    "Meadow Ln", "Ridge Rd", "Forest Ave", "Pine St", "Highland Ave"};

// Keeps a city with one of its ZIP codes and its county so a drawn address is consistent; a city
// may appear in several rows with different ZIPs, as Springfield does with three.
struct Town {
    const char* city;
    const char* zip;
    const char* county;
};
// The length 12 is stated explicitly: a longer list fails to compile, and a shorter one leaves
// trailing entries value-initialized with null pointers, so the count must track the rows.
inline constexpr std::array<Town, 12> kTowns = {{
    {"Springfield", "65804", "GREENE"}, {"Springfield", "65807", "GREENE"}, {"Springfield", "65803", "GREENE"},
    {"Nixa", "65714", "CHRISTIAN"}, {"Ozark", "65721", "CHRISTIAN"}, {"Republic", "65738", "GREENE"},
    {"Battlefield", "65619", "GREENE"}, {"Willard", "65781", "GREENE"}, {"Strafford", "65757", "GREENE"},
    {"Rogersville", "65742", "WEBSTER"}, {"Marshfield", "65706", "WEBSTER"}, {"Bolivar", "65613", "POLK"}}};

// One vehicle model per row, initialized by position, so the field order matters.
struct Model {
    const char* make;
    const char* model;
    const char* type;
    int cylinders;
    int doors;
    int passengers;
    // A coarse class (CAR, TRUCK, SUV, VAN) apart from the body type: the MUSTANG row has type
    // COUPE but carTrk CAR.
    const char* carTrk;
    int newPrice;
    // Highway comes first: the MALIBU row's 36, 27 means 36 highway and 27 city, and every row has
    // highway at or above city.
    int hwyMpg, cityMpg;
};
// Explicit length 30, with the same rule as kTowns: a shorter list leaves zeroed rows with null
// strings. Makes repeat across rows, one row per model.
inline constexpr std::array<Model, 30> kModels = {{
    {"CHEVROLET", "MALIBU", "SEDAN", 4, 4, 5, "CAR", 24000, 36, 27},
    {"CHEVROLET", "IMPALA", "SEDAN", 6, 4, 5, "CAR", 28000, 29, 19},
    {"CHEVROLET", "SILVERADO", "PICKUP", 8, 4, 6, "TRUCK", 38000, 22, 16},
    {"CHEVROLET", "EQUINOX", "SUV", 4, 4, 5, "SUV", 27000, 31, 26},
    {"CHEVROLET", "TAHOE", "SUV", 8, 4, 8, "SUV", 52000, 21, 15},
    {"FORD", "FOCUS", "SEDAN", 4, 4, 5, "CAR", 19000, 38, 28},
    {"FORD", "FUSION", "SEDAN", 4, 4, 5, "CAR", 24000, 34, 23},
    {"FORD", "F-150", "PICKUP", 6, 4, 6, "TRUCK", 40000, 24, 18},
    {"FORD", "ESCAPE", "SUV", 4, 4, 5, "SUV", 26000, 30, 23},
    {"FORD", "EXPLORER", "SUV", 6, 4, 7, "SUV", 36000, 24, 17},
    {"FORD", "MUSTANG", "COUPE", 8, 2, 4, "CAR", 33000, 25, 15},
    {"TOYOTA", "CAMRY", "SEDAN", 4, 4, 5, "CAR", 26000, 39, 28},
    {"TOYOTA", "COROLLA", "SEDAN", 4, 4, 5, "CAR", 20000, 38, 30},
    {"TOYOTA", "RAV4", "SUV", 4, 4, 5, "SUV", 28000, 35, 27},
    {"TOYOTA", "TACOMA", "PICKUP", 6, 4, 5, "TRUCK", 32000, 24, 19},
    {"TOYOTA", "SIENNA", "VAN", 6, 4, 8, "VAN", 35000, 27, 19},
    {"HONDA", "ACCORD", "SEDAN", 4, 4, 5, "CAR", 26000, 38, 30},
    {"HONDA", "CIVIC", "SEDAN", 4, 4, 5, "CAR", 21000, 40, 31},
    {"HONDA", "CR-V", "SUV", 4, 4, 5, "SUV", 28000, 34, 28},
    {"HONDA", "ODYSSEY", "VAN", 6, 4, 8, "VAN", 34000, 28, 19},
    {"NISSAN", "ALTIMA", "SEDAN", 4, 4, 5, "CAR", 25000, 39, 27},
    {"NISSAN", "ROGUE", "SUV", 4, 4, 5, "SUV", 27000, 33, 26},
    {"DODGE", "GRAND CARAVAN", "VAN", 6, 4, 7, "VAN", 28000, 25, 17},
    {"DODGE", "CHARGER", "SEDAN", 6, 4, 5, "CAR", 31000, 30, 19},
    {"RAM", "1500", "PICKUP", 8, 4, 6, "TRUCK", 39000, 22, 15},
    {"JEEP", "GRAND CHEROKEE", "SUV", 6, 4, 5, "SUV", 37000, 26, 19},
    {"JEEP", "WRANGLER", "SUV", 6, 2, 4, "SUV", 30000, 21, 17},
    {"GMC", "SIERRA", "PICKUP", 8, 4, 6, "TRUCK", 41000, 22, 16},
    {"HYUNDAI", "ELANTRA", "SEDAN", 4, 4, 5, "CAR", 19000, 40, 30},
    {"KIA", "SORENTO", "SUV", 4, 4, 7, "SUV", 29000, 29, 22}}};

// Colors in upper case, length deduced from the list.
inline constexpr std::array kColors = {"WHITE", "BLACK", "SILVER", "GRAY", "RED", "BLUE", "GREEN", "TAN",
                                       "MAROON", "GOLD", "BROWN", "ORANGE"};

// The expense descriptions of a vehicle and their usual amounts.
struct Expense {
    const char* description;
    // Every row keeps low at or below high; where they are equal, as STATE INSPECTION's 12 and 12,
    // the amount has a single value.
    int low, high;
};
// Explicit length 12; adding an expense means raising this count too.
inline constexpr std::array<Expense, 12> kExpenses = {{
    {"DETAIL", 60, 180}, {"STATE INSPECTION", 12, 12}, {"OIL CHANGE", 25, 60}, {"TIRES", 200, 800},
    {"BRAKES", 120, 450}, {"TRANSPORT", 75, 350}, {"WINDSHIELD", 180, 400}, {"KEY CUT", 40, 250},
    {"AUCTION FEE", 150, 450}, {"RECONDITIONING", 150, 1500}, {"PAINTLESS DENT REPAIR", 75, 300},
    {"BATTERY", 90, 180}}};

// Optional-equipment slots a generated vehicle may have, with the item
// names and codes its equipment description shows.
struct Option {
    // A two-letter code per piece of equipment, shown beside the item name.
    const char* slot;
    const char* item;
    // A fraction between 0 and 1: 0.97 for air conditioning, 0.15 for a sunroof.
    double share; // share of vehicles that have it
};
// Explicit length 14, with the same rule as the other sized tables.
inline constexpr std::array<Option, 14> kOptions = {{
    {"AC", "Air Conditioning", 0.97}, {"PS", "Power Steering", 0.95}, {"PB", "Power Brakes", 0.95},
    {"AB", "Air Bags", 0.9}, {"ST", "Tilt Wheel", 0.8}, {"DA", "Dual Air Bags", 0.7},
    {"PA", "AM/FM Stereo", 0.9}, {"PW", "Power Windows", 0.75}, {"PL", "Power Locks", 0.75},
    {"OA", "Cruise Control", 0.7}, {"OB", "Alloy Wheels", 0.45}, {"CD", "CD Player", 0.4},
    {"SR", "Sunroof", 0.15}, {"LA", "Leather", 0.25}}};

// Vendor name words; some are two words (RIVER CITY) or hyphenated (SHOW-ME).
inline constexpr std::array kVendorWords = {"OZARK", "HEARTLAND", "PRAIRIE", "RIVER CITY", "SHOW-ME", "MIDWEST",
                                            "FIRST", "CITIZENS", "LIBERTY", "PIONEER", "SUMMIT", "VALLEY",
                                            "GATEWAY", "FRONTIER", "CENTRAL", "UNITED", "HILLTOP", "STONE"};

} // namespace lmbench::names
