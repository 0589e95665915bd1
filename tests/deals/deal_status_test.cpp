// A deal's status: the editor's choices and read-only rules, and the status
// change that moves the sold unit and the trade-ins, whole or not at all.
#include "deal_files_env.h"
#include "deals/deal_status.h"
#include "platform/basic.h"
#include "platform/prompter.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using deals::StatusChoice;

// Only the status functions are used here, with no data folder, so this test needs no fixture.
TEST(DealStatusRules, TextsChoicesAndLocks)
{
    // StatusText and PendingOf round-trip the three pending codes. An unknown code gives empty
    // text, and an unknown status gives 0.
    for (const int pending : {-2, -1, 0})
        EXPECT_EQ(deals::PendingOf(deals::StatusText(pending)), pending);
    EXPECT_TRUE(deals::StatusText(5).isEmpty());
    EXPECT_FALSE(deals::PendingOf("Sold"));
    EXPECT_EQ(deals::StatusList(), QStringList({"Pending", "Delivered", "Quote"}));

    struct Case {
        const char *prior, *chosen;
        StatusChoice::Kind kind;
        int pending;
        const char* messageStart; // Confirm only
        bool withDate;
    };
    // An unchanged status is Same. A move between Pending and Quote is a Rewrite carrying the
    // target code (-2 for Quote, -1 for Pending). Any move into or out of Delivered is a Confirm,
    // and it asks for a date only when going into Delivered.
    const Case cases[] = {
        {"Pending", "Pending", StatusChoice::Same, 0, "", false},
        {"Pending", "Quote", StatusChoice::Rewrite, -2, "", false},
        {"Quote", "Pending", StatusChoice::Rewrite, -1, "", false},
        {"Pending", "Delivered", StatusChoice::Confirm, 0, "Changing the status of this deal to DELIVERED will remove",
         true},
        {"Quote", "Delivered", StatusChoice::Confirm, 0, "Changing the status of this deal to DELIVERED", true},
        {"Delivered", "Quote", StatusChoice::Confirm, 0, "Changing the status of this deal back to QUOTE will place",
         false},
        {"Delivered", "Pending", StatusChoice::Confirm, 0, "Changing the status of this deal back to PENDING", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prior) + " -> " + c.chosen);
        const StatusChoice choice = deals::PlanStatusChoice(c.prior, c.chosen);
        EXPECT_EQ(choice.kind, c.kind);
        if (c.kind == StatusChoice::Rewrite) {
            EXPECT_EQ(choice.pending, c.pending);
        }
        if (c.kind == StatusChoice::Confirm) {
            EXPECT_TRUE(choice.message.startsWith(c.messageStart)) << choice.message.toStdString();
            EXPECT_TRUE(choice.message.endsWith("Click 'Yes' to continue or 'No' to cancel."));
            EXPECT_EQ(choice.withDate, c.withDate);
        }
    }

    // Out of Delivered while another deal holds the unit delivered, the
    // question says where the unit stays; into Delivered it is the usual one.
    EXPECT_EQ(deals::PlanStatusChoice("Delivered", "Pending", "1").message,
              "Changing the status of this deal back to PENDING will remove any trades from inventory!  The sold unit "
              "stays delivered on deal #1.  Click 'Yes' to continue or 'No' to cancel.");
    // The third argument, the deal that still holds the unit, changes only the message for leaving
    // Delivered. The message for going into Delivered stays the usual one.
    EXPECT_EQ(deals::PlanStatusChoice("Pending", "Delivered", "1").message,
              deals::PlanStatusChoice("Pending", "Delivered").message);

    // Only the owner edits a delivered deal while "Allow Edit" is on.
    EXPECT_TRUE(deals::LockedAtLoad(false, 1, "Delivered"));
    // Of these four calls only (false, 1, "Delivered") locks. Changing any single argument from
    // that call unlocks the deal.
    EXPECT_FALSE(deals::LockedAtLoad(true, 1, "Delivered"));
    EXPECT_FALSE(deals::LockedAtLoad(false, 0, "Delivered"));
    EXPECT_FALSE(deals::LockedAtLoad(false, 1, "Pending"));
    // With true as the first argument, every second value except 1 locks. With false, even a
    // second value of 0 does not lock.
    EXPECT_TRUE(deals::LockedAtActivation(true, 2));
    EXPECT_TRUE(deals::LockedAtActivation(true, 0));
    EXPECT_FALSE(deals::LockedAtActivation(true, 1));
    EXPECT_FALSE(deals::LockedAtActivation(false, 0));
}

