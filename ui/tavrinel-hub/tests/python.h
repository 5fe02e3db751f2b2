// Bytes built by python3's struct module, as an outside writer of the frames.
#pragma once

#include <string>
#include <vector>

#include "workers.h"

namespace hub_test {

// Runs the program text under python3; its standard output is the bytes.
inline std::vector<std::uint8_t> python_bytes(const std::string& program) {
    auto r = run("/usr/bin/python3", {"-c", "import struct, sys\n" + program});
    EXPECT_EQ(r.status, 0) << r.err;
    return {r.out.begin(), r.out.end()};
}

}  // namespace hub_test
