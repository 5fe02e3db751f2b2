// Backspace and Delete, by grapheme and by word, and deleting the selection.
#include <algorithm>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/commands/range_delete.h"
#include "tavrinel-edit/commands/review.h"
#include "tavrinel-edit/core/bounds.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {

namespace {

using history::Selection;
using history::StepKind;

// A whole word deleted while tracking: marked deleted like a selection, so
// nothing disappears untracked. Backward leaves the caret before the change.
Result<bool> tracked_word(Editor& ed, const path::ParaPath& para, std::uint64_t from, std::uint64_t to, bool backward) {
    // Needs a set author, which both callers test before they call.
    const std::string who = *ed.author;
    auto kind = backward ? StepKind::DeleteBackward : StepKind::DeleteForward;
    return ed.run(kind, false, [&](Tx& tx) -> Result<Selection> {
        std::uint64_t next = review::next_revision_id(tx);
        // The span ends with false, so the paragraph's own mark is left out of the change and just
        // the units from `from` up to `to` are marked.
        TAVRINEL_LET(m, review::mark_span(tx, SelectedPara{para, from, to, false},
                                          ed.new_revision(tm::RevisionKind::Delete, 0), next, who));
        // Going backward, the caret moves to the start of the word if mark_span wrapped something.
        // In the other cases it goes where mark_span left it.
        return Selection::caret(backward && m.wrapped ? para.at(from) : m.pos);
    });
}

}  // namespace

// The first two tests fix the route. A tracked grapheme delete goes to delete_tracked whether or
// not text is selected, and any other call with a selection ignores `word` and deletes the
// selection. Below them the caret is collapsed, and a set author means a delete by word.
Result<bool> Editor::delete_back_impl(bool word) {
    if (!word && author) return delete_tracked(true);
    if (!selection.is_collapsed()) return delete_selection();
    last_typed = NOTHING_TYPED;
    // Drops the format chosen for the next typed text, so typing_props reads it from the document
    // again.
    typing.reset();
    const path::Pos caret = selection.focus;
    if (caret.offset > 0) {
        TAVRINEL_LET(para, path::paragraph(doc, caret.para));
        auto chars = units::unit_chars(*para);
        std::uint64_t from = 0;
        if (word) {
            from = bounds::prev_word(chars, caret.offset);
        } else {
            auto stops = bounds::grapheme_bounds(chars);
            // Finds the first stop at or after the caret, so the one before it lies strictly
            // before the caret. With stops 0, 1, 3 and the caret at 3, `from` is 1 and a letter
            // goes together with its combining accent.
            auto it = std::lower_bound(stops.begin(), stops.end(), caret.offset);
            from = it == stops.begin() ? 0 : *(it - 1);
        }
        if (word && author) return tracked_word(*this, caret.para, from, caret.offset, true);
        return run(StepKind::DeleteBackward, !word, [&](Tx& tx) -> Result<Selection> {
            TAVRINEL_LET(at, delete_chars(tx, caret.para, from, caret.offset));
            return Selection::caret(at);
        });
    }
    // From here the caret is at offset 0, so the paragraph would be joined to the block before it.
    // The first block of a container has none, and a table cannot take the text; both give false
    // without a step.
    if (caret.para.index == 0) return false;
    TAVRINEL_LET(list, path::blocks(doc, caret.para.container));
    if (caret.para.index > list->size() || (*list)[caret.para.index - 1].table()) return false;
    // With tracking on, the paragraph mark is never deleted.
    if (author) return false;
    const auto previous = caret.para.container.para(caret.para.index - 1);
    return run(StepKind::DeleteBackward, !word, [&](Tx& tx) { return join_previous(tx, previous); });
}

// Mirrors delete_back_impl, with the paragraph's length as the limit where that one has 0.
Result<bool> Editor::delete_fwd_impl(bool word) {
    if (!word && author) return delete_tracked(false);
    if (!selection.is_collapsed()) return delete_selection();
    last_typed = NOTHING_TYPED;
    typing.reset();
    const path::Pos caret = selection.focus;
    TAVRINEL_LET(para, path::paragraph(doc, caret.para));
    const auto len = units::para_len(*para);
    if (caret.offset < len) {
        auto chars = units::unit_chars(*para);
        std::uint64_t to = len;
        if (word) {
            to = bounds::next_word(chars, caret.offset);
        } else {
            auto stops = bounds::grapheme_bounds(chars);
            // Finds the first stop strictly after the caret: with stops 0, 1, 3 and the caret at
            // 1, `to` is 3. Without such a stop the delete runs to the paragraph's end.
            auto it = std::upper_bound(stops.begin(), stops.end(), caret.offset);
            to = it == stops.end() ? len : *it;
        }
        if (word && author) return tracked_word(*this, caret.para, caret.offset, to, false);
        return run(StepKind::DeleteForward, !word, [&](Tx& tx) -> Result<Selection> {
            TAVRINEL_LET(at, delete_chars(tx, caret.para, caret.offset, to));
            return Selection::caret(at);
        });
    }
    TAVRINEL_LET(list, path::blocks(doc, caret.para.container));
    // Nothing to join when this is the container's last block or a table follows.
    if (caret.para.index + 1 >= list->size() || (*list)[caret.para.index + 1].table()) return false;
    if (author) return false;
    return run(StepKind::DeleteForward, !word, [&](Tx& tx) { return join_next(tx, caret); });
}

Result<bool> Editor::delete_selection() {
    if (selection.is_collapsed()) return false;
    // With an author set the text is marked through delete_tracked instead of being removed by
    // delete_range.
    if (author) return delete_tracked(true);
    last_typed = NOTHING_TYPED;
    auto [start, end] = selection.range();
    return run(StepKind::DeleteSelection, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_LET(at, delete_range(tx, start, end));
        return Selection::caret(at);
    });
}

}  // namespace tavrinel_edit::editor