// Company 3's deal 700 sells A100 to customer 55 and takes T1 and T2 in
// trade; company 4 has vehicles with the same stock numbers.
class StatusChange : public dealtest::DealFilesEnv {
protected:
    void SetUp() override
    {
        DealFilesEnv::SetUp();
        // Deal 700 starts out pending (-1) and is due 2026-12-01. Company 3's A100 has InventType
        // 1 and ImageSent -1, and its trade-ins have InventType 0.
        main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [Stock#], [Stock#T1], [Stock#T2], "
                      "[Buyer_ID], [DeliveryDate]) Values (3, 700, -1, 'A100', 'T1', 'T2', 55, '2026-12-01')");
        main->execute("Insert Into [Inventory] ([Co_Link], [StkNum], [InventType], [ImageSent]) Values "
                      "(3, 'A100', 1, -1), (3, 'T1', 0, 0), (3, 'T2', 0, 0), "
                      "(4, 'A100', 1, -1), (4, 'T1', 0, 0), (4, 'T2', 0, 0)");
        sys->execute("Insert Into [DMVRecord] ([Co_ID], [Stock#], [SoldTo]) Values (3, 'A100', 0), (4, 'A100', 0)");
    }

    // Returns the row as "InventType/ImageSent/DelDate", for example "2/0/2026-12-01" once the
    // unit is delivered. The row must exist, because front() is called on the result without a
    // check.
    QString vehicle(const QString& stock, int company = 3)
    {
        const lm::QueryResult r = main->query(
            "Select [InventType], [ImageSent], [DelDate] From [Inventory] Where [Co_Link] = ? And [StkNum] = ?",
            {company, stock});
        return r.rows.front().value(0).toString() + u'/' + r.rows.front().value(1).toString() + u'/'
            + r.rows.front().value(2).toString();
    }
    int pending() { return main->scalar("Select [Pending] From [DealInfo] Where [Deal_Number] = 700").toInt(); }
    int soldTo(int company = 3)
    {
        return sys->scalar("Select [SoldTo] From [DMVRecord] Where [Co_ID] = ? And [Stock#] = 'A100'", {company}).toInt();
    }
};

