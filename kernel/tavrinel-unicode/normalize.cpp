#include "tavrinel-unicode/normalize.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "tavrinel-base/byte_order.h"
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
constexpr std::uint8_t COMBINING = 2;          // non-zero class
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

std::uint8_t class_of(char32_t c) {
    return c < FIRST_COMBINING ? 0 : classes_table()(c);
}

bool is_boundary(const TwoStage& behaviour, char32_t c) {
    return c < FIRST_DECOMPOSABLE || (behaviour(c) & BOUNDARY) != 0;
}

// One bit per BMP character the copying loop passes over: the boundary
// characters except U+FFFD (which may stand for ill-formed input) and the
// surrogates (so that bytes encoding one are never taken for a character).
// One load where the two-stage lookup needs two, and 8 KB, so it stays in
// the first-level cache.
using CopyableBits = std::array<std::uint64_t, 0x10000 / 64>;

const CopyableBits& copyable_bmp() {
    static const CopyableBits bits = [] {
        CopyableBits out{};
        for (char32_t c = 0; c < 0x10000; ++c) {
            bool surrogate = c >= 0xD800 && c <= 0xDFFF;
            if (!surrogate && c != utf::REPLACEMENT && is_boundary(behaviour_table(), c)) {
                out[c >> 6] |= std::uint64_t{1} << (c & 63);
            }
        }
        return out;
    }();
    return bits;
}

bool has(const CopyableBits& bmp, char32_t c) {
    return ((bmp[c >> 6] >> (c & 63)) & 1) != 0;
}

bool is_copyable(const CopyableBits& bmp, const TwoStage& behaviour, char32_t c) {
    return c < 0x10000 ? has(bmp, c) : is_boundary(behaviour, c);
}

// Whether every character below U+0300 is copyable, as the eight-byte
// Latin skip assumes; it is in the data, but the skip asks rather than
// relies on it.
bool below_combining_copyable() {
    static const bool all = [] {
        for (char32_t c = 0; c < FIRST_COMBINING; ++c) {
            if (!has(copyable_bmp(), c)) return false;
        }
        return true;
    }();
    return all;
}

// Passes a run of well-formed, copyable two-byte characters (Latin
// letters with accents, Greek, Cyrillic, Hebrew, Arabic), read straight from
// the bytes; returns where the run ends, `pos` itself when the character
// there is not one. C0 and C1, which would start overlong forms, are not
// leads here.
std::size_t skip_two_byte_run(const char* text, std::size_t pos, std::size_t n, const CopyableBits& bmp) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (n - pos >= 2) {
        unsigned b0 = p[pos];
        unsigned b1 = p[pos + 1];
        if (b0 - 0xC2 >= 0x1E || (b1 & 0xC0) != 0x80 || !has(bmp, (b0 & 0x1F) << 6 | (b1 & 0x3F))) {
            break;
        }
        pos += 2;
    }
    return pos;
}

// Passes a run of well-formed, copyable three-byte characters (CJK, kana,
// Hangul, most Indic scripts: text in those scripts is made of little
// else), read straight from the bytes; returns where the run ends, `pos`
// itself when the character there is not one. An overlong form decodes
// below U+0800 and is refused; a surrogate's bit is clear.
std::size_t skip_three_byte_run(const char* text, std::size_t pos, std::size_t n, const CopyableBits& bmp) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (n - pos >= 3) {
        unsigned b0 = p[pos];
        unsigned b1 = p[pos + 1];
        unsigned b2 = p[pos + 2];
        if ((b0 & 0xF0) != 0xE0 || (((b1 ^ 0x80) | (b2 ^ 0x80)) & 0xC0) != 0) {
            break;
        }
        char32_t c = (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
        if (c < 0x800 || !has(bmp, c)) {
            break;
        }
        pos += 3;
    }
    return pos;
}

