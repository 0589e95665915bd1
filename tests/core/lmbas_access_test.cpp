// The rights string, the current user and the access check.
#include "core_env.h"

#include "platform/db/boundwidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace coretest;

namespace {

// The exact text the denial must show, including the two spaces between its sentences.
const QString kDenied = QStringLiteral(
    "Access To This Feature Is Not Available With Your Password!  "
    "If You Need Access To This Feature Talk To Your Systems Administrator.");

// Turns the fifteen flags into digits in the same order as the rights string, so a case can
// compare them with the string it passed.
QString flagsOf(const lmbas::UserAccess& u)
{
    const int f[] = {u.Backup,     u.Billing,     u.CreditBureau,   u.DealRecords,    u.Inventory,
                     u.MarkDeliveries, u.Wholesale, u.Reminders,    u.Reports,        u.SystemData,
                     u.Preferences, u.VehicleHistory, u.WindowStickers, u.InHouse,   u.HideCost};
    QString s;
    for (int v : f)
        s += QString::number(v);
    return s;
}

class Rights : public CoreEnv {};

} // namespace

TEST_F(Rights, RightsStringFillsTheFlagsInOrderAndNamesMakeOwnerOrDeveloper)
{
    struct Case {
        const char* rights;
        const char* name;
        const char* flags;
        int owner;
        int developer;
    };
    // The flags copy the digits as given, 2 included. The name OWNER sets the owner mark, and
    // DEVELOPER sets both the owner and developer marks, matched with case.
    const Case cases[] = {
        {"111111111111110", "OWNER", "111111111111110", -1, 0},
        {"111111111111110", "DEVELOPER", "111111111111110", -1, -1},
        {"012000000000001", "BOB", "012000000000001", 0, 0},
        {"100000000000000", "owner", "100000000000000", 0, 0}, // names compare with case
        {"000000000000010", "Developer", "000000000000010", 0, 0},
    };
    for (const Case& c : cases) {
        lmbas::Set_AccessRights(c.rights, c.name, "42");
        const lmbas::UserAccess& u = lmbas::CurrentUser;
        EXPECT_EQ(flagsOf(u), c.flags) << c.name;
        EXPECT_EQ(u.IsOwner, c.owner) << c.name;
        EXPECT_EQ(u.IsDeveloper, c.developer) << c.name;
        EXPECT_EQ(u.UserName, c.name);
        EXPECT_EQ(u.UserID, "42");
    }
}

TEST_F(Rights, ShortOrBadRightsStringGrantsNothingForTheMissingPositions)
{
    // The error policy skips the failing conversion of x, so that position gives 0 and no prompt
    // is shown.
    lmbas::InstallErrorPolicy(); // default tracking: the failed step is skipped
    lmbas::Set_AccessRights("111111111111111", "DEVELOPER", "0");
    // Runs after a DEVELOPER with all rights, to show that nothing carries over: positions past
    // the end of "11x1", and the x, must read 0.
    lmbas::Set_AccessRights("11x1", "BOB", "7");
    EXPECT_EQ(flagsOf(lmbas::CurrentUser), "110100000000000");
    EXPECT_EQ(lmbas::CurrentUser.IsOwner, 0);
    EXPECT_EQ(lmbas::CurrentUser.IsDeveloper, 0);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(Rights, AccessCheckGrantsWithSecurityOffOrTheRightAndRefusesOtherwise)
{
    struct Case {
        int security;
        int flag;
        bool granted;
    };
    // With security off (0) even flag 0 grants. With security on (-1) any nonzero flag grants, 2
    // included, and only flag 0 is refused.
    const Case cases[] = {{0, 0, true}, {0, 1, true}, {-1, 1, true}, {-1, 2, true}, {-1, 0, false}};
    for (const Case& c : cases) {
        prompts.clear();
        // Only a refusal shows a message box, so OK is queued just for that case.
        if (!c.granted)
            prompts.answer(lm::vbOK);
        lmbas::SecurityOn = c.security;
        EXPECT_EQ(lmbas::Chk_Access(c.flag), c.granted) << c.security << "/" << c.flag;
        if (c.granted) {
            EXPECT_TRUE(prompts.shown().isEmpty());
            EXPECT_EQ(prompts.beeps(), 0);
        } else {
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.last().text, kDenied);
            EXPECT_EQ(prompts.last().title, "Access Denied");
            EXPECT_EQ(prompts.last().icon(), lm::vbExclamation);
            EXPECT_EQ(prompts.beeps(), 1);
        }
    }

    prompts.clear();
    prompts.answer(lm::vbOK);
    // No_AccessMsg shows the same text without the beep, so the beep counted above comes from
    // Chk_Access itself.
    lmbas::No_AccessMsg();
    EXPECT_EQ(prompts.messages(), QStringList{kDenied});
    EXPECT_EQ(prompts.beeps(), 0);
}

TEST_F(Rights, LockControlsDisablesOnlyBoundControls)
{
    QWidget form;
    auto* bound = new lm::BoundTextBox(&form);
    bound->setDataField("Deal#");
    // A bound control type without a field stays enabled: the DataField value decides, not the
    // class.
    auto* boundNoField = new lm::BoundCheckBox(&form);
    auto* marked = new QLineEdit(&form);
    marked->setProperty("DataField", "StkNum");
    auto* blankField = new QCheckBox(&form);
    // A DataField made only of spaces counts as no field.
    blankField->setProperty("DataField", "  ");
    auto* unbound = new QLineEdit(&form);
    auto* label = new QLabel(&form);
    auto* button = new QPushButton(&form);

    lmbas::Lock_Controls(&form);
    EXPECT_FALSE(bound->isEnabled());
    EXPECT_FALSE(marked->isEnabled());
    EXPECT_TRUE(boundNoField->isEnabled());
    EXPECT_TRUE(blankField->isEnabled());
    EXPECT_TRUE(unbound->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(button->isEnabled());
}
