// The deal editor's dates kept as text (the payoffs' Good Til, the Tag
// Expiration, the warranty's Expiration Date) are typed like every other
// date box and stored in their text form "MM/DD/YYYY"; what is no date is
// refused by name when OK is pressed, the editor kept open with it.
#include "screens_env.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "platform/prompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class DealDates : public dealtest::ScreenEnv {
protected:
    frmDeals* open()
    {
        // A deal with a warranty, so its page's boxes are open to typing.
        mainDb()->execute(QStringLiteral("Update [DealInfo] Set [Warranty_ID] = 6, [Trade1Lien_ID] = 2, "
                                         "[POGoodTil1] = '12/01/2026', [POGoodTil2] = '', [LastLook] = '2033-12-08' "
                                         "Where [Deal_Number] = 9"));
        frmDeals* f = lm::Form<frmDeals>();
        f->Set_CurrentDeal(QStringLiteral("9"));
        return f;
    }
    QString stored(const char* field)
    {
        return mainDb()->scalar(QStringLiteral("Select [%1] From [DealInfo] Where [Deal_Number] = 9").arg(QString::fromLatin1(field))).toString();
    }
    static void type(QLineEdit* box, const char* typed)
    {
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(typed));
    }
    static void choose(QComboBox* combo, const char* text)
    {
        const int i = combo->findText(QString::fromLatin1(text));
        ASSERT_GE(i, 0) << text;
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    QVariantList row(int deal)
    {
        const lm::QueryResult r = mainDb()->query(QStringLiteral("Select * From [DealInfo] Where [Deal_Number] = ?"), {deal});
        return r.rows.empty() ? QVariantList() : r.rows.front();
    }
    QVariant inventType(int deal)
    {
        return mainDb()->scalar(QStringLiteral("Select [InventType] From [Inventory] Where [Co_Link] = 0 And [StkNum] = "
                                               "(Select [Stock#] From [DealInfo] Where [Deal_Number] = ?)"),
                                {deal});
    }
};

} // namespace

TEST_F(DealDates, TextDatesTakeATypedDateInTheirFormAndRefuseWhatIsNone)
{
    const struct {
        const char* box;
        const char* field;
        const char* caption;
    } boxes[] = {
        {"txtGoodTil1", "POGoodTil1", "Good Til"},
        {"txtGoodTil2", "POGoodTil2", "Tag Expiration"},
        {"dteWarExp", "LastLook", "Expiration Date"},
    };
    const struct {
        const char* typed;
        const char* stored; // null: refused
    } cases[] = {
        {"01012027", "01/01/2027"}, {"1/2/2027", "01/02/2027"}, {"", ""}, {"13/45/2026", nullptr}, {"SOON", nullptr},
    };
    for (const auto& b : boxes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(b.box) + " " + c.typed);
            frmDeals* f = open();
            auto* box = f->findChild<QLineEdit*>(QString::fromLatin1(b.box));
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(box->isEnabled());
            const QString before = stored(b.field);
            type(box, c.typed);
            if (c.stored) {
                f->cmddone(0)->click();
                ASSERT_FALSE(lm::IsLoaded<frmDeals>());
                EXPECT_EQ(stored(b.field), QString::fromLatin1(c.stored));
                continue;
            }
            const qsizetype told = prompts.shown().size();
            prompts.answer(lm::vbOK);
            f->cmddone(0)->click();
            ASSERT_TRUE(lm::IsLoaded<frmDeals>());
            ASSERT_EQ(prompts.shown().size(), told + 1);
            EXPECT_EQ(prompts.last().text, QString::fromLatin1(b.caption) + QStringLiteral(" must be a date (MM/DD/YYYY), or empty."));
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(stored(b.field), before);
            // Put right, the deal closes with it.
            type(box, "12312027");
            f->cmddone(0)->click();
            ASSERT_FALSE(lm::IsLoaded<frmDeals>());
            EXPECT_EQ(stored(b.field), QStringLiteral("12/31/2027"));
        }
    }
}

