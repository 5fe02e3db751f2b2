/*
 * Maps text to upper or lower case one scalar at a time, searching first a table of special
 * expansions and then a table of runs that share an offset. For UTF-8, a direct lookup for scalars
 * below U+0800 stands in front of these searches; it is filled by running the same searches once
 * per scalar, so both ways agree. The UTF-16 direction decodes surrogate pairs itself and searches
 * for each decoded scalar.
 */
#include "tavrinel-unicode/casing.h"

#include "tavrinel-unicode/casing_tables.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_unicode::casing {
namespace tables = casing_tables;

namespace {

// The special table is asked first because its entries override the runs; a scalar found in
// neither is appended unchanged. The result is added to `out`, so callers clear their buffer
// between scalars.
template <std::size_t R, std::size_t S>
void append_mapped(std::u32string& out, char32_t c, const CaseRun (&runs)[R], const CaseSpecial (&special)[S]) {
    const CaseSpecial* sp = find_key(special, S, c, [](const CaseSpecial& r) { return r.key; });
    if (sp != nullptr) {
        out.append(sp->mapped, sp->length);
        return;
    }
    const CaseRun* run = find_range(runs, R, c);
    // With stride 2 only every second scalar of the run is mapped: from first 0x101, 0x103 takes
    // the delta and 0x102 falls through unchanged.
    if (run != nullptr && (c - run->first) % run->stride == 0) {
        out.push_back(static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta));
        return;
    }
    out.push_back(c);
}

// Scalars below U+0800 (one or two UTF-8 bytes: Latin, Greek, Cyrillic)
// mapped once: texts of those scripts then skip the tables' searches. A
// mapping to several scalars is marked NONE and takes the general way.
constexpr char32_t SHORT_END = 0x800;
constexpr char32_t NONE = 0xFFFFFFFF;

struct ShortMap {
    char32_t to[SHORT_END];
};

template <typename Map>
ShortMap short_map(Map map) {
    ShortMap m{};
    std::u32string mapped;
    for (char32_t c = 0; c < SHORT_END; ++c) {
        mapped.clear();
        map(mapped, c);
        m.to[c] = mapped.size() == 1 ? mapped[0] : NONE;
    }
    return m;
}

template <typename Map>
std::string map_utf8(std::string_view text, Map map, const ShortMap& quick) {
    std::string out;
    out.reserve(text.size());
    std::u32string mapped;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[pos]);
        char32_t c = NONE;
        std::size_t next = pos;
        if (b0 < 0x80) {
            c = b0, next = pos + 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF && pos + 1 < text.size()) {
            if (const auto b1 = static_cast<unsigned char>(text[pos + 1]); (b1 & 0xC0) == 0x80)
                c = (char32_t{b0} & 0x1F) << 6 | (b1 & 0x3F), next = pos + 2;
        }
        // Both branches above give c at most 0x7FF, so it is a valid index. For the bytes C3 9F, c
        // is 3 << 6 | 0x1F = 0xDF, whose upper case is two letters, so the entry is NONE and SS is
        // written below.
        if (c != NONE && quick.to[c] != NONE) {
            const char32_t to = quick.to[c];
            if (to < 0x80) {
                out.push_back(static_cast<char>(to));
            } else if (to < SHORT_END) {
                out.push_back(static_cast<char>(0xC0 | (to >> 6)));
                out.push_back(static_cast<char>(0x80 | (to & 0x3F)));
            } else {
                utf::append_utf8(out, to);
            }
            pos = next;
            continue;
        }
        mapped.clear();
        // `pos` still stands at the character's first byte here, and next_utf8 moves it on.
        map(mapped, utf::next_utf8(text, pos));
        for (char32_t m : mapped) {
            utf::append_utf8(out, m);
        }
    }
    return out;
}

void append_utf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // U+1F600 leaves 0xF600: the upper ten bits 0x3D give D83D, the lower ten 0x200 give DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
}

}  // namespace

void append_upper(std::u32string& out, char32_t c) {
    append_mapped(out, c, tables::UPPER_RUNS, tables::UPPER_SPECIAL);
}

void append_lower(std::u32string& out, char32_t c) {
    append_mapped(out, c, tables::LOWER_RUNS, tables::LOWER_SPECIAL);
}

std::string to_upper_utf8(std::string_view text) {
    // Filled on the first call and only read afterwards.
    static const ShortMap quick = short_map(append_upper);
    return map_utf8(text, append_upper, quick);
}

std::string to_lower_utf8(std::string_view text) {
    static const ShortMap quick = short_map(append_lower);
    return map_utf8(text, append_lower, quick);
}

std::u16string to_upper_utf16(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::u32string mapped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        bool high = u >= 0xD800 && u <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate without its partner is copied here, since it is no scalar to look up.
            out.push_back(static_cast<char16_t>(u));
            continue;
        }
        mapped.clear();
        append_upper(mapped, u);
        for (char32_t c : mapped) {
            append_utf16(out, c);
        }
    }
    return out;
}

}  // namespace tavrinel_unicode::casing
