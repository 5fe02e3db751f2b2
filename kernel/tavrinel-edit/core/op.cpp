/*
 * Applies one edit to a document and returns the edit that undoes it. Both forms of `Op::apply` go
 * through `Applier`: the const one copies what the edit carries, the rvalue one moves inserted
 * blocks, rows, sections and comments in. A handler makes its checks before its first change, so a
 * refused edit leaves the document as it was. An inverse holds positions and counts that fit the
 * document right after its edit, so the inverses of several edits must be applied from the last to
 * the first. The `inserted_*` functions read such an inverse against the changed document to show
 * what went in.
 */
#include "tavrinel-edit/core/op.h"

#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-text-model/properties/docx_property_roles.h"

namespace tavrinel_edit::op {

namespace {

using path::PathError;
using Kind = PathError::Kind;
using tm::properties::docx_parts::DocxPropertyRole;

// For targets that a path or offset fails to reach; refusals with a reason of their own go through
// `refuse` and `EditError::Kind` instead.
std::unexpected<EditError> fail(Kind k) {
    return std::unexpected(EditError{PathError{k}});
}

bool has_role(const tm::RawPart& part) {
    return DocxPropertyRole::from_raw_part(part).has_value();
}

// Empties the document of its property parts and hands them over, ready to be carried by an
// inverse. Parts without a role stay where they are.
RawParts take_role_parts(tm::Document& doc) {
    RawParts out;
    for (auto it = doc.raw_parts.begin(); it != doc.raw_parts.end();) {
        if (has_role(it->second)) {
            // The iterator steps on before its node leaves the map, since extracting a node
            // invalidates iterators to it. The node itself moves over, so the part is not copied.
            auto node = doc.raw_parts.extract(it++);
            out.insert(std::move(node));
        } else {
            ++it;
        }
    }
    return out;
}

// Puts a value under a key of an ordered map, or removes the key when the
// value is absent; returns what was there.
template <class Map, class V>
std::optional<V> put(Map& map, const std::string& key, const std::optional<V>& value) {
    // An absent result means the key was not there, and an inverse built from it removes the key
    // again. With neither an old nor a new value the map stays untouched.
    std::optional<V> old;
    auto it = map.find(key);
    if (it != map.end()) {
        old = std::move(it->second);
        if (value) {
            it->second = *value;
        } else {
            map.erase(it);
        }
    } else if (value) {
        map.emplace(key, *value);
    }
    return old;
}

// The same, moving the value in.
template <class Map, class V>
std::optional<V> put_moved(Map& map, const std::string& key, std::optional<V>&& value) {
    std::optional<V> old;
    auto it = map.find(key);
    if (it != map.end()) {
        old = std::move(it->second);
        if (value) {
            it->second = std::move(*value);
        } else {
            map.erase(it);
        }
    } else if (value) {
        map.emplace(key, std::move(*value));
    }
    return old;
}

// The same for maps whose key is not a string. The old value is moved out first, which leaves a
// hollow entry; the lines after it either overwrite that entry or erase it.
template <class Map, class K, class V>
std::optional<V> put_id(Map& map, K key, const std::optional<V>& value) {
    std::optional<V> old;
    auto it = map.find(key);
    if (it != map.end()) old = std::move(it->second);
    if (value) {
        map.insert_or_assign(key, *value);
    } else if (it != map.end()) {
        map.erase(it);
    }
    return old;
}

// Returns the slot itself, so the caller can exchange its content. An empty optional means the
// section has no such header or footer, which is different from one with an empty block list.
std::optional<std::vector<tm::Block>>& slot_of(tm::HeaderFooterSet& set, path::HeaderFooterSlot slot) {
    switch (slot) {
        case path::HeaderFooterSlot::First:
            return set.first_page;
        case path::HeaderFooterSlot::Even:
            return set.even_page;
        case path::HeaderFooterSlot::Default:
            break;
    }
    return set.default_page;
}

// The paragraph a paragraph edit addresses, with the paragraph-edit errors.
Result<tm::Paragraph*> para_at(tm::Document& doc, const path::ParaPath& at) {
    TAVRINEL_LET(list, path::blocks_mut(doc, at.container));
    if (at.index >= (list)->size()) return fail(Kind::NoBlock);
    auto* p = (*list)[at.index].paragraph();
    if (!p) return fail(Kind::NotParagraph);
    return p;
}

// Takes the head by value so that callers choose between copying and moving. The paragraph's
// inlines are not touched.
void set_head(tm::Paragraph& para, ParaHead head) {
    para.style = std::move(head.style);
    para.props = std::move(head.props);
    para.mark = std::move(head.mark);
}

// Puts `added` into `list` before `index`: copied from a const list, moved
// from one given as an rvalue, which is left empty. Into an empty list the
// whole vector moves, so that an undo puts a list back at once.
template <class T, class Added>
void insert_range(std::vector<T>& list, std::uint64_t index, Added&& added) {
    // Callers check `index` against the size beforehand; an index equal to the size appends.
    auto at = list.begin() + static_cast<std::ptrdiff_t>(index);
    // Constness alone decides between copy and move: a non-const lvalue passed here would be
    // emptied too.
    if constexpr (std::is_const_v<std::remove_reference_t<Added>>) {
        list.insert(at, added.begin(), added.end());
    } else if (list.empty()) {
        list.swap(added);
    } else {
        list.insert(at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        added.clear();
    }
}

struct Applier {
    tm::Document& doc;

    // Properties without a `source_format` cannot stand beside stored property parts, so setting
    // them takes those parts out. The inverse then has to bring back both, which is why it may be
    // a `SetPropertiesWithParts`.
    Result<Op> operator()(const Op::SetProperties& e) {
        RawParts dropped;
        if (!e.props.source_format) dropped = take_role_parts(doc);
        auto old = std::exchange(doc.properties, e.props);
        if (!dropped.empty()) return Op::SetPropertiesWithParts{std::move(dropped), std::move(old)};
        // Old properties without a source would drop the stored parts when put
        // back, so the inverse carries them along to put them back as they are.
        if (!old.source_format) {
            // These are copies, as the document keeps its parts under the new properties. If the
            // new properties lacked a source as well, the parts were already taken above and this
            // finds none.
            RawParts kept;
            for (const auto& [name, part] : doc.raw_parts)
                if (has_role(part)) kept.emplace(name, part);
            if (!kept.empty()) return Op::SetPropertiesWithParts{std::move(kept), std::move(old)};
        }
        return Op::SetProperties{std::move(old)};
    }

    Result<Op> operator()(const Op::SetPropertiesWithParts& e) {
        // Only property parts can be taken back out by the inverse; anything else
        // would stay behind on undo, or lose the part it replaced.
        for (const auto& [name, part] : e.parts) {
            if (!has_role(part)) return refuse(EditError::Kind::PartWithoutRole);
            auto it = doc.raw_parts.find(name);
            if (it != doc.raw_parts.end() && !has_role(it->second)) return refuse(EditError::Kind::PartWithoutRole);
        }
        // Taking the old parts out has to come before putting the new ones in, or the new ones
        // would be swept out with them. After the checks above each name in `e.parts` is then
        // free, so the insertion replaces nothing and the inverse takes out just what was added.
        auto removed = take_role_parts(doc);
        for (const auto& [name, part] : e.parts) doc.raw_parts.insert_or_assign(name, part);
        auto old = std::exchange(doc.properties, e.props);
        return Op::SetPropertiesWithParts{std::move(removed), std::move(old)};
    }

    Result<Op> operator()(const Op::SetNum& e) {
        // Id 0 is refused even for a removal. A num may only point at an abstract that exists, so
        // an edit that adds both must add the abstract first.
        if (e.id == 0) return refuse(EditError::Kind::BadNumbering);
        if (e.num && !doc.numbering.abstracts.contains(e.num->abstract_id))
            return refuse(EditError::Kind::BadNumbering);
        return Op::SetNum{e.id, put_id(doc.numbering.nums, e.id, e.num)};
    }

    Result<Op> operator()(const Op::SetAbstractNum& e) {
        // The other half of the rule in `SetNum`: an abstract cannot go while a num still points
        // at it. Replacing its definition is allowed, since the id stays valid.
        if (!e.def) {
            for (const auto& [id, num] : doc.numbering.nums)
                if (num.abstract_id == e.id) return refuse(EditError::Kind::NumberingInUse);
        }
        return Op::SetAbstractNum{e.id, put_id(doc.numbering.abstracts, e.id, e.def)};
    }

    // The slot is replaced as a whole. If it was absent before, the inverse carries an absent list
    // and so removes the slot again.
    Result<Op> operator()(const Op::SetHeaderFooter& e) {
        if (e.section >= doc.sections.size()) return refuse(EditError::Kind::NoSection);
        auto& section = doc.sections[e.section];
        auto& list = slot_of(e.footer ? section.footers : section.headers, e.slot);
        auto old = std::exchange(list, e.blocks);
        return Op::SetHeaderFooter{e.section, e.footer, e.slot, std::move(old)};
    }

    Result<Op> operator()(const Op::SetSectionProps& e) {
        if (e.section >= doc.sections.size()) return refuse(EditError::Kind::NoSection);
        auto& section = doc.sections[e.section];
        auto old_props = std::exchange(section.props, e.props);
        auto old_title = std::exchange(section.title_page, e.title_page);
        return Op::SetSectionProps{e.section, std::move(old_props), old_title};
    }

    Result<Op> operator()(const Op::SetMedia& e) { return Op::SetMedia{e.name, put(doc.media, e.name, e.media)}; }

    Result<Op> operator()(const Op::SetFootnote& e) {
        return Op::SetFootnote{e.id, put(doc.footnotes, e.id, e.blocks)};
    }

    Result<Op> operator()(const Op::SetSettings& e) {
        // Tracking is a mode the history leaves as it stands.
        tm::DocSettings next = e.settings;
        // The inverse holds the old settings with their old flag, but applying it comes through
        // here too, so an undo keeps whatever tracking mode is current by then.
        next.track_changes = doc.settings.track_changes;
        return Op::SetSettings{std::exchange(doc.settings, std::move(next))};
    }

    Result<Op> operator()(const Op::SetRowPagination& e) {
        TAVRINEL_LET(list, path::blocks_mut(doc, e.container));
        if (e.block >= (list)->size()) return refuse(EditError::Kind::NoTable);
        auto* table = (*list)[e.block].table();
        if (!table) return refuse(EditError::Kind::NoTable);
        if (e.row >= table->rows.size()) return refuse(EditError::Kind::NoRow);
        auto& row = table->rows[e.row];
        auto old_split = std::exchange(row.cant_split, e.cant_split);
        auto old_header = std::exchange(row.header, e.header);
        return Op::SetRowPagination{e.container, e.block, e.row, old_split, old_header};
    }

    Result<Op> operator()(const Op::ReplaceInlines& e) {
        TAVRINEL_LET(p, para_at(doc, e.para));
        auto& inlines = (p)->inlines;
        auto length = units::inlines_len(inlines);
        if (e.start > length || e.len > length - e.start) return fail(Kind::Offset);
        auto removed = units::take(inlines, e.start, e.len);  // in range: cannot fail
        // Measured on the inlines as given, because the inverse must take out as much as went in.
        // Replacing 3 units at 5 with 7 gives an inverse that takes 7 units at 5 and puts the 3
        // removed ones back.
        auto added = units::inlines_len(e.inlines);
        (void)units::insert(inlines, e.start, e.inlines);  // the take left a boundary there
        units::normalize(inlines);
        return Op::ReplaceInlines{e.para, e.start, added, std::move(*removed)};
    }

    Result<Op> operator()(const Op::SplitPara& e) {
        TAVRINEL_LET(list, path::blocks_mut(doc, e.para.container));
        auto& blocks = *list;
        if (e.para.index >= blocks.size()) return fail(Kind::NoBlock);
        auto* p = blocks[e.para.index].paragraph();
        if (!p) return fail(Kind::NotParagraph);
        // An offset equal to the length is allowed and gives an empty second paragraph; offset 0
        // leaves the first one empty.
        if (e.offset > units::para_len(*p)) return fail(Kind::Offset);
        auto tail = units::take(p->inlines, e.offset, units::para_len(*p) - e.offset);
        units::normalize(p->inlines);
        units::normalize(*tail);
        tm::Paragraph next;
        // A plain split gives the new paragraph a copy of the first one's head. The inverse of a
        // join brings the head of the paragraph that was joined away, so undo restores it. This
        // must be read before the insertion below, which may reallocate the list and leave `p`
        // dangling.
        set_head(next, e.head ? **e.head : ParaHead::of(*p));
        next.inlines = std::move(*tail);
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(e.para.index) + 1, tm::Block(std::move(next)));
        return Op::JoinPara{e.para};
    }

    // The first paragraph keeps its own head and takes in the inlines of the next. The next one's
    // head would be lost, so it travels in the inverse.
    Result<Op> operator()(const Op::JoinPara& e) {
        TAVRINEL_LET(list, path::blocks_mut(doc, e.para.container));
        auto& blocks = *list;
        if (e.para.index >= blocks.size() || !blocks[e.para.index].paragraph()) return fail(Kind::NotParagraph);
        if (e.para.index + 1 >= blocks.size() || !blocks[e.para.index + 1].paragraph())
            return refuse(EditError::Kind::NoNextParagraph);
        auto next_at = blocks.begin() + static_cast<std::ptrdiff_t>(e.para.index) + 1;
        auto removed = std::move(*next_at->paragraph());
        blocks.erase(next_at);
        auto& kept = *blocks[e.para.index].paragraph();
        // Taken before the inlines are appended, because it is the offset at which the inverse
        // splits. Joining lengths 2 and 3 gives a split at 2.
        auto joint = units::para_len(kept);
        auto head = ParaHead::of(removed);
        kept.inlines.insert(kept.inlines.end(), std::make_move_iterator(removed.inlines.begin()),
                            std::make_move_iterator(removed.inlines.end()));
        units::normalize(kept.inlines);
        return Op::SplitPara{e.para, joint, std::move(head)};
    }

    Result<Op> operator()(const Op::InsertBlocks& e) { return insert_blocks(e.container, e.index, e.blocks); }

    // Shared by both forms of `apply`: a const list is copied in, an rvalue is moved in and left
    // empty.
    template <class Blocks>
    Result<Op> insert_blocks(const path::ContainerPath& container, std::uint64_t index, Blocks&& added) {
        TAVRINEL_LET(list, path::blocks_mut(doc, container));
        auto& blocks = *list;
        if (index > blocks.size()) return fail(Kind::NoBlock);
        // Read before the insertion, which may empty `added`; read afterwards, it could give an
        // inverse that removes nothing.
        const std::uint64_t count = added.size();
        insert_range(blocks, index, std::forward<Blocks>(added));
        return Op::RemoveBlocks{container, index, count};
    }

    Result<Op> operator()(const Op::RemoveBlocks& e) {
        TAVRINEL_LET(list, path::blocks_mut(doc, e.container));
        auto& blocks = *list;
        // The start is tested first so that the subtraction cannot wrap. With 10 blocks, start 8
        // and count 3 fails as 3 > 2, while start 12 is stopped before 10 - 12 is computed.
        if (e.start > blocks.size() || e.count > blocks.size() - e.start) return fail(Kind::NoBlock);
        std::vector<tm::Block> removed;
        // A whole list moves at once: select all, then delete, takes sections so.
        if (e.count == blocks.size()) {
            // The range check leaves only start 0 here, so the inverse inserts at 0 into an empty
            // list and `insert_range` can swap the vector back whole.
            removed.swap(blocks);
        } else {
            auto first = blocks.begin() + static_cast<std::ptrdiff_t>(e.start);
            auto last = first + static_cast<std::ptrdiff_t>(e.count);
            removed.assign(std::make_move_iterator(first), std::make_move_iterator(last));
            blocks.erase(first, last);
        }
        return Op::InsertBlocks{e.container, e.start, std::move(removed)};
    }

    Result<Op> operator()(const Op::SetParaHead& e) {
        TAVRINEL_LET(p, para_at(doc, e.para));
        // Moves all three fields out and leaves the paragraph hollow until `set_head` on the next
        // line fills each of them again.
        auto old = ParaHead{std::move((p)->style), std::move((p)->props), std::move((p)->mark)};
        set_head(*p, *e.head);
        return Op::SetParaHead{e.para, std::move(old)};
    }

    Result<Op> operator()(const Op::InsertSections& e) { return insert_sections(e.index, e.sections); }

    template <class Sections>
    Result<Op> insert_sections(std::uint64_t index, Sections&& added) {
        if (index > doc.sections.size()) return fail(Kind::NoRoot);
        // Counted before the move for the same reason as in `insert_blocks`.
        const std::uint64_t count = added.size();
        insert_range(doc.sections, index, std::forward<Sections>(added));
        return Op::RemoveSections{index, count};
    }

    Result<Op> operator()(const Op::SetComment& e) { return Op::SetComment{e.id, put(doc.comments, e.id, e.comment)}; }

    Result<Op> operator()(const Op::SetComments& e) { return Op::SetComments{std::exchange(doc.comments, e.comments)}; }

    Result<Op> operator()(const Op::RemoveSections& e) {
        auto n = doc.sections.size();
        // Unlike blocks and rows, sections can't all be removed: with 3 sections a count of 3 is
        // refused, so at least one remains.
        if (e.start > n || e.count > n - e.start || e.count >= n) return fail(Kind::NoRoot);
        auto first = doc.sections.begin() + static_cast<std::ptrdiff_t>(e.start);
        auto last = first + static_cast<std::ptrdiff_t>(e.count);
        std::vector<tm::Section> removed(std::make_move_iterator(first), std::make_move_iterator(last));
        doc.sections.erase(first, last);
        return Op::InsertSections{e.start, std::move(removed)};
    }

    Result<Op> operator()(const Op::InsertRows& e) { return insert_rows(e.container, e.block, e.index, e.rows); }

    template <class Rows>
    Result<Op> insert_rows(const path::ContainerPath& container, std::uint64_t block, std::uint64_t index,
                           Rows&& added) {
        TAVRINEL_LET(table, table_at(container, block));
        auto& rows = (table)->rows;
        if (index > rows.size()) return refuse(EditError::Kind::NoRow);
        const std::uint64_t count = added.size();
        insert_range(rows, index, std::forward<Rows>(added));
        return Op::RemoveRows{container, block, index, count};
    }

    Result<Op> operator()(const Op::RemoveRows& e) {
        TAVRINEL_LET(table, table_at(e.container, e.block));
        auto& rows = (table)->rows;
        // Removing every row is allowed and leaves a table without rows in place, so the inverse
        // still finds the table at the same block index.
        if (e.start > rows.size() || e.count > rows.size() - e.start) return refuse(EditError::Kind::NoRow);
        auto first = rows.begin() + static_cast<std::ptrdiff_t>(e.start);
        auto last = first + static_cast<std::ptrdiff_t>(e.count);
        std::vector<tm::TableRow> removed(std::make_move_iterator(first), std::make_move_iterator(last));
        rows.erase(first, last);
        return Op::InsertRows{e.container, e.block, e.start, std::move(removed)};
    }

  private:
    // The pointer goes into the container's block list and holds only until that list changes. An
    // index past the end and a block that is no table give the same error.
    Result<tm::Table*> table_at(const path::ContainerPath& container, std::uint64_t block) {
        TAVRINEL_LET(list, path::blocks_mut(doc, container));
        if (block >= (list)->size()) return refuse(EditError::Kind::NoTable);
        auto* table = (*list)[block].table();
        if (!table) return refuse(EditError::Kind::NoTable);
        return table;
    }
};

}  // namespace

// A view into the document, not a copy, so it must be used before the next change. It is empty
// when the inverse is no `RemoveBlocks` or its range does not fit the document.
std::span<const tm::Block> inserted_blocks(const Op& inverse, const tm::Document& doc) {
    const auto* r = inverse.as<Op::RemoveBlocks>();
    if (!r) return {};
    auto list = path::blocks(doc, r->container);
    if (!list || r->start > (*list)->size() || r->count > (*list)->size() - r->start) return {};
    return std::span(**list).subspan(r->start, r->count);
}

std::span<const tm::TableRow> inserted_rows(const Op& inverse, const tm::Document& doc) {
    const auto* r = inverse.as<Op::RemoveRows>();
    if (!r) return {};
    auto list = path::blocks(doc, r->container);
    if (!list || r->block >= (*list)->size()) return {};
    const auto* table = (**list)[r->block].table();
    if (!table || r->start > table->rows.size() || r->count > table->rows.size() - r->start) return {};
    return std::span(table->rows).subspan(r->start, r->count);
}

std::span<const tm::Section> inserted_sections(const Op& inverse, const tm::Document& doc) {
    const auto* r = inverse.as<Op::RemoveSections>();
    if (!r || r->start > doc.sections.size() || r->count > doc.sections.size() - r->start) return {};
    return std::span(doc.sections).subspan(r->start, r->count);
}

ParaHead ParaHead::of(const tm::Paragraph& para) {
    return ParaHead{para.style, para.props, para.mark};
}

// The edit keeps its content and can be applied again.
Result<Op> Op::apply(tm::Document& doc) const& {
    return std::visit(Applier{doc}, value);
}

Result<Op> Op::apply(tm::Document& doc) && {
    Applier applier{doc};
    // Moved-from elements are dropped at once: a hollow block must not linger.
    auto emptied = [](auto& list, Result<Op> r) {
        if (r) list.clear();
        return r;
    };
    if (auto* e = as<InsertBlocks>())
        return emptied(e->blocks, applier.insert_blocks(e->container, e->index, std::move(e->blocks)));
    if (auto* e = as<InsertRows>())
        return emptied(e->rows, applier.insert_rows(e->container, e->block, e->index, std::move(e->rows)));
    if (auto* e = as<InsertSections>())
        return emptied(e->sections, applier.insert_sections(e->index, std::move(e->sections)));
    // An undo putting back the comments a deletion took.
    if (auto* e = as<SetComment>()) {
        auto old = put_moved(doc.comments, e->id, std::move(e->comment));
        // Moving the value out leaves the optional engaged with a hollow comment, so it is reset
        // by hand.
        e->comment.reset();
        return Op{SetComment{e->id, std::move(old)}};
    }
    if (auto* e = as<SetComments>()) {
        auto old = std::exchange(doc.comments, std::move(e->comments));
        e->comments.clear();
        return Op{SetComments{std::move(old)}};
    }
    // The remaining edits go through the const handlers, which copy from the edit and leave it
    // whole.
    return std::visit(applier, std::as_const(value));
}

}  // namespace tavrinel_edit::op
