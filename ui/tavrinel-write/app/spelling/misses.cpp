/*
 * Turns the speller's byte ranges into what the interface needs: misses with character positions
 * and context for a paragraph, and squiggle positions for the lines of a page. Paragraph checks go
 * through text_misses, which converts bytes to characters with one table per text. Page checks can
 * use a LineMisses memo, which saves checking an unchanged line again as long as the speller's
 * dictionaries stay the same.
 */
#include "tavrinel-write/app/spelling/misses.h"

#include <algorithm>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_write::app::spell {

namespace utf = tavrinel_unicode::utf;

namespace {

// Empty text counts as blank, as the loop does not run.
bool blank(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!tavrinel_unicode::props::is_white_space(utf::next_utf8(text, pos))) return false;
    return true;
}

// Byte offset of every character start, and the text's end.
std::vector<std::size_t> char_starts(std::string_view text) {
    std::vector<std::size_t> out;
    for (std::size_t pos = 0; pos < text.size();) {
        out.push_back(pos);
        utf::next_utf8(text, pos);
    }
    out.push_back(text.size());
    return out;
}

// Binary search over the sorted starts. A byte inside a character rounds up to the next one: with
// 0, 2, 4, 5, byte 4 and byte 3 both give 2.
std::uint32_t char_index(const std::vector<std::size_t>& starts, std::size_t byte) {
    const auto it = std::lower_bound(starts.begin(), starts.end(), byte);
    return static_cast<std::uint32_t>(it - starts.begin());
}

// Cuts out the miss with up to CONTEXT_CHARS characters on either side and puts an ellipsis where
// text was dropped. Start and end are character indices, not bytes.
std::string context_of(std::string_view text, const std::vector<std::size_t>& starts, std::size_t start,
                       std::size_t end) {
    const std::size_t count = starts.size() - 1;
    // The comparison guards the unsigned subtraction, which would wrap near the start of the text.
    const std::size_t from = start > CONTEXT_CHARS ? start - CONTEXT_CHARS : 0;
    const std::size_t to = std::min(end + CONTEXT_CHARS, count);
    std::string out;
    if (start > CONTEXT_CHARS) out += "…";
    const std::string_view part = text.substr(starts[from], starts[to] - starts[from]);
    for (std::size_t pos = 0; pos < part.size();) {
        const std::size_t at = pos;
        const char32_t c = utf::next_utf8(part, pos);
        // Tabs, line separators and object placeholders become spaces, so the context stays on one
        // line.
        if (c == U'\t' || c == 0x2028 || c == 0xFFFC)
            out += ' ';
        else
            out.append(part.substr(at, pos - at));
    }
    if (end + CONTEXT_CHARS < count) out += "…";
    return out;
}

}  // namespace

std::vector<Miss> text_misses(const Speller& speller, std::string_view text, std::string_view lang,
                              std::uint32_t paragraph) {
    std::vector<Miss> out;
    if (text.empty() || blank(text)) return out;
    const auto ranges = speller.misses(text, lang);
    if (ranges.empty()) return out;
    // Built only once there is a miss, so text without one skips the second decoding.
    const auto starts = char_starts(text);
    for (const auto& [b0, b1] : ranges) {
        const std::uint32_t s = char_index(starts, b0), e = char_index(starts, b1);
        std::string word(text.substr(b0, b1 - b0));
        // Needs the word, so it must run before the word is moved into the Miss.
        std::string dictionary = speller.checked_in(word, lang);
        out.push_back(Miss{std::move(word), std::string(lang), context_of(text, starts, s, e), paragraph, s, e,
                           std::move(dictionary)});
    }
    return out;
}

std::vector<Miss> para_misses(const Speller& speller, const kernel::KernelDoc& doc, std::uint32_t paragraph) {
    const std::string text = doc.para_text(paragraph);
    if (text.empty() || blank(text)) return {};
    return text_misses(speller, text, doc.para_lang(paragraph), paragraph);
}

// Returns the remembered ranges for a line, checking it on first sight. The reference points into
// kept_, so it must not be held across a later call, which may clear the map.
const std::vector<tavrinel_spell::WordRange>& LineMisses::of(const Speller& speller, const std::string& text,
                                                             const std::string& lang) {
    // The dictionaries are compared too: a test may swap them without a new generation.
    if (speller.generation != generation_ || speller.dicts != dicts_ || kept_.size() >= LIMIT) {
        kept_.clear();
        generation_ = speller.generation;
        dicts_ = speller.dicts;
    }
    std::string key = lang;
    // The zero byte keeps language and text apart; without it "a" + "bc" and "ab" + "c" would
    // share a key.
    key += '\0';
    key += text;
    const auto it = kept_.find(key);
    if (it != kept_.end()) return it->second;
    return kept_.emplace(std::move(key), speller.misses(text, lang)).first->second;
}

std::vector<Squiggle> page_squiggles(const Speller& speller, const kernel::KernelDoc& doc, std::uint32_t page,
                                     LineMisses* memo) {
    std::vector<Squiggle> out;
    std::vector<tavrinel_spell::WordRange> fresh;
    for (const auto& line : doc.page_lines(page)) {
        if (!memo) fresh = speller.misses(line.text, line.lang);
        for (const auto& [b0, b1] : memo ? memo->of(speller, line.text, line.lang) : fresh) {
            const auto span =
                doc.line_span(page, line.line, static_cast<std::uint32_t>(b0), static_cast<std::uint32_t>(b1));
            // A range for which the document gives no span on this page gets no squiggle.
            if (!span) continue;
            out.push_back(Squiggle{line.text.substr(b0, b1 - b0), line.lang,
                                   static_cast<float>(static_cast<double>(span->first) / 12700.0),
                                   static_cast<float>(static_cast<double>(span->second) / 12700.0),
                                   line.y + line.height, line.height});
        }
    }
    return out;
}

tavrinel_ui::ui::Id id(std::string_view key) {
    return tavrinel_ui::ui::Id::of("spell").with(key);
}

std::string lang_name(std::string_view tag) {
    const std::string_view part = language_part(tag);
    if (part.empty()) return "Язык не задан";
    if (part == "ru") return "Русский";
    if (part == "en") return "English";
    if (part == "uk") return "Українська";
    if (part == "de") return "Deutsch";
    if (part == "fr") return "Français";
    std::string out(part);
    // Other languages show their code with ASCII letters raised, so "es" becomes "ES".
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace tavrinel_write::app::spell
