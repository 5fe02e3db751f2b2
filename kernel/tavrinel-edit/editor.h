// The editing engine of one open text document: the document, the selection,
// the properties the next typed text takes, the tracking author and the undo
// history. Every command runs as one transaction and becomes one undo step.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-edit/commands/caret.h"
#include "tavrinel-edit/commands/format.h"
#include "tavrinel-edit/commands/letter_case.h"
#include "tavrinel-edit/commands/lists.h"
#include "tavrinel-edit/commands/objects.h"
#include "tavrinel-edit/commands/refs.h"
#include "tavrinel-edit/commands/review.h"
#include "tavrinel-edit/core/error.h"
#include "tavrinel-edit/core/history.h"
#include "tavrinel-edit/core/memo.h"
#include "tavrinel-edit/core/op.h"
#include "tavrinel-edit/core/path.h"
#include "tavrinel-edit/core/tx.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::editor {

namespace tm = tavrinel_text_model;

// `last_typed` when nothing was typed since the last selection change.
inline constexpr char32_t NOTHING_TYPED = 0xFFFFFFFF;

// What the undo and redo labels call a step.
std::string_view step_name(history::StepKind kind);

// What an undo or redo did. A step whose edits no longer fit the document
// is put back and the history dropped: that is not "nothing to undo".
struct Replay {
    enum class Kind : std::uint8_t { Done, Empty, HistoryLost };
    Kind kind = Kind::Empty;
    explicit operator bool() const { return kind == Kind::Done; }
    bool operator==(const Replay&) const = default;
};

// Copying an editor copies the document and the history deeply.
struct Editor {
    tm::Document doc;
    std::optional<tm::CharProps> typing;  // properties for the next typed text
    history::Selection selection;
    history::History history;
    std::optional<std::string> author;  // tracking changes while set
    std::uint64_t revision = 0;         // steps recorded, undone and redone
    char32_t last_typed = NOTHING_TYPED;
    // What marker scans found, learned when the editor is made and kept in
    // step with the edits run, undo and redo apply. Whoever changes `doc` any
    // other way calls memo.learn(doc).
    memo::MarkerMemo memo;

    // Takes the document over and makes it editable: at least one section, no
    // empty section body, a paragraph in the first body for the caret.
    explicit Editor(tm::Document document);

    Result<path::Pos> clamp(const path::Pos& pos) const;
    std::uint64_t len_of(const path::ParaPath& para) const;
    // Paragraphs of the container's story in reading order; the body is one
    // story over all sections.
    std::vector<path::ParaPath> walk_order(const path::ContainerPath& container) const;
    std::optional<path::ParaPath> neighbour(const path::ParaPath& para, bool forward) const;

    Replay undo();
    Replay redo();
    Result<bool> set_document_properties(tm::properties::DocumentProperties props);

    // Caret and selection (caret.cpp). None of these records a step; each
    // selection change forgets the typing properties and the last typed char.
    Result<void> set_selection(const path::Pos& anchor, const path::Pos& focus);
    Result<void> move_to(const path::Pos& target, bool extend);
    void move_left(bool extend);
    void move_right(bool extend);
    void move_word_left(bool extend);
    void move_word_right(bool extend);
    void move_para_up(bool extend);
    void move_para_down(bool extend);
    void move_doc_start(bool extend);
    void move_doc_end(bool extend);
    void select_all();
    Result<void> select_word_at(const path::Pos& pos);
    Result<void> select_paragraph_at(const path::Pos& pos);
    std::vector<SelectedPara> selected_paragraphs() const;
    std::string selected_text() const;

    // Formatting (format.cpp). True when a step was recorded.
    tm::CharProps typing_props() const;
    bool is_on(Toggle kind) const;
    Result<bool> toggle(Toggle kind);
    Result<bool> set_char_props(const tm::CharProps& props);
    Result<bool> set_para_props(const tm::ParaProps& props);
    Result<bool> set_para_style(std::optional<std::string> style);
    Result<bool> set_alignment(tm::styles::Alignment align);

