// Typing, pasting, inline items and Enter.
#include "tavrinel-base/try.h"
#include "tavrinel-edit/commands/range_delete.h"
#include "tavrinel-edit/commands/review.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_edit::editor {

namespace {

using I = tm::Inline;
using history::Selection;
using history::StepKind;

// CR LF and lone CR read as LF; the text cut at each LF.
std::vector<std::string> pieces_of(std::string_view text) {
    // Starts with one empty piece, so there is always one more piece than line ends: empty text
    // gives one empty piece, and "a\r\nb\n" gives "a", "b" and "".
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // Steps over the LF of a CR LF pair, which would otherwise count as a second line end.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

bool has_line_end(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Callers test for empty text first, as there is no character to decode then; the same goes for
// last_char.
char32_t first_char(std::string_view text) {
    std::size_t pos = 0;
    return tavrinel_unicode::utf::next_utf8(text, pos);
}

char32_t last_char(std::string_view text) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx), then once more onto the lead byte. For
    // the bytes 61 C3 A9, start goes 3, 2, 1 and the decoding begins at C3.
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) --start;
    std::size_t pos = start;
    return tavrinel_unicode::utf::next_utf8(text, pos);
}

bool white(char32_t c) {
    return tavrinel_unicode::props::is_white_space(c);
}

}  // namespace

namespace {

// What inserted text looks like: the pending properties (taken), else those
// at the caret, else those of the first selected unit.
Result<tm::CharProps> insertion_props(Editor& ed) {
    // Taking the pending properties empties `typing`, so callers keep a copy to put back if the
    // insertion fails.
    if (ed.typing) return *std::exchange(ed.typing, std::nullopt);
    if (ed.selection.is_collapsed()) return ed.typing_props();
    auto start = ed.selection.range().first;
    TAVRINEL_LET(para, path::paragraph(ed.doc, start.para));
    // Asks one past the start so that the first selected unit counts, not the one before it: a
    // selection from offset 3 asks at 4.
    return units::props_at(*para, start.offset + 1);
}

}  // namespace

Result<bool> Editor::insert_text(std::string_view text) {
    // Typing joins the step before until a word begins after white space: "a", "b" and a space can
    // share a step, and a "c" after them starts a new one. A selection, a line end or any command
    // that cleared last_typed also starts a new step.
    bool merge = selection.is_collapsed() && last_typed != NOTHING_TYPED && !has_line_end(text) &&
                 !(white(last_typed) && !(text.empty() || white(first_char(text))));
    Result<bool> done = false;
    if (!author) {
        done = insert_impl(text, StepKind::Typing, merge);
    } else {
        const std::string who = *author;
        const auto saved = typing;
        TAVRINEL_LET(props, insertion_props(*this));
        auto pieces = pieces_of(text);
        auto spans = selection.is_collapsed() ? std::vector<SelectedPara>{} : selected_paragraphs();
        done = run(StepKind::Typing, merge, [&](Tx& tx) -> Result<Selection> {
            TAVRINEL_LET(pos, clear_selection(tx, spans));
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (i > 0) {
                    TAVRINEL_LET(split, split_at(tx, pos, std::nullopt));
                    pos = split;
                }
                // The split for this line end is already done, so an empty line gets its paragraph
                // but no empty pair of revision marks.
                if (pieces[i].empty()) continue;
                auto items = units::inlines_from_text(pieces[i], props);
                auto n = units::inlines_len(items);
                // Looked up again for each piece, since the splits and insertions before it have
                // changed the paragraphs.
                const auto& here = (*path::paragraph(tx.doc, pos.para))->inlines;
                // The caret stands right before the end mark of this author's own insertion, so
                // the text joins that revision instead of opening another.
                if (review::own_insert_end(here, pos.offset, who)) {
                    TAVRINEL_TRY(tx.replace(pos.para, pos.offset, 0, std::move(items)));
                    // In all three branches the caret ends just before the end mark, so the next
                    // typed text takes the first branch.
                    pos.offset += n;
                } else if (pos.offset > 0 && review::own_insert_end(here, pos.offset - 1, who)) {
                    // The caret is just past the end mark, so the text goes in before the mark.
                    // With the caret at 8, the mark at 7 and three units typed, the mark moves to
                    // 10 and the caret to 8 + 3 - 1 = 10.
                    TAVRINEL_TRY(tx.replace(pos.para, pos.offset - 1, 0, std::move(items)));
                    pos.offset += n - 1;
                } else {
                    // Asked each time: a split before may have taken ids.
                    tm::Revision r = new_revision(tm::RevisionKind::Insert, review::next_revision_id(tx));
                    items.insert(items.begin(), I::RevisionStart{r});
                    items.push_back(I::RevisionEnd{tm::RevisionKind::Insert, r.id});
                    TAVRINEL_TRY(tx.replace(pos.para, pos.offset, 0, std::move(items)));
                    // The start mark takes one unit: from offset 5 with three units of text, the
                    // text fills 6 to 9, and the caret stops at 9, before the end mark.
                    pos.offset += n + 1;
                }
            }
            return Selection::caret(pos);
        });
        if (!done) typing = saved;
    }
    if (!done) return done;
    // Set only after success. Text with a line end leaves nothing to join, so the typing after it
    // starts a new step.
    last_typed = text.empty() || has_line_end(text) ? NOTHING_TYPED : last_char(text);
    return done;
}

