#include "tavrinel-unicode/normalize.h"

#include <cstdint>
#include <vector>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/props_tables.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_unicode::normalize {
namespace {

// No character below U+00C0 decomposes, and none below U+0300 has a
// non-zero class or is the second character of a composition (the tables
// are checked for both in the tests); such characters skip the lookups.
constexpr char32_t FIRST_DECOMPOSABLE = 0xC0;
constexpr char32_t FIRST_COMBINING = 0x300;

std::uint8_t class_of(char32_t c) { return c < FIRST_COMBINING ? 0 : props::combining_class(c); }

// Stable sort of every run of non-zero classes; runs are short, so an
// insertion sort.
void reorder(std::u32string& chars, std::vector<std::uint8_t>& classes) {
    std::size_t n = chars.size();
    for (std::size_t i = 1; i < n; ++i) {
        std::uint8_t cc = classes[i];
        if (cc == 0) {
            continue;
        }
        char32_t c = chars[i];
        std::size_t j = i;
        while (j > 0 && classes[j - 1] > cc) {
            chars[j] = chars[j - 1];
            classes[j] = classes[j - 1];
            --j;
        }
        chars[j] = c;
        classes[j] = cc;
    }
}

void compose(const std::u32string& chars, const std::vector<std::uint8_t>& classes, std::string& out) {
    std::u32string result;
    std::vector<std::uint8_t> result_classes;
    result.reserve(chars.size());
    result_classes.reserve(chars.size());
    std::size_t starter = 0;
    bool have_starter = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        std::uint8_t cc = classes[i];
        if (have_starter && c >= FIRST_COMBINING) {
            bool adjacent = result.size() - 1 == starter;
            std::uint8_t last = result_classes.back();
            bool blocked = !adjacent && (last == 0 || last >= cc);
            if (!blocked) {
                if (auto composite = props::compose(result[starter], c)) {
                    result[starter] = *composite;
                    continue;
                }
            }
        }
        result.push_back(c);
        result_classes.push_back(cc);
        if (cc == 0) {
            starter = result.size() - 1;
            have_starter = true;
        }
    }
    out.reserve(result.size());
    for (char32_t c : result) {
        utf::append_utf8(out, c);
    }
}

}  // namespace

void decompose_full(char32_t c, std::u32string& out) {
    while (true) {
        auto d = c < FIRST_DECOMPOSABLE ? std::nullopt : props::decompose(c);
        if (!d) {
            out.push_back(c);
            return;
        }
        decompose_full(d->first, out);
        if (!d->second) {
            return;
        }
        c = *d->second;
    }
}

std::string nfc(std::string_view text) {
    std::u32string chars;
    chars.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        decompose_full(utf::next_utf8(text, pos), chars);
    }
    std::vector<std::uint8_t> classes(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        classes[i] = class_of(chars[i]);
    }
    reorder(chars, classes);
    std::string out;
    compose(chars, classes, out);
    return out;
}

}  // namespace tavrinel_unicode::normalize
