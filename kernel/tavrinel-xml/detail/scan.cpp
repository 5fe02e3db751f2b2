/*
 * Turns stored bytes into UTF-8 text and tests or cleans that text for characters XML refuses. The
 * leading bytes choose the encoding, and the input is copied into the caller's storage only when
 * the text has to change. A caller that keeps carriage returns in its text builds a LineEnds over
 * it once, then uses that to normalise pieces and offsets later. The character checks share one
 * rule for suspect bytes and expect UTF-8 that is already well-formed. Text reaches the tree
 * through push_text, which joins neighbouring runs.
 */
#include "tavrinel-xml/detail/scan.h"

#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/element.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrinel_xml {

namespace utf = tavrinel_unicode::utf;
namespace props = tavrinel_unicode::props;

namespace {

bool starts_with_bytes(std::string_view s, std::string_view prefix) {
    return s.starts_with(prefix);
}

enum class Form { Utf8, Utf8Bom, Utf16Le, Utf16Be };

// Goes by the byte-order mark alone: input without one, even empty or shorter than a mark, counts
// as plain UTF-8.
Form form_of(std::string_view bytes) {
    if (starts_with_bytes(bytes, "\xEF\xBB\xBF")) return Form::Utf8Bom;
    if (starts_with_bytes(bytes, "\xFF\xFE")) return Form::Utf16Le;
    if (starts_with_bytes(bytes, "\xFE\xFF")) return Form::Utf16Be;
    return Form::Utf8;
}

// Needs `i + 1` inside `bytes`. The bytes 41 04 give 0x0441 when little-endian and 0x4104 when
// big-endian.
char16_t unit_at(std::string_view bytes, std::size_t i, bool little) {
    auto lo = static_cast<unsigned char>(bytes[i + (little ? 0 : 1)]);
    auto hi = static_cast<unsigned char>(bytes[i + (little ? 1 : 0)]);
    return static_cast<char16_t>(lo | (hi << 8));
}

std::u16string utf16_units(std::string_view bytes, bool little) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) units.push_back(unit_at(bytes, i, little));
    return units;
}

// Every ill-formed sequence becomes U+FFFD.
std::string repair_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) utf::append_utf8(out, utf::next_utf8(s, pos));
    return out;
}

// HIGH_BITS keeps one flag bit per byte of a word; multiplying by ONES repeats a byte value, so
// ONES * 0x20 is 0x2020202020202020.
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ull;
constexpr std::uint64_t ONES = 0x0101010101010101ull;

bool has_cr(std::string_view s) {
    return std::memchr(s.data(), '\r', s.size()) != nullptr;
}

// Works in place: `w` never passes `r`, as each step writes one byte for the one or two it reads.
// "a\r\n\rb" becomes "a\n\nb", five bytes down to four.
void normalise_line_ends(std::string& s) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < s.size(); ++r) {
        if (s[r] == '\r') {
            s[w++] = '\n';
            if (r + 1 < s.size() && s[r + 1] == '\n') ++r;
        } else {
            s[w++] = s[r];
        }
    }
    s.resize(w);
}

}  // namespace

// The result points into `bytes` or into `storage`, so both must outlive it and stay unchanged
// while it is in use.
std::string_view decode_view(std::string_view bytes, std::string& storage, bool normalise, bool known_valid) {
    std::string_view text = bytes;
    switch (form_of(bytes)) {
        case Form::Utf8Bom:
            text = bytes.substr(3);
            [[fallthrough]];
        case Form::Utf8:
            if (!known_valid && !tavrinel_unicode::utf::valid_utf8(text)) {
                storage = repair_utf8(text);
                text = storage;
            }
            break;
        case Form::Utf16Le:
        case Form::Utf16Be:
            storage = utf::from_utf16(utf16_units(bytes.substr(2), form_of(bytes) == Form::Utf16Le));
            text = storage;
            break;
    }
    if (!normalise || !has_cr(text)) return text;
    // Text still lying in the input is copied first, because the in-place pass may write only to
    // `storage`; text already there is not assigned onto itself.
    if (text.data() != storage.data()) storage.assign(text);
    normalise_line_ends(storage);
    return storage;
}

LineEnds::LineEnds(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    // An empty view may carry a null pointer, which memchr must not be given even for length zero,
    // hence the test of `p` first.
    while (const void* hit = p == end ? nullptr : std::memchr(p, '\r', static_cast<std::size_t>(end - p))) {
        const char* cr = static_cast<const char*>(hit);
        if (!any_) first_cr_ = static_cast<std::size_t>(cr - text.data());
        last_cr_ = static_cast<std::size_t>(cr - text.data());
        any_ = true;
        // Only a CR before an LF shortens the text; a lone CR is swapped one for one and moves no
        // offset.
        if (cr + 1 < end && cr[1] == '\n') dropped_.push_back(static_cast<std::size_t>(cr - text.data()));
        p = cr + 1;
    }
}

// Subtracts the dropped CRs that lie before `raw`; the binary search relies on `dropped_` being in
// ascending order. In "a\r\nb\r\nc" it holds 1 and 4, so offset 6 ("c") becomes 6 - 2 = 4. A CR at
// `raw` itself is not counted, so offset 1 stays 1.
std::uint64_t LineEnds::normalised_offset(std::size_t raw) const {
    return raw - static_cast<std::size_t>(std::lower_bound(dropped_.begin(), dropped_.end(), raw) - dropped_.begin());
}

