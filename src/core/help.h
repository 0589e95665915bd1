/*
 * Named context numbers for help topics: one constant per topic, and one array per paged screen.
 * They are long, and showContext in help.cpp narrows them to int for lm::ShowHelp, as
 * Help_Glossary does with Glossary.
 */
#pragma once
// Help topics by context number: each has its page <number>.html in the help
// folder (resources/help).
namespace help {

constexpr long Glossary = 64000;
constexpr long GettingStarted = 8530;
constexpr long CommonQuestions = 7470;
constexpr long PrinterSetup = 8270;
constexpr long FormsAlignment = 7780;
constexpr long OrderingForms = 6030;
constexpr long RemovingSampleData = 250;
constexpr long SystemRequirements = 8410;
constexpr long WindowStickersHowTo = 35;
constexpr long NetworkSetup = 8540;
constexpr long Backup = 2980;
constexpr long Billing = 108;
constexpr long MarkDeliveries = 130;
constexpr long PaymentCriteria = 140;
constexpr long Reports = 210;
constexpr long Reminders = 3100;
constexpr long SystemData = 3120;
constexpr long VehicleHistory = 3130;
constexpr long DealRecords = 3160;
constexpr long Inventory = 3170;
constexpr long PaymentRoll = 4320;
constexpr long Wholesale = 4340;
constexpr long QuickPayments = 9470;
constexpr long CreditApplication = 9250;
constexpr long CreditBureau = 10560;
constexpr long InHouseAccounts = 9660;
// Screens with pages: one topic a page, in page order.
constexpr long DealsPages[] = {3150, 4720, 4730, 4770, 4810, 4820, 4790}; // Finance page 1 (lease): 4780
// Kept out of DealsPages so that array stays one entry per page; the lease form of the finance
// page takes this topic instead.
constexpr long DealsLease = 4780;
constexpr long InHouseAccountPages[] = {9670, 9760, 9840, 9850};
constexpr long VehicleEditorPages[] = {6230, 6300, 6320, 6330, 6350};
constexpr long PreferencesPages[] = {7930, 7940, 7340};
constexpr long WindowStickerPages[] = {8560, 8570, 8590, 8600, 8610};
constexpr long InsuranceRates = 7020;
constexpr long CoverageOptions = 9450;
constexpr long CompanyEditor = 6970;
constexpr long EmployeeEditor = 6990;
constexpr long MemoEditor = 7010;
constexpr long VendorEditor = 7030;
constexpr long CustomerEditor = 7040;

} // namespace help
