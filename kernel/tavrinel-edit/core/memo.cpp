#include "tavrinel-edit/core/memo.h"

#include <algorithm>

namespace tavrinel_edit::memo {

namespace {

using O = op::Op;

path::Root story_of(const path::Root& root) {
    if (std::holds_alternative<path::Body>(root)) return path::Body{0};
    return root;
}

// Edits that leave every paragraph's inlines and every story's block lists
// as they were.
bool leaves_content(const O& e) {
    return e.as<O::SetProperties>() || e.as<O::SetPropertiesWithParts>() || e.as<O::SetNum>() ||
           e.as<O::SetAbstractNum>() || e.as<O::SetSectionProps>() || e.as<O::SetMedia>() || e.as<O::SetSettings>() ||
           e.as<O::SetRowPagination>() || e.as<O::SetParaHead>() || e.as<O::SetComment>() || e.as<O::SetComments>();
}

bool rows_hold_markers(std::span<const tm::TableRow> rows) {
    return std::any_of(rows.begin(), rows.end(), [](const tm::TableRow& row) {
        return std::any_of(row.cells.begin(), row.cells.end(),
                           [](const tm::TableCell& c) { return markers::holds_markers(c.blocks); });
    });
}

bool holds_ref(const std::vector<tm::Inline>& list) {
    return std::any_of(list.begin(), list.end(), [](const tm::Inline& i) { return i.as<tm::Inline::CommentRef>(); });
}

// Whether a paragraph edit that moved comment marks only leaves every comment
// it touched as the scan accepts it. Taking references alone always does:
// the scan only removes the anchors of a comment that still has one. Other
// changes are told by the counts, which the edit has already updated.
bool comments_still_paired(const O::ReplaceInlines& r, const O::ReplaceInlines& back, const CommentIndex* index) {
    if (!index || !std::holds_alternative<path::Body>(r.para.container.root)) {
        auto anchors = [](const tm::Inline& i) {
            return markers::is_comment_mark(i) && !i.as<tm::Inline::CommentRef>();
        };
        auto same_anchors = [&](const std::vector<tm::Inline>& a, const std::vector<tm::Inline>& b) {
            auto i = a.begin(), j = b.begin();
            for (;;) {
                i = std::find_if(i, a.end(), anchors);
                j = std::find_if(j, b.end(), anchors);
                if (i == a.end() || j == b.end()) return i == a.end() && j == b.end();
                if (!(*i++ == *j++)) return false;
            }
        };
        return !holds_ref(r.inlines) && same_anchors(r.inlines, back.inlines);
    }
    for (const auto* list : {&r.inlines, &back.inlines})
        for (const auto& item : *list) {
            const std::string* id = nullptr;
            if (const auto* s = item.as<tm::Inline::CommentStart>())
                id = &s->id;
            else if (const auto* e = item.as<tm::Inline::CommentEnd>())
                id = &e->id;
            else if (const auto* f = item.as<tm::Inline::CommentRef>())
                id = &f->id;
            if (id && index->marks(*id).orphaned()) return false;
        }
    return true;
}

// Whether a story whose markers were all paired still has them paired after
// the edit. Comments only count for references an edit removed; a comment
// whose last reference went is the repair's business, not a broken pair.
bool keeps_pairs(const O& e, const O& inverse, const tm::Document& doc, const CommentIndex* index) {
    if (leaves_content(e)) return true;
    if (const auto* r = e.as<O::ReplaceInlines>()) {
        const auto* back = inverse.as<O::ReplaceInlines>();
        if (!back) return false;
        if (markers::same_markers(r->inlines, back->inlines)) return true;
        return markers::same_markers_but_comments(r->inlines, back->inlines) && comments_still_paired(*r, *back, index);
    }
    // Paired ranges inside two paragraphs stay paired in the joined one.
    if (e.as<O::JoinPara>()) return true;
    // A split closes no range when nothing opens or closes before it.
    if (const auto* s = e.as<O::SplitPara>()) {
        auto first = path::paragraph(doc, s->para);
        return first && !markers::holds_paragraph_ranges((*first)->inlines);
    }
    if (e.as<O::InsertBlocks>()) return !markers::holds_markers(op::inserted_blocks(inverse, doc));
    if (e.as<O::RemoveBlocks>()) {
        const auto* back = inverse.as<O::InsertBlocks>();
        return back && !markers::holds_markers(back->blocks);
    }
    if (e.as<O::InsertRows>()) return !rows_hold_markers(op::inserted_rows(inverse, doc));
    if (e.as<O::RemoveRows>()) {
        const auto* back = inverse.as<O::InsertRows>();
        return back && !rows_hold_markers(back->rows);
    }
    // Sections, headers, footers and notes: story roots themselves change.
    return false;
}

// The field markers of a list, in order; a field begin's flags do not matter.
bool same_fields(const std::vector<tm::Inline>& a, const std::vector<tm::Inline>& b) {
    auto kind = [](const tm::Inline& i) {
        return i.as<tm::Inline::FieldStart>()       ? 1
               : i.as<tm::Inline::FieldSeparator>() ? 2
               : i.as<tm::Inline::FieldEnd>()       ? 3
                                                    : 0;
    };
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && kind(a[i]) == 0) ++i;
        while (j < b.size() && kind(b[j]) == 0) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (kind(a[i++]) != kind(b[j++])) return false;
    }
}

