/*
 * Lists, marks and resolves tracked changes, which live in a paragraph's inlines as paired start
 * and end markers around their content. Tracked deletion wraps the selected content in new
 * deletion markers, except inside the same author's own insertion, where the content is really
 * removed. Listing turns marker pairs into spans, and accepting or rejecting rebuilds each
 * affected paragraph from the start offsets of the chosen spans. The editor methods run these
 * steps inside a transaction, with the author's name deciding whether a selection is marked or
 * deleted outright. Markers count as units in all offsets, so edits within one paragraph must go
 * from back to front or allow for the shift.
 */
#include "tavrinel-edit/commands/review.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/commands/range_delete.h"
#include "tavrinel-edit/core/bounds.h"
#include "tavrinel-edit/core/revision_ids.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_edit::editor::review {

namespace {

using I = tm::Inline;
using K = tm::RevisionKind;

// Offsets of the items, one past the last included.
std::vector<std::uint64_t> starts_of(const Inlines& items) {
    // Holds one entry more than there are items, so that starts[i + 1] is the end of item i even
    // for the last one.
    std::vector<std::uint64_t> out;
    out.reserve(items.size() + 1);
    std::uint64_t at = 0;
    for (const auto& item : items) {
        out.push_back(at);
        at += units::inline_units(item);
    }
    out.push_back(at);
    return out;
}

// Pieces of [from, to) between revision markers that do not pair inside the
// range: wrapping each piece alone keeps changes nested.
std::vector<std::pair<std::uint64_t, std::uint64_t>> nestable_pieces(const Inlines& items, std::uint64_t from,
                                                                     std::uint64_t to) {
    auto starts = starts_of(items);
    std::vector<std::uint64_t> cuts;
    std::vector<std::size_t> open;  // unmatched starts inside the range
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (starts[i] < from || starts[i] >= to) continue;
        if (items[i].as<I::RevisionStart>()) {
            open.push_back(i);
        } else if (items[i].as<I::RevisionEnd>()) {
            // An end with no start inside the range belongs to a change opened before it. Wrapping
            // across it would make the two changes overlap instead of nest, so the range is cut
            // there.
            if (open.empty())
                cuts.push_back(starts[i]);
            else
                open.pop_back();
        }
    }
    for (auto i : open) cuts.push_back(starts[i]);
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    std::uint64_t a = from;
    for (auto c : cuts) {
        out.emplace_back(a, c);
        // Skips the marker itself, which takes one unit. With an unpaired end at 4, the range [0,
        // 10) becomes [0, 4) and [5, 10).
        a = c + 1;
    }
    out.emplace_back(a, to);
    // A piece of markers alone deletes nothing.
    std::erase_if(out, [&](const auto& piece) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (starts[i] < piece.second && starts[i + 1] > piece.first && !units::is_marker(items[i])) return false;
        return true;
    });
    return out;
}

// Wraps [from, to) in new deletion changes; the caret offset after the range
// shifts by two per change.
Result<std::uint64_t> wrap(Tx& tx, const path::ParaPath& para, std::uint64_t from, std::uint64_t to,
                           const tm::Revision& templ, std::uint64_t& next_id) {
    // Looks up the paragraph once to plan the pieces. Their offsets refer to this state, which is
    // why the loop below runs from the last piece to the first.
    TAVRINEL_LET(p, path::paragraph(tx.doc, para));
    auto pieces = nestable_pieces(p->inlines, from, to);
    std::uint64_t added = 0;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        // Read again on each round, as the previous replacement changed the paragraph. The pieces
        // still to come lie before that change, so their offsets hold.
        auto copy = (*path::paragraph(tx.doc, para))->inlines;
        TAVRINEL_LET(cut, units::take(copy, it->first, it->second - it->first));
        tm::Revision r = templ;
        // Each piece is a change of its own and needs its own id; whatever id the template carries
        // is overwritten. The counter belongs to the caller, so numbering runs on across
        // paragraphs.
        r.id = std::to_string(next_id++);
        Inlines items;
        items.reserve(cut.size() + 2);
        items.push_back(I::RevisionStart{r});
        items.insert(items.end(), std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
        items.push_back(I::RevisionEnd{K::Delete, r.id});
        TAVRINEL_TRY(tx.replace(para, it->first, it->second - it->first, std::move(items)));
        added += 2;
    }
    return to + added;
}

}  // namespace

std::uint64_t next_revision_id(const tm::Document& doc) {
    return RevisionIds::of(doc).next();
}