    // Typing and insertion (typing.cpp).
    Result<bool> insert_text(std::string_view text);
    Result<bool> paste_text(std::string_view text);
    Result<bool> insert_impl(std::string_view text, history::StepKind kind, bool merge);
    Result<bool> insert_inline(tm::Inline item);
    Result<bool> insert_break(tm::BreakType kind);
    Result<bool> split_paragraph();

    // Backspace and Delete (delete.cpp).
    Result<bool> delete_backward() { return delete_back_impl(false); }
    Result<bool> delete_word_backward() { return delete_back_impl(true); }
    Result<bool> delete_forward() { return delete_fwd_impl(false); }
    Result<bool> delete_word_forward() { return delete_fwd_impl(true); }
    Result<bool> delete_back_impl(bool word);
    Result<bool> delete_fwd_impl(bool word);
    Result<bool> delete_selection();

    // Tracking changes (review.cpp): deletions while `author` is set.
    void set_tracking(std::optional<std::string> name);
    tm::Revision new_revision(tm::RevisionKind kind, std::uint64_t id) const;
    Result<bool> delete_tracked(bool backward);
    // Takes the selection out inside a command: marked deleted while tracking,
    // removed otherwise; gives where the insertion that follows goes.
    Result<path::Pos> clear_selection(Tx& tx, const std::vector<SelectedPara>& spans);
    // The tracked changes of the section bodies in document order; selecting
    // the next or previous one; accepting or rejecting every change, those at
    // the caret or overlapping the selection, or those a choice picks. Only
    // the chosen changes are touched, whatever ids other changes carry.
    std::vector<review::RevisionSpan> revisions() const;
    Result<bool> select_revision(bool next);
    Result<bool> resolve_all(bool accept);
    Result<bool> resolve_selected(bool accept);
    Result<bool> resolve_where(bool accept, const std::function<bool(const review::RevisionSpan&)>& choice);

    // Tables (tables.cpp). Each change is one step; Tab only moves the
    // selection unless it appends a row.
    Result<bool> insert_table(std::uint64_t rows, std::uint64_t columns);
    Result<bool> append_row(const path::ContainerPath& container, std::uint64_t table);
    Result<bool> tab(bool backward);
    Result<bool> set_table_header(bool on);
    Result<bool> set_row_cant_split(bool on);
    // The caret row's (must not split, is a header row), or none outside a table.
    std::optional<std::pair<bool, bool>> row_pagination() const;
    // Rows and columns (table_edits.cpp), each one step on the caret's table:
    // a row above or below the caret's, a column left or right of its cell;
    // the rows or columns the selection's cells cover deleted (the last ones
    // take the table); the table deleted; the cells between the selection's
    // ends merged into one.
    Result<bool> insert_row(bool below);
    Result<bool> insert_column(bool right);
    Result<bool> delete_rows();
    Result<bool> delete_columns();
    Result<bool> delete_table();
    Result<bool> merge_cells();

    // Pictures, section breaks, header and footer removal (objects.cpp).
    Result<bool> insert_picture(tm::Bytes bytes, std::string_view media_type, std::int64_t width, std::int64_t height,
                                std::string alt);
    Result<bool> select_picture(const path::Pos& pos);
    std::optional<objects::PictureInfo> selected_picture() const;
    Result<bool> set_picture(std::int64_t width, std::int64_t height, std::optional<tm::Anchor> anchor);
    Result<bool> insert_section_break(bool continuous);
    Result<bool> remove_header_footer(std::uint64_t section, bool footer, path::HeaderFooterSlot slot);

    // Comments (comments.cpp): each change is one step; none is tracked.
    Result<std::string> add_comment(const refs::CommentInput& input);
    Result<std::string> reply_comment(const std::string& parent, const refs::CommentInput& input);
    Result<bool> delete_comment(const std::string& id);
    Result<bool> set_comment_done(const std::string& id, bool done);
    Result<bool> set_comment_text(const std::string& id, std::string_view text);

