// Comments: adding, replying, deleting with the whole reply thread, marking
// done and replacing the text. Every change is one step and never tracked.
#include <algorithm>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/markers.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {

namespace {

using I = tm::Inline;
using history::Selection;
using history::StepKind;

// One pass removes what the command left unpaired; the others catch what
// those removals uncover, as for any deletion.
constexpr int REPAIR_PASSES = 3;

// The reply's marker for one marker of its parent, or none.
std::optional<I> reply_marker(const I& item, const std::string& parent, const std::string& id) {
    if (const auto* s = item.as<I::CommentStart>(); s && s->id == parent) return I(I::CommentStart{id});
    if (const auto* e = item.as<I::CommentEnd>(); e && e->id == parent) return I(I::CommentEnd{id});
    if (const auto* r = item.as<I::CommentRef>(); r && r->id == parent) return I(I::CommentRef{id, {}});
    // Text and markers of other comments end up here, so the walk in reply_comment passes over
    // them.
    return std::nullopt;
}

}  // namespace

Result<std::string> Editor::add_comment(const refs::CommentInput& input) {
    last_typed = NOTHING_TYPED;
    std::string id = refs::next_comment_id(doc);
    tm::Comment comment = refs::comment_from(input, std::nullopt);
    auto [start, end] = selection.range();
    auto done = run(StepKind::CommentEdit, false, [&](Tx& tx) -> Result<Selection> {
        // The comment is stored before its markers go in, so no marker names a comment the
        // document lacks.
        TAVRINEL_TRY(tx.apply(op::Op::SetComment{id, std::move(comment)}));
        TAVRINEL_TRY(refs::insert_markers(
            tx, {{start, I::CommentStart{id}}, {end, I::CommentEnd{id}}, {end, I::CommentRef{id, {}}}}));
        // The end marker and the reference both go in at the selection's end, hence 2; the start
        // marker shifts that spot by one more only in the same paragraph. A selection from 3 to 7
        // in one paragraph puts the caret at 7 + 2 + 1 = 10, just behind the reference; across
        // paragraphs it would be 9.
        std::uint64_t after = end.offset + 2 + (start.para == end.para ? 1 : 0);
        return Selection::caret(end.para.at(after));
    });
    // The id is handed out only once the step has succeeded.
    if (!done) return std::unexpected(done.error());
    return id;
}

Result<std::string> Editor::reply_comment(const std::string& parent, const refs::CommentInput& input) {
    if (!doc.comments.contains(parent)) return refuse(EditError::Kind::NoComment);
    last_typed = NOTHING_TYPED;
    std::string id = refs::next_comment_id(doc);
    tm::Comment reply = refs::comment_from(input, parent);
    // Every story is searched: a reply belongs wherever its parent is anchored.
    std::vector<std::pair<path::Pos, I>> markers;
    refs::walk_inlines(doc, refs::all_roots(doc), [&](const refs::Found& f) {
        // Each marker of the parent gets a counterpart one unit further on, directly behind it: a
        // parent's start at 4 asks for the reply's start at 5. All positions are collected before
        // the step begins, so they refer to the document without the new markers.
        if (auto m = reply_marker(*f.item, parent, id))
            markers.emplace_back(f.at.para.at(f.at.offset + 1), std::move(*m));
        // Returning false keeps the walk going, since the parent has several markers to match.
        return false;
    });
    const Selection keep = selection;
    auto done = run(StepKind::CommentEdit, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(tx.apply(op::Op::SetComment{id, std::move(reply)}));
        TAVRINEL_TRY(refs::insert_markers(tx, std::move(markers)));
        return keep;
    });
    if (!done) return std::unexpected(done.error());
    return id;
}

