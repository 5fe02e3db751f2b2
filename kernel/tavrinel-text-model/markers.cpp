/*
 * Removes the range markers that cannot be paired, one story at a time, working on the inline
 * lists in place. A story's paragraphs are first gathered as pointers to their inline lists; one
 * forward pass then keeps the open ranges in stacks and maps and records the positions to drop.
 * Nothing is erased until that pass ends, so recorded positions and borrowed names stay valid
 * throughout. The document-level entry point chooses the order of the stories, which matters
 * because the set of completed bookmark names is carried from each story to the next.
 */
#include "tavrinel-text-model/markers.h"

#include <algorithm>
#include <map>
#include <optional>

#include "tavrinel-text-model/document.h"

namespace tavrinel_text_model::markers {

namespace {

// Indexes into the lists as they stood before any removal, which is why erasing during the pass
// would make them wrong.
struct Pos {
    std::size_t para = 0;
    std::size_t item = 0;
};

struct OpenField {
    Pos start;
    std::optional<Pos> separator;
};

// The id, like a bookmark's name, is a view into the inline item itself, so items must not move
// while ranges are open.
struct OpenRevision {
    Pos start;
    RevisionKind kind;
    std::string_view id;
};

struct OpenBookmark {
    Pos start;
    std::string_view name;
};

class StoryRepair {
  public:
    // The paragraph list is declared before the removal list and so is initialised first; its size
    // is read only after the move into it.
    StoryRepair(std::vector<std::vector<Inline>*> paras, const Names& known_comments, Names& used_bookmarks)
        : paras_(std::move(paras)), removals_(paras_.size()), known_(known_comments), used_(used_bookmarks) {}

    void run() {
        for (std::size_t p = 0; p < paras_.size(); ++p) {
            std::vector<Inline>& items = *paras_[p];
            for (std::size_t i = 0; i < items.size(); ++i) visit(items[i], {p, i});
            end_paragraph();
        }
        end_story();
        apply();
    }

  private:
    void remove(Pos at) { removals_[at.para].push_back(at.item); }

    void visit(const Inline& item, Pos at) {
        std::visit([&](const auto& v) { rule(v, at); }, item.value);
    }

    // Fallback for items without a rule of their own; overload resolution prefers the exact
    // non-template versions below.
    template <class T>
    void rule(const T&, Pos) {}

    void rule(const Inline::FieldStart&, Pos at) { fields_.push_back({at, std::nullopt}); }

    // A separator belongs to the innermost open field, and only the first one counts.
    void rule(const Inline::FieldSeparator&, Pos at) {
        if (fields_.empty() || fields_.back().separator)
            remove(at);
        else
            fields_.back().separator = at;
    }

    // A field that ends without a separator loses both its markers, while the items between them
    // stay. With a start at 2 and an end at 5, items 2 and 5 go and 3 and 4 remain.
    void rule(const Inline::FieldEnd&, Pos at) {
        if (fields_.empty()) return remove(at);
        OpenField top = fields_.back();
        fields_.pop_back();
        if (!top.separator) {
            remove(at);
            remove(top.start);
        }
    }

    // Links do not nest: a second start drops the earlier one, so start, start, end keeps the last
    // two.
    void rule(const Inline::LinkStart&, Pos at) {
        if (link_) remove(*link_);
        link_ = at;
    }

    void rule(const Inline::LinkEnd&, Pos at) {
        if (!link_) remove(at);
        link_.reset();
    }

    // A name still open also refuses a start: two overlapping bookmarks of one
    // name would otherwise both survive.
    void rule(const Inline::BookmarkStart& b, Pos at) {
        if (bookmarks_.contains(b.id) || used_.contains(b.name) || open_names_.contains(b.name)) return remove(at);
        bookmarks_.emplace(b.id, OpenBookmark{at, b.name});
        open_names_.insert(b.name);
    }