// Primary composites keyed by (first, second) in an open-addressed table:
// a probe or two where the binary search over the records takes ten steps.
class CompositionIndex {
  public:
    CompositionIndex() {
        for (const auto& comp : props_tables::COMPOSITION) {
            std::size_t i = slot_of(comp.first, comp.second);
            while (slots_[i].composite != 0) {
                i = (i + 1) % SLOTS;
            }
            slots_[i] = comp;
        }
    }

    std::optional<char32_t> operator()(char32_t first, char32_t second) const {
        if (second >= 0x1161 && second <= 0x11C2) {
            return props::compose(first, second);  // Hangul is computed
        }
        for (std::size_t i = slot_of(first, second);; i = (i + 1) % SLOTS) {
            const auto& slot = slots_[i];
            if (slot.composite == 0) {
                return std::nullopt;
            }
            if (slot.first == first && slot.second == second) {
                return slot.composite;
            }
        }
    }

  private:
    // A power of two over twice the record count keeps the probe runs short.
    static constexpr int SLOT_BITS = 11;
    static constexpr std::size_t SLOTS = std::size_t{1} << SLOT_BITS;
    static_assert(SLOTS >= 2 * props_tables::COMPOSITION_COUNT);
    std::array<Composition, SLOTS> slots_{};

    static std::size_t slot_of(char32_t first, char32_t second) {
        std::uint64_t key = (std::uint64_t{first} << 21) | second;
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15) >> (64 - SLOT_BITS));
    }
};

const CompositionIndex& composition_index() {
    static const CompositionIndex index;
    return index;
}

// What the copying loop and the segments look up, fetched once per text.
struct Tables {
    const TwoStage& behaviour = behaviour_table();
    const TwoStage& classes = classes_table();
    const CopyableBits& bmp = copyable_bmp();
    const CompositionIndex& compositions = composition_index();
    const bool latin_copyable = below_combining_copyable();

    std::uint8_t flags_of(char32_t c) const { return c < FIRST_DECOMPOSABLE ? BOUNDARY : behaviour(c); }
};

// Reused from segment to segment, so normalizing allocates only while the
// longest segment seen so far grows.
struct Scratch {
    std::u32string chars;
    std::vector<std::uint8_t> classes;
    bool decomposed = false;  // some character was replaced by its decomposition

    void clear() {
        chars.clear();
        classes.clear();
        decomposed = false;
    }
};

// Appends the full decomposition of `c`, whose flags are `flags`, with the
// classes of its characters.
void add_decomposed(const Tables& t, Scratch& s, char32_t c, std::uint8_t flags) {
    if ((flags & DECOMPOSES) != 0) {
        std::size_t from = s.chars.size();
        decompose_full(c, s.chars);
        for (std::size_t i = from; i < s.chars.size(); ++i) {
            s.classes.push_back(class_of(s.chars[i]));
        }
        s.decomposed = true;
        return;
    }
    s.chars.push_back(c);
    s.classes.push_back((flags & COMBINING) != 0 ? t.classes(c) : 0);
}

// Stable sort of every run of non-zero classes; runs are short, so an
// insertion sort. Returns whether anything moved.
bool reorder(std::u32string& chars, std::vector<std::uint8_t>& classes) {
    bool moved = false;
    std::size_t n = chars.size();
    for (std::size_t i = 1; i < n; ++i) {
        std::uint8_t cc = classes[i];
        if (cc == 0 || classes[i - 1] <= cc) {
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
        moved = true;
    }
    return moved;
}

// In place: the output never outgrows what has been read, so it is written
// over the front of the list. Returns whether anything composed.
template <class Compose>
bool compose(const TwoStage& behaviour, std::u32string& chars, std::vector<std::uint8_t>& classes,
             const Compose& compose_pair) {
    std::size_t kept = 0;
    std::size_t starter = 0;
    bool have_starter = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        std::uint8_t cc = classes[i];
        if (have_starter && c >= FIRST_COMBINING && (behaviour(c) & COMPOSES_BACKWARD) != 0) {
            bool adjacent = kept - 1 == starter;
            std::uint8_t last = classes[kept - 1];
            bool blocked = !adjacent && (last == 0 || last >= cc);
            if (!blocked) {
                if (auto composite = compose_pair(chars[starter], c)) {
                    chars[starter] = *composite;
                    continue;
                }
            }
        }
        chars[kept] = c;
        classes[kept] = cc;
        if (cc == 0) {
            starter = kept;
            have_starter = true;
        }
        ++kept;
    }
    bool composed = kept != chars.size();
    chars.resize(kept);
    classes.resize(kept);
    return composed;
}