std::uint64_t next_revision_id(Tx& tx) {
    return tx.memo ? tx.memo->next_revision_id(tx.doc) : next_revision_id(tx.doc);
}

// Finds an item only where it begins. For the text "abc" at offset 0, offsets 1 and 2 give null,
// as does the end of the list; callers read null as "inside a longer item" or "nothing here".
const tm::Inline* inline_at(const Inlines& items, std::uint64_t offset) {
    std::uint64_t at = 0;
    for (const auto& item : items) {
        if (at == offset) return &item;
        at += units::inline_units(item);
        if (at > offset) return nullptr;
    }
    return nullptr;
}

// Pairs markers by nesting and looks for an insertion by `author` that encloses the whole range.
// With its start marker at 2 and its end marker at 8, the range [3, 8) is inside, but [2, 8) is
// not, since it takes in the start marker. An insertion left open in the paragraph does not count.
bool inside_own_insert(const Inlines& items, std::uint64_t from, std::uint64_t to, std::string_view author) {
    struct Open {
        std::uint64_t at;
        const tm::Revision* r;
    };
    std::vector<Open> stack;
    std::uint64_t at = 0;
    for (const auto& item : items) {
        if (const auto* s = item.as<I::RevisionStart>()) {
            stack.push_back({at, &s->revision});
        } else if (item.as<I::RevisionEnd>() && !stack.empty()) {
            auto top = stack.back();
            stack.pop_back();
            if (top.r->kind == K::Insert && top.r->author == author && top.at < from && at >= to) return true;
        }
        at += units::inline_units(item);
    }
    return false;
}

bool own_insert_end(const Inlines& items, std::uint64_t offset, std::string_view author) {
    const auto* item = inline_at(items, offset);
    const auto* end = item ? item->as<I::RevisionEnd>() : nullptr;
    if (!end || end->kind != K::Insert) return false;
    // The end marker carries no author, so the name is taken from the first start in the paragraph
    // with the same id. With no such start the answer is false.
    for (const auto& i : items)
        if (const auto* s = i.as<I::RevisionStart>(); s && s->revision.id == end->id)
            return s->revision.author == author;
    return false;
}

Result<Marked> mark_span(Tx& tx, const SelectedPara& span, const tm::Revision& templ, std::uint64_t& next_id,
                         std::string_view author) {
    if (span.from >= span.to) return Marked{span.para.at(span.from), false};
    TAVRINEL_LET(p, path::paragraph(tx.doc, span.para));
    // Text the author inserted and now deletes needs no record, so it goes for good. The false in
    // the result tells the caller that nothing was marked.
    if (inside_own_insert(p->inlines, span.from, span.to, author)) {
        TAVRINEL_LET(at, delete_chars(tx, span.para, span.from, span.to));
        return Marked{at, false};
    }
    TAVRINEL_LET(end, wrap(tx, span.para, span.from, span.to, templ, next_id));
    return Marked{span.para.at(end), true};
}

// Works through the spans from last to first and gives the position from the last span in the
// list, so after a tracked deletion the caret stands at the end of the selection. An empty list
// gives none, which the callers turn into a refusal.
Result<std::optional<path::Pos>> mark_deleted(Tx& tx, std::vector<SelectedPara> spans, const tm::Revision& templ,
                                              std::uint64_t& next_id, std::string_view author) {
    std::optional<path::Pos> first;
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        TAVRINEL_LET(m, mark_span(tx, *it, templ, next_id, author));
        if (!first) first = m.pos;
    }
    return first;
}

// Changes are added as they close, so an inner change comes before the one around it. A change
// with no end in this paragraph is not listed. `start` is the offset of the start marker and `end`
// is one past the end marker.
void list_changes(const path::ParaPath& para, const Inlines& items, std::vector<RevisionSpan>& out) {
    std::vector<RevisionSpan> open;
    std::uint64_t at = 0;
    for (const auto& item : items) {
        if (const auto* s = item.as<I::RevisionStart>()) {
            const auto& r = s->revision;
            open.push_back(RevisionSpan{para, r.id, r.author, r.date, {}, at, 0, r.kind});
        } else if (const auto* t = item.as<I::Text>()) {
            if (!open.empty()) open.back().text += t->text;
        } else if (item.as<I::RevisionEnd>() && !open.empty()) {
            RevisionSpan done = std::move(open.back());
            open.pop_back();
            done.end = at + 1;
            // Hands the inner text on to the enclosing change: with "b" changed inside a change
            // over "a" and "c", the inner span reads "b" and the outer one "abc".
            if (!open.empty()) open.back().text += done.text;
            out.push_back(std::move(done));
        }
        at += units::inline_units(item);
    }
}