    void rule(const Inline::BookmarkEnd& b, Pos at) {
        auto it = bookmarks_.find(b.id);
        if (it == bookmarks_.end()) return remove(at);
        open_names_.erase(it->second.name);
        // A name counts as used only once its bookmark is closed, so one left open does not block
        // the same name in a later story. It is copied because the set outlives this repair.
        used_.insert(std::string(it->second.name));
        bookmarks_.erase(it);
    }

    void rule(const Inline::CommentStart& c, Pos at) {
        // Each comment gets at most one range per story: unknown ids, ids still open and ids
        // already closed are all refused.
        if (!known_.contains(c.id) || comments_.contains(c.id) || closed_comments_.contains(c.id)) return remove(at);
        comments_.emplace(c.id, at);
    }

    void rule(const Inline::CommentEnd& c, Pos at) {
        auto it = comments_.find(c.id);
        if (it == comments_.end()) return remove(at);
        comments_.erase(it);
        closed_comments_.insert(c.id);
    }

    void rule(const Inline::RevisionStart& r, Pos at) { revisions_.push_back({at, r.revision.kind, r.revision.id}); }

    // Revisions must nest strictly, as only the innermost can be closed. For start A, start B, end
    // A, end B, the end of A is removed, B closes, and the start of A goes when the paragraph
    // ends.
    void rule(const Inline::RevisionEnd& r, Pos at) {
        if (!revisions_.empty() && revisions_.back().kind == r.kind && revisions_.back().id == r.id)
            revisions_.pop_back();
        else
            remove(at);
    }

    void rule(const Inline::CommentRef& c, Pos at) {
        if (!known_.contains(c.id)) remove(at);
    }

    // Links and revisions may not cross a paragraph boundary, whereas fields, bookmarks and
    // comment ranges stay open until the story ends.
    void end_paragraph() {
        if (link_) remove(*link_);
        link_.reset();
        for (const OpenRevision& r : revisions_) remove(r.start);
        revisions_.clear();
    }

    void end_story() {
        for (const OpenField& f : fields_) {
            remove(f.start);
            if (f.separator) remove(*f.separator);
        }
        for (const auto& [id, b] : bookmarks_) remove(b.start);
        for (const auto& [id, start] : comments_) remove(start);
    }

    void apply() {
        for (std::size_t p = 0; p < paras_.size(); ++p) {
            std::vector<std::size_t>& gone = removals_[p];
            if (gone.empty()) continue;
            // Positions are not recorded in ascending order, since a start may be dropped long
            // after later items were; the merge walk below needs them sorted.
            std::sort(gone.begin(), gone.end());
            std::vector<Inline>& items = *paras_[p];
            std::vector<Inline> kept;
            kept.reserve(items.size());
            std::size_t next = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (next < gone.size() && gone[next] == i) {
                    while (next < gone.size() && gone[next] == i) ++next;
                    continue;
                }
                join_or_keep(kept, std::move(items[i]));
            }
            items = std::move(kept);
        }
    }

    // Joins text runs of equal properties that become neighbours once a marker between them is
    // gone: "ab", marker, "cd" becomes "abcd". Paragraphs that lose nothing are skipped earlier,
    // so their runs are never joined.
    static void join_or_keep(std::vector<Inline>& kept, Inline item) {
        if (auto* run = item.as<Inline::Text>(); run && !kept.empty())
            if (auto* last = kept.back().as<Inline::Text>(); last && last->props == run->props) {
                last->text += run->text;
                return;
            }
        kept.push_back(std::move(item));
    }

    std::vector<std::vector<Inline>*> paras_;
    std::vector<std::vector<std::size_t>> removals_;
    const Names& known_;
    Names& used_;

    std::vector<OpenField> fields_;
    std::optional<Pos> link_;
    std::vector<OpenRevision> revisions_;
    std::map<std::uint32_t, OpenBookmark> bookmarks_;
    std::set<std::string_view, std::less<>> open_names_;
    std::map<std::string_view, Pos, std::less<>> comments_;
    std::set<std::string_view, std::less<>> closed_comments_;
};

}  // namespace

