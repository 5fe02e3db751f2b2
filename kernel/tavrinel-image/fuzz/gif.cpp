// The gif decoder on arbitrary bytes: every refusal is an ImageError, and a
// decoded picture holds exactly width × height × 4 bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-image/gif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto image = tavrinel_image::gif::decode(bytes);
    if (image && image->rgba.size() != std::size_t{image->width} * image->height * 4) std::abort();
    return 0;
}