bool paired_at(const tm::Document& doc, const path::ParaPath& para) {
    auto p = path::paragraph(doc, para);
    return p && markers::fields_paired((*p)->inlines);
}

// Whether every field of the story still begins and ends in one paragraph
// after the edit, when it did before.
bool keeps_fields_local(const O& e, const O& inverse, const tm::Document& doc) {
    if (leaves_content(e) || e.as<O::JoinPara>() || e.as<O::RemoveBlocks>() || e.as<O::RemoveSections>() ||
        e.as<O::RemoveRows>())
        return true;
    if (const auto* r = e.as<O::ReplaceInlines>()) {
        const auto* back = inverse.as<O::ReplaceInlines>();
        return back && (same_fields(r->inlines, back->inlines) || paired_at(doc, r->para));
    }
    if (const auto* s = e.as<O::SplitPara>()) return paired_at(doc, s->para);
    if (e.as<O::InsertBlocks>()) return markers::fields_local(op::inserted_blocks(inverse, doc));
    if (e.as<O::InsertRows>()) {
        auto rows = op::inserted_rows(inverse, doc);
        return std::all_of(rows.begin(), rows.end(), [](const tm::TableRow& row) {
            return std::all_of(row.cells.begin(), row.cells.end(),
                               [](const tm::TableCell& c) { return markers::fields_local(c.blocks); });
        });
    }
    if (e.as<O::InsertSections>()) {
        auto sections = op::inserted_sections(inverse, doc);
        return std::all_of(sections.begin(), sections.end(),
                           [](const tm::Section& x) { return markers::fields_local(x.blocks); });
    }
    return false;
}

// The top-level blocks of the body, all sections.
std::uint64_t body_blocks(const tm::Document& doc) {
    std::uint64_t n = 0;
    for (const auto& section : doc.sections) n += section.blocks.size();
    return n;
}

}  // namespace

bool MarkerMemo::is_large_removal(std::uint64_t blocks, const tm::Document& doc) const {
    // Large, and more than would be left of the body: counting afresh what is
    // left is then cheaper than counting what went.
    return blocks > large_edit && 2 * blocks > body_blocks(doc);
}

bool MarkerMemo::is_large(const op::Op& edit, const tm::Document& doc) const {
    // Removals from a table cell or another story never are: the counts cover
    // the whole document.
    if (const auto* r = edit.as<O::RemoveBlocks>())
        return r->container.cells.empty() && std::holds_alternative<path::Body>(r->container.root) &&
               is_large_removal(r->count, doc);
    if (const auto* r = edit.as<O::RemoveSections>()) {
        std::uint64_t gone = 0;
        for (std::uint64_t s = r->start; s < doc.sections.size() && s - r->start < r->count; ++s)
            gone += doc.sections[s].blocks.size();
        return is_large_removal(gone, doc);
    }
    return false;
}

