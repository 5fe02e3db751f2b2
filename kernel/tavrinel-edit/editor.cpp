#include "tavrinel-edit/editor.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/comment_repair.h"
#include "tavrinel-edit/core/markers.h"
#include "tavrinel-edit/core/units.h"

namespace tavrinel_edit::editor {

namespace {

using PE = path::PathError;

// A deletion's orphans are gone after one pass; later passes catch what the
// removals themselves uncover, and three keep a keystroke's cost bounded.
constexpr int REPAIR_PASSES = 3;

path::ContainerPath body_of(std::uint64_t section) {
    return path::ContainerPath{path::Body{section}, {}};
}

// Puts back what a failed undo or redo applied, newest first; a failure
// here cannot be helped and the history is dropped anyway.
void put_back(tm::Document& doc, memo::MarkerMemo& memo, const std::vector<op::Op>& applied_inverses, bool noted) {
    bool complete = true;
    for (auto it = applied_inverses.rbegin(); it != applied_inverses.rend(); ++it) {
        auto undone = it->apply(doc);
        if (undone && noted) memo.note(*it, *undone, doc);
        complete = undone.has_value() && complete;
    }
    if (!complete || !noted) memo.learn(doc);
}

// Applies `edits` first to last (redo), or last to first (undo), noting each
// in the memo; gives their inverses in the order applied, or puts back what
// it applied and gives nothing. Backward, what the edits insert moves into
// the document and leaves them hollow: an undo takes back the content a
// deletion kept, instead of copying it. With a stash that fits, the edits
// from the stash's index on are applied unseen and the stash's memo is
// swapped in for them (see memo::Stash).
std::optional<std::vector<op::Op>> replay(tm::Document& doc, memo::MarkerMemo& memo, std::vector<op::Op>& edits,
                                          bool backward, std::optional<memo::Stash>& stash) {
    const std::size_t n = edits.size();
    const bool swaps = stash && stash->at < n && stash->memo.generation == memo.generation;
    std::vector<op::Op> inverses;
    inverses.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = backward ? n - 1 - k : k;
        const bool unseen = swaps && i >= stash->at;
        // Forward, the memo of before the large edit goes aside as it begins.
        if (swaps && !backward && i == stash->at) std::swap(memo, stash->memo);
        auto inverse = backward ? std::move(edits[i]).apply(doc) : edits[i].apply(doc);
        if (!inverse) {
            put_back(doc, memo, inverses, !swaps);
            return std::nullopt;
        }
        if (!unseen) memo.note(edits[i], *inverse, doc);
        inverses.push_back(std::move(*inverse));
        // Backward, the memo of before it comes back once it is undone.
        if (swaps && backward && i == stash->at) std::swap(memo, stash->memo);
    }
    return inverses;
}

}  // namespace

std::string_view step_name(history::StepKind kind) {
    using K = history::StepKind;
    switch (kind) {
        case K::DocProperties:
            return "свойства документа";
        case K::TableProps:
            return "свойства таблицы";
        case K::Typing:
            return "ввод";
        case K::DeleteBackward:
        case K::DeleteForward:
        case K::DeleteSelection:
            return "удаление";
        case K::Paste:
            return "вставку";
        case K::NewParagraph:
            return "новый абзац";
        case K::CharFormat:
            return "оформление";
        case K::ParaFormat:
            return "формат абзаца";
        case K::InsertObject:
            return "вставку объекта";
        case K::LinkEdit:
            return "гиперссылку";
        case K::BookmarkEdit:
            return "закладку";
        case K::CommentEdit:
            return "примечание";
    }
    return "";
}

Editor::Editor(tm::Document document) : doc(std::move(document)) {
    if (doc.sections.empty()) doc.sections.emplace_back();
    for (auto& section : doc.sections)
        if (section.blocks.empty()) section.blocks.emplace_back(tm::Paragraph{});
    auto first = path::first_paragraph_in(doc, body_of(0), 0);
    if (!first) {
        doc.sections[0].blocks.emplace_back(tm::Paragraph{});
        first = body_of(0).para(doc.sections[0].blocks.size() - 1);
    }
    selection = history::Selection::caret(first->at(0));
    memo.learn(doc);
}

Result<path::Pos> Editor::clamp(const path::Pos& pos) const {
    TAVRINEL_LET(para, path::paragraph(doc, pos.para));
    return pos.para.at(std::min(pos.offset, units::para_len(*para)));
}

std::uint64_t Editor::len_of(const path::ParaPath& para) const {
    auto p = path::paragraph(doc, para);
    return p ? units::para_len(**p) : 0;
}

