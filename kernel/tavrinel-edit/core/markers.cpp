#include "tavrinel-edit/core/markers.h"

#include <algorithm>
#include <map>
#include <variant>

#include "tavrinel-edit/core/units.h"

namespace tavrinel_edit::markers {

namespace {

using I = tm::Inline;

template <class T, class V>
struct TagOf;
template <class T, class... Ts>
struct TagOf<T, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        std::size_t i = 0;
        (void)((std::is_same_v<T, Ts> ? true : (++i, false)) || ...);
        return i;
    }();
};
template <class T>
constexpr std::size_t tag_of = TagOf<T, I::Value>::value;

// The marker inlines are adjacent in the declaration, the comment reference
// right after them.
bool is_marker(const I& item) {
    return item.tag() >= tag_of<I::FieldStart> && item.tag() <= tag_of<I::RevisionEnd>;
}
bool is_marker_or_ref(const I& item) {
    return item.tag() >= tag_of<I::FieldStart> && item.tag() <= tag_of<I::CommentRef>;
}
static_assert(tag_of<I::RevisionEnd> - tag_of<I::FieldStart> == 10 &&
              tag_of<I::CommentRef> == tag_of<I::RevisionEnd> + 1);

// Calls visit(container, block index, paragraph) for every paragraph of the
// list in reading order, table cells entered row by row, cell by cell.
template <class F>
void each_paragraph(const std::vector<tm::Block>& list, path::ContainerPath& here, F& visit) {
    for (std::uint64_t i = 0; i < list.size(); ++i) {
        if (const auto* p = list[i].paragraph()) {
            visit(here, i, *p);
            continue;
        }
        const auto& table = *list[i].table();
        for (std::uint64_t r = 0; r < table.rows.size(); ++r)
            for (std::uint64_t c = 0; c < table.rows[r].cells.size(); ++c) {
                here.cells.push_back({i, r, c});
                each_paragraph(table.rows[r].cells[c].blocks, here, visit);
                here.cells.pop_back();
            }
    }
}

// Where a marker stands while scanning: the paragraph's number in the scan
// and the inline's index. Unit offsets are worked out only for the markers
// that go, so the scan never counts text.
struct Mark {
    std::uint32_t para = 0;
    std::uint32_t item = 0;
};

struct OpenField {
    Mark begin;
    std::optional<Mark> separator;
};

struct OpenRevision {
    Mark start;
    tm::RevisionKind kind;
    std::string_view id;
};

struct BookmarkEvent {
    std::uint32_t id;
    bool start;
    Mark at;
};

enum class CommentMarker : std::uint8_t { Start, End, Ref };
struct CommentEvent {
    std::string_view id;
    CommentMarker kind;
    Mark at;
};

// One orphan_fixes call: the tables it fills while scanning, then the plan.
// Bookmark and comment markers are collected as events and grouped by id
// once, which keeps the per-marker work to an append.
class OrphanScan {
  public:
    OrphanScan(const tm::Document& doc, std::span<const path::Root> roots) : doc_(doc), roots_(roots) {}

    std::vector<op::Op> run(TakenRefs taken) {
        auto visit = [this](const path::ContainerPath& c, std::uint64_t i, const tm::Paragraph& p) {
            scan_paragraph(c, i, p);
        };
        for (root_ = 0; root_ < roots_.size(); ++root_) {
            auto list = path::root_blocks(doc_, roots_[root_]);
            if (!list) continue;
            path::ContainerPath here{roots_[root_], {}};
            each_paragraph(**list, here, visit);
        }
        for (const auto& f : fields_) {
            removals_.push_back(f.begin);
            if (f.separator) removals_.push_back(*f.separator);
        }
        settle_bookmarks();
        settle_comments(taken);
        return plan();
    }

  private:
    void scan_paragraph(const path::ContainerPath& container, std::uint64_t index, const tm::Paragraph& para) {
        link_.reset();
        revisions_.clear();
        bool any = false;
        for (const auto& item : para.inlines) any = any || is_marker_or_ref(item);
        if (!any) return;
        auto number = static_cast<std::uint32_t>(paras_.size());
        paras_.push_back({root_, steps_.size(), container.cells.size(), index, &para});
        steps_.insert(steps_.end(), container.cells.begin(), container.cells.end());
        for (std::uint32_t i = 0; i < para.inlines.size(); ++i)
            if (is_marker_or_ref(para.inlines[i])) visit(para.inlines[i], Mark{number, i});
        if (link_) removals_.push_back(*link_);
        for (const auto& r : revisions_) removals_.push_back(r.start);
    }

