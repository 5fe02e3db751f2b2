// Replacing in cells: the new input of one cell, replacing every match of
// the search scope as one step, and replacing the match at the active cell.
#include <algorithm>
#include <cstdint>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace {

// Decodes UTF-8 into one entry per code point, so that matching and indexing go by character and
// not by byte. next_utf8 moves pos forward, which is what ends the loop.
std::u32string characters(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) out.push_back(tavrinel_unicode::utf::next_utf8(text, pos));
    return out;
}

// The form used for comparing only, never for output. Lower-casing may append more than one code
// point for a single one, so the result can be longer than the input.
std::u32string compared(const std::u32string& chars, bool match_case) {
    if (match_case) return chars;
    std::u32string out;
    out.reserve(chars.size());
    for (char32_t c : chars) tavrinel_unicode::casing::append_lower(out, c);
    return out;
}

}  // namespace

// Works on what was typed into the cell, not on the text it shows. No value means the cell is to
// be left alone, which differs from an empty string, a valid new input.
std::optional<std::string> App::replaced_input(SheetCell cell, std::string_view find, std::string_view replacement,
                                               FindFlags flags) const {
    const std::string input = book.input(cell.sheet, cell.row, cell.col);
    if (!input.empty() && input.front() == '=' && !flags.in_formulas) return std::nullopt;
    if (find.empty()) return std::nullopt;
    const std::u32string own = characters(input);
    const std::u32string text = compared(own, flags.match_case);
    const std::u32string wanted = compared(characters(find), flags.match_case);
    // Lower-casing that changes the count would put the matches out of step
    // with the characters they replace.
    if (text.size() != own.size()) return std::nullopt;
    if (flags.whole_cell) {
        if (text == wanted) return std::string(replacement);
        return std::nullopt;
    }
    // An empty pattern would match at every position without moving i, and the loop below would
    // not end.
    if (wanted.empty() || wanted.size() > text.size()) return std::nullopt;
    std::string out;
    bool any = false;
    // Matches are found in the folded text, but unmatched characters are copied from the original
    // and keep their case. They do not overlap: "Xaaa" with "aa" replaced by "b" gives "Xba".
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, wanted.size(), wanted) == 0) {
            out += replacement;
            i += wanted.size();
            any = true;
        } else {
            tavrinel_unicode::utf::append_utf8(out, own[i]);
            ++i;
        }
    }
    if (!any) return std::nullopt;
    return out;
}

// Returns the number of cells changed, not of occurrences. The edits are all gathered before any
// is applied, and nothing is applied when there are none.
book::Result<std::uint32_t> App::replace_all(std::string_view find, std::string_view replacement, FindFlags flags) {
    const std::string f = trimmed(find);
    if (f.empty()) return 0u;
    std::vector<Edit> edits;
    // Every match: the find bar's cap of 2000 a sheet is for its counts, and
    // a replace-all that stopped there would leave the rest unreplaced.
    for (const SheetCell& m : find_scope(f, flags, SIZE_MAX))
        if (auto input = replaced_input(m, f, replacement, flags))
            edits.push_back(Edit{.input = std::move(*input), .sheet = m.sheet, .row = m.row, .col = m.col});
    if (edits.empty()) return 0u;
    // Taken before the move below gives the edits away.
    const auto count = static_cast<std::uint32_t>(edits.size());
    const OwnStepName named(*this, step_names::REPLACE);
    if (auto e = apply(std::move(edits))) return std::unexpected(*e);
    return count;
}

// Replaces only when the active cell is itself a match, then steps forward either way and returns
// that step's count. A failed edit returns early, so the active cell does not move on.
book::Result<std::uint32_t> App::replace_current(std::string_view find, std::string_view replacement, FindFlags flags) {
    const std::string f = trimmed(find);
    const Cell at = active_cell();
    if (!f.empty()) {
        const auto matches = find_all_on(active_sheet, f, flags);
        if (std::find(matches.begin(), matches.end(), std::pair{at.row, at.col}) != matches.end())
            if (auto input = replaced_input({active_sheet, at.row, at.col}, f, replacement, flags))
                if (const OwnStepName named(*this, step_names::REPLACE);
                    auto e =
                        apply({Edit{.input = std::move(*input), .sheet = active_sheet, .row = at.row, .col = at.col}}))
                    return std::unexpected(*e);
    }
    return find_step(f, flags, true);
}

void App::replace_all_noticed(std::string_view find, std::string_view replacement, FindFlags flags) {
    auto n = replace_all(find, replacement, flags);
    if (!n)
        say(n.error(), true);
    else if (*n > 0)
        say("Заменено ячеек: " + std::to_string(*n), false);
    else
        say("«" + std::string(find) + "» для замены не найдено", true);
}

}  // namespace tavrinel_vizaza::app
