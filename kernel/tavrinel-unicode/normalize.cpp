#include "tavrinel-unicode/normalize.h"

#include <cstdint>
#include <vector>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/props_tables.h"
#include "tavrinel-unicode/two_stage.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_unicode::normalize {
namespace {

// No character below U+00C0 decomposes, and none below U+0300 has a
// non-zero class or is the second character of a composition (the tables
// are checked for both in the tests); such characters skip the lookups.
constexpr char32_t FIRST_DECOMPOSABLE = 0xC0;
constexpr char32_t FIRST_COMBINING = 0x300;

// What a character can do in normalization.
constexpr std::uint8_t DECOMPOSES = 1;
constexpr std::uint8_t COMBINING = 2;        // non-zero class
constexpr std::uint8_t COMPOSES_BACKWARD = 4;  // second character of some composition
// Starts an independent segment: class 0, composes with nothing before it,
// and either does not decompose or is a primary composite whose full
// decomposition begins with such a character. Alone, it is its own NFC.
constexpr std::uint8_t BOUNDARY = 8;

const TwoStage& classes_table() {
    static const TwoStage table(props_tables::COMBINING_CLASS, props_tables::COMBINING_CLASS_COUNT, 0);
    return table;
}

const TwoStage& behaviour_table() {
    static const TwoStage table = [] {
        std::vector<std::uint8_t> flat(TwoStage::LIMIT, 0);
        for (const auto& d : props_tables::DECOMPOSITION) flat[d.key] |= DECOMPOSES;
        for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) flat[c] |= DECOMPOSES;
        for (const auto& r : props_tables::COMBINING_CLASS) {
            for (char32_t c = r.first; c <= r.last; ++c) flat[c] |= COMBINING;
        }
        for (const auto& comp : props_tables::COMPOSITION) flat[comp.second] |= COMPOSES_BACKWARD;
        for (char32_t c = 0x1161; c <= 0x1175; ++c) flat[c] |= COMPOSES_BACKWARD;  // Hangul vowels
        for (char32_t c = 0x11A8; c <= 0x11C2; ++c) flat[c] |= COMPOSES_BACKWARD;  // Hangul trailing consonants
        auto starts_segment = [&](char32_t c) { return (flat[c] & (COMBINING | COMPOSES_BACKWARD)) == 0; };
        for (char32_t c = 0; c < TwoStage::LIMIT; ++c) {
            if (starts_segment(c) && (flat[c] & DECOMPOSES) == 0) flat[c] |= BOUNDARY;
        }
        for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) flat[c] |= BOUNDARY;  // Hangul syllables
        for (const auto& comp : props_tables::COMPOSITION) {
            char32_t first = comp.composite;
            while (auto d = props::decompose(first)) first = d->first;
            if (starts_segment(comp.composite) && starts_segment(first)) flat[comp.composite] |= BOUNDARY;
        }
        return TwoStage(flat, 0);
    }();
    return table;
}

std::uint8_t class_of(char32_t c) { return c < FIRST_COMBINING ? 0 : classes_table()(c); }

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
        if (have_starter && c >= FIRST_COMBINING && (behaviour_table()(c) & COMPOSES_BACKWARD) != 0) {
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

// The full algorithm on one segment of characters.
void normalize_segment(std::u32string& segment, std::u32string& chars, std::vector<std::uint8_t>& classes,
                       std::string& out) {
    chars.clear();
    for (char32_t c : segment) {
        decompose_full(c, chars);
    }
    classes.resize(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        classes[i] = class_of(chars[i]);
    }
    reorder(chars, classes);
    compose(chars, classes, out);
    segment.clear();
}

}  // namespace

void decompose_full(char32_t c, std::u32string& out) {
    while (true) {
        auto d = c < FIRST_DECOMPOSABLE || (behaviour_table()(c) & DECOMPOSES) == 0 ? std::nullopt
                                                                                 : props::decompose(c);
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

// A BOUNDARY character starts an independent segment: nothing before it can
// reorder past it or compose with anything from it on. A segment of such a
// character alone is its own NFC and is copied; the others go through the
// whole algorithm, so the output is what normalizing the whole text at once
// gives.
std::string nfc(std::string_view text) {
    const TwoStage& behaviour_of = behaviour_table();
    std::string out;
    out.reserve(text.size());
    std::u32string segment;  // the open segment, when it is not simple
    std::u32string chars;
    std::vector<std::uint8_t> classes;
    std::size_t emitted = 0;    // text before this is in `out`
    std::size_t seg_start = 0;  // first byte of the open segment
    bool simple = true;         // the open segment is empty or one copyable character
    auto close = [&](std::size_t end) {
        if (!simple) {
            out.append(text.substr(emitted, seg_start - emitted));
            normalize_segment(segment, chars, classes, out);
            emitted = end;
            simple = true;
        }
    };
    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            close(pos);
            while (pos + 1 < n && static_cast<unsigned char>(text[pos + 1]) < 0x80) {
                ++pos;
            }
            seg_start = pos++;
            continue;
        }
        std::size_t start = pos;
        char32_t c = utf::next_utf8(text, pos);
        if (c < FIRST_DECOMPOSABLE || (behaviour_of(c) & BOUNDARY) != 0) {
            close(start);
            seg_start = start;
            if (c == utf::REPLACEMENT) {  // an ill-formed sequence must not be copied
                simple = false;
                segment.assign(1, c);
            }
            continue;
        }
        if (simple) {
            segment.clear();
            if (seg_start < start) {
                std::size_t q = seg_start;
                segment.push_back(utf::next_utf8(text, q));
            } else {
                seg_start = start;
            }
            simple = false;
        }
        segment.push_back(c);
    }
    close(n);
    out.append(text.substr(emitted));
    return out;
}

}  // namespace tavrinel_unicode::normalize