    void visit(const I& item, Mark at) {
        if (item.as<I::FieldStart>()) {
            fields_.push_back({at, std::nullopt});
        } else if (item.as<I::FieldSeparator>()) {
            if (!fields_.empty() && !fields_.back().separator)
                fields_.back().separator = at;
            else
                removals_.push_back(at);
        } else if (item.as<I::FieldEnd>()) {
            if (fields_.empty())
                removals_.push_back(at);
            else
                fields_.pop_back();
        } else if (item.as<I::LinkStart>()) {
            if (link_) removals_.push_back(*link_);
            link_ = at;
        } else if (item.as<I::LinkEnd>()) {
            if (!link_) removals_.push_back(at);
            link_.reset();
        } else if (auto* b = item.as<I::BookmarkStart>()) {
            bookmarks_.push_back({b->id, true, at});
        } else if (auto* b = item.as<I::BookmarkEnd>()) {
            bookmarks_.push_back({b->id, false, at});
        } else if (auto* c = item.as<I::CommentStart>()) {
            comments_.push_back({c->id, CommentMarker::Start, at});
        } else if (auto* c = item.as<I::CommentEnd>()) {
            comments_.push_back({c->id, CommentMarker::End, at});
        } else if (auto* r = item.as<I::RevisionStart>()) {
            revisions_.push_back({at, r->revision.kind, r->revision.id});
        } else if (auto* r = item.as<I::RevisionEnd>()) {
            if (!revisions_.empty() && revisions_.back().kind == r->kind && revisions_.back().id == r->id)
                revisions_.pop_back();
            else
                removals_.push_back(at);
        } else if (auto* c = item.as<I::CommentRef>()) {
            comments_.push_back({c->id, CommentMarker::Ref, at});
        }
    }

    // An id with starts but no end, or ends but no start, loses them all.
    void settle_bookmarks() {
        std::stable_sort(bookmarks_.begin(), bookmarks_.end(),
                         [](const BookmarkEvent& x, const BookmarkEvent& y) { return x.id < y.id; });
        for (std::size_t i = 0; i < bookmarks_.size();) {
            std::size_t j = i, starts = 0;
            for (; j < bookmarks_.size() && bookmarks_[j].id == bookmarks_[i].id; ++j) starts += bookmarks_[j].start;
            if (starts == 0 || starts == j - i)
                for (std::size_t k = i; k < j; ++k) removals_.push_back(bookmarks_[k].at);
            i = j;
        }
    }

    // The marks of one comment id: comments_[from, to).
    struct Group {
        std::string_view id;
        std::size_t from, to, starts = 0, ends = 0, refs = 0;
    };
    // In id order, one allocation however many comments: a map would leave
    // thousands of small blocks to free after every scan.
    using Groups = std::vector<Group>;

    static const Group* find_group(const Groups& groups, std::string_view id) {
        auto before = [](const Group& g, std::string_view x) { return g.id < x; };
        auto it = std::lower_bound(groups.begin(), groups.end(), id, before);
        return it != groups.end() && it->id == id ? &*it : nullptr;
    }

    void settle_comments(TakenRefs taken) {
        std::stable_sort(comments_.begin(), comments_.end(),
                         [](const CommentEvent& x, const CommentEvent& y) { return x.id < y.id; });
        Groups groups;
        for (std::size_t i = 0; i < comments_.size();) {
            Group g{comments_[i].id, i, i};
            for (; g.to < comments_.size() && comments_[g.to].id == comments_[i].id; ++g.to) {
                auto kind = comments_[g.to].kind;
                (kind == CommentMarker::Start ? g.starts : kind == CommentMarker::End ? g.ends : g.refs) += 1;
            }
            groups.push_back(g);
            i = g.to;
        }
        auto doomed = [&](std::string_view id) { return doomed_.contains(id); };
        auto counted = [&](std::string_view id) { return doomed_by_counts(taken, groups, id); };
        if (taken.before) {
            keep_by_counts(taken, groups);
            mark_comments(groups, counted);
        } else {
            doom(*taken.named, groups);
            mark_comments(groups, doomed);
        }
    }

