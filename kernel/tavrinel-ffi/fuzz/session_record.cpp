// A session record either fails or decodes to a cell that encodes back to
// the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-ffi/files/saved_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tavrinel_ffi::saved_file::SavedFile;
    auto decoded = SavedFile::from_session(std::span(data, size));
    if (!decoded) return 0;
    auto again = decoded->first.session(decoded->second);
    if (!again || again->size() != size || !std::equal(again->begin(), again->end(), data, [](char a, std::uint8_t b) {
            return static_cast<std::uint8_t>(a) == b;
        })) {
        std::abort();
    }
    return 0;
}
