/*
 * Decodes Base64 text in groups of four symbols through a 256-entry table built at compile time,
 * and returns nullopt at the first broken rule, so a caller gets the whole byte string or nothing.
 */
#include "tavrinel-crypto/b64.h"

#include <array>

namespace tavrinel_crypto::b64 {

namespace {

constexpr std::array<std::int8_t, 256> make_values() {
    std::array<std::int8_t, 256> v{};
    // -1 marks bytes outside the alphabet, "=" among them; real values stop at 63.
    v.fill(-1);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) v[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return v;
}

constexpr auto values = make_values();

}  // namespace

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
    // Empty text passes and decodes to an empty vector.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t group = 0; group < text.size(); group += 4) {
        bool last = group + 4 == text.size();
        std::size_t padding = 0;
        if (last) padding = (text[group + 3] == '=') + (text[group + 3] == '=' && text[group + 2] == '=');
        std::uint32_t bits = 0;
        // "=" outside the padding, as in x===, falls out here as a non-alphabet character.
        for (std::size_t i = 0; i < 4 - padding; ++i) {
            std::int8_t v = values[static_cast<unsigned char>(text[group + i])];
            if (v < 0) return std::nullopt;
            bits = bits << 6 | static_cast<std::uint32_t>(v);
        }
        bits <<= 6 * padding;
        // Bits below the last byte must be zero: "QQ==" shifts to 0x410000 and passes, while
        // "QR==" gives 0x411000 and is refused instead of also decoding to 0x41.
        if ((padding == 1 && (bits & 0xFF) != 0) || (padding == 2 && (bits & 0xFFFF) != 0)) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(bits >> 16));
        if (padding < 2) out.push_back(static_cast<std::uint8_t>(bits >> 8));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(bits));
    }
    return out;
}

}  // namespace tavrinel_crypto::b64