// Going on to another deal (as the deal list, a reminder or Billing does with
// the editor loaded) is refused the same way: one message naming the box,
// the deal kept on the screen with what was typed, nothing stored. Put
// right, the move stores the date and shows the next deal.
TEST_F(DealDates, AnotherDealIsNotShownWhileATypedDateIsNone)
{
    const struct {
        const char* box;
        const char* field;
        const char* typed;
        const char* told;
    } cases[] = {
        {"txtGoodTil1", "POGoodTil1", "SOON", "Good Til must be a date (MM/DD/YYYY), or empty."},
        {"dteWarExp", "LastLook", "13/45/2026", "Expiration Date must be a date (MM/DD/YYYY), or empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        frmDeals* f = open();
        auto* box = f->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        const QString before = stored(c.field);
        type(box, c.typed);
        const qsizetype told = prompts.shown().size();
        prompts.answer(lm::vbOK);
        f->Set_CurrentDeal(QStringLiteral("1"));
        ASSERT_EQ(prompts.shown().size(), told + 1) << prompts.messages().join(" | ").toStdString();
        EXPECT_EQ(prompts.last().text, QString::fromLatin1(c.told));
        EXPECT_EQ(f->labDealNum->text().trimmed(), QStringLiteral("9"));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(stored(c.field), before);

        type(box, "12312027");
        f->Set_CurrentDeal(QStringLiteral("1"));
        EXPECT_EQ(prompts.shown().size(), told + 1);
        EXPECT_EQ(f->labDealNum->text().trimmed(), QStringLiteral("1"));
        EXPECT_EQ(stored(c.field), QStringLiteral("12/31/2027"));
        lm::Unload(f);
    }
}

// While a close is refused for a date that is none, a write set off by
// another handler is refused the same way before any effect of its own: the
// date is told again, nothing of the deal is stored, a status goes back to
// the one before, no vehicle moves and a vendor slot keeps its vendor.
TEST_F(DealDates, AWriteFromAnotherHandlerWhileADateIsRefusedStoresNothing)
{
    const QString told = QStringLiteral("Tag Expiration must be a date (MM/DD/YYYY), or empty.");
    const struct {
        const char* write;
        int deal;
        std::function<void(frmDeals*)> act;
        std::function<QString(frmDeals*)> shown; // what the editor shows after the refusal
        const char* expected;
    } cases[] = {
        {"status Quote to Pending", 8, [](frmDeals* f) { choose(f->cboStatus, "Pending"); },
         [](frmDeals* f) { return f->cboStatus->currentText(); }, "Quote"},
        {"status Pending to Delivered", 6, [](frmDeals* f) { choose(f->cboStatus, "Delivered"); },
         [](frmDeals* f) { return f->cboStatus->currentText(); }, "Pending"},
        {"lienholder picked", 8, [](frmDeals* f) { choose(f->dbcVendors(0), "HEARTLAND CREDIT UNION"); },
         [](frmDeals* f) { return f->dbcVendors(0)->currentText() + u'/' + f->txtVSI(0)->text(); },
         "FIRST COMMUNITY BANK/0.00"},
        {"vehicle typed", 8,
         [](frmDeals* f) {
             f->dbcVehicles->lineEdit()->selectAll();
             QTest::keyClicks(f->dbcVehicles->lineEdit(), "1010");
             f->dbcVehicles_LostFocus();
         },
         [](frmDeals* f) { return f->dbcVehicles->currentText() + u'/' + f->labStk->text(); }, "1008/1008"},
        {"Sales Reps page", 8, [](frmDeals* f) { f->tabDeal->setCurrentIndex(deals::PageSalesReps); },
         [](frmDeals* f) { return f->tabDeal->tabText(f->tabDeal->currentIndex()); }, "&Misc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        frmDeals* f = lm::Form<frmDeals>();
        f->Set_CurrentDeal(QString::number(c.deal));
        f->show();
        const QVariantList before = row(c.deal);
        const QVariant vehicle = inventType(c.deal);
        f->tabDeal->setCurrentIndex(deals::PageMisc);
        type(f->txtGoodTil2, "SOON");
        prompts.answer(lm::vbOK);
        QTest::keyClick(f->txtGoodTil2, Qt::Key_Escape);
        ASSERT_TRUE(f->isVisible());
        const qsizetype shown = prompts.shown().size();

        prompts.answer(lm::vbOK);
        c.act(f);
        EXPECT_EQ(prompts.messages().mid(shown), QStringList{told});
        EXPECT_EQ(c.shown(f), QString::fromLatin1(c.expected));
        EXPECT_EQ(f->txtGoodTil2->text(), "SOON");
        EXPECT_EQ(row(c.deal), before);
        EXPECT_EQ(inventType(c.deal), vehicle);
        prompts.answer(lm::vbOK);
        lm::Unload(f); // refused still
        ASSERT_TRUE(f->isVisible());
        f->txtGoodTil2->clear();
        ASSERT_TRUE(lm::Unload(f));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
