// A fuzz target's entry point run over saved inputs, so the ordinary
// sanitizer build keeps every seed and every input that once failed passing.
// A library's test program carries the replays of its targets:
//   <library>-tests --fuzz-replay NAME CORPUS_DIR [REGRESSIONS_DIR]
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrinel_testing {

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

// Called from each target's registration, before main.
bool register_fuzz_entry(const char* name, FuzzEntry entry);

// Runs ENTRY over the files of CORPUS_DIR and of the folders after it
// (folders[0] is the corpus); 0 when every input passed.
int replay_fuzz_inputs(FuzzEntry entry, int count, char** folders);

// True when the command line asks for a replay; the replay's exit status is
// then in `status`.
bool fuzz_replay_asked(int argc, char** argv, int& status);

}  // namespace tavrinel_testing
