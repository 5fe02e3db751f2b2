// Parsing an entry name never fails in any other way than with its texts,
// and an accepted name has the shape the writer gives.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-ffi/files/file_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fh = tavrinel_ffi::file_history;
    std::string_view name(reinterpret_cast<const char*>(data), size);
    auto entry = fh::parse(name, size);
    if (!entry) {
        if (entry.error().text != fh::BAD_NAME_TEXT && entry.error().text != fh::BAD_TIME_TEXT) std::abort();
        return 0;
    }
    if (entry->name != name || entry->size != size || name.size() != 20 + 1 + 32 + 1 + 64) std::abort();
    return 0;
}