void MarkerMemo::count_afresh(const tm::Document& doc) {
    if (!comments) comments = CommentIndex::of(doc);
    if (!revision_ids) revision_ids = editor::review::RevisionIds::of(doc);
}

MarkerMemo MarkerMemo::put_aside() {
    MarkerMemo before = std::move(*this);
    *this = MarkerMemo{};
    // Which stories are sound is not kept either: whether what the large edit
    // takes holds markers is never read, and the repair scans what is left.
    field_above = before.field_above;
    fields_local = before.fields_local;
    fields_spanning = before.fields_spanning;
    large_edit = before.large_edit;
    generation = before.generation;
    return before;
}

bool MarkerMemo::local_fields(const tm::Document& doc, const path::Root& root) {
    auto story = story_of(root);
    if (std::find(fields_local.begin(), fields_local.end(), story) != fields_local.end()) return true;
    if (std::find(fields_spanning.begin(), fields_spanning.end(), story) != fields_spanning.end()) return false;
    bool local = markers::fields_local(doc, markers::scope(doc, root));
    (local ? fields_local : fields_spanning).push_back(story);
    return local;
}

bool MarkerMemo::is_balanced(const path::Root& root) const {
    return std::find(balanced.begin(), balanced.end(), story_of(root)) != balanced.end();
}

void MarkerMemo::learn_balanced(const path::Root& root) {
    if (!is_balanced(root)) balanced.push_back(story_of(root));
}

std::uint64_t MarkerMemo::next_revision_id(const tm::Document& doc) {
    if (!revision_ids) revision_ids = editor::review::RevisionIds::of(doc);
    return revision_ids->next();
}

const CommentIndex& MarkerMemo::comment_index(const tm::Document& doc) {
    if (!comments) comments = CommentIndex::of(doc);
    return *comments;
}

void MarkerMemo::note(const op::Op& applied, const op::Op& inverse, const tm::Document& doc) {
    if (revision_ids) revision_ids->note(applied, inverse, doc);
    if (comments) comments->note(applied, inverse, doc);
    if ((!fields_local.empty() || !fields_spanning.empty()) && !keeps_fields_local(applied, inverse, doc)) {
        fields_local.clear();
        fields_spanning.clear();
    }
    // A spanning field can only stop spanning when field markers move or
    // paragraphs join or go.
    if (!fields_spanning.empty() && !leaves_content(applied)) {
        const auto* r = applied.as<O::ReplaceInlines>();
        const auto* back = inverse.as<O::ReplaceInlines>();
        if (!(r && back && same_fields(r->inlines, back->inlines)) && !applied.as<O::InsertBlocks>())
            fields_spanning.clear();
    }
    if (!balanced.empty() && !keeps_pairs(applied, inverse, doc, comments ? &*comments : nullptr)) balanced.clear();
    if (field_above && !leaves_content(applied)) {
        // Only the paragraph after the walk may change: the walk never read it.
        const auto* r = applied.as<O::ReplaceInlines>();
        if (!r || r->para != field_above->para) field_above.reset();
    }
}

void MarkerMemo::forget() {
    generation += 1;
    balanced.clear();
    fields_local.clear();
    fields_spanning.clear();
    field_above.reset();
    revision_ids.reset();
    comments.reset();
}

void MarkerMemo::learn(const tm::Document& doc) {
    auto counted = std::move(comments);
    forget();
    comments = std::move(counted);
    if (comments)
        comments->recount(doc);
    else
        comments = CommentIndex::of(doc);
    revision_ids = editor::review::RevisionIds::of(doc);
    const path::Root body = path::Body{0};
    (void)local_fields(doc, body);
    if (markers::orphan_fixes(doc, markers::scope(doc, body), markers::CommentIds{}).empty()) learn_balanced(body);
}

}  // namespace tavrinel_edit::memo