// `chosen` holds offsets of start markers and must be sorted for the binary search. Each should
// belong to a change that closes in this paragraph, as those from list_changes do; otherwise the
// drop count would stay raised up to the last item.
Inlines resolve(const Inlines& items, bool accept, const std::vector<std::uint64_t>& chosen) {
    struct Open {
        K kind;
        bool chosen;
    };
    // Accepting removes what was deleted or moved away; rejecting removes the content of every
    // other kind. Whatever is not removed stays as ordinary content once its markers are gone.
    auto removes = [accept](K kind) {
        bool removal = kind == K::Delete || kind == K::MoveFrom;
        return accept ? removal : !removal;
    };
    std::vector<Open> stack;
    std::size_t dropping = 0;  // chosen changes on the stack whose content goes
    Inlines out;
    out.reserve(items.size());
    std::uint64_t at = 0;
    for (const auto& item : items) {
        const std::uint64_t here = at;
        at += units::inline_units(item);
        if (const auto* s = item.as<I::RevisionStart>()) {
            bool pick = std::binary_search(chosen.begin(), chosen.end(), here);
            stack.push_back({s->revision.kind, pick});
            dropping += pick && removes(s->revision.kind);
            if (!pick) out.push_back(item);
        } else if (item.as<I::RevisionEnd>()) {
            // An end without a start here cannot be tied to a chosen change, so it is kept as it
            // is.
            if (stack.empty()) {
                out.push_back(item);
                continue;
            }
            Open top = stack.back();
            stack.pop_back();
            dropping -= top.chosen && removes(top.kind);
            // Markers of changes not chosen survive even inside content that is dropped, so their
            // pairs stay whole.
            if (!top.chosen) out.push_back(item);
        } else if (units::is_marker(item) || item.as<I::CommentRef>() || dropping == 0) {
            // A comment's reference mark stays with its anchors, so resolving a
            // change never leaves a comment that nothing refers to.
            out.push_back(item);
        }
    }
    units::normalize(out);
    return out;
}

// Gives new ids to all changes in the blocks, down through table cells and shapes, with one
// counter shared by all levels. Ends are matched to starts by nesting and not by their old ids, so
// repeated old ids do no harm; an end without a start in its paragraph keeps its id.
void renumber(std::vector<tm::Block>& list, std::uint64_t& next_id) {
    for (auto& block : list) {
        if (auto* t = block.table()) {
            for (auto& row : t->rows)
                for (auto& cell : row.cells) renumber(cell.blocks, next_id);
            continue;
        }
        std::vector<std::string> stack;  // new ids of the open changes
        for (auto& item : block.paragraph()->inlines) {
            if (auto* s = item.as<I::RevisionStart>()) {
                s->revision.id = std::to_string(next_id++);
                stack.push_back(s->revision.id);
            } else if (auto* e = item.as<I::RevisionEnd>(); e && !stack.empty()) {
                e->id = std::move(stack.back());
                stack.pop_back();
            } else if (auto* shape = item.as<I::Shape>()) {
                renumber(shape->shape->blocks, next_id);
            }
        }
    }
}

}  // namespace tavrinel_edit::editor::review

