// New deals, deal and batch numbers, and the deal screens' look-ups on the
// active company's rows.
#include "deal_files_env.h"
#include "platform/basic.h"
#include "platform/clock.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

class DealNumbers : public dealtest::DealFilesEnv {};

TEST_F(DealNumbers, NewDealsTakeTheCountersNumberAndTheirStartingValues)
{
    // Company 3 has no deal yet: its prediction is 1, but its first deal is
    // numbered after the sample company's.
    EXPECT_EQ(info()->Get_NextDealNum(), 1);
    EXPECT_EQ(info()->Get_LastDealNum(), "0");
    const qlonglong highest = main->scalar("Select Max([Deal_Number]) From [DealInfo]").toLongLong();

    const QString pendingDeal = info()->NewDeal(-1);
    EXPECT_EQ(pendingDeal, " " + QString::number(highest + 1));
    EXPECT_EQ(info()->Get_NextDealNum(), highest + 2);
    EXPECT_EQ(info()->Get_LastDealNum(), QString::number(highest + 1));

    lm::SaveSetting(lmbas::AppName, "DealInfo", "Conjunctive", "AND");
    const QString quote = info()->NewDeal(0);
    const lm::QueryResult r = main->query(
        "Select [Co_Link], [Pending], [AsIs], [Recourse], [Wholesale], [Lease], [AdminFees], [TitleFee], "
        "[DeliveryDate], [Conjunctive], [Stock#] From [DealInfo] Where [Deal_Number] In (?, ?) Order By [Deal_Number]",
        {lm::Val(pendingDeal), lm::Val(quote)});
    ASSERT_EQ(r.rows.size(), 2u);
    const QString today = lm::Today().toString(Qt::ISODate);
    const auto row = [&](size_t i) {
        QStringList texts;
        for (const QVariant& v : r.rows[i])
            texts << v.toString();
        return texts.join(u',');
    };
    EXPECT_EQ(row(0), "3,-1,0,0,0,0,150,75.5," + today + ",OR,0");
    EXPECT_EQ(row(1), "3,-2,0,0,0,0,150,75.5," + today + ",AND,0");

    // A removed number is never given again.
    main->execute("Delete From [DealInfo] Where [Deal_Number] = ?", {lm::Val(quote)});
    EXPECT_GT(lm::Val(info()->NewDeal(-1)), lm::Val(quote));
}

TEST_F(DealNumbers, BatchNumbersCountOnlyRealBatches)
{
    EXPECT_EQ(info()->Get_BatchID(), 1);
    main->execute("Insert Into [DealInfo] ([Co_Link], [Long1]) Values (3, 0), (3, -4), (3, 7), (3, 12), (4, 40)");
    EXPECT_EQ(info()->Get_BatchID(), 13);
}

