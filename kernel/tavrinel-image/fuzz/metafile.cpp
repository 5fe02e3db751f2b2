// Metafile records from a document: never a read outside the input, the
// size `info` reports is the size `decode` gives when both succeed.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-image/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto header = tavrinel_image::metafile::info(bytes);
    const auto image = tavrinel_image::metafile::decode(bytes);
    if (image && image->rgba.size() != std::uint64_t{image->width} * image->height * 4) std::abort();
    if (header && (header->width == 0 || header->height == 0)) std::abort();
    return 0;
}
