// The installed fonts' index as kept in the user's cache, from any bytes: a
// copy that reads must name only files in its own folders, and encode back
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tavrinel-layout/system_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto index = tavrinel_layout::font::SystemIndex::decode(bytes);
    if (!index) return 0;
    for (const auto& file : index->files)
        if (!tavrinel_layout::font::SystemIndex::within(index->dirs, file)) std::abort();
    if (index->encode() != bytes) std::abort();
    return 0;
}