    template <class Doomed>
    void mark_comments(const Groups& groups, const Doomed& is_doomed) {
        for (const auto& g : groups) {
            bool doomed = is_doomed(g.id);
            bool one_sided = (g.starts == 0) != (g.ends == 0);
            if (!doomed && !(g.refs >= 1 && one_sided)) continue;
            // A doomed comment's reference marks go too; its anchors go with it.
            for (std::size_t k = g.from; k < g.to; ++k)
                if (comments_[k].kind != CommentMarker::Ref || doomed) removals_.push_back(comments_[k].at);
        }
    }

    // A comment whose last reference went with the edit is deleted, and with
    // it every reply below it.
    void doom(const CommentIds& removed_refs, const Groups& groups) {
        for (const auto& id : removed_refs) {
            const auto* g = find_group(groups, id);
            // In order, so each lands at the end: a deletion of everything dooms thousands.
            if (!g || g->refs == 0) doomed_.insert(doomed_.end(), id);
        }
        if (doomed_.empty()) return;
        for (;;) {
            std::vector<std::string> replies;
            // The parent first: most comments are no replies, and the lookups
            // compare strings.
            for (const auto& [id, c] : doc_.comments)
                if (c.parent && doomed_.contains(*c.parent) && !doomed_.contains(id)) replies.push_back(id);
            if (replies.empty()) break;
            doomed_.insert(replies.begin(), replies.end());
        }
    }

    // The same rule told one comment at a time: the comment, or a comment it
    // replies to through the document's comments, lost its last reference.
    bool doomed_by_counts(TakenRefs taken, const Groups& groups, std::string_view id) const {
        auto lost_all = [&](std::string_view at) {
            const auto* g = find_group(groups, at);
            return (!g || g->refs == 0) && taken.contains(at);
        };
        // A chain of distinct replies is at most as long as the comments are many.
        for (std::size_t steps = 0; steps <= doc_.comments.size(); ++steps) {
            if (lost_all(id)) return true;
            auto c = doc_.comments.find(id);
            if (c == doc_.comments.end() || !c->second.parent) return false;
            id = *c->second.parent;
        }
        return false;
    }

    // The comments that stay are among those still referenced and those that
    // had no reference before: found without going through the others.
    void keep_by_counts(TakenRefs taken, const Groups& groups) {
        keeping_ = true;
        auto consider = [&](std::string_view id) {
            if (doc_.comments.contains(id) && !doomed_by_counts(taken, groups, id)) kept_.emplace(id);
        };
        for (const auto& g : groups)
            if (g.refs > 0) consider(g.id);
        for (const auto& id : taken.before->unreferenced()) consider(id);
    }

    path::Pos position(Mark m) const {
        const auto& scanned = paras_[m.para];
        std::uint64_t offset = 0;
        for (std::uint32_t i = 0; i < m.item; ++i) offset += units::inline_units(scanned.para->inlines[i]);
        auto first = steps_.begin() + static_cast<std::ptrdiff_t>(scanned.steps_from);
        path::ContainerPath where{roots_[scanned.root], {first, first + static_cast<std::ptrdiff_t>(scanned.steps)}};
        return where.para(scanned.index).at(offset);
    }

    std::vector<op::Op> plan() const {
        std::set<path::Pos> removals;
        for (const auto& m : removals_) removals.insert(position(m));
        std::vector<op::Op> out;
        out.reserve(removals.size() + 1);
        // From the last position back, so every later edit's position still holds.
        for (auto it = removals.rbegin(); it != removals.rend(); ++it)
            out.push_back(op::Op{op::Op::ReplaceInlines{it->para, it->offset, 1, {}}});
        auto deletions = keeping_ ? comment_deletions_keeping(doc_, kept_) : comment_deletions(doc_, doomed_);
        out.insert(out.end(), std::make_move_iterator(deletions.begin()), std::make_move_iterator(deletions.end()));
        return out;
    }

    const tm::Document& doc_;
    std::span<const path::Root> roots_;

    // The paragraphs holding markers, their paths kept as the root's index
    // and a stretch of `steps_`: one allocation however many table cells.
    struct Scanned {
        std::size_t root;
        std::size_t steps_from, steps;
        std::uint64_t index;
        const tm::Paragraph* para;
    };
    std::vector<Scanned> paras_;
    std::vector<path::CellStep> steps_;
    std::size_t root_ = 0;  // the root being scanned
    std::vector<Mark> removals_;
    std::vector<OpenField> fields_;
    std::optional<Mark> link_;
    std::vector<OpenRevision> revisions_;
    std::vector<BookmarkEvent> bookmarks_;
    std::vector<CommentEvent> comments_;
    CommentIds doomed_;
    bool keeping_ = false;  // told by the counts: the comments that stay are listed instead
    CommentIds kept_;
};

