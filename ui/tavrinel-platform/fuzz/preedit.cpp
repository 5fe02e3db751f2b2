// Composition edits as a method may send them, in either text encoding and
// with any positions: the composition stays within its cap and always
// turns into well-formed UTF-8.
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tavrinel-platform/x11/selection.h"
#include "tavrinel-platform/x11/xim.h"

namespace x11 = tavrinel_platform::x11;

namespace {

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

// Each edit: a flag byte (bit 0: wide characters), the first changed
// character and the count as signed 16-bit numbers, the declared length,
// the byte count, then the bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u32string composition;
    std::size_t i = 0;
    for (int edits = 0; edits < 64 && i + 9 <= size; ++edits) {
        const bool wide = (data[i] & 1) != 0;
        const long first = static_cast<std::int16_t>(u16(data + i + 1));
        const long length = static_cast<std::int16_t>(u16(data + i + 3));
        const unsigned short declared = u16(data + i + 5);
        std::size_t n = u16(data + i + 7);
        i += 9;
        if (n > size - i) n = size - i;
        std::vector<wchar_t> chars(n / sizeof(wchar_t) + 1, 0);
        std::string bytes(reinterpret_cast<const char*>(data + i), n);
        i += n;
        XIMText text{};
        text.encoding_is_wchar = wide;
        if (wide) {
            std::memcpy(chars.data(), bytes.data(), n / sizeof(wchar_t) * sizeof(wchar_t));
            // The declared length never runs past what Xlib allocated.
            text.length = static_cast<unsigned short>(std::min<std::size_t>(declared, chars.size() - 1));
            text.string.wide_char = chars.data();
        } else {
            text.length = declared;
            text.string.multi_byte = bytes.data();
        }
        x11::apply_preedit_change(composition, first, length, x11::preedit_text(&text));
        if (composition.size() > x11::max_composition_chars) std::abort();
        const std::string utf8 = x11::utf8_of(composition);
        if (x11::text_from_utf8({reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()}) != utf8)
            std::abort();
    }
    return 0;
}
