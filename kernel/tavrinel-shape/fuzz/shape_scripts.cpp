// Random syllable-like text in each complex script over the script test
// fonts: every byte picks a character of the script's blocks, a joiner, a
// dotted circle or a space, so the shapers see runs of letters and marks in
// every order. Shaping must return and touch nothing outside its buffers.
//   byte 0: font and script; byte 1: bit 0 right to left against the
//   script, bit 1 context before; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tavrinel-shape/plan_cache.h"
#include "tavrinel-shape/shape.h"
#include "tavrinel-unicode/utf.h"

namespace {

namespace shape = tavrinel_shape;

// Both ranges include their last character, and first2 == 0 means there is no second one. font is
// the file name without its extension.
struct Script {
    const char* font;
    shape::Tag tag;
    const char* language;
    bool rtl;
    char32_t first, last, first2, last2;  // the script's characters (a second range or 0)
};

// The row index is shared with face() and is chosen by the first input byte modulo the row count,
// so adding or moving a row changes what an existing input exercises.
const Script scripts[] = {
    {"naskh", shape::tag("Arab"), "ar", true, 0x0600, 0x06FF, 0x0750, 0x077F},
    {"arabic-forms", shape::tag("Arab"), "ar", true, 0x0620, 0x0655, 0xFE70, 0xFEFC},
    {"syriac", shape::tag("Syrc"), "en", true, 0x0700, 0x074F, 0x0860, 0x086A},
    {"hebrew", shape::tag("Hebr"), "he", true, 0x0591, 0x05F4, 0xFB1D, 0xFB4F},
    {"hebrew-no-gpos", shape::tag("Hebr"), "he", true, 0x0591, 0x05F4, 0xFB1D, 0xFB4F},
    {"thai", shape::tag("Thai"), "th", false, 0x0E01, 0x0E5B, 0, 0},
    {"thai-pua", shape::tag("Thai"), "th", false, 0x0E01, 0x0E5B, 0xF700, 0xF71A},
    {"lao", shape::tag("Laoo"), "lo", false, 0x0E81, 0x0EDF, 0, 0},
    {"hangul", shape::tag("Hang"), "ko", false, 0x1100, 0x11FF, 0xAC00, 0xAC40},
    {"khmer", shape::tag("Khmr"), "km", false, 0x1780, 0x17FF, 0x19E0, 0x19FF},
    {"myanmar", shape::tag("Mymr"), "my", false, 0x1000, 0x109F, 0xAA60, 0xAA7F},
    {"devanagari", shape::tag("Deva"), "hi", false, 0x0900, 0x097F, 0xA8E0, 0xA8FF},
    {"devanagari-old", shape::tag("Deva"), "hi", false, 0x0900, 0x097F, 0x1CD0, 0x1CFF},
    {"bengali", shape::tag("Beng"), "bn", false, 0x0980, 0x09FF, 0, 0},
    {"tamil", shape::tag("Taml"), "ta", false, 0x0B80, 0x0BFF, 0, 0},
    {"telugu", shape::tag("Telu"), "te", false, 0x0C00, 0x0C7F, 0, 0},
    {"kannada", shape::tag("Knda"), "kn", false, 0x0C80, 0x0CFF, 0, 0},
    {"malayalam", shape::tag("Mlym"), "ml", false, 0x0D00, 0x0D7F, 0, 0},
    {"malayalam-old", shape::tag("Mlym"), "ml", false, 0x0D00, 0x0D7F, 0, 0},
    {"sinhala", shape::tag("Sinh"), "si", false, 0x0D80, 0x0DFF, 0x111E0, 0x111FF},
    {"tibetan", shape::tag("Tibt"), "bo", false, 0x0F00, 0x0FFF, 0, 0},
    {"balinese", shape::tag("Bali"), "ban", false, 0x1B00, 0x1B7F, 0, 0},
    {"javanese", shape::tag("Java"), "jv", false, 0xA980, 0xA9DF, 0, 0},
    {"mongolian", shape::tag("Mong"), "mn", false, 0x1800, 0x18AF, 0x11660, 0x1167F},
};

// Loads the fonts on the first call and keeps them until exit, so the returned pointer stays valid
// between inputs.
const shape::ShapeFace* face(std::size_t i) {
    static const auto loaded = [] {
        std::vector<std::unique_ptr<shape::ShapeFace>> out;
        for (const Script& s : scripts) {
            std::ifstream in(
                std::filesystem::path(TAVRINEL_SHAPE_FIXTURES) / "scripts" / (std::string(s.font) + ".ttf"),
                std::ios::binary);
            std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            auto parsed = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(std::move(bytes)), 0);
            // A font that does not parse still takes a slot, as null, which keeps the indices in
            // step with scripts.
            out.push_back(parsed ? std::make_unique<shape::ShapeFace>(std::move(*parsed)) : nullptr);
        }
        return out;
    }();
    return loaded[i].get();
}

// The six highest byte values are set aside for characters that disturb syllables; the other 250
// are spread over the script's own ranges.
char32_t pick(const Script& s, std::uint8_t byte) {
    switch (byte) {
        case 0xFF:
            return 0x200D;
        case 0xFE:
            return 0x200C;
        case 0xFD:
            return 0x25CC;
        case 0xFC:
            return 0x0020;
        case 0xFB:
            return 0x034F;
        case 0xFA:
            return 0x302E;
        default:
            break;
    }
    std::size_t first_count = s.last - s.first + 1, second_count = s.first2 ? s.last2 - s.first2 + 1 : 0;
    // The product wraps at 32 bits and scatters neighbouring bytes. Used directly, a byte up to
    // 0xF9 could not get past the 256 characters of the first Arabic range. For Thai, with 91
    // characters, byte 1 gives 20737779 % 91 = 62, which is U+0E3F.
    std::size_t k = (byte * 0x9E3779B1u >> 7) % (first_count + second_count);
    return k < first_count ? s.first + static_cast<char32_t>(k) : s.first2 + static_cast<char32_t>(k - first_count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t which = data[0] % std::size(scripts);
    const Script& s = scripts[which];
    const shape::ShapeFace* f = face(which);
    if (!f) return 0;
    // The low bit flips the script's natural direction: Arabic with the bit set is shaped left to
    // right.
    bool rtl = s.rtl != (data[1] & 1);
    std::string text;
    for (std::size_t i = 2; i < size; ++i) tavrinel_unicode::utf::append_utf8(text, pick(s, data[i]));
    std::string before;
    // The preceding context is a single character, picked with the same byte that holds the flags.
    if (data[1] & 2) tavrinel_unicode::utf::append_utf8(before, pick(s, data[1]));

    // The cache lives across inputs, which works because the faces handed to it do too.
    static shape::PlanCache cache(16);
    auto plan = cache.get(*f, s.tag, rtl, s.language, {});
    auto glyphs = shape::shape(*f, *plan, text, before, {});
    // Clusters are checked against the run alone, without the context; one equal to its length is
    // accepted.
    for (const auto& g : glyphs)
        if (g.cluster > text.size()) __builtin_trap();
    return 0;
}
