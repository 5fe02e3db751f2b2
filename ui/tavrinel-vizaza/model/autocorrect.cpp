/*
 * Tidies typed text and recognizes typed addresses. The replacement table runs over the whole text
 * first; the result is then cut into runs of letters, each checked for a wrongly capitalized
 * second letter, while everything between the runs is copied byte for byte. Link detection is
 * independent of this and returns either a target or nothing. No state is kept between calls.
 */
#include "tavrinel-vizaza/model/autocorrect.h"

#include <algorithm>
#include <array>
#include <utility>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_vizaza::autocorrect {

namespace {

namespace props = tavrinel_unicode::props;
namespace utf = tavrinel_unicode::utf;

// In this order: a later row sees what the earlier ones made ("<==>" is
// "<⇒" because "<=>" no longer matches once "==>" has gone).
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> REPLACEMENTS = {{
    {"(c)", "©"},
    {"(C)", "©"},
    {"(r)", "®"},
    {"(R)", "®"},
    {"(tm)", "™"},
    {"(TM)", "™"},
    {"(e)", "€"},
    {"...", "…"},
    {"<=>", "⇔"},
    {"-->", "→"},
    {"<--", "←"},
    {"==>", "⇒"},
    {"<==", "⇐"},
}};

// Words that are meant with two capitals.
constexpr std::array<std::string_view, 4> EXEMPT = {"IOs", "PCs", "IDs", "Quobrix"};

bool is_letter(char32_t c) {
    // Setting bit 0x20 folds capitals onto small letters, so one range test covers both.
    if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    // U+00AA is the first letter beyond ASCII; anything lower needs no table lookup.
    return c >= 0xAA && props::is_alphabetic(c);
}

bool is_upper(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    return props::is_uppercase(c);
}

bool is_lower(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z';
    return props::general_category(c) == props::GeneralCategory::Ll;
}

std::string replaced_all(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement is not scanned again: four
    // dots become "…" and one dot. `from` must not be empty, or the loop would match without end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void append_word(std::string& out, std::string_view word) {
    std::u32string letters;
    for (std::size_t pos = 0; pos < word.size();) letters.push_back(utf::next_utf8(word, pos));
    bool lower_later = false;
    // Starts at the third letter. Without a small letter there the word is taken as all capitals:
    // "USA" stays, "HEllo" becomes "Hello".
    for (std::size_t i = 2; i < letters.size(); ++i) lower_later = lower_later || is_lower(letters[i]);
    // Compared exactly and as a whole word, so another casing of an exempt word is not exempt.
    const bool exempt = std::ranges::find(EXEMPT, word) != EXEMPT.end();
    if (exempt || letters.size() < 3 || !lower_later || !is_upper(letters[0]) || !is_upper(letters[1])) {
        out += word;
        return;
    }
    std::u32string fixed;
    fixed.push_back(letters[0]);
    tavrinel_unicode::casing::append_lower(fixed, letters[1]);
    // Everything from the third letter on is kept as typed.
    fixed.append(letters, 2);
    for (const char32_t c : fixed) utf::append_utf8(out, c);
}

}  // namespace

std::string autocorrect(std::string_view text) {
    if (text.empty() || text.front() == '=' || text.front() == '+' || text.front() == '\'') return std::string(text);
    std::string replaced(text);
    // Runs before the split into words, so the letters of "(TM)" are already gone when words are
    // looked for.
    for (const auto& [from, to] : REPLACEMENTS) replaced = replaced_all(std::move(replaced), from, to);
    std::string out;
    out.reserve(replaced.size());
    // npos means that no word is open.
    std::size_t word_start = std::string::npos;
    for (std::size_t pos = 0; pos < replaced.size();) {
        const std::size_t at = pos;
        const char32_t c = utf::next_utf8(replaced, pos);
        if (is_letter(c)) {
            if (word_start == std::string::npos) word_start = at;
            continue;
        }
        if (word_start != std::string::npos) {
            // The finished word goes out before the character that ended it, which keeps the text
            // in order. Digits end words too: "x2HEllo" gives "x2Hello".
            append_word(out, std::string_view(replaced).substr(word_start, at - word_start));
            word_start = std::string::npos;
        }
        out.append(replaced, at, pos - at);
    }
    // A word that reaches the end of the text has no following character to flush it.
    if (word_start != std::string::npos) append_word(out, std::string_view(replaced).substr(word_start));
    return out;
}

std::optional<std::string> auto_link(std::string_view typed) {
    const std::string_view text = props::trim_white_space(typed);
    if (text.empty()) return std::nullopt;
    // White space left after trimming means more than an address was typed.
    for (std::size_t pos = 0; pos < text.size();)
        if (props::is_white_space(utf::next_utf8(text, pos))) return std::nullopt;
    if (text.front() == '\'' || text.front() == '=') return std::nullopt;
    // Used only for matching; the targets returned keep the case as typed.
    const std::string lower = tavrinel_unicode::casing::to_lower_utf8(text);
    // Each limit asks for at least three bytes after the scheme: 8 + 3 for https, 7 + 3 for http,
    // 6 + 3 for ftp.
    if ((lower.starts_with("https://") && lower.size() > 10) || (lower.starts_with("http://") && lower.size() > 9) ||
        (lower.starts_with("ftp://") && lower.size() > 8))
        return std::string(text);
    if (lower.starts_with("www.") && lower.find('.', 4) != std::string::npos) return "http://" + std::string(text);
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    const std::string_view domain = text.substr(at + 1);
    // A mail address has one "@" and a domain with a dot that is neither its first nor its last
    // character.
    if (domain.find('@') != std::string_view::npos || domain.find('.') == std::string_view::npos ||
        domain.starts_with('.') || text.ends_with('.'))
        return std::nullopt;
    return "mailto:" + std::string(text);
}

}  // namespace tavrinel_vizaza::autocorrect