// Walks back from a position over the story's paragraphs in reverse reading
// order, table cells included, without listing the story first: the nearest
// open field is usually a few paragraphs away.
class DirtyWalk {
  public:
    explicit DirtyWalk(const tm::Document& doc) : doc_(doc) {}

    std::optional<path::Pos> run(const path::Pos& at, std::optional<FieldAbove>* above, bool fields_local) {
        auto own = path::paragraph(doc_, at.para);
        if (!own) return std::nullopt;
        if (visit(at.para.container, at.para.index, **own, at.offset)) return answer();
        // No field reaches into this paragraph from the ones before it.
        if (fields_local) return std::nullopt;
        // What lies before the paragraph only matters through the field begin the
        // walk stops at and the separators it passes, when it enters it at depth 0.
        if (above && depth_ == 0) {
            bool own_separator = separator_;
            if (!*above || (*above)->para != at.para) {
                separator_ = false;
                before(at.para);
                *above = FieldAbove{at.para, begin_, begin_dirty_, separator_};
            }
            const auto& known = **above;
            if (known.begin && !known.begin_dirty && (own_separator || known.separator)) return known.begin;
            return std::nullopt;
        }
        before(at.para);
        return answer();
    }

  private:
    std::optional<path::Pos> answer() const {
        if (begin_ && separator_ && !begin_dirty_) return begin_;
        return std::nullopt;
    }

    // The paragraphs before `para`, up to the field begin that ends the walk.
    void before(const path::ParaPath& para) {
        path::ContainerPath here = para.container;
        std::uint64_t end = para.index;
        for (;;) {
            auto list = path::blocks(doc_, here);
            if (!list) return;
            if (back_over(**list, here, end)) return;
            auto up = here.parent();
            if (!up) return;
            auto [parent, step] = std::move(*up);
            auto parent_list = path::blocks(doc_, parent);
            if (!parent_list) return;
            const auto& rows = (**parent_list)[step.block].table()->rows;
            for (std::uint64_t r = step.row + 1; r-- > 0;)
                for (std::uint64_t c = (r == step.row ? step.cell : rows[r].cells.size()); c-- > 0;)
                    if (back_over_cell(rows[r].cells[c], parent, step.block, r, c)) return;
            here = std::move(parent);
            end = step.block;
        }
    }

    bool back_over(const std::vector<tm::Block>& list, path::ContainerPath& here, std::uint64_t end) {
        for (std::uint64_t i = end; i-- > 0;) {
            if (const auto* p = list[i].paragraph()) {
                if (visit(here, i, *p, UINT64_MAX)) return true;
                continue;
            }
            const auto& rows = list[i].table()->rows;
            for (std::uint64_t r = rows.size(); r-- > 0;)
                for (std::uint64_t c = rows[r].cells.size(); c-- > 0;)
                    if (back_over_cell(rows[r].cells[c], here, i, r, c)) return true;
        }
        return false;
    }

    bool back_over_cell(const tm::TableCell& cell, path::ContainerPath& here, std::uint64_t block, std::uint64_t row,
                        std::uint64_t c) {
        here.cells.push_back({block, row, c});
        bool stop = back_over(cell.blocks, here, cell.blocks.size());
        here.cells.pop_back();
        return stop;
    }

    // True when the walk ends in this paragraph, at a field begin.
    bool visit(const path::ContainerPath& here, std::uint64_t index, const tm::Paragraph& para, std::uint64_t limit) {
        std::size_t count = para.inlines.size();
        if (limit != UINT64_MAX) {
            std::uint64_t offset = 0;
            for (count = 0; count < para.inlines.size() && offset < limit; ++count)
                offset += units::inline_units(para.inlines[count]);
        }
        for (std::size_t i = count; i-- > 0;) {
            const I& item = para.inlines[i];
            if (item.as<I::FieldEnd>()) {
                depth_ += 1;
            } else if (item.as<I::FieldSeparator>()) {
                if (depth_ == 0) separator_ = true;
            } else if (const auto* begin = item.as<I::FieldStart>()) {
                if (depth_ > 0) {
                    depth_ -= 1;
                    continue;
                }
                std::uint64_t offset = 0;
                for (std::size_t k = 0; k < i; ++k) offset += units::inline_units(para.inlines[k]);
                begin_ = here.para(index).at(offset);
                begin_dirty_ = begin->dirty;
                return true;
            }
        }
        return false;
    }

