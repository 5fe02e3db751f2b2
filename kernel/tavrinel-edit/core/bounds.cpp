/*
 * Works out where the caret may stop and where words begin and end in a span of code points.
 * Grapheme stops are found directly from the characters. The word functions instead ask classes
 * for a class per character, recomputed over the whole span on each call, and walk runs of equal
 * class from a clamped position. Positions are indices into the span, and the end index is a valid
 * position.
 */
#include "tavrinel-edit/core/bounds.h"

#include <algorithm>

#include "tavrinel-unicode/props.h"

namespace tavrinel_edit::bounds {

namespace {

namespace props = tavrinel_unicode::props;
using GC = props::GeneralCategory;

constexpr char32_t MARKER = 0xF8FF;
constexpr char32_t ZWJ = 0x200D;

bool is_regional(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Marks, variation selectors, medial and final jamo, skin tones and tags.
bool extends(char32_t c) {
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1160 && c <= 0x11FF) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
        (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF))
        return true;
    if (c < 0x300) return false;  // no marks below the combining diacritics
    auto gc = props::general_category(c);
    return gc == GC::Mn || gc == GC::Mc || gc == GC::Me;
}

// Marks count as Word, so a combining accent does not split the word it sits in. MARKER is a
// private use character and lands in Other here; classes then overwrites that.
CharClass class_of(char32_t c) {
    if (c == U'\f' || c == U'\u2028' || c == 0xFFFC) return CharClass::Object;
    // Tab is a control character by general category, so the switch would make it Other.
    if (c == U'\t') return CharClass::Space;
    switch (props::general_category(c)) {
        case GC::Lu:
        case GC::Ll:
        case GC::Lt:
        case GC::Lm:
        case GC::Lo:
        case GC::Mn:
        case GC::Mc:
        case GC::Me:
        case GC::Nd:
        case GC::Nl:
        case GC::No:
        case GC::Pc:
            return CharClass::Word;
        case GC::Zs:
            return CharClass::Space;
        default:
            return CharClass::Other;
    }
}

bool joins_word(char32_t c) {
    return c == U'\'' || c == U'.' || c == 0xB7 || c == 0x2019;
}

}  // namespace

// The stops ascend from 0 to the length; an empty span yields the single stop 0.
std::vector<std::uint64_t> grapheme_bounds(std::span<const char32_t> c) {
    const std::size_t len = c.size();
    std::vector<std::uint64_t> stops;
    std::size_t i = 0;
    while (i < len) {
        stops.push_back(i);
        if (c[i] == U'\r' && i + 1 < len && c[i + 1] == U'\n') {
            i += 2;
            continue;
        }
        std::size_t j = i + 1;
        // Counts regional indicators so that they pair up: four in a row give stops 0, 2 and 4,
        // because the third finds r even and starts a new cluster.
        unsigned r = is_regional(c[i]) ? 1 : 0;
        while (j < len) {
            char32_t g = c[j];
            if (g == ZWJ) {
                // The joiner takes the next character with it, whatever that is; min covers a
                // joiner at the very end.
                j = std::min(j + 2, len);
            } else if (is_regional(g) && r % 2 == 1) {
                ++r;
                ++j;
            } else if (extends(g)) {
                ++j;
            } else {
                break;
            }
        }
        i = j;
    }
    stops.push_back(len);

    if (std::find(c.begin(), c.end(), MARKER) == c.end()) return stops;
    std::size_t e = len;
    while (e > 0 && c[e - 1] == MARKER) --e;
    // A stop right after a marker goes, and so does the one between the last text and trailing
    // markers. With M for a marker, "aMb" keeps 0, 1, 3 and "abMM" keeps 0, 1, 4. Testing b != 0
    // first also keeps c[b - 1] in range.
    std::erase_if(stops, [&](std::uint64_t b) { return b != 0 && b != len && (c[b - 1] == MARKER || b == e); });
    return stops;
}

std::vector<CharClass> classes(std::span<const char32_t> c) {
    const std::size_t len = c.size();
    std::vector<CharClass> k(len);
    for (std::size_t i = 0; i < len; ++i) k[i] = class_of(c[i]);
    // A marker takes the class of the text after it, else the text before it.
    std::optional<CharClass> next;
    for (std::size_t i = len; i-- > 0;) {
        if (c[i] != MARKER) {
            next = k[i];
        } else if (next) {
            k[i] = *next;
        }
    }
    // Markers after the last text take the class of that text.
    std::size_t tail = len;
    while (tail > 0 && c[tail - 1] == MARKER) --tail;
    // A span holding nothing but markers becomes Space throughout.
    for (std::size_t i = tail; i < len; ++i) k[i] = tail > 0 ? k[tail - 1] : CharClass::Space;
    // Joins "don't" or "3.14" into one word. Two joiners in a row stay Other, since each sees the
    // other as a neighbour that is not Word.
    for (std::size_t i = 1; i + 1 < len; ++i)
        if (joins_word(c[i]) && k[i - 1] == CharClass::Word && k[i + 1] == CharClass::Word) k[i] = CharClass::Word;
    return k;
}

std::pair<std::uint64_t, std::uint64_t> word_at(std::span<const char32_t> c, std::uint64_t at) {
    const std::size_t len = c.size();
    if (len == 0) return {0, 0};
    auto k = classes(c);
    std::size_t p = std::min<std::uint64_t>(at, len - 1);
    CharClass cls = k[p];
    if (cls == CharClass::Object) return {p, p + 1};
    std::size_t start = p;
    while (start > 0 && k[start - 1] == cls) --start;
    std::size_t end = p + 1;
    while (end < len && k[end] == cls) ++end;
    if (end == len) return {start, len};
    // A word takes its trailing spaces along but stops before a tab: in "ab  cd", position 1 gives
    // {0, 4}.
    if (cls != CharClass::Space)
        while (end < len && k[end] == CharClass::Space && c[end] != U'\t') ++end;
    return {start, end};
}

// Skips the rest of the current run, then any spaces. In "ab, cd" the stops from 0 are 2, 4 and 6.
// An object is passed singly, so adjacent objects each get a stop.
std::uint64_t next_word(std::span<const char32_t> c, std::uint64_t at) {
    const std::size_t len = c.size();
    auto k = classes(c);
    std::size_t q = std::min<std::uint64_t>(at, len);
    if (at < len) {
        CharClass cls = k[q];
        if (cls == CharClass::Object) {
            ++q;
        } else if (cls != CharClass::Space) {
            while (q < len && k[q] == cls) ++q;
            if (q == len) return len;
        }
    }
    while (q < len && k[q] == CharClass::Space) ++q;
    return q;
}

// Mirrors next_word with the spaces skipped first: in "ab, cd", 4 leads to 2 and then to 0.
std::uint64_t prev_word(std::span<const char32_t> c, std::uint64_t at) {
    auto k = classes(c);
    std::size_t q = std::min<std::uint64_t>(at, c.size());
    while (q > 0 && k[q - 1] == CharClass::Space) --q;
    if (q == 0) return 0;
    CharClass cls = k[q - 1];
    if (cls == CharClass::Object) return q - 1;
    while (q > 0 && k[q - 1] == cls) --q;
    return q;
}

}  // namespace tavrinel_edit::bounds
