// Small dictionaries written inline, loaded through the public entry point.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tavrinel-spell/dictionary.h"

namespace spell_test {

inline tavrinel_spell::Dictionary load(std::string_view aff, std::string_view dic) {
    auto d = tavrinel_spell::Dictionary::from_bytes(aff, dic);
    if (!d) {
        // ADD_FAILURE marks the test failed but does not leave it, so the caller still gets a
        // usable one-word dictionary.
        ADD_FAILURE() << "load failed: " << d.error();
        return *tavrinel_spell::Dictionary::from_bytes("", "1\nplaceholder\n");
    }
    return std::move(*d);
}

inline std::u32string u32(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload. For é (C3 A9) len is 2, the mask 0x1F leaves 3,
        // and 3 << 6 | 0x29 gives U+00E9.
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += len;
    }
    return out;
}

}  // namespace spell_test
