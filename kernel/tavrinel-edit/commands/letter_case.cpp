/*
 * Changes the letter case of the selected text while each run keeps its own format. set_case calls
 * recase for each selected span; recase joins the text runs into one string, converts it with
 * change_case and deals the characters back to the runs. That works only because change_case gives
 * exactly one character for each one it takes. The finished replacements wait in a queue and are
 * applied together in one step, so a command that changes nothing makes no step.
 */
#include "tavrinel-edit/commands/letter_case.h"

#include <array>
#include <utility>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_edit::editor {

namespace letter_case {

namespace {

namespace props = tavrinel_unicode::props;
namespace casing = tavrinel_unicode::casing;

// Other_Uppercase: the letter-like symbols that count as upper case beside
// the Lu letters (Roman numerals, circled and squared Latin capitals).
constexpr std::array<std::pair<char32_t, char32_t>, 5> OTHER_UPPERCASE{
    {{0x2160, 0x216F}, {0x24B6, 0x24CF}, {0x1F130, 0x1F149}, {0x1F150, 0x1F169}, {0x1F170, 0x1F189}}};

char32_t single(char32_t c, bool upper) {
    std::u32string out;
    if (upper)
        casing::append_upper(out, c);
    else
        casing::append_lower(out, c);
    // Only a mapping to exactly one character is accepted; otherwise the input character is
    // returned.
    return out.size() == 1 ? out[0] : c;
}

bool starts_word_after(char32_t c) {
    return props::is_white_space(c) || c == U'"' || c == U'(' || c == U'-' || c == U'/' || c == U'«' || c == U'—';
}

bool ends_sentence(char32_t c) {
    return c == U'.' || c == U'!' || c == U'?' || c == U'…';
}

}  // namespace

bool is_uppercase(char32_t c) {
    // Most capitals are settled by their category; the range table is searched just for the rest.
    if (props::general_category(c) == props::GeneralCategory::Lu) return true;
    for (auto [lo, hi] : OTHER_UPPERCASE)
        if (c >= lo && c <= hi) return true;
    return false;
}

std::u32string change_case(std::u32string_view text, CaseKind kind, bool sentence_start) {
    std::u32string out;
    out.reserve(text.size());
    // Word and sentence state are kept apart: a full stop starts a sentence but not a word, so
    // title case turns "a.b" into "A.b". The parameter sentence_start is reused as the running
    // state.
    bool word_start = true;
    for (char32_t c : text) {
        // A kind outside the enum leaves the character unchanged.
        char32_t mapped = c;
        switch (kind) {
            case CaseKind::SentenceCase:
                // Only a letter is raised here. Digits and signs go through the lower-case
                // mapping, and a digit also uses up the sentence start further down.
                mapped = single(c, sentence_start && props::is_alphabetic(c));
                break;
            case CaseKind::LowerCase:
                mapped = single(c, false);
                break;
            case CaseKind::UpperCase:
                mapped = single(c, true);
                break;
            case CaseKind::TitleCase:
                mapped = single(c, word_start);
                break;
            case CaseKind::ToggleCase:
                mapped = single(c, !is_uppercase(c));
                break;
        }
        out.push_back(mapped);
        if (props::is_alphabetic(c) || props::is_numeric(c))
            word_start = sentence_start = false;
        else if (starts_word_after(c))
            word_start = true;
        else if (ends_sentence(c))
            sentence_start = true;
    }
    return out;
}

}  // namespace letter_case

namespace {

using I = tm::Inline;
using history::Selection;
using history::StepKind;
namespace utf = tavrinel_unicode::utf;

std::u32string decode(std::string_view s) {
    std::u32string out;
    // next_utf8 moves `pos` forward itself, which is why the loop has no step of its own.
    for (std::size_t pos = 0; pos < s.size();) out.push_back(utf::next_utf8(s, pos));
    return out;
}

// Whether units before `start` of the paragraph, past white space, end a
// sentence or reach the paragraph's start.
bool begins_sentence(const std::vector<char32_t>& chars, std::uint64_t start) {
    while (start > 0 && tavrinel_unicode::props::is_white_space(chars[start - 1])) --start;
    // For "Hi.  you" and start 5 the two spaces are skipped and the full stop at 2 is found, so
    // the word begins a sentence.
    if (start == 0) return true;
    char32_t c = chars[start - 1];
    return c == U'.' || c == U'!' || c == U'?' || c == U'…';
}

// A replacement worked out in advance: `start` and `len` give the units to take out, `inlines`
// what goes in.
struct Recased {
    path::ParaPath para;
    std::uint64_t start = 0;
    std::uint64_t len = 0;
    std::vector<tm::Inline> inlines;
};

// The range [from, to) of the paragraph in the new case, or none when no
// character changes.
Result<std::optional<Recased>> recase(const tm::Document& doc, const SelectedPara& span, letter_case::CaseKind kind) {
    TAVRINEL_LET(para, path::paragraph(doc, span.para));
    // Looks at the whole paragraph, since the text that decides this lies before the selected
    // piece.
    const bool sentence = begins_sentence(units::unit_chars(*para), span.from);
    auto copy = para->inlines;
    TAVRINEL_LET(piece, units::take(copy, span.from, span.to - span.from));
    // Joining the runs lets a word split between two formats be seen whole: "he" and "llo" become
    // "He" and "llo" in title case.
    std::u32string text;
    for (const auto& item : piece)
        if (const auto* t = item.as<I::Text>()) text += decode(t->text);
    auto changed = letter_case::change_case(text, kind, sentence);
    if (changed == text) return std::nullopt;
    // Each run takes back as many characters as it gave, keeping its format.
    std::size_t next = 0;
    for (auto& item : piece) {
        auto* t = item.as<I::Text>();
        if (!t) continue;
        // Counted in characters, not bytes, because a converted character may take a different
        // number of UTF-8 bytes. It must come before the clear, and `next` runs on from one run to
        // the following one.
        std::size_t n = decode(t->text).size();
        t->text.clear();
        for (std::size_t k = 0; k < n; ++k) utf::append_utf8(t->text, changed[next++]);
    }
    return Recased{span.para, span.from, span.to - span.from, std::move(piece)};
}

}  // namespace

Result<bool> Editor::set_case(letter_case::CaseKind kind) {
    // Without a selection the command works on the word at the caret. The selection saved below is
    // therefore the one made here.
    if (selection.is_collapsed()) TAVRINEL_TRY(select_word_at(selection.focus));
    std::vector<Recased> queue;
    for (const auto& span : selected_paragraphs()) {
        if (span.from >= span.to) continue;
        TAVRINEL_LET(one, recase(doc, span, kind));
        if (one) queue.push_back(std::move(*one));
    }
    if (queue.empty()) return false;
    last_typed = NOTHING_TYPED;
    const Selection keep = selection;
    return run(StepKind::CharFormat, false, [&](Tx& tx) -> Result<Selection> {
        // Replacements have the length of what they replace, so offsets computed before the step
        // still hold for later entries.
        for (auto& r : queue) TAVRINEL_TRY(tx.replace(r.para, r.start, r.len, std::move(r.inlines)));
        return keep;
    });
}

}  // namespace tavrinel_edit::editor