void append_all_utf8(const std::u32string& chars, std::string& out) {
    for (char32_t c : chars) {
        utf::append_utf8(out, c);
    }
}

// The segment starting at `begin` runs to the next boundary character;
// returns where it ends. A segment the algorithm leaves as it is (marks
// already in order that compose with nothing) is copied.
std::size_t normalize_segment(const Tables& t, std::string_view text, std::size_t begin, Scratch& s, std::string& out) {
    s.clear();
    std::size_t pos = begin;
    char32_t first = utf::next_utf8(text, pos);
    bool replaced = first == utf::REPLACEMENT;  // maybe ill-formed input, which is never copied
    add_decomposed(t, s, first, t.flags_of(first));
    while (pos < text.size()) {
        std::size_t start = pos;
        char32_t c = utf::next_utf8(text, pos);
        std::uint8_t flags = t.flags_of(c);
        if ((flags & BOUNDARY) != 0) {
            pos = start;
            break;
        }
        add_decomposed(t, s, c, flags);
    }
    bool moved = reorder(s.chars, s.classes);
    bool composed = compose(t.behaviour, s.chars, s.classes, t.compositions);
    if (replaced || s.decomposed || moved || composed) {
        append_all_utf8(s.chars, out);
    } else {
        out.append(text.substr(begin, pos - begin));
    }
    return pos;
}

// The commonest segment that changes, a letter and one accent in decomposed
// text: a starter that does not decompose and, from `second` to `end`, one
// character `c` that does not either, with a new segment after it. All that
// can happen is that the two compose. Returns false, writing nothing, for
// any other segment.
bool normalize_pair(const Tables& t, std::string_view text, std::size_t segment, std::size_t second, std::size_t end,
                    char32_t c, std::string& out) {
    if (segment == second || c == utf::REPLACEMENT || (t.flags_of(c) & DECOMPOSES) != 0) {
        return false;
    }
    if (std::size_t next = end; next < text.size() && (t.flags_of(utf::next_utf8(text, next)) & BOUNDARY) == 0) {
        return false;
    }
    std::size_t q = segment;
    char32_t starter = utf::next_utf8(text, q);
    if ((t.flags_of(starter) & DECOMPOSES) != 0) {
        return false;
    }
    if (auto composite = t.compositions(starter, c)) {
        utf::append_utf8(out, *composite);
    } else {
        out.append(text.substr(segment, end - segment));
    }
    return true;
}

// Passes ASCII and, when `latin` is set, well-formed two-byte characters
// below U+0300 (leads C2 to CB), eight bytes at a time: Latin text with
// accented letters here and there goes through without a stop per letter.
// Stops before the first eight bytes holding anything else, after their
// leading ASCII; always returns a character start.
std::size_t skip_latin(const char* p, std::size_t pos, std::size_t n, bool latin) {
    constexpr std::uint64_t HIGH = 0x8080808080808080;
    constexpr std::uint64_t LOW = 0x7F7F7F7F7F7F7F7F;
    constexpr std::uint64_t LAST = std::uint64_t{0x80} << 56;
    while (n - pos >= 8) {
        // First byte lowest, as below.
        std::uint64_t word = tavrinel_base::load_le64(reinterpret_cast<const std::uint8_t*>(p + pos));
        std::uint64_t high = word & HIGH;
        if (high == 0) {
            pos += 8;
            continue;
        }
        // Per byte, in its top bit: a lead (11xxxxxx), a continuation, a
        // byte from 0xCC up, a lead below 0xC2 (an overlong form). The sums
        // stay within each byte.
        std::uint64_t lead = (word << 1) & high;
        std::uint64_t continuation = high & ~lead;
        std::uint64_t from_cc = ((word & LOW) + 0x3434343434343434) & high;
        std::uint64_t overlong = ~((word & LOW) + 0x3E3E3E3E3E3E3E3E) & lead;
        // Each lead must be followed by one continuation and each continuation
        // preceded by a lead; a lead in the last byte shifts out and is left
        // for the next step, which starts on it.
        if (!latin || (from_cc | overlong) != 0 || continuation != lead << 8) {
            return pos + static_cast<std::size_t>(std::countr_zero(high)) / 8;
        }
        pos += (lead & LAST) != 0 ? 7 : 8;
    }
    while (pos < n && static_cast<unsigned char>(p[pos]) < 0x80) {
        ++pos;
    }
    return pos;
}

}  // namespace

