// Stories other than the running text: section settings, headers and
// footers (with separate even pages), footnotes and page-number fields.
#include "tavrinel-base/try.h"
#include "tavrinel-edit/commands/range_delete.h"
#include "tavrinel-edit/commands/review.h"
#include "tavrinel-edit/core/markers.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {

namespace {

using I = tm::Inline;
using PE = path::PathError;
using Slot = path::HeaderFooterSlot;
using history::Selection;
using history::StepKind;

// What the page layout can divide a page into.
constexpr std::uint16_t MIN_COLUMNS = 1;
constexpr std::uint16_t MAX_COLUMNS = 16;
// As for any deletion: later passes catch what earlier removals uncover.
constexpr int REPAIR_PASSES = 3;

// A slot that is neither First nor Even falls to the default page. The reference points into the
// set itself, so it holds only until the document is edited.
const std::optional<std::vector<tm::Block>>& slot_in(const tm::HeaderFooterSet& set, Slot slot) {
    switch (slot) {
        case Slot::First:
            return set.first_page;
        case Slot::Even:
            return set.even_page;
        default:
            return set.default_page;
    }
}

// The section index is not checked here; callers test it against doc.sections first.
path::Root story_root(std::uint64_t section, bool footer, Slot slot) {
    if (footer) return path::Footer{section, slot};
    return path::Header{section, slot};
}

// Offset 0 of the first paragraph of a story: block 0 may be a table.
path::Pos story_start(const tm::Document& doc, const path::Root& root) {
    // When both lookups give nothing, the position is built at block 0 without a check that a
    // paragraph stands there.
    auto first = first_paragraph_of(doc, root);
    if (!first) first = story_first(doc, root);
    return (first ? *first : path::ContainerPath{root, {}}.para(0)).at(0);
}

// The first style of the list the style sheet has.
std::optional<std::string> first_style(const tm::Document& doc, std::initializer_list<const char*> ids) {
    // The order of the list is the order of preference, and the spelling that matched is returned:
    // with only "footer" in the sheet, {"Footer", "footer"} gives "footer".
    for (const char* id : ids)
        if (doc.styles.styles.contains(std::string_view(id))) return id;
    return std::nullopt;
}

// Searches nested tables by recursion. A block that is not a paragraph is taken to be a table, and
// a table whose cells hold no paragraph at any depth counts as having none.
bool has_paragraph(const std::vector<tm::Block>& list) {
    for (const auto& block : list) {
        if (block.paragraph()) return true;
        for (const auto& row : block.table()->rows)
            for (const auto& cell : row.cells)
                if (has_paragraph(cell.blocks)) return true;
    }
    return false;
}

// A header or footer replaced or removed may have held a comment's last
// reference mark: such comments go, with their replies and other markers.
Result<void> drop_orphaned_comments(Tx& tx, std::size_t recorded) {
    // The old content is found in the inverse operations from index `recorded` on, so this must
    // run after the SetHeaderFooter edits are applied. An inverse without blocks means the slot
    // was empty before and is passed over.
    markers::CommentIds removed;
    for (std::size_t i = recorded; i < tx.inverse.size(); ++i)
        if (const auto* old = tx.inverse[i].as<op::Op::SetHeaderFooter>(); old && old->blocks)
            markers::removed_comment_refs::blocks(*old->blocks, removed);
    if (removed.empty()) return {};
    const auto roots = refs::all_roots(tx.doc);
    for (int pass = 0; pass < REPAIR_PASSES; ++pass) {
        // Fixes are worked out anew from the edited document on each pass, and the loop ends early
        // once a pass finds nothing.
        auto fixes = markers::orphan_fixes(tx.doc, roots, removed);
        if (fixes.empty()) break;
        for (auto& fix : fixes) TAVRINEL_TRY(tx.apply(std::move(fix)));
    }
    return {};
}

// The smallest positive number not in use, so gaps are filled: with notes 1, 2 and 4 the next id
// is 3.
std::string free_footnote_id(const tm::Document& doc) {
    for (std::uint64_t n = 1;; ++n)
        if (auto id = std::to_string(n); !doc.footnotes.contains(id)) return id;
}

}  // namespace

Result<void> Editor::leave_story() {
    std::uint64_t section = 0;
    std::visit(
        [&](const auto& r) {
            // A root type without a `section` member leaves the index at 0, so the caret then goes
            // to the first section's body.
            if constexpr (requires { r.section; }) section = r.section;
        },
        selection.focus.para.container.root);
    auto home = story_start(doc, path::Body{section});
    return set_selection(home, home);
}

