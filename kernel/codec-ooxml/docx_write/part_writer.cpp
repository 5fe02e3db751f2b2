/*
 * Numbers a document's comments, notes and tracked changes for DOCX, and writes block lists and
 * tables as WordprocessingML. The numbering functions only read the document; the change map must
 * stand in PackageState before text is written, because change_id looks ids up there. blocks hands
 * paragraphs to paragraph and tables to table, and table calls blocks again for a cell with
 * content, so nesting is recursion on one output string. table_style_ carries the style in force
 * down that recursion, while para_base keeps merged style layers for the writer's lifetime.
 */
#include "codec-ooxml/docx_write/part_writer.h"

#include "codec-ooxml/docx_write/properties.h"
#include "codec-ooxml/docx_write/xml_text.h"
#include "codec-ooxml/xml/numbers.h"

#include <charconv>
#include <limits>

namespace codec_ooxml::docx_write {

using namespace tavrinel_text_model;
using namespace tavrinel_text_model::styles;

namespace {

// A template rather than std::function: the walk calls it once per inline.
template <typename Fn>
void walk_blocks(const std::vector<Block>& blocks, Fn& fn);

// Mutually recursive with walk_blocks: fn sees an inline first and then what a text box in it
// holds, to any depth. fn goes down by reference, so state it gathers is not split among copies.
template <typename Fn>
void walk_inlines(const std::vector<Inline>& inlines, Fn& fn) {
    for (const Inline& i : inlines) {
        fn(i);
        if (const auto* s = i.as<Inline::Shape>()) walk_blocks(s->shape->blocks, fn);
    }
}

template <typename Fn>
void walk_blocks(const std::vector<Block>& blocks, Fn& fn) {
    for (const Block& b : blocks) {
        if (const auto* p = b.paragraph())
            walk_inlines(p->inlines, fn);
        else if (const auto* t = b.table())
            for (const TableRow& r : t->rows)
                for (const TableCell& c : r.cells) walk_blocks(c.blocks, fn);
    }
}

// Every inline of every story, text boxes included.
template <typename Fn>
void walk_document(const Document& d, Fn fn) {
    for (const Section& s : d.sections) {
        walk_blocks(s.blocks, fn);
        // A section may fill only some of its six slots, so each is tested before it is
        // dereferenced.
        for (const HeaderFooterSet* set : {&s.headers, &s.footers})
            for (const auto* slot : {&set->default_page, &set->first_page, &set->even_page})
                if (*slot) walk_blocks(**slot, fn);
    }
    for (const auto& [_, blocks] : d.footnotes) walk_blocks(blocks, fn);
    for (const auto& [_, blocks] : d.endnotes) walk_blocks(blocks, fn);
    if (d.footnote_separator) walk_blocks(*d.footnote_separator, fn);
    for (const auto& [_, c] : d.comments) walk_blocks(c.blocks, fn);
}

// Of the keys that parse to one number, the plain decimal form keeps it, or
// else the first in key order: a shared id would lose a story on reading.
template <typename Map>
std::map<std::string, int64_t, std::less<>> numeric_keepers(const Map& keyed, bool non_negative) {
    // Number to the key that owns it so far. With keys "007" and "7" both read as 7, "007" comes
    // first in key order and owns 7 until "7", which equals to_string(7), takes it over. "007" is
    // then missing from the result, and the caller gives it a new number.
    std::map<int64_t, std::string> owner;
    for (const auto& [key, _] : keyed) {
        const auto v = docx::numbers::signed_decimal(key);
        if (!v || (non_negative && *v < 0)) continue;
        const auto [it, fresh] = owner.emplace(*v, key);
        if (!fresh && key == std::to_string(*v)) it->second = key;
    }
    // Turned round for lookup by key. The result runs in string order, "10" before "9", so a
    // caller has to search for the largest number instead of taking the last.
    std::map<std::string, int64_t, std::less<>> out;
    for (const auto& [v, key] : owner) out.emplace(key, v);
    return out;
}

// Tests whether a side is set, not its size: a margin of zero is written, and only an unset side
// is left out.
void margins(std::string& out, const CellMargins& m) {
    const std::pair<std::string_view, const std::optional<Length>*> sides[] = {
        {"top", &m.top}, {"left", &m.left}, {"bottom", &m.bottom}, {"right", &m.right}};
    for (const auto& [name, v] : sides) {
        if (!*v) continue;
        out += "<w:";
        out += name;
        out += " w:w=\"";
        append_tw(out, **v);
        out += "\" w:type=\"dxa\"/>";
    }
}

// Lets table leave out the enclosing element when margins would write nothing into it.
bool any_margin(const CellMargins& m) {
    return m.top || m.left || m.bottom || m.right;
}

}  // namespace

// Kept numbers go in first, so that next is above all of them before a new one is handed out. Keys
// "3", "a" and "b" give 3, 4 and 5; with no numeric key the count starts at 0.
std::map<std::string, uint64_t, std::less<>> comment_numbers(const Document& d) {
    std::map<std::string, uint64_t, std::less<>> out;
    uint64_t next = 0;
    for (const auto& [key, v] : numeric_keepers(d.comments, true)) {
        out.emplace(key, static_cast<uint64_t>(v));
        // The addition is done unsigned, so a kept key at the signed 64-bit maximum does not
        // overflow.
        next = std::max(next, static_cast<uint64_t>(v) + 1);
    }
    for (const auto& [key, _] : d.comments)
        if (!out.contains(key)) out.emplace(key, next++);
    return out;
}

std::map<std::string, NoteId, std::less<>> note_ids(
    const std::map<std::string, std::vector<Block>, std::less<>>& notes) {
    std::map<std::string, NoteId, std::less<>> out;
    // Starting at 1 keeps new ids clear of zero and negative ones, which keys may still claim for
    // themselves: "-1", "0" and "a" give -1, 0 and 1.
    int64_t next = 1;
    for (const auto& [key, v] : numeric_keepers(notes, false)) {
        // The text is the key as it was spelled, so a kept "007" is written as "007" but sorts as
        // 7.
        out.emplace(key, NoteId{v, esc(key)});
        // Stops at the maximum, since adding one there would be signed overflow.
        if (v >= next) next = v < std::numeric_limits<int64_t>::max() ? v + 1 : v;
    }
    for (const auto& [key, _] : notes) {
        if (out.contains(key)) continue;
        out.emplace(key, NoteId{next, std::to_string(next)});
        if (next < std::numeric_limits<int64_t>::max()) ++next;
    }
    return out;
}

std::map<std::string, std::string, std::less<>> change_numbers(const Document& d,
                                                               alignment_intent::BookmarkCensus* census) {
    // Being a set, it holds an id once however many starts and ends name it, so both ends of a
    // change get the same number.
    std::set<std::string, std::less<>> others;
    // With -1 as the floor, negative ids do not lower the start: ids "-5" and "a" number "a" as 0,
    // while "4", "a" and "b" give 5 and 6 to the last two.
    int64_t largest = -1;
    const auto note = [&](const std::string& id) {
        if (const auto v = docx::numbers::signed_decimal(id))
            largest = std::max(largest, *v);
        else
            others.insert(id);
    };
    // The census test comes before the bookmark branches, so those may dereference the pointer;
    // without a census, inlines other than revision marks end there.
    walk_document(d, [&](const Inline& i) {
        if (const auto* s = i.as<Inline::RevisionStart>())
            note(s->revision.id);
        else if (const auto* e = i.as<Inline::RevisionEnd>())
            note(e->id);
        else if (!census)
            return;
        else if (const auto* b = i.as<Inline::BookmarkStart>()) {
            census->ids.insert(b->id);
            census->names.insert(b->name);
        } else if (const auto* b = i.as<Inline::BookmarkEnd>())
            census->ids.insert(b->id);
    });
    std::map<std::string, std::string, std::less<>> out;
    // Past the 64-bit range there is no number left; such ids share the largest.
    int64_t next = largest < std::numeric_limits<int64_t>::max() ? largest + 1 : largest;
    for (const std::string& id : others) {
        out.emplace(id, std::to_string(next));
        if (next < std::numeric_limits<int64_t>::max()) ++next;
    }
    return out;
}

// The map holds only ids that are not decimal integers, so a numeric id misses it and is written
// as it stands.
std::string PartWriter::change_id(const std::string& id) const {
    if (const auto it = state_.change_numbers.find(id); it != state_.change_numbers.end()) return it->second;
    return esc(id);
}

ParaIntent para_intent(const ParaProps& styles, const ParaProps* level, const ParaProps& direct) {
    // Decides on whether a member is set, not on its value: a list level with bidi set to false
    // wins over a style that says true. Each member is settled alone, so align may come from one
    // layer and bidi from another.
    const auto take = [&](auto member) {
        if (direct.*member) return direct.*member;
        if (level && level->*member) return level->*member;
        return styles.*member;
    };
    return {take(&ParaProps::align), take(&ParaProps::bidi), take(&ParaProps::numbering)};
}

// Feeds a reservation only, so a poor guess costs memory or a reallocation, never output. Text box
// contents are not counted. A paragraph of three inlines counts 64 + 3 * 160 = 544, and a cell
// adds 64 to the sum of its blocks.
size_t xml_size_guess(std::span<const Block> blocks) {
    // A paragraph's own markup, and a run's markup with a sentence of text.
    static constexpr size_t PER_PARAGRAPH = 64;
    static constexpr size_t PER_INLINE = 160;
    size_t size = 0;
    for (const Block& b : blocks) {
        if (const auto* p = b.paragraph()) {
            size += PER_PARAGRAPH + p->inlines.size() * PER_INLINE;
        } else if (const auto* t = b.table()) {
            for (const TableRow& r : t->rows)
                for (const TableCell& c : r.cells) size += PER_PARAGRAPH + xml_size_guess(c.blocks);
        }
    }
    return size;
}

const StyleSheet::ParaBase& PartWriter::para_base(std::optional<std::string_view> table_style,
                                                  std::optional<std::string_view> para_style) {
    // Comparing against the last pair needs no string copies; building a map key does. An unset
    // style differs from an empty name, here and in the map.
    if (last_base_ && last_table_style_ == table_style && last_style_ == para_style) return *last_base_;
    // The key owns its strings because the views are only borrowed for the call, while bases_
    // outlives it.
    auto key = std::make_pair(table_style ? std::optional<std::string>(*table_style) : std::nullopt,
                              para_style ? std::optional<std::string>(*para_style) : std::nullopt);
    auto it = bases_.find(key);
    if (it == bases_.end())
        it = bases_.emplace(std::move(key), state_.document.styles.para_base(table_style, para_style)).first;
    // Map nodes stay where they are, so the pointer lives as long as the writer.
    last_base_ = &it->second;
    last_table_style_ = it->first.first;
    last_style_ = it->first.second;
    return it->second;
}

void PartWriter::blocks(std::string& out, std::span<const Block> list) {
    for (const Block& b : list) {
        if (const auto* p = b.paragraph())
            paragraph(out, *p);
        else if (const auto* t = b.table())
            table(out, *t);
    }
}

// Children of w:tblPr and w:tcPr are written in the schema's sequence, which strict readers check,
// so a new property has to go in at its schema position and not at the end.
void PartWriter::table(std::string& out, const Table& t) {
    // The default table style counts for the paragraphs inside though it is not written as
    // w:tblStyle, which only an explicit style gets.
    std::optional<std::string> in_force = t.style;
    if (!in_force)
        if (const Style* s = state_.document.styles.default_table_style()) in_force = s->id;
    // A nested table replaces the outer style for its own cells, even with nothing when it has no
    // style and there is no default. The outer one comes back at the end, so later cells of the
    // outer table see it again.
    std::optional<std::string> saved = std::exchange(table_style_, in_force);

    out += "<w:tbl><w:tblPr>";
    if (t.style) {
        out += "<w:tblStyle w:val=\"";
        append_esc(out, *t.style);
        out += "\"/>";
    }
    // Three states: unset writes nothing and leaves the matter to the style, while an explicit
    // false is written as 0 to override it.
    if (t.bidi_visual) out += *t.bidi_visual ? "<w:bidiVisual/>" : "<w:bidiVisual w:val=\"0\"/>";
    if (t.align == TableAlign::Center)
        out += "<w:jc w:val=\"center\"/>";
    else if (t.align == TableAlign::Right)
        out += "<w:jc w:val=\"right\"/>";
    if (t.indent) {
        out += "<w:tblInd w:w=\"";
        append_tw(out, *t.indent);
        out += "\" w:type=\"dxa\"/>";
    }
    if (any_side(*t.borders)) out += table_borders(*t.borders);
    if (any_margin(t.cell_margins)) {
        out += "<w:tblCellMar>";
        margins(out, t.cell_margins);
        out += "</w:tblCellMar>";
    }
    // w:tblGrid is required by the schema, so it is written even when the grid has no columns.
    out += "</w:tblPr><w:tblGrid>";
    for (Length w : t.grid) {
        out += "<w:gridCol w:w=\"";
        append_tw(out, w);
        out += "\"/>";
    }
    out += "</w:tblGrid>";

    for (const TableRow& row : t.rows) {
        out += "<w:tr>";
        // cant_split and header are tested for being set, so an explicit false also opens w:trPr
        // and is written as 0.
        if (row.height || row.grid_before || row.grid_after || row.cant_split || row.header) {
            out += "<w:trPr>";
            if (row.height) {
                out += "<w:trHeight w:val=\"";
                append_tw(out, row.height->value);
                out += "\"";
                out += row.height->exact ? " w:hRule=\"exact\"/>" : "/>";
            }
            if (row.grid_before) {
                out += "<w:gridBefore w:val=\"";
                append_uint(out, row.grid_before);
                out += "\"/>";
            }
            if (row.grid_after) {
                out += "<w:gridAfter w:val=\"";
                append_uint(out, row.grid_after);
                out += "\"/>";
            }
            if (row.cant_split) out += *row.cant_split ? "<w:cantSplit w:val=\"1\"/>" : "<w:cantSplit w:val=\"0\"/>";
            if (row.header) out += *row.header ? "<w:tblHeader w:val=\"1\"/>" : "<w:tblHeader w:val=\"0\"/>";
            out += "</w:trPr>";
        }
        for (const TableCell& cell : row.cells) {
            out += "<w:tc><w:tcPr>";
            if (cell.width) {
                out += "<w:tcW w:w=\"";
                append_tw(out, *cell.width);
                out += "\" w:type=\"dxa\"/>";
            }
            // One column is the default and goes unwritten; a span of 0 is written as 1.
            if (cell.span != 1) {
                out += "<w:gridSpan w:val=\"";
                append_uint(out, cell.span ? cell.span : 1);
                out += "\"/>";
            }
            // A bare w:vMerge means continue, so only the cell that starts a merge names its
            // value.
            if (cell.vmerge == VMerge::Restart)
                out += "<w:vMerge w:val=\"restart\"/>";
            else if (cell.vmerge == VMerge::Continue)
                out += "<w:vMerge/>";
            const CellBorders& b = cell.borders;
            if (b.top || b.left || b.bottom || b.right) {
                out += "<w:tcBorders>";
                if (b.top) append_border(out, "top", *b.top);
                if (b.left) append_border(out, "left", *b.left);
                if (b.bottom) append_border(out, "bottom", *b.bottom);
                if (b.right) append_border(out, "right", *b.right);
                out += "</w:tcBorders>";
            }
            if (cell.fill) {
                out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"";
                append_rgb(out, *cell.fill);
                out += "\"/>";
            }
            if (any_margin(cell.margins)) {
                out += "<w:tcMar>";
                margins(out, cell.margins);
                out += "</w:tcMar>";
            }
            if (cell.valign == CellVAlign::Center)
                out += "<w:vAlign w:val=\"center\"/>";
            else if (cell.valign == CellVAlign::Bottom)
                out += "<w:vAlign w:val=\"bottom\"/>";
            out += "</w:tcPr>";
            // A w:tc must hold block content, so an empty cell gets an empty paragraph.
            if (cell.blocks.empty())
                out += "<w:p/>";
            else
                blocks(out, cell.blocks);
            out += "</w:tc>";
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
    // Has to follow the last cell, since paragraphs written through blocks rely on the style in
    // force.
    table_style_ = std::move(saved);
}

}  // namespace codec_ooxml::docx_write
