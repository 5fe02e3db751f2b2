// Pasting a text, the window's own copy of it or a valid cut, and the
// clipboard panel's entries.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

// The pending step name is lent for the length of the paste: a name set by the caller is used as
// it is, PASTING_NAME stands in when there is none, and each return after that goes through
// `restore`, so a refused paste leaves no name behind for the next step.
std::optional<std::string> App::paste_text(std::string_view text) {
    const std::optional<std::string> kept_name = pending_step_name;
    if (!pending_step_name) pending_step_name = std::string(PASTING_NAME);
    const auto restore = [&](std::optional<std::string> outcome) {
        pending_step_name = kept_name;
        return outcome;
    };
    // A match means the clipboard still holds what this window copied, so the clip's inputs,
    // formats and styles are pasted. Without one the text is parsed as plain cells.
    const SharedClip own = matching_clip(text);
    if (own && cut_valid()) return restore(paste_cut(cut_pending->range, cut_pending->sheet));
    const grid::Range target = selection();
    auto pasted = prepare_paste(text, own.get(), active_sheet, target, nullptr);
    if (!pasted) return restore(pasted.error());
    anchor = {pasted->range.first_row, pasted->range.first_col};
    cursor = {pasted->range.last_row, pasted->range.last_col};
    extra_areas.clear();
    // Read now because the edits are moved out of `pasted` on the next line, while the message is
    // due only once they have been applied.
    const std::uint64_t left_out = pasted->left_out;
    if (auto error = apply(std::move(pasted->edits))) return restore(error);
    // Set after `apply`, so that the mark carries the revision as it stands once the paste is in.
    // Foreign text clears the mark, since there is no clip behind it.
    if (own)
        paste_mark = PasteMark{selection(), active_sheet, edit_revision};
    else
        paste_mark.reset();
    if (left_out > 0)
        say(std::string(LEFT_OUT_TEXT) + std::to_string(left_out) + std::string(LEFT_OUT_TEXT_EN) +
                std::to_string(left_out),
            false);
    return restore(std::nullopt);
}

book::Result<std::string> App::paste_clip(std::size_t index) {
    if (index >= clips.size()) return std::unexpected(std::string(NO_CLIP_TEXT));
    commit_edit(0, 0);
    // Making the entry the current clip is what lets `matching_clip` recognise its text in
    // `paste_text`; otherwise the entry would paste as plain text.
    clip = clips[index];
    const std::string text = clip->text;
    if (auto error = paste_text(text)) return std::unexpected(*error);
    return text;
}

std::optional<std::string> App::clip_source(std::size_t index) const {
    if (index >= clips.size()) return std::nullopt;
    const Clip& c = *clips[index];
    const std::uint64_t rows = c.texts.size();
    const std::uint64_t cols = c.texts.empty() ? 1 : c.texts.width();
    grid::Range r{c.row, c.col, c.row, c.col};
    if (rows > 0 && cols > 0) {
        // The sum is done in 64 bits and then held to the sheet: a clip of 3 rows copied at row 4
        // ends at 4 + 3 - 1 = 6.
        r.last_row = static_cast<std::uint32_t>(std::min<std::uint64_t>(c.row + rows - 1, LAST_ROW));
        r.last_col = static_cast<std::uint32_t>(std::min<std::uint64_t>(c.col + cols - 1, LAST_COL));
    }
    const std::string sheet = c.sheet < book.sheet_count() ? book.sheet_name(c.sheet) : std::string("?");
    return sheet + "!" + r.a1();
}

book::Result<std::size_t> App::paste_all_clips() {
    commit_edit(0, 0);
    Cell at = active_cell();
    // New copies go to the front of `clips`, so counting down pastes the oldest entry first and
    // the newest lowest.
    for (std::size_t i = clips.size(); i-- > 0;) {
        anchor = cursor = at;
        extra_areas.clear();
        const std::uint32_t next_row = row_below_clip(*clips[i], at.row);
        if (auto pasted = paste_clip(i); !pasted) return std::unexpected(pasted.error());
        at.row = next_row;
    }
    return clips.size();
}

}  // namespace tavrinel_vizaza::app
