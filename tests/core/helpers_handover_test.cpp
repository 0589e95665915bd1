/*
 * Checks that lmbas::HandOver unloads the caller forms named by string and runs its preparation
 * callback first. It then shows the form the factory returns and returns only once that form is
 * unloaded. The three empty QWidget subclasses give lm::Form and lm::Unload distinct types, and
 * TearDown unloads all three so a failing test leaves none loaded.
 */
#include "core_env.h"

#include "core/lmbas_helpers.h"
#include "platform/forms.h"

#include <QTimer>
#include <QWidget>

class frmHandFrom : public QWidget {};
class frmHandBehind : public QWidget {};
class frmHandTo : public QWidget {};

namespace {

class HandOvers : public coretest::CoreEnv {
protected:
    void TearDown() override
    {
        lm::Unload<frmHandFrom>();
        lm::Unload<frmHandBehind>();
        lm::Unload<frmHandTo>();
        CoreEnv::TearDown();
    }
};

TEST_F(HandOvers, UnloadsTheCallersThenShowsTheTargetUntilItCloses)
{
    lm::Form<frmHandBehind>()->show();
    lm::Form<frmHandFrom>()->show();
    QStringList seen;
    bool fromHiddenWhenBehindWent = false;
    QObject::connect(lm::Form<frmHandBehind>(), &QObject::destroyed, [&] { seen << "behind destroyed"; });

    // A zero-delay timer fires only once an event loop runs, which here is during the target's
    // display, so HandOver has not yet returned when it fires. Unloading the target inside the
    // callback is what lets HandOver come back.
    QTimer::singleShot(0, [&] {
        // Inside the target's modal display.
        seen << "target shown";
        EXPECT_FALSE(lm::IsLoaded<frmHandFrom>());
        EXPECT_FALSE(lm::IsLoaded<frmHandBehind>());
        EXPECT_TRUE(lm::Form<frmHandTo>()->isVisible());
        lm::Unload<frmHandTo>();
    });
    lmbas::HandOver({QStringLiteral("frmHandFrom"), QStringLiteral("frmHandBehind")},
                    [] { return lm::Form<frmHandTo>(); }, true,
                    [&] {
                        // This is read at preparation time, when frmHandFrom must already be
                        // unloaded.
                        fromHiddenWhenBehindWent = !lm::IsLoaded<frmHandFrom>();
                        lmbas::CallerForm = QStringLiteral("frmHandFrom");
                        seen << "prepared";
                    });
    seen << "returned";
    EXPECT_TRUE(fromHiddenWhenBehindWent);
    EXPECT_EQ(lmbas::CallerForm, QStringLiteral("frmHandFrom"));
    EXPECT_EQ(seen.indexOf("prepared"), 0);
    EXPECT_LT(seen.indexOf("target shown"), seen.indexOf("returned"));
    EXPECT_FALSE(lm::IsLoaded<frmHandTo>());
}

TEST_F(HandOvers, AFailedStepThatThePolicySkipsStillShowsTheTarget)
{
    // The policy answers Next, so the error raised in preparation and the caller that was never
    // loaded still lead to the target being shown.
    lm::setErrorPolicy([](const lm::RuntimeError&) { return lm::ErrorAnswer::Next; });
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = lm::Form<frmHandTo>()->isVisible();
        lm::Unload<frmHandTo>();
    });
    lmbas::HandOver({QStringLiteral("frmNotLoaded")}, [] { return lm::Form<frmHandTo>(); }, false,
                    [] { lm::Raise(3021, QStringLiteral("No current record.")); });
    EXPECT_TRUE(shown);
}

} // namespace
