/*
 * Finds inline markers that an edit left without a partner, and comments whose last reference it
 * took, and plans the ops that remove them. The document is only read here; the returned ops have
 * to be applied in the order given. The ids of lost references come from the edit's inverse ops,
 * and the scan over the given roots then decides which of those comments really go. The remaining
 * functions answer position questions by walking inlines and adding up their unit lengths: which
 * markers lie in a range, which field needs an update, which link is open.
 */
#include "tavrinel-edit/markers.h"

#include <map>
#include <variant>

#include "tavrinel-edit/units.h"

namespace tavrinel_edit::markers {

namespace {

using I = tm::Inline;

template <class T, class V>
struct TagOf;
template <class T, class... Ts>
struct TagOf<T, std::variant<Ts...>> {
  // Counts the alternatives before T, as the fold stops at the first match. For B in variant<A, B,
  // C>, A raises i to 1 and B ends the fold, so the value is 1.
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
bool is_marker(const I& item) { return item.tag() >= tag_of<I::FieldStart> && item.tag() <= tag_of<I::RevisionEnd>; }
// The wider test is for the orphan scan, which has to count references. markers_in uses the
// narrower one, so comment references are not among the markers it returns.
bool is_marker_or_ref(const I& item) {
  return item.tag() >= tag_of<I::FieldStart> && item.tag() <= tag_of<I::CommentRef>;
}
// A distance of 10 means eleven adjacent kinds. Adding an alternative inside the range stops the
// build here instead of silently making is_marker accept it.
static_assert(tag_of<I::RevisionEnd> - tag_of<I::FieldStart> == 10 && tag_of<I::CommentRef> == tag_of<I::RevisionEnd> + 1);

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
        // One path object is shared by the whole recursion, so the push needs its matching pop,
        // and a visitor that keeps the path must copy it.
        here.cells.push_back({i, r, c});
        each_paragraph(table.rows[r].cells[c].blocks, here, visit);
        here.cells.pop_back();
      }
  }
}

template <class F>
void each_paragraph_of(const tm::Document& doc, std::span<const path::Root> roots, F&& visit) {
  for (const auto& root : roots) {
    auto list = path::root_blocks(doc, root);
    if (!list) continue;
    path::ContainerPath here{root, {}};
    each_paragraph(**list, here, visit);
  }
}

struct OpenField {
  path::Pos begin;
  std::optional<path::Pos> separator;
};

struct OpenRevision {
  path::Pos start;
  tm::RevisionKind kind;
  std::string id;
};

struct Anchors {
  // Lists, not single positions, because an id can occur more than once and remove_all has to
  // reach each occurrence.
  std::vector<path::Pos> starts;
  std::vector<path::Pos> ends;
};

struct CommentUse {
  Anchors anchors;
  std::uint64_t refs = 0;
};

// One orphan_fixes call: the tables it fills while scanning, then the plan.
class OrphanScan {
 public:
  OrphanScan(const tm::Document& doc, std::span<const path::Root> roots) : doc_(doc), roots_(roots) {}

  // The order matters: the scan must be complete before leftovers are judged, and doom must run
  // before the comment loop, which reads doomed_.
  std::vector<op::Op> run(const CommentIds& removed_refs) {
    each_paragraph_of(doc_, roots_, [this](const path::ContainerPath& c, std::uint64_t i, const tm::Paragraph& p) {
      scan_paragraph(c, i, p);
    });
    // Fields still open after the last root have no end. The stack is not reset between paragraphs
    // or roots, so a field may span them.
    for (const auto& f : fields_) {
      removals_.insert(f.begin);
      if (f.separator) removals_.insert(*f.separator);
    }
    for (const auto& [id, b] : bookmarks_)
      if (b.starts.empty() || b.ends.empty()) remove_all(b);
    doom(removed_refs);
    for (const auto& [id, use] : comments_) {
      // With one start, no end and one reference, the start is removed and the comment stays.
      // Without a reference, the anchors are left alone unless the comment is doomed.
      bool one_sided = use.anchors.starts.empty() != use.anchors.ends.empty();
      if (doomed_.contains(id) || (use.refs >= 1 && one_sided)) remove_all(use.anchors);
    }
    // Needs a second walk, because the first one only counted references and the doomed set was
    // not known until all were counted.
    if (!doomed_.empty()) remove_doomed_refs();
    return plan();
  }

 private:
  void scan_paragraph(const path::ContainerPath& container, std::uint64_t index, const tm::Paragraph& para) {
    // Links and revisions must close within their paragraph, so their state starts afresh here and
    // whatever is still open at the end is removed.
    link_.reset();
    revisions_.clear();
    std::uint64_t offset = 0;
    for (const auto& item : para.inlines) {
      if (is_marker_or_ref(item)) visit(item, path::Pos{path::ParaPath{container, index}, offset});
      offset += units::inline_units(item);
    }
    if (link_) removals_.insert(*link_);
    for (const auto& r : revisions_) removals_.insert(r.start);
  }

