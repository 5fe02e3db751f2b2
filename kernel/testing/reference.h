// Shared by the test executables: a check that an independent reference tool
// (a Debian or npm package that tools/setup installs) is present.
//
// Under CI (CI=true) a missing reference is a failure, since a suite that
// silently skips its references proves nothing; elsewhere the test skips with
// a message that says what to install.
#pragma once

#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

namespace tavrinel_testing {

inline bool running_under_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace tavrinel_testing

// Use at the top of a test body: TAVRINEL_REQUIRE_REFERENCE(have_expat(), "expat (libexpat1-dev)");
#define TAVRINEL_REQUIRE_REFERENCE(present, what)                                                     \
    do {                                                                                              \
        if (!(present)) {                                                                             \
            if (::tavrinel_testing::running_under_ci()) {                                             \
                FAIL() << "reference missing under CI: " << (what) << " (tools/setup installs it)";   \
            }                                                                                         \
            GTEST_SKIP() << "reference missing, skipped: " << (what) << " (tools/setup installs it)"; \
        }                                                                                             \
    } while (0)
