// The settings property any X client can publish: parsed within its bytes.
#include <cstdint>
#include <vector>

#include "tavrinel-platform/x11/xsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    if (const auto settings = tavrinel_platform::x11::parse_xsettings(bytes))
        (void)tavrinel_platform::x11::preferences_from_xsettings(*settings);
    return 0;
}
