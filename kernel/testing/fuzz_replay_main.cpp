// The replay program of a fuzz target whose library has no test program:
//   fuzz-replay-NAME CORPUS_DIR [REGRESSIONS_DIR]
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "testing/fuzz_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [REGRESSIONS_DIR]\n", argv[0]);
        return 2;
    }
    return tavrinel_testing::replay_fuzz_inputs(LLVMFuzzerTestOneInput, argc - 1, argv + 1);
}