namespace tavrinel_edit::editor {

namespace {

using I = tm::Inline;
using K = tm::RevisionKind;
using review::Inlines;

// The time is cut down to whole seconds before it is split up, so the seconds field has no
// fraction.
std::string utc_now() {
    auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    auto day = std::chrono::floor<std::chrono::days>(now);
    std::chrono::year_month_day ymd{day};
    std::chrono::hh_mm_ss hms{now - day};
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return out;
}

// Plain markers, change starts and non-deletion ends are stepped over.
bool passable(const I& item, bool backward) {
    // A deletion's marker met from outside is not passable: its end when going backward, its start
    // when going forward. tracked_target jumps over the whole deletion there.
    if (const auto* e = item.as<I::RevisionEnd>()) return !backward || e->kind != K::Delete;
    if (const auto* s = item.as<I::RevisionStart>()) return backward || s->revision.kind != K::Delete;
    return units::is_marker(item);
}

// Gives the first match in the paragraph, which need not be the partner when ids repeat. Callers
// therefore check on which side of their own marker it lies.
std::optional<std::uint64_t> first_marker_of(const Inlines& items, std::string_view id, bool start) {
    std::uint64_t at = 0;
    for (const auto& item : items) {
        if (const auto* s = item.as<I::RevisionStart>(); start && s && s->revision.id == id) return at;
        if (const auto* e = item.as<I::RevisionEnd>(); !start && e && e->id == id) return at;
        at += units::inline_units(item);
    }
    return std::nullopt;
}

// The content unit a tracked Backspace or Delete acts on, past markers and
// text already deleted; none at the paragraph's edge.
std::optional<std::uint64_t> tracked_target(const Inlines& items, std::uint64_t p, bool backward) {
    // Going backward the result is the offset just after the unit to delete; going forward it is
    // the offset where that unit begins. With "ab", then a deletion of "cd" whose markers are at 2
    // and 5, Backspace from 6 jumps to 2 and acts on "b", while Delete from 2 jumps to 6.
    const std::uint64_t len = units::inlines_len(items);
    if (backward) {
        while (p > 0) {
            const I* item = review::inline_at(items, p - 1);
            // No item begins here, so the offset lies inside a longer item, which is content and
            // not a marker.
            if (!item) return p;
            if (const auto* e = item->as<I::RevisionEnd>(); e && e->kind == K::Delete) {
                // Ids may repeat after a split and a join; only a start before helps.
                auto s = first_marker_of(items, e->id, true);
                p = s && *s < p - 1 ? *s : p - 1;
            } else if (passable(*item, true)) {
                p -= 1;
            } else {
                return p;
            }
        }
        return std::nullopt;
    }
    while (p < len) {
        const I* item = review::inline_at(items, p);
        if (!item) return p;
        if (const auto* s = item->as<I::RevisionStart>(); s && s->revision.kind == K::Delete) {
            auto e = first_marker_of(items, s->revision.id, false);
            p = e && *e > p ? *e + 1 : p + 1;
        } else if (passable(*item, false)) {
            p += 1;
        } else {
            return p;
        }
    }
    return std::nullopt;
}

bool holds_revision_marker(const Inlines& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const I& i) { return i.as<I::RevisionStart>() || i.as<I::RevisionEnd>(); });
}

}  // namespace

namespace {

// An empty name counts as blank too, so set_tracking treats it like no name and turns tracking
// off.
bool blank_name(std::string_view name) {
    for (std::size_t at = 0; at < name.size();)
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(name, at))) return false;
    return true;
}

}  // namespace

void Editor::set_tracking(std::optional<std::string> name) {
    author = !name || blank_name(*name) ? std::nullopt : std::move(name);
    // A mode, not an edit: saved with the file, outside the history.
    doc.settings.track_changes = author.has_value();
    last_typed = NOTHING_TYPED;
}

// The id passed by the deletion paths is 0 and does not last: the wrapping step gives each change
// its own. The time is taken at this call, so all pieces made from one template share it.
tm::Revision Editor::new_revision(tm::RevisionKind kind, std::uint64_t id) const {
    return tm::Revision{kind, std::to_string(id), author.value_or(""), utc_now(), std::nullopt};
}

// `spans` is used just when tracking is on, and must then describe the current selection. Without
// tracking the range is removed and the caret goes where delete_range says; with tracking the text
// may stay in place, marked as deleted.
Result<path::Pos> Editor::clear_selection(Tx& tx, const std::vector<SelectedPara>& spans) {
    auto [start, end] = selection.range();
    if (selection.is_collapsed()) return start;
    if (!author) return delete_range(tx, start, end);
    std::uint64_t next = review::next_revision_id(tx);
    TAVRINEL_LET(at, review::mark_deleted(tx, spans, new_revision(K::Delete, 0), next, *author));
    if (!at) return refuse(EditError::Kind::EmptySelection);
    return *at;
}

