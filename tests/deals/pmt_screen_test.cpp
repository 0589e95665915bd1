/*
 * Exercises the payment-criteria screen frmPmt through its real widgets and the settings store.
 * Each test opens the form with lm::Form and types or clicks into it. It then closes the form by
 * the close box, by Command1 or through reopen(), and reads the keys left under the Defaults
 * section. Where needed, it loads those keys back through LoadPaymentCriteria, TermsForAge and
 * CriteriaPaymentsPerYear. Deferred deletes are flushed after each close, so the form is destroyed
 * before the next Form call builds a fresh one that rereads the settings.
 */
#include "screens_env.h"

#include "deals/calc/pmtcriteria.h"
#include "inventory/pmt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Criteria : public dealtest::ScreenEnv {
protected:
    // The "<missing>" default lets a test tell a key written as empty text from a key that was
    // never written.
    QString setting(const QString& key) { return settings.get(lmbas::AppName, "Defaults", key, "<missing>"); }
    void reopen()
    {
        // Unloading writes the settings. The flush then destroys the form, so the following Form
        // call builds a new instance.
        lm::Unload<frmPmt>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = lm::Form<frmPmt>();
    }
    frmPmt* f = nullptr;
};

TEST_F(Criteria, FirstOpeningIsBlankWithTheMarkUpEntryChosen)
{
    f = lm::Form<frmPmt>();
    // On a first opening with no settings, every age row starts empty.
    for (int age = 0; age < deals::kCriteriaAges; ++age) {
        EXPECT_EQ(f->txtTerm(age)->text(), "");
        EXPECT_EQ(f->txtRate(age)->text(), "");
    }
    EXPECT_EQ(f->labFreq->text(), "");
    EXPECT_EQ(f->Combo1->currentIndex(), 0);
    EXPECT_TRUE(f->txtMU->isEnabled());
    // Closed untouched, every key is written, empty boxes as empty texts.
    reopen();
    EXPECT_EQ(setting("Term0"), "");
    EXPECT_EQ(setting("Rate10"), "");
    EXPECT_EQ(setting("Freq"), "");
    EXPECT_EQ(setting("Pmt Calc"), "0");
}

TEST_F(Criteria, WhatIsTypedIsStoredHoweverTheScreenClosesAndReadBack)
{
    f = lm::Form<frmPmt>();
    f->show();
    QTest::keyClicks(f->txtTerm(0), "60");
    QTest::keyClicks(f->txtRate(0), "9");
    QTest::keyClicks(f->txtTerm(10), "24");
    QTest::keyClicks(f->txtRate(10), "19.9");
    QTest::keyClicks(f->txtMU, "2000");
    // Each click steps the label to the next frequency in its cycle.
    QTest::mouseClick(f->labFreq, Qt::LeftButton); // blank -> Monthly
    QTest::mouseClick(f->labFreq, Qt::LeftButton); // -> Weekly
    f->Combo1->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the signal is raised by hand to run the
    // screen's handler, which disables the mark-up box.
    emit f->Combo1->activated(1);
    EXPECT_FALSE(f->txtMU->isEnabled());
    f->close(); // the window's close box saves as Done does
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The flush has to destroy the form before the settings are read back.
    ASSERT_FALSE(lm::IsLoaded<frmPmt>());
    EXPECT_EQ(setting("Term0"), "60");
    EXPECT_EQ(setting("Rate0"), "9");
    EXPECT_EQ(setting("Term10"), "24");
    EXPECT_EQ(setting("Rate10"), "19.9");
    EXPECT_EQ(setting("MarkUp"), "2000");
    EXPECT_EQ(setting("Freq"), "Weekly");
    EXPECT_EQ(setting("Pmt Calc"), "1");

    f = lm::Form<frmPmt>();
    EXPECT_EQ(f->txtTerm(0)->text(), "60");
    EXPECT_EQ(f->txtRate(10)->text(), "19.9");
    EXPECT_EQ(f->labFreq->text(), "Weekly");
    EXPECT_EQ(f->Combo1->currentIndex(), 1);
    EXPECT_FALSE(f->txtMU->isEnabled());
    EXPECT_EQ(f->txtMU->text(), "2000");
    f->Command1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(setting("MarkUp"), "2000"); // kept while the box could not be edited

    const deals::PaymentCriteria c = deals::LoadPaymentCriteria();
    EXPECT_EQ(deals::TermsForAge(c, 0)->term, 60);
    EXPECT_EQ(deals::TermsForAge(c, 10)->apr, 19.9);
    EXPECT_EQ(deals::TermsForAge(c, 5)->term, 0); // blank counts as 0
    EXPECT_FALSE(deals::TermsForAge(c, 11));
    EXPECT_FALSE(deals::TermsForAge(c, -1)); // a model year still to come
}

TEST_F(Criteria, TheFrequencyStepsThroughThreeChoices)
{
    const std::pair<QString, QString> steps[] = {
        {"Monthly", "Weekly"}, {"Weekly", "Biweekly"}, {"Biweekly", "Monthly"}, {"Semimonthly", "Monthly"}, {"", "Monthly"}};
    settings.save(lmbas::AppName, "Defaults", "Freq", "Semimonthly");
    f = lm::Form<frmPmt>();
    EXPECT_EQ(f->labFreq->text(), "Semimonthly"); // shown as stored until clicked
    for (const auto& [from, to] : steps) {
        f->labFreq->setText(from);
        f->labFreq_Click();
        EXPECT_EQ(f->labFreq->text(), to) << from.toStdString();
    }
    // Semimonthly and blank both count as 12 payments a year.
    const std::pair<QString, int> perYear[] = {{"Monthly", 12}, {"Weekly", 52}, {"Biweekly", 26}, {"Semimonthly", 12}, {"", 12}};
    for (const auto& [freq, n] : perYear)
        EXPECT_EQ(deals::CriteriaPaymentsPerYear(freq), n) << freq.toStdString();
}

TEST_F(Criteria, EnterWalksTheBoxesAndComesBackToTheFirst)
{
    f = lm::Form<frmPmt>();
    f->show();
    f->activateWindow();
    f->txtTerm(0)->setFocus();
    QTest::keyClick(f->txtTerm(0), Qt::Key_Return);
    // Return moves from a row's term to its rate, then on to the next row's term.
    EXPECT_EQ(f->focusWidget(), f->txtRate(0));
    QTest::keyClick(f->txtRate(0), Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->txtTerm(1));
    f->txtMU->setFocus();
    QTest::keyClick(f->txtMU, Qt::Key_Return);
    // Return in the mark-up box, the last stop, wraps back to the first term box.
    EXPECT_EQ(f->focusWidget(), f->txtTerm(0));
}

} // namespace