// A CR LF pair is recognised only within one piece: split over two calls it yields two line feeds,
// so callers must cut elsewhere.
void LineEnds::append(std::string_view raw, std::string& out) const {
    if (!any_) {
        out.append(raw);
        return;
    }
    out.reserve(out.size() + raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r') {
            out.push_back(raw[i]);
            continue;
        }
        out.push_back('\n');
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
}

std::string decode_source(std::string_view bytes) {
    std::string storage;
    // The view may point into the local `storage`, so an owned copy has to be returned.
    return std::string(decode_view(bytes, storage, true));
}

std::string decode_characters(std::string_view bytes) {
    std::string storage;
    return std::string(decode_view(bytes, storage, false));
}

bool valid_encoding(std::string_view bytes) {
    Form form = form_of(bytes);
    // A UTF-8 mark needs no stripping here, being a well-formed sequence itself.
    if (form != Form::Utf16Le && form != Form::Utf16Be) return tavrinel_unicode::utf::valid_utf8(bytes);
    if (bytes.size() % 2 != 0) return false;
    bool little = form == Form::Utf16Le;
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        char16_t u = unit_at(bytes, i, little);
        // A low surrogate met here has no partner, since a matched pair is consumed whole by the
        // extra step below.
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 2 >= bytes.size()) return false;
            char16_t next = unit_at(bytes, i + 2, little);
            if (next < 0xDC00 || next > 0xDFFF) return false;
            i += 2;
        }
    }
    return true;
}

namespace {

// Whether the byte at `i`, a control character or 0xEF, starts a character
// XML allows.
bool allowed_at(const unsigned char* p, std::size_t n, std::size_t i) {
    unsigned char b = p[i];
    if (b < 0x20) return b == '\t' || b == '\n' || b == '\r';
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF; other characters led by EF pass.
    return !(b == 0xEF && i + 2 < n && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF));
}

bool xml_chars_from(const unsigned char* p, std::size_t n, std::size_t i) {
    for (; i < n; ++i) {
        // Skip words with no byte below 0x20 and no 0xEF.
        while (i + 8 <= n) {
            std::uint64_t w = word_at(reinterpret_cast<const char*>(p) + i);
            // The subtraction raises the high bit of a byte below 0x20, and `~w` clears bytes from
            // 0x80 up. A borrow may also flag a byte above a true match, which is harmless: the
            // flags are only tested for zero and the bytes then judged singly.
            std::uint64_t low = (w - ONES * 0x20) & ~w & HIGH_BITS;
            std::uint64_t ef = w ^ (ONES * 0xEF);
            ef = (ef - ONES) & ~ef & HIGH_BITS;
            if (low | ef) break;
            i += 8;
        }
        // The word loop can end exactly at the end of the text, where `p[i]` must not be read.
        if (i >= n) break;
        unsigned char b = p[i];
        if ((b < 0x20 || b == 0xEF) && !allowed_at(p, n, i)) return false;
    }
    return true;
}

}  // namespace

// The text is valid UTF-8 here (or repaired), so surrogates cannot occur:
// what remains to refuse is C0 controls and U+FFFE/U+FFFF.
bool valid_xml_chars_portable(std::string_view text) {
    return xml_chars_from(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0);
}

std::string replace_forbidden(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::string out;
    out.reserve(n + n / 8);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if ((b >= 0x20 && b != 0xEF) || allowed_at(p, n, i)) continue;
        out.append(text.substr(kept, i - kept));
        out.append("\xEF\xBF\xBD");
        // These characters take three bytes and a control takes one; the loop's own step covers
        // the first.
        if (b == 0xEF) i += 2;
        kept = i + 1;
    }
    // `kept` is at most `n`, because an EF is refused only with both its following bytes present,
    // so substr cannot throw.
    out.append(text.substr(kept));
    return out;
}

bool valid_xml_chars(std::string_view text) {
#if defined(__SSE2__)
    // Sixteen bytes at a time; only the flagged bytes of a block are looked at.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size(), i = 0;
    const __m128i control_max = _mm_set1_epi8(0x1F);
    const __m128i ef = _mm_set1_epi8(static_cast<char>(0xEF));
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // SSE2 orders bytes only as signed, so min(v, 0x1F) == v stands in for the unsigned test v
        // <= 0x1F.
        __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, control_max), v);
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(v, ef))));
        // Each round clears the lowest set bit. The check gets the full length `n`, so a sequence
        // that starts at the end of a block is still read whole.
        for (; mask != 0; mask &= mask - 1)
            if (!allowed_at(p, n, i + static_cast<std::size_t>(__builtin_ctz(mask)))) return false;
    }
    return xml_chars_from(p, n, i);
#else
    return valid_xml_chars_portable(text);
#endif
}

// Keeps two rules for trees built through it: no empty text child, and no two text children side
// by side.
void push_text(Element& element, std::string_view text) {
    if (text.empty()) return;
    if (!element.children.empty())
        if (std::string* last = element.children.back().text()) {
            last->append(text);
            return;
        }
    element.children.emplace_back(std::string(text));
}

void push_text(Element& element, std::string&& text) {
    if (text.empty()) return;
    if (!element.children.empty())
        if (std::string* last = element.children.back().text()) {
            last->append(text);
            return;
        }
    // The buffer is taken over only here; joining to an earlier text child copies the bytes.
    element.children.emplace_back(std::move(text));
}

}  // namespace tavrinel_xml
