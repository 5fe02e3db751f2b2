// Sidecars of recovery copies as start-up adoption reads them: any bytes in
// the folder give a title and at most a source, and writing that record
// back always gives exactly two lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-write/app/files/recover.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace recover = tavrinel_write::app::recover;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = recover::parse_sidecar(text);
    if (lines.title.empty()) std::abort();
    if (lines.source && lines.source->empty()) std::abort();
    const recover::RecoveryCopy copy{"/r/v2-x.kzx", lines.title, lines.source};
    const std::string back = copy.sidecar();
    if (std::count(back.begin(), back.end(), '\n') != 2 || back.back() != '\n') std::abort();
    if (back.find('\r') != std::string::npos) std::abort();
    return 0;
}
