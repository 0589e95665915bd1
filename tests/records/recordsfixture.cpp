/*
 * Seeds a fresh data folder for the report tests by running one SQL batch on each of four
 * databases (main, system, amortization and features) through ExecSql. Company 3 gets the real
 * data. Company 4 and a deal 99 add rows that share keys with it, so a form that filters too
 * loosely shows the wrong data.
 */
#include "recordsfixture.h"

namespace reporttest {

// Company 3 with three vehicles, three deals and what the forms read beside
// them; company 4 shares stock number A1 so a form that ignores the company shows it.
void FillFixtureCompany(const lmtest::DataFolder& df)
{
    // Deals 13 to 15 are pending and deal 12 is not. Deal 13 is the only lease, with an MSRP and a
    // residual. Deals 14 and 15 both sell A1 and differ only in Int3 and buyer. A3 is the only
    // vehicle with InventType 2.
    ExecSql(df.mainDb(), QStringLiteral(
        "INSERT INTO Company (Co_ID, Name, Address, City, State, ZipCode, Phone, Dlr_Num) VALUES"
        " (3, 'ACE AUTO SALES', '100 MAIN ST', 'SPRINGFIELD', 'MO', '65801', '(417) 555-0100', 'D-123'),"
        " (4, 'OTHER LOT', '', '', '', '', '', '');"
        "INSERT INTO Inventory (Co_Link, StkNum, Year, Make, Model, Color, Miles, VIN, StkDate, Retail, Retail1, ACV, Pack,"
        " CostAdjust, Int1, InventType, PrevOwner, TitleState) VALUES"
        " (3, 'A1', 2001, 'FORD', 'TAURUS', 'RED', 45000, '1FAFP55U01A000001', '2004-03-01', 5000.5, 5200, 3000, 100, 50, -1, 1, 'JOHN SELLER', 'MO'),"
        " (3, 'A2', 1999, 'CHEVY', 'MALIBU', 'BLUE', 90000, '1G1ND52J0XY000002', '2004-02-10', 4000, 4100, 2500, 100, 0, 0, 1, 'AUCTION', 'KS'),"
        " (3, 'A3', 2003, 'DODGE', 'NEON', 'WHITE', 12000, '1B3ES26C03D000003', '2003-12-31', 12000, 12500, 9000, 200, 0, -1, 2, 'TRADE', 'MO'),"
        " (4, 'A1', 1990, 'YUGO', 'GV', 'GREY', 1, 'VF1XX000000000004', '2004-01-01', 1, 1, 1, 0, 0, -1, 1, 'NOBODY', 'MO');"
        "INSERT INTO VehicleHistory (Co_Link, StkNum, Date, RefNum, Description, Amount) VALUES"
        " (3, 'A1', '2004-03-02', 'R100', 'DETAIL', 150), (3, 'A1', '2004-03-05', 'R101', 'TIRES', 320.25), (3, 'A2', '2004-03-05', 'R102', 'BRAKES', 99);"
        "INSERT INTO Customers (Cust_ID, [Last/CoName], FirstName) VALUES (100, 'DOE', 'JANE'), (101, 'ROE', 'RICHARD');"
        "INSERT INTO Employees (Emp_ID, Co_Link, LName, FName) VALUES (7, 3, 'SMITH', 'BOB');"
        "INSERT INTO DealInfo (Deal_Number, Co_Link, Pending, Int3, Lease, Buyer_ID, [Stock#], SellingPrice, Allowance, COD, APR, Term,"
        " Payment, MSRP, ResidualValue, Rep1_ID, DeliveryDate) VALUES"
        " (12, 3, 0, 0, 0, 100, 'A3', 12500, 1000, 500, 9.9, 48, 310.55, 0, 0, 7, '2004-03-10'),"
        " (13, 3, -1, -1, -1, 101, 'A2', 4200, 0, 0, 0, 36, 199.99, 20000, 9000, 7, '2004-03-12'),"
        " (14, 3, -1, -1, 0, 100, 'A1', 5100, 0, 0, 12, 24, 240.10, 0, 0, 7, '2004-03-14'),"
        " (15, 3, -1, 0, 0, 101, 'A1', 5100, 0, 0, 12, 24, 240.10, 0, 0, 7, '2004-03-14');"));
    // A1's sticker has ShowPrice -1 and a comment, while A2's has 0 and none. Company 4's
    // HOVERCRAFT option shares stock number A1. The QQuote update changes only an existing row
    // with deal number 1.
    ExecSql(df.sysDb(), QStringLiteral(
        "INSERT INTO WSticker (Co_ID, StkNum, Price, NoPrice, ShowPrice, Comment, HwyMPG, CityMPG) VALUES"
        " (3, 'A1', '$5,995', 'ASK FOR OUR BEST PRICE', -1, 'ONE OWNER', '28', '19'),"
        " (3, 'A2', '$4,500', 'ASK FOR OUR BEST PRICE', 0, '', '30', '21');"
        "INSERT INTO WSOpt (Co_ID, [Stock#], Feature) VALUES (3, 'A1', 'AIR CONDITIONING'), (3, 'A1', 'CD PLAYER'), (4, 'A1', 'HOVERCRAFT');"
        "INSERT INTO WSStd (Co_ID, [Stock#], Feature) VALUES (3, 'A1', 'POWER STEERING');"
        "INSERT INTO DMVRecord (Co_ID, [Stock#], [Control #]) VALUES (3, 'A1', 'CTL-77');"
        "UPDATE QQuote SET Co_Link = 3, SellingPrice = 8000, APR = 7.5, Term = 36, Payment = 248.85 WHERE Deal_Number = 1;"));
    // Deal 12's two payments each add up to its 310.55 payment. The first balance is 12500 - 1000
    // - 500 - 218.88 = 10781.12. Deal 99 has no DealInfo row.
    ExecSql(df.amortDb(), QStringLiteral(
        "INSERT INTO Amort (Deal_ID, PmtNo, DueDate, Interest, Principal, Balance) VALUES"
        " (12, 1, '2004-04-10', 91.67, 218.88, 10781.12), (12, 2, '2004-05-10', 88.94, 221.61, 10559.51),"
        " (99, 1, '2004-04-10', 1, 1, 1);"));
    // Descriptions has no company column, so this A1 row matches both companies.
    ExecSql(df.featuresDb(), QStringLiteral("INSERT INTO Descriptions ([Stock#], DescLong, DescShort) VALUES ('A1', 'LONG', 'AC, CD, PW');"));
}

} // namespace reporttest
