// The command line over arbitrary arguments (NUL-separated in the input):
// the parser ends with a record or one message, never crashes, and what it
// accepts holds sizes and scales a picture can be made of or refused.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrinel-vizaza/main/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    auto opts = tavrinel_vizaza::parse_options(args);
    if (!opts) {
        if (opts.error().empty()) std::abort();
        return 0;
    }
    if (!std::isfinite(opts->scale) || !(opts->scale > 0)) std::abort();
    if (opts->frame_count < tavrinel_vizaza::MIN_FRAME_COUNT) std::abort();
    return 0;
}
