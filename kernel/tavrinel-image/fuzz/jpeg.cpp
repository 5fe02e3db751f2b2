// The jpeg decoder on arbitrary bytes: every refusal is an ImageError, and a
// decoded picture holds exactly width × height × 4 bytes.
// The first byte picks the reduction, so reduced paths are fuzzed as well.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-image/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint32_t reduction = data[0] % 9;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const auto image = tavrinel_image::jpeg::decode_reduced(bytes, reduction);
    if (image && image->rgba.size() != std::size_t{image->width} * image->height * 4) std::abort();
    return 0;
}
