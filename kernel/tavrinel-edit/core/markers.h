// Marker repair for the editor: after a deletion, find the range markers
// (fields, links, bookmarks, comment anchors, tracked changes) left without a
// partner and the comments left without a reference mark, and return the
// edits that remove them. Everything here reads the document and returns
// values; the caller applies the edits inside its own transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-edit/core/comment_index.h"
#include "tavrinel-edit/core/op.h"
#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::markers {

namespace tm = tavrinel_text_model;
using Inlines = std::vector<tm::Inline>;
using CommentIds = std::set<std::string, std::less<>>;

// Copies of the marker inlines (fields, links, bookmarks, comment anchors,
// tracked changes; not comment references) that start in [start, start + len).
Inlines markers_in(const Inlines& list, std::uint64_t start, std::uint64_t len);

// What dirty_target's backwards walk meets before a paragraph when it enters
// the paragraph before with no field end pending: the field begin it stops
// at and whether a separator of that field lay on the way.
struct FieldAbove {
    path::ParaPath para;             // the paragraph whose predecessors were walked
    std::optional<path::Pos> begin;  // none when the walk met no open field begin
    bool begin_dirty = false;
    bool separator = false;
    bool operator==(const FieldAbove&) const = default;
};

// The field begin to mark dirty when the user edits at `at`: the innermost
// field whose shown result holds the position, unless it is dirty already.
// With `above`, a walk over the paragraphs before the position's is taken
// from it when it is for that paragraph and stored in it otherwise; the
// caller drops it when an edit could have changed those paragraphs.
// With `fields_local` (every field of the story begins and ends in one
// paragraph) only the position's own paragraph is read.
std::optional<path::Pos> dirty_target(const tm::Document& doc, const path::Pos& at,
                                      std::optional<FieldAbove>* above = nullptr, bool fields_local = false);

// Whether the field markers of the list pair up inside it.
bool fields_paired(const Inlines& list);
// Whether every paragraph of the roots (table cells entered) pairs its own
// field markers.
bool fields_local(const tm::Document& doc, std::span<const path::Root> roots);
bool fields_local(std::span<const tm::Block> list);

// The stories one repair scan covers: a body edit scans the bodies of all
// sections, since fields, bookmarks and comments may run across section
// breaks; a header, footer or note is scanned alone.
std::vector<path::Root> scope(const tm::Document& doc, const path::Root& root);

// Ids of the comment references that the recorded inverse edits carry, that
// is, the references the forward edits took out of the document.
CommentIds removed_comment_refs(std::span<const op::Op> inverses);

// Shares its name with the function above: `removed_comment_refs::blocks`
// names this helper, a plain call names the function.
struct removed_comment_refs {
    // Adds the ids of the comment references in the blocks (table cells
    // entered) to `ids`.
    static void blocks(const std::vector<tm::Block>& list, CommentIds& ids);
};

// The comments whose references the edit being repaired took out. Listed
// from the edit's inverses; or, after a large deletion of the body, told
// from the counts made just before it (`before`) and the references the
// other edits took out or put in (`named`). Asked only of comments with no
// reference left, for which both say the same: a deletion only ever moves
// references, so one that had any then, and has none now, lost them.
struct TakenRefs {
    const CommentIds* named;
    const memo::CommentIndex* before;

    TakenRefs(const CommentIds* listed_or_named, const memo::CommentIndex* counts_before)
        : named(listed_or_named), before(counts_before) {}

    bool contains(std::string_view id) const {
        return (named && named->contains(id)) || (before && before->marks(id).refs > 0);
    }
};

// The edits that remove the unpaired markers of the stories under `roots`,
// and the comments whose last reference went with the current edit
// (`removed_refs`) together with their replies: marker removals from the
// last position to the first, then the comment deletions.
std::vector<op::Op> orphan_fixes(const tm::Document& doc, std::span<const path::Root> roots,
                                 const CommentIds& removed_refs);
std::vector<op::Op> orphan_fixes(const tm::Document& doc, std::span<const path::Root> roots, TakenRefs taken);

// The edits that delete the doomed comments of the document (those of
// `doomed` that it has): one by one in id order, or, when most of its
// comments go, one edit that leaves the others. The same edits from the
// comments that stay (`kept`, all of them the document's).
std::vector<op::Op> comment_deletions(const tm::Document& doc, const CommentIds& doomed);
std::vector<op::Op> comment_deletions_keeping(const tm::Document& doc, const CommentIds& kept);

// Whether two inline lists hold the same markers and comment references in
// the same order, alike in everything the repair scan reads of them.
bool same_markers(const Inlines& a, const Inlines& b);
// The same with the comment anchors and references of both lists left out.
bool same_markers_but_comments(const Inlines& a, const Inlines& b);
// Whether the item is a comment anchor or reference mark.
bool is_comment_mark(const tm::Inline& item);
// Whether a marker or a comment reference stands in the blocks, table cells
// entered.
bool holds_markers(std::span<const tm::Block> list);
// Whether a hyperlink or tracked-change marker stands in the list: the ranges
// that must close in their own paragraph.
bool holds_paragraph_ranges(const Inlines& list);

// The hyperlink start still open just before `offset` of the paragraph.
std::optional<tm::Inline::LinkStart> open_link(const tm::Paragraph& para, std::uint64_t offset);

}  // namespace tavrinel_edit::markers
