// Header reading on arbitrary bytes: never a read outside the input, and a
// size it reports is never zero.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-image/dispatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = tavrinel_image::info(std::span<const std::uint8_t>(data, size));
    if (info && (info->width == 0 || info->height == 0 || info->orientation < 1 || info->orientation > 8)) std::abort();
    return 0;
}
