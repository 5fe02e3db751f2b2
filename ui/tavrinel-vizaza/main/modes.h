#pragma once
// The spreadsheet process: which of its modes runs, and the exit status.
#include <expected>
#include <string>

#include "tavrinel-vizaza/main/options.h"
#include "tavrinel-vizaza/main/window.h"

namespace tavrinel_vizaza {

inline constexpr char SPELLING_WORKER_WORD[] = "--spelling-worker";

// 0 success; 1 the mode failed (its message printed) or the spelling worker
// was given more arguments; 2 a bad command line.
int main(int argc, char** argv);

// "pdf saved: FILE (N pages)" after the print layout is written.
std::expected<void, std::string> export_pdf(const Opts& opts, const std::string& path);

}  // namespace tavrinel_vizaza
