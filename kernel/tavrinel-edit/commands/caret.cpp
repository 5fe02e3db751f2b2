/*
 * Moves the caret and the selection, and cuts the selection into ranges per paragraph. Each move
 * works out a target from the focus and passes it through move_to to set_selection, the one
 * function here that writes the selection. At a paragraph's edge the character moves cross to its
 * neighbour in reading order, and the word moves hand over to them.
 */
#include "tavrinel-edit/commands/caret.h"

#include <algorithm>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/bounds.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {

// Both ends are settled before anything is stored, so an error leaves the old selection and typing
// state as they were.
Result<void> Editor::set_selection(const path::Pos& anchor_in, const path::Pos& focus_in) {
    TAVRINEL_LET(anchor, clamp(anchor_in));
    auto focus = clamp(focus_in);
    if (!focus) return std::unexpected(focus.error());
    const path::Root& root = anchor.para.container.root;
    if (!same_story(root, focus->para.container.root)) {
        // Only the anchor's own section: the focus must stay near the anchor.
        bool after = focus->cmp(anchor) == std::strong_ordering::greater;
        // A focus in another story is pulled back to the edge of the anchor's root on the side it
        // came from: the end of the last paragraph if it sorts after the anchor, otherwise the
        // start of the first.
        auto edge = after ? last_paragraph_of(doc, root) : first_paragraph_of(doc, root);
        if (!edge) return std::unexpected(path::PathError{path::PathError::Kind::NoBlock});
        *focus = edge->at(after ? len_of(*edge) : 0);
    }
    selection = history::Selection{anchor, *focus};
    // Reset on every successful call, even when the selection ends up where it was.
    typing.reset();
    last_typed = NOTHING_TYPED;
    return {};
}

Result<void> Editor::move_to(const path::Pos& target, bool extend) {
    return set_selection(extend ? selection.anchor : target, target);
}

void Editor::move_right(bool extend) {
    const path::Pos focus = selection.focus;
    path::Pos target = focus;
    if (!extend && !selection.is_collapsed()) {
        // Without extend, an existing selection collapses to its end and the caret goes no
        // further.
        target = selection.range().second;
    } else if (auto p = path::paragraph(doc, focus.para); p) {
        auto len = units::para_len(**p);
        if (focus.offset < len) {
            auto stops = bounds::grapheme_bounds(units::unit_chars(**p));
            // Finds the first stop beyond the offset, so a cluster of several units is crossed at
            // once: with stops 0, 1, 3 and offset 1 the target is 3.
            auto it = std::upper_bound(stops.begin(), stops.end(), focus.offset);
            target.offset = it == stops.end() ? len : *it;
        } else if (auto next = next_paragraph(doc, focus.para, true)) {
            target = next->at(0);
        }
    }
    (void)move_to(target, extend);
}

void Editor::move_left(bool extend) {
    const path::Pos focus = selection.focus;
    path::Pos target = focus;
    if (!extend && !selection.is_collapsed()) {
        target = selection.range().first;
    } else if (focus.offset > 0) {
        if (auto p = path::paragraph(doc, focus.para); p) {
            auto stops = bounds::grapheme_bounds(units::unit_chars(**p));
            // Finds the first stop not below the offset and takes the one before it. With stops 0,
            // 1, 3, both offset 3 and offset 2, inside a cluster, go to 1.
            auto it = std::lower_bound(stops.begin(), stops.end(), focus.offset);
            target.offset = it == stops.begin() ? 0 : *(it - 1);
        }
    } else if (auto prev = next_paragraph(doc, focus.para, false)) {
        target = prev->at(len_of(*prev));
    }
    (void)move_to(target, extend);
}

void Editor::move_word_right(bool extend) {
    const path::Pos focus = selection.focus;
    auto p = path::paragraph(doc, focus.para);
    if (!p || focus.offset >= units::para_len(**p)) return move_right(extend);
    path::Pos target = focus;
    // Starts from the focus even when there is a selection, whereas move_right collapses it first.
    target.offset = bounds::next_word(units::unit_chars(**p), focus.offset);
    (void)move_to(target, extend);
}