Result<bool> Editor::delete_tracked(bool backward) {
    const std::string who = author.value_or("");
    last_typed = NOTHING_TYPED;
    typing.reset();
    if (!selection.is_collapsed()) {
        auto spans = selected_paragraphs();
        return run(history::StepKind::DeleteSelection, false, [&](Tx& tx) -> Result<history::Selection> {
            std::uint64_t next = review::next_revision_id(tx);
            TAVRINEL_LET(at, review::mark_deleted(tx, spans, new_revision(K::Delete, 0), next, who));
            if (!at) return refuse(EditError::Kind::EmptySelection);
            return history::Selection::caret(*at);
        });
    }
    const path::Pos caret = selection.focus;
    TAVRINEL_LET(para, path::paragraph(doc, caret.para));
    auto target = tracked_target(para->inlines, caret.offset, backward);
    // Nothing left to delete on this side in the paragraph: false is returned before a transaction
    // starts. The caller decides what happens at the paragraph's edge.
    if (!target) return false;
    auto chars = units::unit_chars(*para);
    auto stops = bounds::grapheme_bounds(chars);
    std::uint64_t s = *target, e = *target;
    if (backward) {
        // Widens the target to a whole grapheme, so that no part of a combined character is left
        // behind. With stops 0, 1 and 3 and the target at 3, Backspace takes [1, 3); Delete from 1
        // takes the same range.
        auto it = std::lower_bound(stops.begin(), stops.end(), *target);
        s = it == stops.begin() ? 0 : *(it - 1);
    } else {
        auto it = std::upper_bound(stops.begin(), stops.end(), *target);
        e = it == stops.end() ? chars.size() : *it;
    }
    // Markers glued to the grapheme stay outside the change.
    while (s < e && chars[s] == units::MARKER_CHAR) ++s;
    while (e > s && chars[e - 1] == units::MARKER_CHAR) --e;
    const auto kind = backward ? history::StepKind::DeleteBackward : history::StepKind::DeleteForward;
    return run(kind, true, [&](Tx& tx) -> Result<history::Selection> {
        const auto& items = (*path::paragraph(tx.doc, caret.para))->inlines;
        if (review::inside_own_insert(items, s, e, who)) {
            TAVRINEL_LET(at, delete_chars(tx, caret.para, s, e));
            return history::Selection::caret(at);
        }
        // Cutting from a copy leaves `items` whole for the neighbour lookups below.
        auto copy = items;
        TAVRINEL_LET(cut, units::take(copy, s, e - s));
        // Growing a neighbouring change moves one of its markers across the cut. A revision marker
        // inside the cut could then end up overlapping that change, so such a cut goes to
        // mark_span instead.
        if (!holds_revision_marker(cut)) {
            const I* after = review::inline_at(items, e);
            const auto* grow_left = after ? after->as<I::RevisionStart>() : nullptr;
            // Repeated Backspace extends one change instead of making one per character: the start
            // marker moves in front of the cut. With the cut at [2, 3) and the marker at 3, units
            // 2 to 4 are rewritten as marker, then character. The length is unchanged and the
            // caret goes to 2, ready for the next press.
            if (backward && grow_left && grow_left->revision.kind == K::Delete && grow_left->revision.author == who) {
                Inlines out{*after};
                out.insert(out.end(), cut.begin(), cut.end());
                TAVRINEL_TRY(tx.replace(caret.para, s, e + 1 - s, std::move(out)));
                return history::Selection::caret(caret.para.at(s));
            }
            const I* before = s > 0 ? review::inline_at(items, s - 1) : nullptr;
            const auto* grow_right = before ? before->as<I::RevisionEnd>() : nullptr;
            if (!backward && grow_right && grow_right->kind == K::Delete) {
                // The end marker has no author, so its start is looked up to make sure the
                // deletion belongs to the same person.
                auto start = first_marker_of(items, grow_right->id, true);
                const I* opener = start ? review::inline_at(items, *start) : nullptr;
                if (opener && opener->as<I::RevisionStart>()->revision.author == who) {
                    Inlines out = cut;
                    out.push_back(*before);
                    // The mirror case for Delete: the end marker moves behind the cut. With the
                    // marker at 5 and the cut at [6, 7), the character goes to 5 and the marker to
                    // 6, and the caret stands after it at 7.
                    TAVRINEL_TRY(tx.replace(caret.para, s - 1, e - (s - 1), std::move(out)));
                    return history::Selection::caret(caret.para.at(e));
                }
            }
        }
        std::uint64_t next = review::next_revision_id(tx);
        TAVRINEL_LET(
            m, review::mark_span(tx, SelectedPara{caret.para, s, e, false}, new_revision(K::Delete, 0), next, who));
        // The caret ends up on the side the user is moving towards, before the new change for
        // Backspace and after it for Delete.
        return history::Selection::caret(backward ? caret.para.at(s) : m.pos);
    });
}

}  // namespace tavrinel_edit::editor