void decompose_full(char32_t c, std::u32string& out) {
    while (true) {
        auto d =
            c < FIRST_DECOMPOSABLE || (behaviour_table()(c) & DECOMPOSES) == 0 ? std::nullopt : props::decompose(c);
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

// A boundary character starts an independent segment: nothing before it can
// reorder past it or compose with anything from it on. Text is copied up to
// the start of the segment holding a character that may change, that
// segment alone goes through the algorithm, and copying resumes after it; so
// the output is what normalizing the whole text at once gives.
std::string nfc(std::string_view text) {
    const Tables t;
    const char* p = text.data();
    const std::size_t n = text.size();
    std::string out;
    out.reserve(n);
    Scratch scratch;
    std::size_t copied = 0;   // text before this is in `out`
    std::size_t segment = 0;  // start of the last boundary character seen
    std::size_t pos = 0;
    while (pos < n) {
        if (static_cast<unsigned char>(p[pos]) < 0x80) {
            // A lone ASCII byte, the space between words of other scripts,
            // is stepped over without the word-wise search, whose end
            // position waits on a load.
            if (n - pos < 2 || static_cast<unsigned char>(p[pos + 1]) >= 0x80) {
                segment = pos++;
                continue;
            }
            pos = skip_latin(p, pos + 2, n, t.latin_copyable);
            // the last character passed is ASCII or a two-byte one
            segment = (static_cast<unsigned char>(p[pos - 1]) & 0xC0) == 0x80 ? pos - 2 : pos - 1;
            continue;
        }
        if ((static_cast<unsigned char>(p[pos]) & 0xF0) == 0xE0) {
            if (std::size_t end = skip_three_byte_run(p, pos, n, t.bmp); end != pos) {
                segment = end - 3;
                pos = end;
                continue;
            }
        } else if (std::size_t end = skip_two_byte_run(p, pos, n, t.bmp); end != pos) {
            segment = end - 2;
            pos = end;
            continue;
        }
        std::size_t start = pos;
        char32_t c = utf::next_utf8(text, pos);
        // An ill-formed sequence must not be copied (nor, for simplicity, a
        // real U+FFFD, which the algorithm writes back unchanged).
        if (is_copyable(t.bmp, t.behaviour, c)) {
            segment = start;
            continue;
        }
        out.append(p + copied, segment - copied);
        if (!normalize_pair(t, text, segment, start, pos, c, out)) {
            pos = normalize_segment(t, text, segment, scratch, out);
        }
        copied = segment = pos;
    }
    out.append(p + copied, n - copied);
    return out;
}

std::string nfc_plain(std::string_view text) {
    Scratch s;
    s.chars.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        decompose_full(utf::next_utf8(text, pos), s.chars);
    }
    s.classes.reserve(s.chars.size());
    for (char32_t c : s.chars) {
        s.classes.push_back(class_of(c));
    }
    reorder(s.chars, s.classes);
    compose(behaviour_table(), s.chars, s.classes, props::compose);
    std::string out;
    out.reserve(text.size());
    append_all_utf8(s.chars, out);
    return out;
}

}  // namespace tavrinel_unicode::normalize
