// Bookmarks: a named BookmarkStart and a BookmarkEnd paired by id, in any
// story. Inserting and removing one is one step.
#include <set>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {

namespace {

using I = tm::Inline;
using history::Selection;
using history::StepKind;

// The smallest id no bookmark marker carries, so a new bookmark never pairs
// with another one's marker, even when a file used the largest id.
std::optional<std::uint32_t> free_bookmark_id(const tm::Document& doc) {
    std::set<std::uint32_t> used;
    refs::walk_inlines(doc, refs::all_roots(doc), [&](const refs::Found& f) {
        if (const auto* s = f.item->as<I::BookmarkStart>()) used.insert(s->id);
        if (const auto* e = f.item->as<I::BookmarkEnd>()) used.insert(e->id);
        return false;
    });
    std::uint32_t id = 0;
    for (auto u : used) {
        if (u != id) break;
        if (id == UINT32_MAX) return std::nullopt;
        id += 1;
    }
    return id;
}

// The position after removing the markers at `gone` (one paragraph's
// offsets are shifted back, others untouched).
path::Pos shifted(path::Pos pos, const std::vector<path::Pos>& gone) {
    std::uint64_t back = 0;
    for (const auto& g : gone)
        if (g.para == pos.para && g.offset < pos.offset) back += 1;
    pos.offset -= back;
    return pos;
}

}  // namespace

std::vector<std::string> Editor::bookmarks() const {
    std::vector<std::string> names;
    refs::walk_inlines(doc, refs::all_roots(doc), [&](const refs::Found& f) {
        if (const auto* s = f.item->as<I::BookmarkStart>()) names.push_back(s->name);
        return false;
    });
    return names;
}

Result<bool> Editor::insert_bookmark(std::string_view name) {
    if (!refs::valid_bookmark_name(name)) return refuse(EditError::Kind::BadBookmarkName);
    for (const auto& existing : bookmarks())
        if (existing == name) return refuse(EditError::Kind::BookmarkNameTaken);
    last_typed = NOTHING_TYPED;
    auto id = free_bookmark_id(doc);
    if (!id) return refuse(EditError::Kind::BookmarkIdsExhausted);
    auto [start, end] = selection.range();
    return run(StepKind::BookmarkEdit, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_TRY(
            refs::insert_markers(tx, {{start, I::BookmarkStart{*id, std::string(name)}}, {end, I::BookmarkEnd{*id}}}));
        return Selection::caret(end.para.at(end.offset + 1 + (start.para == end.para ? 1 : 0)));
    });
}

Result<bool> Editor::remove_bookmark(std::string_view name) {
    const auto roots = refs::all_roots(doc);
    std::optional<path::Pos> start;
    std::uint32_t id = 0;
    refs::walk_inlines(doc, roots, [&](const refs::Found& f) {
        const auto* s = f.item->as<I::BookmarkStart>();
        if (!s || s->name != name) return false;
        start = f.at;
        id = s->id;
        return true;
    });
    std::optional<path::Pos> end;
    if (start)
        refs::walk_inlines(doc, roots, [&](const refs::Found& f) {
            const auto* e = f.item->as<I::BookmarkEnd>();
            if (e && e->id == id) end = f.at;
            return end.has_value();
        });
    if (!start || !end) return refuse(EditError::Kind::NoBookmark);
    // The later marker goes first, so the earlier one's offset still holds
    // even in a damaged paragraph whose end comes before its start.
    std::vector<path::Pos> gone = *start < *end ? std::vector{*end, *start} : std::vector{*start, *end};
    const Selection after{shifted(selection.anchor, gone), shifted(selection.focus, gone)};
    return run(StepKind::BookmarkEdit, false, [&](Tx& tx) -> Result<Selection> {
        for (const auto& at : gone) TAVRINEL_TRY(tx.replace(at.para, at.offset, 1, {}));
        return after;
    });
}

}  // namespace tavrinel_edit::editor
