// A number-format code from a file stepped one decimal up and down: no
// crash, bounded output, and a code without a live number run stays as it is.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/styling/decimals.h"

using namespace tavrinel_vizaza::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view code(reinterpret_cast<const char*>(data), size);
    const std::uint32_t shown = size ? data[0] % 16 : 0;
    for (const bool add : {true, false}) {
        const std::string out = decimals::step_decimals(code, add, shown);
        // Each section grows by at most two characters ("." and "0").
        if (out.size() > 2 * code.size() + 32) std::abort();
        if (code.find_first_of("0#?") == std::string_view::npos && code.size() > 7 && out != code) std::abort();
    }
    return 0;
}