TEST_F(DealNumbers, LookUpsAnswerTheirDefaultsWhenNothingMatches)
{
    main->execute("Insert Into [Customers] ([Cust_ID], [Last/CoName], [Address], [City], [State], [ZipCode], "
                  "[HPhone], [WPhone]) Values (900, 'DOE', '1 MAIN ST', 'AUSTIN', 'TX', '78701', '5125550100', "
                  "'5125550199'), (901, 'ROE', Null, 'AUSTIN', 'TX', '78701', '', '')");
    main->execute("Insert Into [Vendors] ([Vend_ID], [Name], [VendType], [Active], [MarkUp]) Values "
                  "(900, 'ZEBRA BANK', 2, -1, 0), (901, 'ACME FINANCE', 5, -1, 0), (902, 'OLD BANK', 2, 0, 0), "
                  "(903, '', 2, -1, 0), (904, 'WARRANTY CO', 3, -1, 125.5)");
    main->execute("Insert Into [Employees] ([Emp_ID], [Co_Link], [FName], [MName], [LName], [CommRate], "
                  "[WarrComm%], [FinComm%], [LAHComm%], [Cur1]) Values (900, 3, 'ANN', 'B', 'LEE', 20, 5, 10, 15, 50), "
                  "(901, 4, 'BOB', 'C', 'RAY', 1, 1, 1, 1, 1), (902, 3, 'CY', Null, 'DOW', 0, 0, 0, 0, 0)");
    main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Bank_ID]) Values (3, 800, 901), (3, 801, 900), "
                  "(3, 802, 0), (3, 803, 999)");
    frmInfo* f = info();

    // A customer's name comes back as plain text, and both the id 0 and an id with no row give an
    // empty string rather than a placeholder.
    EXPECT_EQ(f->GetCustName("900"), "DOE");
    EXPECT_EQ(f->GetCustName("0"), "");
    EXPECT_EQ(f->GetCustName("12345"), "");
    QLabel address, phones;
    // Get_BuyerInfo writes into the two labels it is given, so one pair of labels can be reused
    // across the calls below.
    f->Get_BuyerInfo("900", &address, &phones);
    EXPECT_EQ(address.text(), "1 MAIN ST, AUSTIN, TX 78701");
    // One number a line: a label breaks at a line feed, where the lookup's text has a carriage return.
    EXPECT_EQ(phones.text(), "(512) 555-0100 H\n(512) 555-0199 W");
    f->Get_BuyerInfo("901", &address, &phones); // no street: no address line
    EXPECT_EQ(address.text(), "");
    // Id 0 empties the phone label, so text from the customer looked up just before does not stay
    // on the screen.
    f->Get_BuyerInfo("0", &address, &phones);
    EXPECT_EQ(phones.text(), "");

    // An unknown vendor answers "NONE", unlike an unknown customer, which answers an empty string.
    EXPECT_EQ(f->GetVendor_Name("900"), "ZEBRA BANK");
    EXPECT_EQ(f->GetVendor_Name("999"), "NONE");
    // The markup comes back as text, 125.5 for vendor 904, and "0" for a vendor with no row.
    EXPECT_EQ(f->Get_WarrMU("904"), "125.5");
    EXPECT_EQ(f->Get_WarrMU("999"), "0");
    // The only -1 (true) answer is deal 800, whose bank 901 has VendType 5. Deal 801's bank 900 is
    // type 2, deal 802 has bank 0, deal 803 names a bank with no row, and deal 9999 does not
    // exist.
    const std::pair<const char*, int> inHouse[] = {{"800", -1}, {"801", 0}, {"802", 0}, {"803", 0}, {"9999", 0}};
    for (const auto& [deal, expected] : inHouse)
        EXPECT_EQ(f->IsBHPH(deal), expected) << deal;

    QComboBox rep;
    rep.setEditable(true);
    // An editable combo's current text takes the rep's full name, built as first, middle and last
    // name.
    f->Get_RepName("900", &rep);
    EXPECT_EQ(rep.currentText(), "ANN B LEE");
    f->Get_RepName("901", &rep); // another company's employee
    EXPECT_EQ(rep.currentText(), "NONE");
    f->Get_RepName("902", &rep); // no middle name
    EXPECT_EQ(rep.currentText(), "NONE");
    QComboBox listOnly; // the editor's rep combos list only what they hold
    f->Get_RepName("900", &listOnly);
    EXPECT_EQ(listOnly.currentText(), "ANN B LEE");
    // The five boxes take CommRate, WarrComm%, FinComm%, LAHComm% and Cur1 in that order, which
    // the employee 900 row above sets to 20, 5, 10, 15 and 50.
    QLineEdit boxes[5];
    f->Get_RepInfo("900", &boxes[0], &boxes[1], &boxes[2], &boxes[3], &boxes[4]);
    EXPECT_EQ(boxes[0].text() + "," + boxes[1].text() + "," + boxes[2].text() + "," + boxes[3].text() + ","
                  + boxes[4].text(),
              "20,5,10,15,50");
    // Employee 901 belongs to company 4, so the boxes get "0" instead of that row's 1s.
    f->Get_RepInfo("901", &boxes[0], &boxes[1], &boxes[2], &boxes[3], &boxes[4]);
    EXPECT_EQ(boxes[0].text(), "0");
    boxes[0].setText("7");
    // An empty id leaves every box untouched: the "7" typed just before is still there afterwards.
    f->Get_RepInfo("", &boxes[0], &boxes[1], &boxes[2], &boxes[3], &boxes[4]);
    EXPECT_EQ(boxes[0].text(), "7");

    QComboBox lenders;
    QListWidget ids;
    // The names and the ids are filled in parallel, so row i of the id list is the vendor id of
    // name i.
    f->Get_VendList(0, &lenders, &ids);
    QStringList names, idTexts;
    for (int i = 0; i < lenders.count(); ++i)
        names << lenders.itemText(i);
    for (int i = 0; i < ids.count(); ++i)
        idTexts << ids.item(i)->text();
    // Active, named lenders of both kinds, by name, after the "none" entry.
    EXPECT_EQ(names.mid(0, 1), QStringList{"NO LIENHOLDER"});
    EXPECT_TRUE(names.contains("ACME FINANCE"));
    // OLD BANK is inactive, vendor 903 has an empty name, and both are left out. ACME's place
    // before ZEBRA shows the list is sorted by name, not by id.
    EXPECT_FALSE(names.contains("OLD BANK"));
    EXPECT_FALSE(names.contains(""));
    EXPECT_LT(names.indexOf("ACME FINANCE"), names.indexOf("ZEBRA BANK"));
    EXPECT_EQ(idTexts.size(), names.size());
    EXPECT_EQ(idTexts.at(names.indexOf("ZEBRA BANK")), "900");

    // Both strings are preset to "x", so the check proves that an unknown form file overwrites
    // both with "0".
    QString left = "x", top = "x";
    f->Get_Margins(left, top, "nosuch.rep");
    EXPECT_EQ(left + top, "00");
    main->execute("Insert Into [Forms] ([FileName], [Left], [Top]) Values ('mine.rep', '0.25', '0.5')");
    f->Get_Margins(left, top, "mine.rep");
    EXPECT_EQ(left + "," + top, "0.25,0.5");

    // With 2 as the second argument, the value is stored in the vendor's BnkReserve column.
    f->SaveNewDefault("900", 2, "1.75");
    EXPECT_DOUBLE_EQ(main->scalar("Select [BnkReserve] From [Vendors] Where [Vend_ID] = 900").toDouble(), 1.75);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(DealNumbers, VehicleDataIsTheActiveCompanysVehicle)
{
    // Both companies own a vehicle with stock V1. Company 3's vehicle has InventType 2, so the
    // last argument of Get_VehData decides whether it is found.
    main->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [InventType], [Year], [Make], [Model], [VIN], [Type], "
                  "[Color], [Miles], [Retail]) Values (4, 'V1', 1, 2019, 'FORD', 'F150', 'OTHERVIN', 'TRUCK', 'RED', "
                  "9, 1), (3, 'V1', 2, 2021, 'HONDA', 'CIVIC', '1HGCM82633A004352', 'SEDAN', 'BLUE', 12000, 18995.5)");
    QLabel year, make, model, vin, type, color;
    QLineEdit miles;
    QString retail = "unchanged";
    // The flag false finds company 3's vehicle in spite of its InventType 2. The price goes back
    // through the retail reference.
    info()->Get_VehData("V1", &year, &make, &model, &vin, &type, &color, &miles, retail, false);
    EXPECT_EQ(QStringList({year.text(), make.text(), model.text(), vin.text(), type.text(), color.text(), miles.text(),
                           retail}),
              QStringList({"2021", "HONDA", "CIVIC", "1HGCM82633A004352", "SEDAN", "BLUE", "12000", "18995.5"}));

    // Delivered, so not found among the vehicles in stock: labels emptied, price kept.
    retail = "unchanged";
    info()->Get_VehData("V1", &year, &make, &model, &vin, &type, &color, &miles, retail, true);
    EXPECT_EQ(year.text() + make.text() + vin.text(), "");
    EXPECT_EQ(retail, "unchanged");

    // The DMV control number of the company's vehicle.
    sys->execute("Insert Into [DMVRecord] ([Co_ID], [Stock#], [Control #]) Values (4, 'V1', 'THEIRS'), (3, 'V1', '')");
    // 40 characters go in and 30 come back, so the stored control number is cut to 30. Company 4's
    // row for the same stock keeps "THEIRS".
    info()->Update_Control("V1", QString(40, 'C'));
    EXPECT_EQ(info()->Control_Num("V1"), QString(30, 'C'));
    EXPECT_EQ(sys->scalar("Select [Control #] From [DMVRecord] Where [Co_ID] = 4").toString(), "THEIRS");
    info()->Update_Control("NOPE", "X"); // no row is added
    EXPECT_EQ(sys->scalar("Select Count(*) From [DMVRecord] Where [Stock#] = 'NOPE'").toInt(), 0);
    // An unknown stock number reads back as an empty string.
    EXPECT_EQ(info()->Control_Num("NOPE"), "");
}

} // namespace
