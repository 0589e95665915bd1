#pragma once
// A damaged database met at each statement of one action: the action is run
// once to count its statements, then once for each n with the data layer
// failing its n-th statement as the damaged file (3049). The program's own
// error policy answers, with a repair screen that only counts its showings.
#include "core/hooks.h"
#include "core/lmbas.h"
#include "platform/db/database.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace lmtest {

class DamageSweep {
public:
    DamageSweep()
    {
        lmbas::InstallErrorPolicy();
        core::hooks().ShowRepairScreen = [this] { ++repairs; };
    }
    ~DamageSweep()
    {
        lm::Database::ArmDamageAt(0);
        core::hooks().ShowRepairScreen = nullptr;
    }
    DamageSweep(const DamageSweep&) = delete;
    DamageSweep& operator=(const DamageSweep&) = delete;

    // `act(armed)` run unarmed twice (the first may make rows the later
    // runs find), its statements counted on the second, then at each of
    // them; `after(n)` checks the run that failed the n-th. The number of
    // statements, 0 when none.
    int run(const std::function<void(bool armed)>& act, const std::function<void(int)>& after)
    {
        act(false);
        lm::Database::ArmDamageAt(std::numeric_limits<int>::max());
        act(false);
        const int statements = lm::Database::StatementsSinceArmed();
        lm::Database::ArmDamageAt(0);
        for (int n = 1; n <= statements; ++n) {
            SCOPED_TRACE(testing::Message() << "the damage at statement " << n << " of " << statements);
            lm::Database::ArmDamageAt(n);
            act(true);
            lm::Database::ArmDamageAt(0);
            after(n);
        }
        return statements;
    }

    int repairs = 0; // the repair screens the answers opened
};

} // namespace lmtest
