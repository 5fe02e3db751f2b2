// The runs a rectangle's styles or format codes are read and written as.
#pragma once

#include <cstdint>

#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_ffi::sheet {

// Checks runs against a rectangle of `cells`: each run holds a cell or more,
// together exactly the rectangle, and names one of `values` or keeps its
// cells. A failure is reported with `index_text` for an index out of the list;
// returns the call's result code.
int check_runs(const TavrinelStyleRun* runs, std::uint64_t run_count, std::uint64_t cells, std::uint64_t values,
               const char* index_text);

}  // namespace tavrinel_ffi::sheet