    const tm::Document& doc_;
    std::uint64_t depth_ = 0;
    bool separator_ = false;
    std::optional<path::Pos> begin_;
    bool begin_dirty_ = false;
};

// Calls `f` with the id of every comment reference of the blocks, table
// cells entered.
template <class F>
void each_ref(const Inlines& list, F& f) {
    for (const auto& item : list)
        if (auto* r = item.as<I::CommentRef>()) f(r->id);
}

template <class F>
void each_ref(const std::vector<tm::Block>& list, F& f) {
    for (const auto& block : list) {
        if (const auto* p = block.paragraph()) {
            each_ref(p->inlines, f);
            continue;
        }
        for (const auto& row : block.table()->rows)
            for (const auto& cell : row.cells) each_ref(cell.blocks, f);
    }
}

}  // namespace

Inlines markers_in(const Inlines& list, std::uint64_t start, std::uint64_t len) {
    Inlines out;
    std::uint64_t offset = 0;
    for (const auto& item : list) {
        // Written so that start + len cannot overflow.
        if (is_marker(item) && offset >= start && offset - start < len) out.push_back(item);
        offset += units::inline_units(item);
    }
    return out;
}

std::optional<path::Pos> dirty_target(const tm::Document& doc, const path::Pos& at, std::optional<FieldAbove>* above,
                                      bool fields_local) {
    return DirtyWalk(doc).run(at, above, fields_local);
}

bool fields_paired(const Inlines& list) {
    std::uint64_t depth = 0;
    for (const auto& item : list) {
        if (item.as<I::FieldStart>()) {
            ++depth;
        } else if (item.as<I::FieldEnd>()) {
            if (depth == 0) return false;
            --depth;
        }
    }
    return depth == 0;
}

// Whether `holds` is true of some paragraph of the blocks, table cells
// entered; stops at the first.
template <class Holds>
bool any_paragraph(std::span<const tm::Block> list, Holds& holds) {
    for (const auto& block : list) {
        if (const auto* p = block.paragraph()) {
            if (holds(*p)) return true;
            continue;
        }
        for (const auto& row : block.table()->rows)
            for (const auto& cell : row.cells)
                if (any_paragraph(cell.blocks, holds)) return true;
    }
    return false;
}

bool fields_local(std::span<const tm::Block> list) {
    auto spanning = [](const tm::Paragraph& p) { return !fields_paired(p.inlines); };
    return !any_paragraph(list, spanning);
}

bool fields_local(const tm::Document& doc, std::span<const path::Root> roots) {
    for (const auto& root : roots) {
        auto list = path::root_blocks(doc, root);
        if (list && !fields_local(**list)) return false;
    }
    return true;
}

std::vector<path::Root> scope(const tm::Document& doc, const path::Root& root) {
    if (!std::holds_alternative<path::Body>(root)) return {root};
    std::vector<path::Root> out;
    out.reserve(doc.sections.size());
    for (std::uint64_t s = 0; s < doc.sections.size(); ++s) out.emplace_back(path::Body{s});
    return out;
}

void removed_comment_refs::blocks(const std::vector<tm::Block>& list, CommentIds& ids) {
    auto add = [&](const std::string& id) { ids.insert(id); };
    each_ref(list, add);
}

CommentIds removed_comment_refs(std::span<const op::Op> inverses) {
    // Gathered, sorted and made unique first: a large deletion carries
    // thousands of references, and a set built from sorted ids appends.
    std::vector<std::string_view> seen;
    auto add = [&](const std::string& id) { seen.push_back(id); };
    for (const auto& edit : inverses) {
        if (auto* r = edit.as<op::Op::ReplaceInlines>()) {
            each_ref(r->inlines, add);
        } else if (auto* b = edit.as<op::Op::InsertBlocks>()) {
            each_ref(b->blocks, add);
        } else if (auto* s = edit.as<op::Op::InsertSections>()) {
            // Headers, footers and notes of the sections hold no body references.
            for (const auto& section : s->sections) each_ref(section.blocks, add);
        }
    }
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    return CommentIds(seen.begin(), seen.end());
}

std::vector<op::Op> orphan_fixes(const tm::Document& doc, std::span<const path::Root> roots,
                                 const CommentIds& removed_refs) {
    return OrphanScan(doc, roots).run(TakenRefs{&removed_refs, nullptr});
}

