// The committed pictures and access-node texts the scene tests compare
// with, byte for byte; TAVRINEL_UPDATE_SCENES=1 writes them anew.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "workers.h"

namespace hub_test {

inline const fs::path REFERENCES = fs::path(TAVRINEL_TEST_DATA) / "scenes";

inline bool updating() {
    const char* v = std::getenv("TAVRINEL_UPDATE_SCENES");
    return v != nullptr && std::string_view(v) == "1";
}

inline void matches(const fs::path& reference, const std::string& got) {
    if (updating()) {
        std::ofstream(reference, std::ios::binary) << got;
        return;
    }
    ASSERT_TRUE(fs::exists(reference)) << reference << " (TAVRINEL_UPDATE_SCENES=1 writes it)";
    EXPECT_TRUE(read_file(reference) == got) << reference << " differs";
}

}  // namespace hub_test
