// Whatever curl writes to its error output reads as at most one status and
// a diagnostic that is one of its lines.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-net/transport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto report = tavrinel_net::transport::read_report(text);
    if (report.diagnostic.find('\n') != std::string::npos) std::abort();
    if (!report.diagnostic.empty() && text.find(report.diagnostic) == std::string_view::npos) std::abort();
    return 0;
}