std::vector<path::ParaPath> Editor::walk_order(const path::ContainerPath& container) const {
    if (!std::holds_alternative<path::Body>(container.root)) return path::paragraphs_of(doc, container.root);
    std::vector<path::ParaPath> out;
    for (std::uint64_t s = 0; s < doc.sections.size(); ++s) {
        auto part = path::paragraphs_of(doc, path::Body{s});
        out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return out;
}

std::optional<path::ParaPath> Editor::neighbour(const path::ParaPath& para, bool forward) const {
    // Found from the paragraph itself: an arrow key must not list the story.
    return next_paragraph(doc, para, forward);
}

Replay Editor::undo() {
    last_typed = NOTHING_TYPED;
    typing.reset();
    if (history.undo.empty()) return Replay{Replay::Kind::Empty};
    history::Step step = std::move(history.undo.back());
    history.undo.pop_back();
    auto redone = replay(doc, memo, step.inverse, true, step.stash);
    if (!redone) {
        history.clear();
        return Replay{Replay::Kind::HistoryLost};
    }
    std::reverse(redone->begin(), redone->end());
    step.ops = std::move(*redone);
    step.inverse.clear();  // hollow now; the redo gives them again
    selection = step.before;
    history.redo.push_back(std::move(step));
    revision += 1;
    return Replay{Replay::Kind::Done};
}

Replay Editor::redo() {
    last_typed = NOTHING_TYPED;
    typing.reset();
    if (history.redo.empty()) return Replay{Replay::Kind::Empty};
    history::Step step = std::move(history.redo.back());
    history.redo.pop_back();
    auto inverses = replay(doc, memo, step.ops, false, step.stash);
    if (!inverses) {
        history.clear();
        return Replay{Replay::Kind::HistoryLost};
    }
    step.inverse = std::move(*inverses);
    selection = step.after;
    history.undo.push_back(std::move(step));
    revision += 1;
    return Replay{Replay::Kind::Done};
}

Result<bool> Editor::set_document_properties(tm::properties::DocumentProperties props) {
    if (props == doc.properties) return false;
    auto keep = selection;
    auto done = run(history::StepKind::DocProperties, false, [&](Tx& tx) -> Result<history::Selection> {
        TAVRINEL_TRY(tx.apply(op::Op::SetProperties{std::move(props)}));
        return keep;
    });
    if (!done) return std::unexpected(done.error());
    last_typed = NOTHING_TYPED;
    return *done;
}

Result<path::Pos> first_pos(const tm::Document& doc, const path::ContainerPath& container) {
    path::ContainerPath here = container;
    for (;;) {
        TAVRINEL_LET(list, path::blocks(doc, here));
        if ((list)->empty()) return std::unexpected(PE{PE::Kind::NoBlock});
        const auto& block = (list)->front();
        if (block.paragraph()) return here.para(0).at(0);
        if (block.table()->rows.empty()) return std::unexpected(PE{PE::Kind::NoCell});
        here = here.cell(0, 0, 0);
    }
}

Result<path::Pos> last_pos(const tm::Document& doc, const path::ContainerPath& container) {
    path::ContainerPath here = container;
    for (;;) {
        TAVRINEL_LET(list, path::blocks(doc, here));
        if ((list)->empty()) return std::unexpected(PE{PE::Kind::NoBlock});
        std::uint64_t last = (list)->size() - 1;
        const auto& block = (list)->back();
        if (const auto* p = block.paragraph()) return here.para(last).at(units::para_len(*p));
        const auto& rows = block.table()->rows;
        if (rows.empty() || rows.back().cells.empty()) return std::unexpected(PE{PE::Kind::NoBlock});
        here = here.cell(last, rows.size() - 1, rows.back().cells.size() - 1);
    }
}

Result<void> mark_dirty(Tx& tx, const path::Pos& at) {
    bool local = tx.memo && tx.memo->local_fields(tx.doc, at.para.container.root);
    auto target = markers::dirty_target(tx.doc, at, tx.memo ? &tx.memo->field_above : nullptr, local);
    if (!target) return {};
    TAVRINEL_LET(para, path::paragraph(tx.doc, target->para));
    auto found = units::locate((para)->inlines, target->offset);
    if (!found || found->first >= (para)->inlines.size()) return {};
    const auto* begin = (para)->inlines[found->first].as<tm::Inline::FieldStart>();
    if (!begin) return {};
    tm::Inline::FieldStart marked = *begin;
    marked.dirty = true;
    return tx.replace(target->para, target->offset, 1, {tm::Inline(std::move(marked))});
}

Result<path::Pos> delete_chars(Tx& tx, const path::ParaPath& para, std::uint64_t a, std::uint64_t b) {
    TAVRINEL_LET(p, path::paragraph(tx.doc, para));
    auto kept = markers::markers_in((p)->inlines, a, b > a ? b - a : 0);
    if (kept.size() >= (b > a ? b - a : 0)) return para.at(a);
    TAVRINEL_TRY(mark_dirty(tx, para.at(b)));
    std::size_t recorded = tx.inverse.size();
    TAVRINEL_TRY(tx.replace(para, a, b - a, std::move(kept)));
    return fix_markers(tx, recorded, para.at(a));
}

namespace {

// Adds the ids of the comment references an edit puts in.
void refs_put_in(const op::Op& edit, markers::CommentIds& ids) {
    if (const auto* r = edit.as<op::Op::ReplaceInlines>()) {
        for (const auto& item : r->inlines)
            if (const auto* ref = item.as<tm::Inline::CommentRef>()) ids.insert(ref->id);
    } else if (const auto* b = edit.as<op::Op::InsertBlocks>()) {
        markers::removed_comment_refs::blocks(b->blocks, ids);
    } else if (const auto* s = edit.as<op::Op::InsertSections>()) {
        for (const auto& section : s->sections) markers::removed_comment_refs::blocks(section.blocks, ids);
    }
}

// After the memo was put aside for a large deletion of the body since
// `recorded`, the references the edits took are told from the counts made
// just then (TakenRefs): listing them would read everything the deletion
// took. `named` gets the references the edits before that point took out
// and those the edits after it put in. None when the counts cannot tell: no
// such deletion, no counts, or edits of rows or comments, which the rule
// does not cover.
const memo::CommentIndex* counts_before(const Tx& tx, std::size_t recorded, const path::Root& story,
                                        markers::CommentIds& named) {
    if (!tx.memo || !tx.stash || tx.stash->at < recorded || !tx.stash->memo.comments) return nullptr;
    if (!std::holds_alternative<path::Body>(story)) return nullptr;
    for (std::size_t i = recorded; i < tx.inverse.size(); ++i) {
        const auto& back = tx.inverse[i];
        if (back.as<op::Op::InsertRows>() || back.as<op::Op::SetComment>() || back.as<op::Op::SetComments>())
            return nullptr;
    }
    auto taken = markers::removed_comment_refs(std::span(tx.inverse).subspan(recorded, tx.stash->at - recorded));
    named.merge(taken);
    for (std::size_t i = tx.stash->at; i < tx.ops.size(); ++i) refs_put_in(tx.ops[i], named);
    return &*tx.stash->memo.comments;
}

}  // namespace

Result<path::Pos> fix_markers(Tx& tx, std::size_t recorded, path::Pos caret) {
    const path::Root& story = caret.para.container.root;
    recorded = std::min(recorded, tx.inverse.size());
    markers::CommentIds removed;
    const memo::CommentIndex* before = counts_before(tx, recorded, story, removed);
    if (!before) removed = markers::removed_comment_refs(std::span(tx.inverse).subspan(recorded));
    const markers::TakenRefs taken{&removed, before};
    // The story was sound at the last scan and no edit since moved a marker or
    // took a reference: a scan would find nothing.
    const bool sound = tx.memo && tx.memo->is_balanced(story);
    if (sound && !before && removed.empty()) return caret;
    auto apply = [&](std::vector<op::Op>& fixes) -> Result<void> {
        // A large deletion takes hundreds of comments: grow the lists once.
        tx.ops.reserve(tx.ops.size() + fixes.size());
        tx.inverse.reserve(tx.inverse.size() + fixes.size());
        for (auto& fix : fixes) {
            if (auto* r = fix.as<op::Op::ReplaceInlines>(); r && r->para == caret.para && r->start < caret.offset)
                caret.offset -= 1;
            if (auto applied = tx.apply(std::move(fix)); !applied) return std::unexpected(applied.error());
        }
        return {};
    };
    // Sound before the edit, which only took references: what goes is the
    // comments left without one, found from the counts near the edit. Their
    // removal leaves the story sound, so no second pass is needed.
    if (sound && !before && std::holds_alternative<path::Body>(story)) {
        const auto& index = tx.memo->comment_index(tx.doc);
        if (auto fixes = markers::doomed_comment_fixes(tx.doc, index, removed, caret.para)) {
            TAVRINEL_TRY(apply(*fixes));
            return caret;
        }
    }
    auto roots = markers::scope(tx.doc, story);
    for (int pass = 0; pass < REPAIR_PASSES; ++pass) {
        auto fixes = markers::orphan_fixes(tx.doc, roots, taken);
        // Nothing found with references removed means nothing without them.
        if (fixes.empty() && tx.memo) tx.memo->learn_balanced(story);
        if (fixes.empty()) break;
        if (auto r = apply(fixes); !r) return std::unexpected(r.error());
    }
    return caret;
}

}  // namespace tavrinel_edit::editor