  void visit(const I& item, path::Pos at) {
    if (item.as<I::FieldStart>()) {
      fields_.push_back({std::move(at), std::nullopt});
    } else if (item.as<I::FieldSeparator>()) {
      // Only the first separator of the innermost open field is kept. In start, separator,
      // separator, end, the second separator is removed.
      if (!fields_.empty() && !fields_.back().separator)
        fields_.back().separator = std::move(at);
      else
        removals_.insert(std::move(at));
    } else if (item.as<I::FieldEnd>()) {
      if (fields_.empty())
        removals_.insert(std::move(at));
      else
        fields_.pop_back();
    } else if (item.as<I::LinkStart>()) {
      // Links do not nest: a second start makes the earlier one an orphan, and the next end pairs
      // with the later start.
      if (link_) removals_.insert(*link_);
      link_ = std::move(at);
    } else if (item.as<I::LinkEnd>()) {
      if (!link_) removals_.insert(std::move(at));
      link_.reset();
    } else if (auto* b = item.as<I::BookmarkStart>()) {
      bookmarks_[b->id].starts.push_back(std::move(at));
    } else if (auto* b = item.as<I::BookmarkEnd>()) {
      bookmarks_[b->id].ends.push_back(std::move(at));
    } else if (auto* c = item.as<I::CommentStart>()) {
      comment(c->id).anchors.starts.push_back(std::move(at));
    } else if (auto* c = item.as<I::CommentEnd>()) {
      comment(c->id).anchors.ends.push_back(std::move(at));
    } else if (auto* r = item.as<I::RevisionStart>()) {
      revisions_.push_back({std::move(at), r->revision.kind, r->revision.id});
    } else if (auto* r = item.as<I::RevisionEnd>()) {
      // An end must match the innermost open start in kind and id. For start a, start b, end a,
      // end b, the scan removes end a, pairs b, and finally removes start a.
      if (!revisions_.empty() && revisions_.back().kind == r->kind && revisions_.back().id == r->id)
        revisions_.pop_back();
      else
        removals_.insert(std::move(at));
    } else if (auto* c = item.as<I::CommentRef>()) {
      comment(c->id).refs += 1;
    }
  }

  CommentUse& comment(const std::string& id) {
    auto it = comments_.find(id);
    if (it == comments_.end()) it = comments_.emplace(id, CommentUse{}).first;
    return it->second;
  }

  void remove_all(const Anchors& a) {
    removals_.insert(a.starts.begin(), a.starts.end());
    removals_.insert(a.ends.begin(), a.ends.end());
  }

  // A comment whose last reference went with the edit is deleted, and with
  // it every reply below it.
  void doom(const CommentIds& removed_refs) {
    for (const auto& id : removed_refs) {
      auto it = comments_.find(id);
      // A removed reference dooms its comment only if the scan found no other one. References
      // outside the given roots are not counted, so the roots must cover the places where they can
      // occur.
      if (it == comments_.end() || it->second.refs == 0) doomed_.insert(id);
    }
    if (doomed_.empty()) return;
    // Each round adds one level of replies: if a is doomed, b answers a and c answers b, the
    // rounds add b, then c, then nothing. Only ids not yet doomed are added, so even a loop of
    // parents ends.
    for (;;) {
      std::vector<std::string> replies;
      for (const auto& [id, c] : doc_.comments)
        if (!doomed_.contains(id) && c.parent && doomed_.contains(*c.parent)) replies.push_back(id);
      if (replies.empty()) break;
      doomed_.insert(replies.begin(), replies.end());
    }
  }

  // A reply doomed through its parent can still have references in the text, and these must go
  // together with the comment.
  void remove_doomed_refs() {
    each_paragraph_of(doc_, roots_, [this](const path::ContainerPath& c, std::uint64_t i, const tm::Paragraph& p) {
      std::uint64_t offset = 0;
      for (const auto& item : p.inlines) {
        if (auto* r = item.as<I::CommentRef>(); r && doomed_.contains(r->id))
          removals_.insert(path::Pos{path::ParaPath{c, i}, offset});
        offset += units::inline_units(item);
      }
    });
  }

  std::vector<op::Op> plan() const {
    std::vector<op::Op> out;
    out.reserve(removals_.size() + doomed_.size());
    // From the last position back, so every later edit's position still holds.
    for (auto it = removals_.rbegin(); it != removals_.rend(); ++it)
      out.push_back(op::Op{op::Op::ReplaceInlines{it->para, it->offset, 1, {}}});
    for (const auto& id : doomed_)
      if (doc_.comments.contains(id)) out.push_back(op::Op{op::Op::SetComment{id, std::nullopt}});
    return out;
  }

  const tm::Document& doc_;
  std::span<const path::Root> roots_;