Result<bool> Editor::delete_comment(const std::string& id) {
    if (!doc.comments.contains(id)) return refuse(EditError::Kind::NoComment);
    // Markers in headers, footers and notes go too, or they would name a
    // comment that no longer exists.
    const auto roots = refs::all_roots(doc);
    // Only the references are removed directly. What their removal leaves unpaired is found
    // afterwards by markers::orphan_fixes, which is told the deleted id.
    std::vector<path::Pos> refs_found;
    refs::walk_inlines(doc, roots, [&](const refs::Found& f) {
        if (const auto* r = f.item->as<I::CommentRef>(); r && r->id == id) refs_found.push_back(f.at);
        return false;
    });
    const path::Pos caret = selection.focus;
    return run(StepKind::CommentEdit, false, [&](Tx& tx) -> Result<Selection> {
        // Goes through the finds backwards so the offsets still to be used stay valid. With
        // references at 5 and 9 in one paragraph, removing 5 first would move the other to 8.
        for (auto it = refs_found.rbegin(); it != refs_found.rend(); ++it)
            TAVRINEL_TRY(tx.replace(it->para, it->offset, 1, {}));
        const markers::CommentIds removed{id};
        for (int pass = 0; pass < REPAIR_PASSES; ++pass) {
            // Reads tx.doc, the document as changed so far, so each pass sees the result of the
            // one before. The loop ends early once nothing is left to fix.
            auto fixes = markers::orphan_fixes(tx.doc, roots, removed);
            if (fixes.empty()) break;
            for (auto& fix : fixes) TAVRINEL_TRY(tx.apply(std::move(fix)));
        }
        TAVRINEL_LET(para, path::paragraph(tx.doc, caret.para));
        // The paragraph may have become shorter, so it is measured again after the removals: a
        // caret at 12 in a paragraph that now has 10 units goes to 10.
        return Selection::caret(caret.para.at(std::min(caret.offset, units::para_len(*para))));
    });
}

Result<bool> Editor::set_comment_done(const std::string& id, bool done) {
    auto it = doc.comments.find(id);
    if (it == doc.comments.end()) return refuse(EditError::Kind::NoComment);
    // Already in the wanted state: returns false and adds no step.
    if (it->second.resolved == done) return false;
    // The change is made on a copy, which then replaces the whole comment inside the step; the
    // document's own record isn't edited in place.
    tm::Comment copy = it->second;
    copy.resolved = done;
    const Selection keep = selection;
    return run(StepKind::CommentEdit, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(tx.apply(op::Op::SetComment{id, std::move(copy)}));
        return keep;
    });
}

Result<bool> Editor::set_comment_text(const std::string& id, std::string_view text) {
    auto it = doc.comments.find(id);
    if (it == doc.comments.end()) return refuse(EditError::Kind::NoComment);
    tm::Comment copy = it->second;
    // The new text keeps the look of the first paragraph and its first run.
    tm::Paragraph head;
    // Stays at its defaults if the first paragraph has no text run.
    tm::CharProps run_props;
    for (const auto& block : copy.blocks) {
        const auto* p = block.paragraph();
        // Blocks that aren't paragraphs are skipped, so the look comes from the first real
        // paragraph even if something else precedes it.
        if (!p) continue;
        head.style = p->style;
        head.props = p->props;
        head.mark = p->mark;
        for (const auto& item : p->inlines)
            if (const auto* t = item.as<I::Text>()) {
                run_props = t->props;
                // Leaves only the loop over inlines; the break after it ends the search through
                // the blocks, whether or not a run was found.
                break;
            }
        break;
    }
    auto blocks = refs::text_paragraphs(text, head, run_props);
    // Whole blocks are compared, look included, and not just the text. An equal result adds no
    // step and leaves last_typed alone.
    if (blocks == copy.blocks) return false;
    last_typed = NOTHING_TYPED;
    copy.blocks = std::move(blocks);
    const Selection keep = selection;
    return run(StepKind::CommentEdit, false, [&](Tx& tx) -> Result<Selection> {
        // Moves the copy out, so this callback can do its work only once.
        TAVRINEL_TRY(tx.apply(op::Op::SetComment{id, std::move(copy)}));
        return keep;
    });
}

}  // namespace tavrinel_edit::editor
