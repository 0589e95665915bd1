/*
 * Builds a shared fixture for the in-house account tests. SetUp fixes the clock, opens the data
 * folder's main database and writes deal 900's account, schedule, two payments and two adjustments
 * through the one connection that the helpers also use to add or read rows. Runtime errors are
 * collected into errors and answered Leave, so a test can check that none occurred. TearDown
 * unloads screens and releases the connection before the base teardown, and derived fixtures call
 * this SetUp before building their pages.
 */
#pragma once
// In-house accounts on a data folder with the sample company (company 0,
// active): deal 900 is financed in house, 1,000.00 at 18 % in four monthly
// installments of 300.00 due on the first of January to April 2026; the
// first two were paid on their due dates (the second with 20.00 of
// adjustments); 50.00 of adjustments and 25.00 of late charges were
// charged. Today is 15 March 2026.
#include "accounts/accountdata.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "datafolder.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/settings.h"
#include "program_env.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace acctest {

class AccountsEnv : public lmtest::ProgramEnv {
protected:
    void SetUp() override
    {
        ProgramEnv::SetUp();
        clock.setNow(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        ASSERT_NO_FATAL_FAILURE(useDataFolder(folder));
        // Interest accrues on a 365-day year; for example 515.00 × 18 % / 365 is about 0.25 a day,
        // the rate the tests' interest figures are worked from.
        lmbas::OptRateBasis = 365;
        main = lm::Database::open(folder.mainDb());
        lm::SaveSetting(lmbas::AppName, "SysData", "Active Company", "0");
        // The lambda captures this, so each error's description lands in this fixture's errors
        // list.
        lm::setErrorPolicy([this](const lm::RuntimeError& e) {
            errors << e.description();
            return lm::ErrorAnswer::Leave;
        });
        addDeal(900, "Monthly");
        addSchedule(900);
        pay(900, 1, "2026-01-01", 240, 60);
        pay(900, 2, "2026-02-01", 245, 55, 0, 20);
        main->execute("Insert Into [BHPH_Adjusts] ([Deal#], [Type], [Date], [Amount], [Description]) Values "
                      "(900, 0, '2026-01-15', 50, 'SERVICE'), (900, 1, '2026-01-20', 25, 'LATE CHARGE')");
        // Cleared only after the rows are written, so no account figures held by an earlier test
        // carry into this one.
        accounts::AccountData = {};
    }
    void TearDown() override
    {
        unloadScreens();
        // Screens are unloaded first because they may still use the database; the connection is
        // then released before the base teardown runs.
        main.reset();
        ProgramEnv::TearDown();
    }

    frmInfo* info() { return lm::Form<frmInfo>(); }

    void addDeal(int deal, const char* frequency, double balloon = 0)
    {
        main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [DeliveryDate], [Stock#], [APR], "
                      "[Term], [Payment], [PmtFrequency], [DaysTil1], [TaxRate2], [SellingPrice], [Buyer_ID]) "
                      "Values (0, ?, 0, '2025-12-01', '1001', 18, '4', '300', ?, 31, ?, 1000, 1)",
                      {deal, frequency, balloon});
        main->execute("Insert Into [BHPH_Accounts] ([Deal#], [Buyer 1 ID]) Values (?, 1)", {deal});
    }
    void addSchedule(int deal)
    {
        // Principal sums to 1,000.00 and interest to 200.00, so the four installments total
        // 1,200.00, and each pair makes 300.00 (for example 240 + 60).
        const double prin[] = {240, 245, 250, 265};
        const double interest[] = {60, 55, 50, 35};
        for (int k = 1; k <= 4; ++k)
            main->execute("Insert Into [BHPH_Payments] ([Deal#], [Pmt#], [Due Date], [Principal Due], [Interest Due]) "
                          "Values (?, ?, ?, ?, ?)",
                          {deal, k, QDate(2026, k, 1), prin[k - 1], interest[k - 1]});
    }
    void pay(int deal, int k, const char* received, double principal, double interest, double lates = 0,
             double adjusts = 0)
    {
        // Total Amount is the sum of the four parts; for example pay(900, 2, ..., 245, 55, 0, 20)
        // stores 320.
        main->execute("Update [BHPH_Payments] Set [Received] = ?, [Principal] = ?, [Interest] = ?, [Late Fees] = ?, "
                      "[Adjustments] = ?, [Total Amount] = ? Where [Deal#] = ? And [Pmt#] = ?",
                      {received, principal, interest, lates, adjusts, principal + interest + lates + adjusts, deal, k});
    }
    QVariant stored(int deal, const char* column)
    {
        // The column name is quoted with quoteName because it is spliced into the SQL text, while
        // the deal number is passed as a bound value.
        return main->scalar(QStringLiteral("Select %1 From [BHPH_Accounts] Where [Deal#] = ?")
                                .arg(lm::Database::quoteName(QLatin1String(column))),
                            {deal});
    }
    // Every adjustment of a deal, by place: "rowid|amount|description".
    QStringList adjusts(int deal)
    {
        QStringList out;
        for (const QVariantList& r : main->query("Select rowid, [Amount], [Description] From [BHPH_Adjusts] "
                                                 "Where [Deal#] = ? Order By rowid",
                                                 {deal})
                                         .rows)
            out << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return out;
    }
    // Every row of the account tables, to show that nothing changed.
    QString accountTables()
    {
        QString text;
        // Every value is followed by '|' and every row by a newline, so two dumps compare equal
        // only when all three tables match row for row in rowid order.
        for (const char* table : {"BHPH_Payments", "BHPH_Accounts", "BHPH_Adjusts"}) {
            const lm::QueryResult r = main->query(
                QStringLiteral("Select * From %1 Order By rowid").arg(lm::Database::quoteName(QLatin1String(table))));
            for (const QVariantList& row : r.rows) {
                for (const QVariant& v : row)
                    text += v.toString() + u'|';
                text += u'\n';
            }
        }
        return text;
    }

    lmtest::DataFolder folder{true};
    lm::DatabasePtr main;
    QStringList errors;
};

} // namespace acctest