  // Ordered by position, which lets plan walk it backwards. Each entry stands for an item one unit
  // long, the length plan removes.
  std::set<path::Pos> removals_;
  std::vector<OpenField> fields_;
  std::optional<path::Pos> link_;
  std::vector<OpenRevision> revisions_;
  std::map<std::uint32_t, Anchors> bookmarks_;
  std::map<std::string, CommentUse, std::less<>> comments_;
  CommentIds doomed_;
};

void refs_in_inlines(const Inlines& list, CommentIds& ids) {
  for (const auto& item : list)
    if (auto* r = item.as<I::CommentRef>()) ids.insert(r->id);
}

}  // namespace

// Gives the markers that begin in the half-open range of len units from start. The check offset >=
// start has to come first, since the unsigned subtraction would otherwise wrap.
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

std::optional<path::Pos> dirty_target(const tm::Document& doc, const path::Pos& at) {
  auto story = path::paragraphs_of(doc, at.para.container.root);
  std::size_t here = story.size();
  for (std::size_t i = 0; i < story.size(); ++i)
    if (story[i] == at.para) {
      here = i;
      break;
    }
  if (here == story.size()) return std::nullopt;

  // Walking back from the position, depth counts fields that already ended and must be skipped. In
  // start 1, separator 1, start 2, separator 2, end 2, position, the end raises depth to 1, start
  // 2 lowers it to 0, separator 1 then counts, and start 1 is the answer.
  std::uint64_t depth = 0;
  bool separator = false;
  for (std::size_t k = here + 1; k-- > 0;) {
    auto para = path::paragraph(doc, story[k]);
    if (!para) return std::nullopt;
    // Field markers before the limit, with their offsets, walked last first.
    std::vector<std::pair<std::uint64_t, const I*>> seen;
    std::uint64_t offset = 0;
    for (const auto& item : (*para)->inlines) {
      if (k == here && offset >= at.offset) break;
      if (item.as<I::FieldStart>() || item.as<I::FieldSeparator>() || item.as<I::FieldEnd>())
        seen.emplace_back(offset, &item);
      offset += units::inline_units(item);
    }
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
      const I& item = *it->second;
      if (item.as<I::FieldEnd>()) {
        depth += 1;
      } else if (item.as<I::FieldSeparator>()) {
        if (depth == 0) separator = true;
      } else if (depth > 0) {
        depth -= 1;
      } else {
        // The innermost enclosing field settles the result. Without a separator the position is
        // not in its shown result, and a field already dirty needs no edit; outer fields are not
        // tried in either case.
        if (separator && !item.as<I::FieldStart>()->dirty) return story[k].at(it->first);
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

// One section body widens to all of them, since fields, bookmarks and comments may pair across
// sections. With three sections, Body{1} gives bodies 0, 1 and 2.
std::vector<path::Root> scope(const tm::Document& doc, const path::Root& root) {
  if (!std::holds_alternative<path::Body>(root)) return {root};
  std::vector<path::Root> out;
  out.reserve(doc.sections.size());
  for (std::uint64_t s = 0; s < doc.sections.size(); ++s) out.emplace_back(path::Body{s});
  return out;
}

void removed_comment_refs::blocks(const std::vector<tm::Block>& list, CommentIds& ids) {
  for (const auto& block : list) {
    if (const auto* p = block.paragraph()) {
      refs_in_inlines(p->inlines, ids);
      continue;
    }
    for (const auto& row : block.table()->rows)
      for (const auto& cell : row.cells) blocks(cell.blocks, ids);
  }
}

// What an inverse op would put back is what the edit took out, so the inserted content of the
// inverses names the lost references. The ids are only candidates, as another reference may
// remain.
CommentIds removed_comment_refs(std::span<const op::Op> inverses) {
  CommentIds ids;
  for (const auto& edit : inverses) {
    if (auto* r = edit.as<op::Op::ReplaceInlines>()) {
      refs_in_inlines(r->inlines, ids);
    } else if (auto* b = edit.as<op::Op::InsertBlocks>()) {
      removed_comment_refs::blocks(b->blocks, ids);
    } else if (auto* s = edit.as<op::Op::InsertSections>()) {
      // Headers, footers and notes of the sections hold no body references.
      for (const auto& section : s->sections) removed_comment_refs::blocks(section.blocks, ids);
    }
  }
  return ids;
}

std::vector<op::Op> orphan_fixes(const tm::Document& doc, std::span<const path::Root> roots,
                                 const CommentIds& removed_refs) {
  return OrphanScan(doc, roots).run(removed_refs);
}

std::optional<tm::Inline::LinkStart> open_link(const tm::Paragraph& para, std::uint64_t offset) {
  std::optional<tm::Inline::LinkStart> open;
  std::uint64_t at = 0;
  for (const auto& item : para.inlines) {
    // A marker exactly at offset is not counted. With a link start at 2 and its end at 6, offset 2
    // gives none, 3 to 6 give the link, and 7 gives none.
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