Result<bool> Editor::set_section(std::uint64_t section, tm::SectionProps props, bool title_page) {
    if (section >= doc.sections.size()) return refuse(EditError::Kind::NoSection);
    const auto& now = doc.sections[section];
    // Compared before the column check, so setting the same values again gives false and records
    // no step, even when their column count lies outside the limits.
    if (now.props == props && now.title_page == title_page) return false;
    if (props.columns < MIN_COLUMNS || props.columns > MAX_COLUMNS) return refuse(EditError::Kind::BadColumns);
    // Reset only once the refusals are past, so a refused or unchanged call leaves the typing
    // state alone.
    last_typed = NOTHING_TYPED;
    const Selection keep = selection;
    return run(StepKind::ParaFormat, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(tx.apply(op::Op::SetSectionProps{section, std::move(props), title_page}));
        return keep;
    });
}

// The setting is not stored but derived: one even-page story in one section turns it on for the
// document, and a story that is present with an empty block list counts too.
bool Editor::even_odd() const {
    for (const auto& s : doc.sections)
        if (s.headers.even_page || s.footers.even_page) return true;
    return false;
}

Result<bool> Editor::set_even_odd(bool on) {
    if (on == even_odd()) return false;
    std::vector<op::Op> edits;
    for (std::uint64_t s = 0; s < doc.sections.size(); ++s) {
        const auto& section = doc.sections[s];
        if (!on) {
            // Both even-page slots of every section are cleared, since a single one left would
            // keep even_odd() true.
            edits.push_back(op::Op::SetHeaderFooter{s, false, Slot::Even, std::nullopt});
            edits.push_back(op::Op::SetHeaderFooter{s, true, Slot::Even, std::nullopt});
            continue;
        }
        // The even-page slots are all empty at this point, or the early return would have been
        // taken, so copying the default story overwrites nothing. A section without a default
        // header gets no even one.
        if (section.headers.default_page)
            edits.push_back(op::Op::SetHeaderFooter{s, false, Slot::Even, section.headers.default_page});
        if (section.footers.default_page)
            edits.push_back(op::Op::SetHeaderFooter{s, true, Slot::Even, section.footers.default_page});
    }
    // With nothing to copy, an empty even-page header is what switches it on.
    if (on && edits.empty())
        edits.push_back(op::Op::SetHeaderFooter{0, false, Slot::Even, std::vector<tm::Block>{tm::Paragraph{}}});
    last_typed = NOTHING_TYPED;
    Selection after = selection;
    const auto& root = selection.focus.para.container.root;
    const auto* header = std::get_if<path::Header>(&root);
    const auto* footer = std::get_if<path::Footer>(&root);
    // Worked out before the edits, while the focus still names the story that may be about to go.
    bool leaving = (header && header->slot == Slot::Even) || (footer && footer->slot == Slot::Even);
    return run(StepKind::ParaFormat, false, [&](Tx& tx) -> Result<Selection> {
        // The copies must not repeat the tracked-change ids of their originals.
        std::uint64_t next = review::next_revision_id(tx);
        // One counter runs through all the copies, so they differ from each other as well as from
        // the originals: with 7 the largest id, the first copy numbers from 8 and the next goes on
        // where it stopped. Each edit in the list must be a SetHeaderFooter, as the result of as()
        // is used unchecked.
        for (auto& e : edits)
            if (auto& blocks = e.as<op::Op::SetHeaderFooter>()->blocks) review::renumber(*blocks, next);
        for (auto& e : edits) TAVRINEL_TRY(tx.apply(std::move(e)));
        TAVRINEL_TRY(drop_orphaned_comments(tx, 0));
        if (!on && leaving) after = Selection::caret(story_start(tx.doc, path::Body{0}));
        return after;
    });
}

