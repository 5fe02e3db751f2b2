#include "tavrinel-unicode/casing.h"

#include "tavrinel-unicode/casing_tables.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_unicode::casing {
namespace tables = casing_tables;

namespace {

template <std::size_t R, std::size_t S>
void append_mapped(std::u32string& out, char32_t c, const CaseRun (&runs)[R], const CaseSpecial (&special)[S]) {
    const CaseSpecial* sp = find_key(special, S, c, [](const CaseSpecial& r) { return r.key; });
    if (sp != nullptr) {
        out.append(sp->mapped, sp->length);
        return;
    }
    const CaseRun* run = find_range(runs, R, c);
    if (run != nullptr && (c - run->first) % run->stride == 0) {
        out.push_back(static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta));
        return;
    }
    out.push_back(c);
}

template <typename Map>
std::string map_utf8(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    std::u32string mapped;
    std::size_t pos = 0;
    while (pos < text.size()) {
        mapped.clear();
        map(mapped, utf::next_utf8(text, pos));
        for (char32_t c : mapped) {
            utf::append_utf8(out, c);
        }
    }
    return out;
}

void append_utf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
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
    return map_utf8(text, append_upper);
}

std::string to_lower_utf8(std::string_view text) {
    return map_utf8(text, append_lower);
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