// The collected pointers lead into the blocks, so the block lists must not grow or shrink while
// they are in use.
void paragraphs(std::vector<Block>& blocks, std::vector<std::vector<Inline>*>& out) {
    for (Block& block : blocks) {
        if (Paragraph* p = block.paragraph()) {
            out.push_back(&p->inlines);
            continue;
        }
        for (TableRow& row : block.table()->rows)
            for (TableCell& cell : row.cells) paragraphs(cell.blocks, out);
    }
}

void shape_stories(std::vector<Block>& blocks, const std::function<void(std::vector<Block>&)>& visit) {
    for (Block& block : blocks) {
        if (Table* t = block.table()) {
            for (TableRow& row : t->rows)
                for (TableCell& cell : row.cells) shape_stories(cell.blocks, visit);
            continue;
        }
        for (Inline& item : block.paragraph()->inlines) {
            if (auto* s = item.as<Inline::Shape>()) {
                shape_stories(s->shape->blocks, visit);
                // Called after the recursion has finished with this box, so the visitor may
                // rewrite the box's inlines, but not the list that holds the shape.
                visit(s->shape->blocks);
            }
        }
    }
}

void repair_joined_story(std::span<std::vector<Block>* const> lists, const Names& known_comments,
                         Names& used_bookmarks) {
    std::vector<std::vector<Inline>*> paras;
    // Paragraph numbers run on across the lists: with 3 and 2 paragraphs, the second list holds
    // numbers 3 and 4.
    for (std::vector<Block>* list : lists) paragraphs(*list, paras);
    StoryRepair(std::move(paras), known_comments, used_bookmarks).run();
}

void repair_story(std::vector<Block>& blocks, const Names& known_comments, Names& used_bookmarks) {
    std::vector<Block>* one[] = {&blocks};
    repair_joined_story(one, known_comments, used_bookmarks);
}

}  // namespace tavrinel_text_model::markers

namespace tavrinel_text_model {

namespace {

// A story's text boxes first, then the story itself.
void repair_with_boxes(std::vector<Block>& blocks, const markers::Names& known, markers::Names& used) {
    markers::shape_stories(blocks, [&](std::vector<Block>& box) { markers::repair_story(box, known, used); });
    markers::repair_story(blocks, known, used);
}

void repair_set(HeaderFooterSet& set, const markers::Names& known, markers::Names& used) {
    for (auto* list : {&set.default_page, &set.first_page, &set.even_page})
        if (*list) repair_with_boxes(**list, known, used);
}

}  // namespace

// The first story to complete a bookmark name keeps it, so the order here decides which duplicate
// survives: body text boxes, bodies, headers, footers, notes, then comments.
void Document::repair_markers() {
    markers::Names known;
    for (const auto& [id, comment] : comments) known.insert(id);
    markers::Names used;

    // The section bodies are one story, so bookmarks, comment ranges and fields
    // may span a section break; their text boxes are repaired before them.
    std::vector<std::vector<Block>*> bodies;
    for (Section& section : sections) {
        markers::shape_stories(section.blocks,
                               [&](std::vector<Block>& box) { markers::repair_story(box, known, used); });
        bodies.push_back(&section.blocks);
    }
    markers::repair_joined_story(bodies, known, used);

    for (Section& section : sections) {
        repair_set(section.headers, known, used);
        repair_set(section.footers, known, used);
    }
    for (auto& [id, blocks] : footnotes) repair_with_boxes(blocks, known, used);
    for (auto& [id, blocks] : endnotes) repair_with_boxes(blocks, known, used);
    if (footnote_separator) repair_with_boxes(*footnote_separator, known, used);
    // Inside comment bodies no comment id is known, so comment ranges and references there are
    // removed.
    const markers::Names none;
    for (auto& [id, comment] : comments) repair_with_boxes(comment.blocks, none, used);
}

}  // namespace tavrinel_text_model