Result<bool> Editor::paste_text(std::string_view text) {
    // Cleared before the paste, so typing after it does not join an earlier run of typing.
    last_typed = NOTHING_TYPED;
    return insert_impl(text, StepKind::Paste, false);
}

// Shared by pasting and by typing with no author set. Every piece but the first is preceded by a
// split, and the caret carries on from the position split_at returns.
Result<bool> Editor::insert_impl(std::string_view text, StepKind kind, bool merge) {
    const auto saved = typing;
    TAVRINEL_LET(props, insertion_props(*this));
    auto pieces = pieces_of(text);
    // Gathered only when an author is set; otherwise the list is empty even if text is selected,
    // and clear_selection gets nothing to mark.
    auto spans = selection.is_collapsed() || !author ? std::vector<SelectedPara>{} : selected_paragraphs();
    auto done = run(kind, merge, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_LET(caret, clear_selection(tx, spans));
        TAVRINEL_TRY(mark_dirty(tx, caret));
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                TAVRINEL_LET(split, split_at(tx, caret, std::nullopt));
                caret = split;
            }
            auto items = units::inlines_from_text(pieces[i], props);
            auto n = units::inlines_len(items);
            TAVRINEL_TRY(tx.replace(caret.para, caret.offset, 0, std::move(items)));
            // Counted in document units, not in bytes of `text`, which differ for characters
            // beyond ASCII.
            caret.offset += n;
        }
        return Selection::caret(caret);
    });
    // A failed insertion leaves the pending properties for the next try.
    if (!done) typing = saved;
    return done;
}

Result<bool> Editor::insert_inline(tm::Inline item) {
    last_typed = NOTHING_TYPED;
    // The item brings its own properties, so the pending ones are dropped, and put back only if
    // the insertion fails.
    const auto saved = std::exchange(typing, std::nullopt);
    auto spans = selection.is_collapsed() || !author ? std::vector<SelectedPara>{} : selected_paragraphs();
    auto done = run(StepKind::InsertObject, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_LET(caret, clear_selection(tx, spans));
        TAVRINEL_TRY(tx.replace(caret.para, caret.offset, 0, {std::move(item)}));
        // An inline item takes one unit, so the caret lands right behind it.
        return Selection::caret(caret.para.at(caret.offset + 1));
    });
    if (!done) typing = saved;
    return done;
}

Result<bool> Editor::insert_break(tm::BreakType kind) {
    // The argument is evaluated before insert_inline empties `typing`, so the break is built while
    // pending properties are still there.
    return insert_inline(I::Break{kind, typing_props()});
}

Result<bool> Editor::split_paragraph() {
    last_typed = NOTHING_TYPED;
    auto spans = selection.is_collapsed() || !author ? std::vector<SelectedPara>{} : selected_paragraphs();
    return run(StepKind::NewParagraph, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_LET(caret, clear_selection(tx, spans));
        TAVRINEL_LET(para, path::paragraph(tx.doc, caret.para));
        // Left empty, the split runs as it does between pasted lines. It is filled only at the end
        // of a paragraph whose style names a different, existing next style; the new paragraph
        // then takes that style, without the old direct properties.
        std::optional<op::ParaHead> head;
        const auto& sheet = tx.doc.styles;
        const tm::styles::Style* style = nullptr;
        // A style name the sheet does not know leaves `style` null, with no fallback to the
        // default style; that one serves only paragraphs naming no style.
        if (para->style) {
            auto it = sheet.styles.find(*para->style);
            if (it != sheet.styles.end()) style = &it->second;
        } else {
            style = sheet.default_para_style();
        }
        // The next style applies only when Enter ends the paragraph.
        if (style && style->next && *style->next != style->id && sheet.styles.contains(*style->next) &&
            caret.offset == units::para_len(*para))
            head = op::ParaHead{*style->next, {}, para->mark};
        // Edits start here, so the style, mark and length had to be read from `para` before this.
        TAVRINEL_TRY(mark_dirty(tx, caret));
        TAVRINEL_LET(at, split_at(tx, caret, std::move(head)));
        return Selection::caret(at);
    });
}

}  // namespace tavrinel_edit::editor
