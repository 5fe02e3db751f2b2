// Random text, biased toward the four scripts: breaks stay inside the text,
// increasing and on character starts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tavrinel-segment/segment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Pairs of bytes choose characters from the scripts' blocks, so short
    // inputs reach the dictionaries; odd bytes pass through as they are.
    static constexpr char32_t BLOCKS[] = {0x0E00, 0x0E80, 0x1780, 0x1000, 0x19E0, 0xA9E0, 0xAA60, 0x20};
    std::string text;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        if (data[i] & 0x80) {
            text += static_cast<char>(data[i + 1]);
            continue;
        }
        const char32_t c = BLOCKS[data[i] & 7] + (data[i + 1] & 0x7F);
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    const auto breaks = tavrinel_segment::word_breaks(text);
    std::size_t last = 0;
    for (std::size_t b : breaks) {
        if (b <= last || b >= text.size() || (static_cast<unsigned char>(text[b]) & 0xC0) == 0x80) std::abort();
        last = b;
    }
    return 0;
}
