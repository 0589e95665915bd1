#pragma once
// Stops a test that needs the VIN database when it is not installed: skipped
// on a developer's machine, a failure under CI, whose install step provides it.
#include <QtGlobal>
#include <gtest/gtest.h>

#define LM_REQUIRE_VIN_DATABASE(installed)                                                                        \
    do {                                                                                                          \
        if (!(installed)) {                                                                                       \
            if (qEnvironmentVariableIsSet("CI"))                                                                  \
                FAIL() << "VIN database not installed (scripts/install-deps.sh): the install step provides it"; \
            GTEST_SKIP() << "VIN database not installed (scripts/install-deps.sh)";                              \
        }                                                                                                         \
    } while (0)