    // Hyperlinks (links.cpp).
    std::optional<refs::LinkInfo> link_at_caret() const;
    Result<bool> insert_link(const tm::LinkTarget& target, std::string_view tooltip);
    Result<bool> edit_link(tm::LinkTarget target, std::string tooltip);
    Result<bool> remove_link();

    // Bookmarks (bookmarks.cpp): names of every bookmark start in walk order.
    std::vector<std::string> bookmarks() const;
    Result<bool> insert_bookmark(std::string_view name);
    Result<bool> remove_bookmark(std::string_view name);

    // Lists (lists.cpp).
    Result<bool> set_list(lists::ListKind kind);
    Result<bool> change_list_level(std::int8_t delta);
    Result<bool> restart_list(std::uint32_t start);
    lists::ListKind list_kind() const;
    std::optional<tm::styles::NumRef> list_ref(const path::ParaPath& para) const;
    lists::ListKind kind_of(std::uint32_t num, std::uint8_t level) const;
    Result<bool> set_auto_hyphenation(bool on);

    // Stories: sections, headers and footers, notes (stories.cpp).
    Result<void> leave_story();
    Result<bool> set_section(std::uint64_t section, tm::SectionProps props, bool title_page);
    bool even_odd() const;
    Result<bool> set_even_odd(bool on);
    Result<bool> set_header_footer(std::uint64_t section, bool footer, path::HeaderFooterSlot slot,
                                   std::optional<std::vector<tm::Block>> blocks);
    Result<bool> edit_header_footer(std::uint64_t section, bool footer, path::HeaderFooterSlot slot);
    Result<std::string> insert_footnote();
    Result<bool> insert_page_field(bool total);

    // Letter case of the selection, or of the word at the caret (letter_case.cpp).
    Result<bool> set_case(letter_case::CaseKind kind);

    // Runs one command in a transaction: an error rolls it back; success sets
    // the selection the body returns and, when something was applied, records
    // one step. True when a step was recorded.
    template <class Body>
    Result<bool> run(history::StepKind kind, bool merge, Body&& body);
};

Result<path::Pos> first_pos(const tm::Document& doc, const path::ContainerPath& container);
Result<path::Pos> last_pos(const tm::Document& doc, const path::ContainerPath& container);

// Marks the complex field whose shown result holds `at` as needing an update.
Result<void> mark_dirty(Tx& tx, const path::Pos& at);

// Deletes units [a, b) of a paragraph but keeps its markers in place, then
// repairs the markers; gives where the caret belongs.
Result<path::Pos> delete_chars(Tx& tx, const path::ParaPath& para, std::uint64_t a, std::uint64_t b);

// Removes the markers a deletion left without a partner, and the comments it
// took the last reference of, within the deletion's transaction. `recorded`
// is how many edits the transaction held before the deletion began.
Result<path::Pos> fix_markers(Tx& tx, std::size_t recorded, path::Pos caret);

template <class Body>
Result<bool> Editor::run(history::StepKind kind, bool merge, Body&& body) {
    history::Selection before = selection;
    Tx tx(doc, &memo);
    Result<history::Selection> after = std::forward<Body>(body)(tx);
    if (!after) {
        // When an inverse no longer applies the document is not where the
        // recorded steps expect it, so they cannot be replayed safely.
        if (!tx.rollback()) history.clear();
        return std::unexpected(after.error());
    }
    selection = *after;
    if (tx.ops.empty()) return false;
    if (tx.stash) memo.count_afresh(doc);
    history.record(history::Step{std::move(tx.ops), std::move(tx.inverse), std::move(before), std::move(*after), kind,
                                 std::move(tx.stash)},
                   merge);
    revision += 1;
    return true;
}

}  // namespace tavrinel_edit::editor
