// The entry point of a library's test program: GoogleTest, or the replay of
// one of the library's fuzz targets. A test program with a main of its own
// asks `fuzz_replay_asked` first in the same way.
#include <gtest/gtest.h>

#include "testing/fuzz_replay.h"

int main(int argc, char** argv) {
    if (int status = 0; tavrinel_testing::fuzz_replay_asked(argc, argv, status)) return status;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