std::vector<op::Op> orphan_fixes(const tm::Document& doc, std::span<const path::Root> roots, TakenRefs taken) {
    static const CommentIds none;
    if (!taken.named) taken.named = &none;
    return OrphanScan(doc, roots).run(taken);
}

namespace {

// Deleting comments one edit each costs a map lookup and an undo record per
// comment; past this many, when they are most of the comments, one edit
// swaps in the few that stay.
constexpr std::size_t MANY_COMMENTS = 16;

bool wholesale(std::size_t going, std::size_t all) {
    return going > MANY_COMMENTS && 2 * going > all;
}

}  // namespace

std::vector<op::Op> comment_deletions(const tm::Document& doc, const CommentIds& doomed) {
    std::size_t going = 0;
    for (const auto& id : doomed) going += doc.comments.contains(id);
    std::vector<op::Op> out;
    if (wholesale(going, doc.comments.size())) {
        op::Comments kept;
        for (const auto& [id, c] : doc.comments)
            if (!doomed.contains(id)) kept.emplace_hint(kept.end(), id, c);
        out.push_back(op::Op{op::Op::SetComments{std::move(kept)}});
        return out;
    }
    out.reserve(going);
    for (const auto& id : doomed)
        if (doc.comments.contains(id)) out.push_back(op::Op{op::Op::SetComment{id, std::nullopt}});
    return out;
}

std::vector<op::Op> comment_deletions_keeping(const tm::Document& doc, const CommentIds& kept) {
    std::vector<op::Op> out;
    if (wholesale(doc.comments.size() - kept.size(), doc.comments.size())) {
        op::Comments stay;
        for (const auto& id : kept)
            if (auto it = doc.comments.find(id); it != doc.comments.end()) stay.emplace_hint(stay.end(), *it);
        out.push_back(op::Op{op::Op::SetComments{std::move(stay)}});
        return out;
    }
    for (const auto& [id, c] : doc.comments)
        if (!kept.contains(id)) out.push_back(op::Op{op::Op::SetComment{id, std::nullopt}});
    return out;
}

bool is_comment_mark(const tm::Inline& item) {
    return item.as<I::CommentStart>() || item.as<I::CommentEnd>() || item.as<I::CommentRef>();
}

namespace {

template <class Counts>
bool same_markers_of(const Inlines& a, const Inlines& b, Counts counts) {
    auto next = [&](const Inlines& list, std::size_t i) {
        while (i < list.size() && !counts(list[i])) ++i;
        return i;
    };
    std::size_t i = next(a, 0), j = next(b, 0);
    for (; i < a.size() && j < b.size(); i = next(a, i + 1), j = next(b, j + 1)) {
        // The scan reads nothing of a field begin, its dirty flag included.
        bool alike = a[i].as<I::FieldStart>() ? b[j].as<I::FieldStart>() != nullptr : a[i] == b[j];
        if (!alike) return false;
    }
    return i == a.size() && j == b.size();
}

}  // namespace

bool same_markers(const Inlines& a, const Inlines& b) {
    return same_markers_of(a, b, is_marker_or_ref);
}

bool same_markers_but_comments(const Inlines& a, const Inlines& b) {
    return same_markers_of(a, b, [](const I& item) { return is_marker_or_ref(item) && !is_comment_mark(item); });
}

bool holds_markers(std::span<const tm::Block> list) {
    auto marked = [](const tm::Paragraph& p) {
        return std::any_of(p.inlines.begin(), p.inlines.end(), is_marker_or_ref);
    };
    return any_paragraph(list, marked);
}

bool holds_paragraph_ranges(const Inlines& list) {
    return std::any_of(list.begin(), list.end(), [](const I& item) {
        return item.as<I::LinkStart>() || item.as<I::LinkEnd>() || item.as<I::RevisionStart>() ||
               item.as<I::RevisionEnd>();
    });
}

std::optional<tm::Inline::LinkStart> open_link(const tm::Paragraph& para, std::uint64_t offset) {
    std::optional<tm::Inline::LinkStart> open;
    std::uint64_t at = 0;
    for (const auto& item : para.inlines) {
        if (at >= offset) break;
        if (auto* s = item.as<I::LinkStart>())
            open = *s;
        else if (item.as<I::LinkEnd>())
            open.reset();
        at += units::inline_units(item);
    }
    return open;
}

}  // namespace tavrinel_edit::markers