TEST_F(StatusChange, DeliverAndUndeliverMoveTheSoldUnitAndTheTrades)
{
    const auto otherCompany = [&] { return vehicle("A100", 4) + vehicle("T1", 4) + vehicle("T2", 4); };
    const QString before = otherCompany();

    // Delivering sets A100's InventType to 2, clears ImageSent and stores the date in ISO form.
    // The trade-ins go from 0 to 1, the DMV row's SoldTo takes Buyer_ID 55, and Pending becomes 0.
    EXPECT_EQ(info()->Deal_StatusChange("Delivered", "700", "12/01/2026"), lm::vbTrue);
    EXPECT_EQ(vehicle("A100"), "2/0/2026-12-01");
    EXPECT_EQ(vehicle("T1"), "1/0/"); // trade-ins go into stock, not Incoming
    EXPECT_EQ(vehicle("T2"), "1/0/");
    EXPECT_EQ(soldTo(), 55);
    EXPECT_EQ(pending(), 0);

    // Going back to Quote reverses the delivery: A100 returns to 1 with no date, the trades return
    // to 0, SoldTo returns to 0 and Pending becomes -2. ImageSent stays 0 and is not set back to
    // -1.
    EXPECT_EQ(info()->Deal_StatusChange("Quote", "700", QVariant()), lm::vbTrue);
    EXPECT_EQ(vehicle("A100"), "1/0/");
    EXPECT_EQ(vehicle("T1"), "0/0/");
    EXPECT_EQ(vehicle("T2"), "0/0/");
    EXPECT_EQ(soldTo(), 0);
    EXPECT_EQ(pending(), -2);

    // Company 4's vehicles and DMV row, which have the same stock numbers, are untouched by both
    // changes.
    EXPECT_EQ(otherCompany(), before);
    EXPECT_EQ(soldTo(4), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // A successful status change shows no message at all.
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(StatusChange, RefusalsTellWhyAndChangeNothing)
{
    struct Case {
        const char* name;
        const char* setUp;
        const char* status;
        const char* message;
        int icon;
    };
    const Case cases[] = {
        {"no vehicle linked", "Update [DealInfo] Set [Stock#] = '0'", "Delivered",
         "The Status Of This Deal Cannot Be Changed Until You Link The Vehicle That You Are Selling To It!",
         lm::vbExclamation},
        // the vehicle box's "NONE", and a blank, kept by earlier versions
        {"NONE kept as the vehicle", "Update [DealInfo] Set [Stock#] = 'NONE'", "Delivered",
         "The Status Of This Deal Cannot Be Changed Until You Link The Vehicle That You Are Selling To It!",
         lm::vbExclamation},
        {"a blank vehicle", "Update [DealInfo] Set [Stock#] = ''", "Delivered",
         "The Status Of This Deal Cannot Be Changed Until You Link The Vehicle That You Are Selling To It!",
         lm::vbExclamation},
        {"trade-in 2 delivered on another deal",
         "Update [Inventory] Set [InventType] = 2 Where [Co_Link] = 3 And [StkNum] = 'T2'", "Pending",
         "The status of this deal cannot be changed because it has a trade-in that has been delivered!",
         lm::vbInformation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first restores the deal's Pending and stock number, so the setUp of an earlier
        // case does not carry over into the next one.
        main->execute("Update [DealInfo] Set [Pending] = 0, [Stock#] = 'A100'");
        main->execute(c.setUp);
        const auto before = everything();
        // The refusal shows a message box, so an OK answer is queued before the call.
        prompts.answer(lm::vbOK);
        EXPECT_EQ(info()->Deal_StatusChange(c.status, "700", QVariant()), lm::vbFalse);
        EXPECT_EQ(prompts.last().text, c.message);
        EXPECT_EQ(prompts.last().title, "Note");
        EXPECT_EQ(prompts.last().icon(), c.icon);
        // A refused change writes nothing in either file.
        EXPECT_TRUE(unchangedSince(before));
    }
    // Not this company's deal, or a company without vehicles: silently nothing.
    main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Stock#]) Values (4, 701, 'A100')");
    // Deal 701 belongs to company 4, not the active company. The call answers false, and company
    // 4's A100 keeps "1/-1/".
    EXPECT_EQ(info()->Deal_StatusChange("Delivered", "701", QVariant()), lm::vbFalse);
    EXPECT_EQ(vehicle("A100", 4), "1/-1/");
}

TEST_F(StatusChange, AFailureAnywhereChangesNothing)
{
    // A statement that fails at each point of the change: the DMV book in the
    // system file (in the middle), the deal's status (the last write).
    const char* const failures[] = {
        "Create Trigger fail_here Before Update On [DMVRecord] Begin Select Raise(Abort, 'disk gone'); End",
        "Create Trigger fail_here Before Update On [DealInfo] Begin Select Raise(Abort, 'disk gone'); End",
    };
    for (const char* failure : failures) {
        SCOPED_TRACE(failure);
        errors.clear();
        // Each trigger is created in the file that holds its table, and it is dropped again after
        // its case.
        const bool inSystemFile = QString(failure).contains("DMVRecord");
        (inSystemFile ? sys : main)->execute(failure);
        const auto before = everything();
        EXPECT_EQ(info()->Deal_StatusChange("Delivered", "700", "12/01/2026"), lm::vbFalse);
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(unchangedSince(before));
        // The deal stays pending (-1) even when the failure comes at the very last write.
        EXPECT_EQ(pending(), -1);
        (inSystemFile ? sys : main)->execute("Drop Trigger fail_here");
    }
    // Once the triggers are gone, the same change goes through, so the failed attempts left
    // nothing in the way.
    EXPECT_EQ(info()->Deal_StatusChange("Delivered", "700", "12/01/2026"), lm::vbTrue);
}

TEST_F(StatusChange, AProgramKilledInTheMiddleLeavesBothFilesAsTheyWere)
{
    info(); // the form's connections are open before the fork, no transaction held
    const auto before = everything();
    // The child process runs the status change and is killed partway through. The parent then
    // checks that both files look as if the change had never started.
    const pid_t child = fork();
    if (child == 0) {
        // The sold unit and its DMV row are written when trade-in 1 is reached.
        sqlite3_create_function(
            main->handle(), "kill_here", 0, SQLITE_UTF8, nullptr,
            [](sqlite3_context*, int, sqlite3_value**) { std::raise(SIGKILL); }, nullptr, nullptr);
        // The trigger is temporary and exists only on the child's connection. It fires on T1's
        // inventory update, after the earlier writes of the change have been made.
        main->execute("Create Temp Trigger kill_here After Update On main.[Inventory] When new.[StkNum] = 'T1' "
                      "Begin Select kill_here(); End");
        info()->Deal_StatusChange("Delivered", "700", "12/01/2026");
        _exit(3); // never reached when the kill came
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have died from SIGKILL. An exit status of 3 would mean the change finished
    // without ever reaching the kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(unchangedSince(before));
    // After the checks, the parent's own form can still make the same change.
    EXPECT_EQ(info()->Deal_StatusChange("Delivered", "700", "12/01/2026"), lm::vbTrue);
}

TEST_F(StatusChange, TheSampleCompanysDealsMoveTheirVehicles)
{
    // Company 0 is the sample company, so its own deals 7 and 3 are used here.
    lm::SaveSetting(lmbas::AppName, "SysData", "Active Company", "0");
    const auto status = [&](const char* stock) {
        return main->scalar("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = ?", {stock}).toInt();
    };
    // Deal 7 (pending) sells 1007 and takes 1032 in trade; deal 3 (delivered)
    // sold 1003 and took 1031.
    EXPECT_EQ(info()->Deal_StatusChange("Delivered", "7", "12/02/2026"), lm::vbTrue);
    EXPECT_EQ(status("1007"), 2);
    EXPECT_EQ(status("1032"), 1);
    EXPECT_EQ(info()->Deal_StatusChange("Pending", "3", QVariant()), lm::vbTrue);
    EXPECT_EQ(status("1003"), 1);
    EXPECT_EQ(status("1031"), 0);
    // One query returns both deals' Pending values as "deal 7/deal 3": delivered (0) and pending
    // again (-1).
    EXPECT_EQ(main->scalar("Select [Pending] || '/' || (Select [Pending] From [DealInfo] Where [Deal_Number] = 3) "
                           "From [DealInfo] Where [Deal_Number] = 7")
                  .toString(),
              "0/-1");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(StatusChange, MarkDeliveriesDeliversTheTickedDueDeals)
{
    // The question uses "deal" for one and "deals" for more.
    EXPECT_EQ(deals::DeliveryQuestion(1), "You have selected 1 deal to be marked as delivered. Ok?");
    EXPECT_EQ(deals::DeliveryQuestion(3), "You have selected 3 deals to be marked as delivered. Ok?");
    EXPECT_EQ(deals::RecapOrderMessage("FORMS INC 555-0100"),
              "The Deal Recap is a free report that you can order today!\r\rSIMPLY CALL ...\r\rFORMS INC 555-0100");

    main->execute("Update [DealInfo] Set [Int3] = -1 Where [Deal_Number] = 700");
    main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [Stock#], [DeliveryDate], [Int3]) "
                  "Values (3, 710, -1, 'B1', '2026-12-20', -1), " // due later
                  "(3, 711, -1, '0', '2026-11-01', -1), "         // no vehicle
                  "(3, 715, -1, 'NONE', '2026-11-01', -1), "      // no vehicle, as the box showed it
                  "(3, 716, -1, '', '2026-11-01', -1), "          // no vehicle, blank
                  "(3, 717, -1, Null, '2026-11-01', -1), "        // no vehicle at all
                  "(3, 712, -2, 'B2', '2026-11-01', -1), "        // a quote
                  "(3, 713, -1, 'B3', '2026-11-15', 0), "         // not ticked
                  "(4, 714, -1, 'B4', '2026-11-01', -1)");        // another company
    // As of 2026-12-13, only deal 700 qualifies: company 3, pending, ticked, due on or before that
    // date and with a vehicle. The others are due later, have no vehicle in any of four forms, are
    // a quote, are not ticked or belong to company 4.
    const QVector<deals::MarkedDeal> marked = deals::MarkedDeliveries(*main, 3, QDate(2026, 12, 13));
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked.front().dealNumber, "700");
    // The loop follows the order a caller would use: deliver each deal, then clear its tick.
    for (const deals::MarkedDeal& d : marked) {
        info()->Deal_StatusChange("Delivered", d.dealNumber, d.deliveryDate);
        deals::ClearDeliveryMark(*main, 3, d.dealNumber);
    }
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(vehicle("A100"), "2/0/2026-12-01");
    EXPECT_EQ(main->scalar("Select [Int3] From [DealInfo] Where [Deal_Number] = 700").toInt(), 0);
    // Seven ticked rows remain: 710, 711, 712, 714, 715, 716 and 717. Deal 713 was never ticked,
    // and 700's tick was cleared.
    EXPECT_EQ(main->scalar("Select Count(*) From [DealInfo] Where [Int3] = -1").toInt(), 7);
}

} // namespace