namespace tavrinel_edit::editor {

namespace {

using review::RevisionSpan;

// The chosen changes grouped by paragraph, in list order, with the offsets
// of their start markers sorted.
std::vector<std::pair<path::ParaPath, std::vector<std::uint64_t>>> by_paragraph(
    const std::vector<RevisionSpan>& list, const std::function<bool(const RevisionSpan&)>& choice) {
    // Grouping compares with the last group alone, so all spans of a paragraph must be adjacent in
    // the list, as revisions() gives them.
    std::vector<std::pair<path::ParaPath, std::vector<std::uint64_t>>> out;
    for (const auto& r : list) {
        if (!choice(r)) continue;
        if (out.empty() || out.back().first != r.para) out.emplace_back(r.para, std::vector<std::uint64_t>{});
        out.back().second.push_back(r.start);
    }
    // Needed because an inner change is listed before the one around it, while resolve searches
    // the offsets as a sorted list.
    for (auto& [para, starts] : out) std::sort(starts.begin(), starts.end());
    return out;
}

}  // namespace

// Covers section bodies and no other stories, which also limits what select_revision and the
// resolve methods can reach.
std::vector<RevisionSpan> Editor::revisions() const {
    std::vector<RevisionSpan> out;
    for (std::uint64_t s = 0; s < doc.sections.size(); ++s)
        for (const auto& p : path::paragraphs_of(doc, path::Body{s}))
            review::list_changes(p, (*path::paragraph(doc, p))->inlines, out);
    return out;
}

Result<bool> Editor::select_revision(bool next) {
    auto list = revisions();
    if (list.empty()) return false;
    auto [first, last] = selection.range();
    const RevisionSpan* pick = nullptr;
    if (next) {
        // Takes the first listed change starting at or after the selection's end. A change
        // starting exactly where the selection begins is passed over, so a caret on a change's
        // start moves on. With none left, the search wraps to the front of the list.
        for (const auto& r : list)
            if (auto start = r.para.at(r.start); start >= last && start != first) {
                pick = &r;
                break;
            }
        if (!pick) pick = &list.front();
    } else {
        for (auto it = list.rbegin(); it != list.rend() && !pick; ++it)
            if (it->para.at(it->start) < first) pick = &*it;
        if (!pick) pick = &list.back();
    }
    TAVRINEL_TRY(set_selection(pick->para.at(pick->start), pick->para.at(pick->end)));
    return true;
}

Result<bool> Editor::resolve_all(bool accept) {
    return resolve_where(accept, [](const RevisionSpan&) { return true; });
}

Result<bool> Editor::resolve_selected(bool accept) {
    auto [first, last] = selection.range();
    const bool caret = selection.is_collapsed();
    return resolve_where(accept, [&](const RevisionSpan& r) {
        auto start = r.para.at(r.start);
        auto end = r.para.at(r.end);
        // Spans are half open. For a change over [3, 8), a caret at 3 is in it and one at 8 is
        // not, and a selection that merely touches either end does not count.
        return caret ? start <= first && first < end : start < last && first < end;
    });
}

Result<bool> Editor::resolve_where(bool accept, const std::function<bool(const RevisionSpan&)>& choice) {
    auto chosen = by_paragraph(revisions(), choice);
    if (chosen.empty()) return false;
    struct Rewrite {
        path::ParaPath para;
        std::uint64_t len;
        review::Inlines items;
    };
    std::vector<Rewrite> rewrites;
    // All new contents are worked out before the transaction starts, so the offsets still match
    // the document and a failed lookup leaves it unchanged. Each paragraph is rewritten once,
    // however many of its changes are chosen.
    for (auto& [para, starts] : chosen) {
        TAVRINEL_LET(p, path::paragraph(doc, para));
        rewrites.push_back({para, units::para_len(*p), review::resolve(p->inlines, accept, starts)});
    }
    last_typed = NOTHING_TYPED;
    const path::Pos focus = selection.focus;
    return run(history::StepKind::InsertObject, false, [&](Tx& tx) -> Result<history::Selection> {
        for (auto& w : rewrites) TAVRINEL_TRY(tx.replace(w.para, 0, w.len, std::move(w.items)));
        TAVRINEL_LET(len, tx.len(focus.para));
        // Resolving can shorten the focus paragraph, so the old offset is limited to the new
        // length.
        return history::Selection::caret(focus.para.at(std::min(focus.offset, len)));
    });
}

}  // namespace tavrinel_edit::editor
