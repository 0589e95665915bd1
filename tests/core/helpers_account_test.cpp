/*
 * Tests that Delete_Account removes one deal's account, payments and adjustments and leaves other
 * deals alone, and that a failed delete removes none of them. Errors reach the `errors` list, and
 * `answer` picks how the error policy replies.
 */
#include "info_env.h"

#include "core/lmbas_helpers.h"

namespace {

class Account : public coretest::InfoEnv {
protected:
    void SetUp() override
    {
        InfoEnv::SetUp();
        // Each of deals 7 and 8 gets one account, two payments and one adjustment, so deal 8's
        // untouched rows show that the delete stays inside its own deal.
        for (int deal : {7, 8}) {
            exec(QStringLiteral("Insert Into [BHPH_Accounts] ([Deal#]) Values (?)"), {deal});
            exec(QStringLiteral("Insert Into [BHPH_Payments] ([Deal#]) Values (?), (?)"), {deal, deal});
            exec(QStringLiteral("Insert Into [BHPH_Adjusts] ([Deal#]) Values (?)"), {deal});
        }
    }
    // Counts the rows of `table` that belong to `deal`; the table name is put into the text
    // because only values can be bound.
    int rows(const char* table, int deal)
    {
        return count(QStringLiteral("Select Count(*) From [%1] Where [Deal#] = ?").arg(QString::fromLatin1(table)), {deal});
    }
};

TEST_F(Account, DeletesPaymentsAdjustmentsAndTheAccountOfOneDeal)
{
    lmbas::Delete_Account(QStringLiteral("7"));
    for (const char* t : {"BHPH_Accounts", "BHPH_Payments", "BHPH_Adjusts"}) {
        EXPECT_EQ(rows(t, 7), 0) << t;
        EXPECT_GT(rows(t, 8), 0) << t;
    }
    lmbas::Delete_Account(QStringLiteral("99")); // no account: nothing changes
    EXPECT_EQ(rows("BHPH_Payments", 8), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

TEST_F(Account, AFailedDeleteLeavesTheAccountWhole)
{
    // The last of the three statements fails; the policy goes on.
    exec(QStringLiteral("Create Trigger [no_delete] Before Delete On [BHPH_Accounts] "
                        "Begin Select Raise(Abort, 'locked'); End"));
    // With Next the policy carries on after the error, yet deal 7 still has all four rows
    // afterwards, so the two earlier deletes do not stand without the third.
    answer = lm::ErrorAnswer::Next;
    lmbas::Delete_Account(QStringLiteral("7"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(rows("BHPH_Accounts", 7), 1);
    EXPECT_EQ(rows("BHPH_Payments", 7), 2);
    EXPECT_EQ(rows("BHPH_Adjusts", 7), 1);
}

} // namespace
