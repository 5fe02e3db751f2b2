// The front on arbitrary bytes with reductions 0 to 255, which it clamps:
// every refusal is an ImageError, and a picture holds exactly its pixels.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-image/dispatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const auto image = tavrinel_image::decode_reduced(bytes, data[0]);
    if (image && image->rgba.size() != std::size_t{image->width} * image->height * 4) std::abort();
    return 0;
}
