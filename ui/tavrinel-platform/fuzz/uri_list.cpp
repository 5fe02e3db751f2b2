// The drop list from any X client: capped, and every path it yields is
// absolute and free of NUL bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-platform/x11/xdnd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    const auto paths = tavrinel_platform::x11::paths_from_uri_list(list, "host");
    if (paths.size() > tavrinel_platform::x11::max_dropped_files) std::abort();
    for (const auto& p : paths)
        if (p.empty() || p.front() != '/' || p.find('\0') != std::string::npos) std::abort();
    return 0;
}
