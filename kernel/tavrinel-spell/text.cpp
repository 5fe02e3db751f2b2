/*
 * Converts between UTF-8 and UTF-32, cuts text into lines and tokens, and maps case. Nothing here
 * keeps state. The results of lines, tokens and trim are views into the argument, so the text must
 * outlive them, while the conversions and case mappings build new strings. One character may map
 * to several, so code must not assume that a mapped word keeps its length.
 */
#include "tavrinel-spell/text.h"

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_spell::text {

namespace props = tavrinel_unicode::props;
namespace casing = tavrinel_unicode::casing;

std::u32string chars(std::string_view utf8) {
    std::u32string out;
    assign_chars(out, utf8);
    return out;
}

// Overwrites out and reuses its capacity, which spares an allocation when one buffer serves many
// words.
void assign_chars(std::u32string& out, std::string_view utf8) {
    // A character takes at least one byte, so the byte count is always room enough: мир gets six
    // places, fills three and is cut to three.
    out.resize(utf8.size());
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < utf8.size();) out[n++] = tavrinel_unicode::utf::next_utf8(utf8, pos);
    out.resize(n);
}

std::string utf8(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) tavrinel_unicode::utf::append_utf8(out, c);
    return out;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            // A tail without "\n" is taken as it stands, so "a\r" at the very end keeps its "\r".
            out.push_back(text.substr(start));
            break;
        }
        // The test end > start comes first because a text that begins with "\n" has end 0, and
        // text[end - 1] would lie before it.
        std::size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
        out.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::u32string_view> tokens(std::u32string_view line) {
    std::vector<std::u32string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && props::is_white_space(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !props::is_white_space(line[i])) ++i;
        // After trailing white space i equals start, and without this test an empty token would be
        // added.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::u32string_view trim(std::u32string_view s) {
    while (!s.empty() && props::is_white_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && props::is_white_space(s.back())) s.remove_suffix(1);
    return s;
}

namespace {

// Final_Sigma: a cased letter before (case-ignorables skipped) and none after.
bool final_sigma(std::u32string_view s, std::size_t i) {
    std::size_t j = i;
    bool before = false;
    while (j > 0) {
        char32_t c = s[--j];
        if (props::is_case_ignorable(c)) continue;
        before = props::is_cased(c);
        break;
    }
    // A sigma with no cased letter before it is not final, so a lone Σ becomes σ.
    if (!before) return false;
    for (std::size_t k = i + 1; k < s.size(); ++k) {
        if (props::is_case_ignorable(s[k])) continue;
        return !props::is_cased(s[k]);
    }
    // Only case-ignorable characters, or nothing, follow: the last letter of ΛΌΓΟΣ gets here and
    // becomes ς.
    return true;
}

}  // namespace

std::u32string lower(std::u32string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c < 0x80) {
            out += (c >= 'A' && c <= 'Z') ? c + 32 : c;
        } else if (c == U'\u03A3' && final_sigma(s, i)) {
            out += U'\u03C2';
        } else {
            casing::append_lower(out, c);
        }
    }
    return out;
}

std::u32string upper(std::u32string_view s) {
    std::u32string out;
    // Only a first guess: straße has six characters and its upper case STRASSE seven.
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80)
            out += (c >= 'a' && c <= 'z') ? c - 32 : c;
        else
            casing::append_upper(out, c);
    }
    return out;
}

std::u32string title(std::u32string_view s) {
    std::u32string out;
    if (s.empty()) return out;
    out.reserve(s.size());
    // This is the full upper-case mapping, so an initial ß becomes SS.
    casing::append_upper(out, s[0]);
    // The final-sigma rule is not applied here, so the result can differ from lower() in its last
    // letter: ΛΌΓΟΣ gives Λόγοσ.
    for (std::size_t i = 1; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c < 0x80)
            out += (c >= 'A' && c <= 'Z') ? c + 32 : c;
        else
            casing::append_lower(out, c);
    }
    return out;
}

bool has_uppercase(std::u32string_view s) {
    for (char32_t c : s)
        if (props::is_uppercase(c)) return true;
    return false;
}

}  // namespace tavrinel_spell::text