Result<bool> Editor::set_header_footer(std::uint64_t section, bool footer, Slot slot,
                                       std::optional<std::vector<tm::Block>> blocks) {
    if (section >= doc.sections.size()) return refuse(EditError::Kind::NoSection);
    last_typed = NOTHING_TYPED;
    typing.reset();
    const path::Root root = story_root(section, footer, slot);
    // The caret needs a paragraph to land on: a story without one gets an
    // empty paragraph at its end.
    if (blocks && !has_paragraph(*blocks)) blocks->emplace_back(tm::Paragraph{});
    return run(StepKind::InsertObject, false, [&](Tx& tx) -> Result<Selection> {
        const bool removing = !blocks;
        TAVRINEL_TRY(tx.apply(op::Op::SetHeaderFooter{section, footer, slot, std::move(blocks)}));
        TAVRINEL_TRY(drop_orphaned_comments(tx, 0));
        // No blocks means the story was removed, so the caret cannot stay under `root` and goes to
        // the section's body.
        if (removing) return Selection::caret(story_start(tx.doc, path::Body{section}));
        auto last = last_paragraph_of(tx.doc, root);
        if (!last) return std::unexpected(PE{PE::Kind::NotParagraph});
        // The length is read after the comment cleanup, which may have taken markers out of this
        // paragraph.
        TAVRINEL_LET(para, path::paragraph(tx.doc, *last));
        return Selection::caret(last->at(units::para_len(*para)));
    });
}

Result<bool> Editor::edit_header_footer(std::uint64_t section, bool footer, Slot slot) {
    if (section >= doc.sections.size()) return refuse(EditError::Kind::NoSection);
    last_typed = NOTHING_TYPED;
    typing.reset();
    const path::Root root = story_root(section, footer, slot);
    const auto& set = footer ? doc.sections[section].footers : doc.sections[section].headers;
    // An existing story is just entered: the selection moves, no step is recorded and the result
    // is false.
    if (slot_in(set, slot)) {
        auto target = story_start(doc, root);
        TAVRINEL_TRY(set_selection(target, target));
        return false;
    }
    tm::Paragraph para;
    para.style = footer ? first_style(doc, {"Footer", "footer"}) : first_style(doc, {"Header", "header"});
    return run(StepKind::InsertObject, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(tx.apply(op::Op::SetHeaderFooter{section, footer, slot, std::vector<tm::Block>{std::move(para)}}));
        // The story was made with exactly one paragraph, so its path can be written down without a
        // lookup.
        return Selection::caret(path::ContainerPath{root, {}}.para(0).at(0));
    });
}

Result<std::string> Editor::insert_footnote() {
    // A footnote cannot be put into a header, a footer or another footnote.
    if (!std::holds_alternative<path::Body>(selection.focus.para.container.root))
        return refuse(EditError::Kind::FootnoteBodyOnly);
    std::string id = free_footnote_id(doc);
    tm::CharProps mark;
    mark.style = first_style(doc, {"FootnoteReference", "footnote reference"});
    // Set directly as well as through the style, so the mark is raised even when the sheet has
    // neither style name.
    mark.vert_align = tm::styles::VertAlign::Superscript;
    tm::Paragraph note;
    note.style = first_style(doc, {"FootnoteText", "footnote text"});
    // The note opens with a reference mark that carries no id, then a space; the caret offset 2
    // below stands just after these two units.
    note.inlines = {I::NoteRef{std::nullopt, mark, false, false}, I::Text{" ", {}}};
    last_typed = NOTHING_TYPED;
    typing.reset();
    auto [start, end] = selection.range();
    auto done = run(StepKind::InsertObject, false, [&](Tx& tx) -> Result<Selection> {
        path::Pos at = start;
        if (start != end) {
            // Deleting the selection can move the insertion point, so the position it returns
            // replaces `start`.
            TAVRINEL_LET(where, delete_range(tx, start, end));
            at = where;
        }
        // The note is stored before the mark that names it, so the mark never refers to a missing
        // footnote. `id` is copied, not moved, because the mark, the caret path and the return
        // value still need it.
        TAVRINEL_TRY(tx.apply(op::Op::SetFootnote{id, std::vector<tm::Block>{std::move(note)}}));
        TAVRINEL_TRY(tx.replace(at.para, at.offset, 0, {I::NoteRef{id, mark, false, false}}));
        return Selection::caret(path::ContainerPath{path::Footnote{id}, {}}.para(0).at(2));
    });
    if (!done) return std::unexpected(done.error());
    return id;
}

Result<bool> Editor::insert_page_field(bool total) {
    // The field takes the properties typed text would have at the caret.
    return insert_inline(I::Field{total ? tm::FieldKind::NumPages : tm::FieldKind::Page, typing_props()});
}

}  // namespace tavrinel_edit::editor