void Editor::move_word_left(bool extend) {
    const path::Pos focus = selection.focus;
    auto p = path::paragraph(doc, focus.para);
    if (!p || focus.offset == 0) return move_left(extend);
    path::Pos target = focus;
    target.offset = bounds::prev_word(units::unit_chars(**p), focus.offset);
    (void)move_to(target, extend);
}

void Editor::move_para_up(bool extend) {
    const path::Pos focus = selection.focus;
    // From inside a paragraph the first move goes to its own start, and only the next one reaches
    // the paragraph before.
    if (focus.offset > 0) {
        (void)move_to(focus.para.at(0), extend);
        return;
    }
    // With no earlier paragraph nothing is called, so even a selection stays as it is.
    if (auto prev = next_paragraph(doc, focus.para, false)) (void)move_to(prev->at(0), extend);
}

void Editor::move_para_down(bool extend) {
    const path::Pos focus = selection.focus;
    // In the last paragraph the caret goes to the end of the text instead.
    auto next = next_paragraph(doc, focus.para, true);
    (void)move_to(next ? next->at(0) : focus.para.at(len_of(focus.para)), extend);
}

void Editor::move_doc_start(bool extend) {
    if (auto first = story_first(doc, selection.focus.para.container.root)) (void)move_to(first->at(0), extend);
}

void Editor::move_doc_end(bool extend) {
    if (auto last = story_last(doc, selection.focus.para.container.root))
        (void)move_to(last->at(len_of(*last)), extend);
}

void Editor::select_all() {
    const path::Root& root = selection.focus.para.container.root;
    // Covers the story that holds the focus, not the whole document.
    auto first = story_first(doc, root);
    auto last = story_last(doc, root);
    if (first && last) (void)set_selection(first->at(0), last->at(len_of(*last)));
}

Result<void> Editor::select_word_at(const path::Pos& pos) {
    TAVRINEL_LET(at, clamp(pos));
    auto [from, to] = bounds::word_at(units::unit_chars(**path::paragraph(doc, at.para)), at.offset);
    return set_selection(at.para.at(from), at.para.at(to));
}

Result<void> Editor::select_paragraph_at(const path::Pos& pos) {
    TAVRINEL_LET(at, clamp(pos));
    return set_selection(at.para.at(0), at.para.at(len_of(at.para)));
}

std::vector<SelectedPara> Editor::selected_paragraphs() const {
    auto [start, end] = selection.range();
    std::vector<SelectedPara> out;
    if (!path::paragraph(doc, start.para)) return out;
    // The walk is bounded by position as well as by the match with the end paragraph, so it stops
    // even if it never meets that exact path.
    const path::Pos last_begin = end.para.at(0);
    std::optional<path::ParaPath> p = start.para;
    // Walked from the start's paragraph, so the cost follows the selection.
    for (; p && p->at(0).cmp(last_begin) != std::strong_ordering::greater; p = next_paragraph(doc, *p, true)) {
        bool first = *p == start.para;
        bool final = *p == end.para;
        // From offset 3 in one paragraph to offset 2 two paragraphs on, this gives [3, len) and
        // [0, len), both with their mark, then [0, 2) without it.
        out.push_back(SelectedPara{*p, first ? start.offset : 0, final ? end.offset : len_of(*p), !final});
        if (final) break;
    }
    return out;
}

std::string Editor::selected_text() const {
    if (selection.is_collapsed()) return {};
    std::string out;
    bool first = true;
    for (const auto& s : selected_paragraphs()) {
        // The break goes between paragraphs and not after the last: "ab", an empty paragraph and
        // "c" give "ab\n\nc".
        if (!first) out += '\n';
        first = false;
        if (auto p = path::paragraph(doc, s.para)) out += units::text_of((*p)->inlines, s.from, s.to);
    }
    return out;
}

}  // namespace tavrinel_edit::editor
