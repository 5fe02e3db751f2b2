/*
 * Turns a run of bytes into paragraphs, tables and what they contain. All generators draw from one
 * cursor passed by reference, so each read decides what the bytes after it mean. A block list
 * picks tables or paragraphs, paragraphs fill themselves with inlines, and shapes and table cells
 * go back to block lists one level deeper, down to a fixed depth. Reads past the end give zeros
 * instead of failing, and the loops over blocks, inlines, rows and cells also stop once the input
 * is used up.
 */
#pragma once
// Random paragraphs and tables built from fuzz input bytes: deep nesting,
// zero and negative sizes and margins, huge crops and spans, unbalanced
// fields and revision marks, unknown notes and styles.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tavrinel-text-model/document.h"

namespace fuzz_blocks {

namespace model = tavrinel_text_model;
using tavrinel_core::units::Length;

// Only points at the input, which has to outlive it. The position moves forward alone and never
// passes size.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    // Past the end this gives 0 without moving, so counts drawn from it come out as zero and flags
    // as unset.
    std::uint8_t u8() { return at < size ? data[at++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | u8() << 8); }
    // The high half is widened to unsigned before the shift, because shifting it as an int could
    // run into the sign bit. A high half of 0xFFFF over a low half of 0 gives −65536.
    std::int32_t i32() { return static_cast<std::int32_t>(u16() | std::uint32_t{u16()} << 16); }
    // −2 to 13 inches in sixteenths, zero and negative included.
    Length length() { return Length{(static_cast<std::int64_t>(u8()) - 32) * 57150}; }
    bool done() const { return at >= size; }
};

// Mixes scripts, directions, digits and a tab, with characters of one to three bytes. The picker
// takes a byte modulo 7, so a change in the number of words has to be made there too.
inline const char* const WORDS[] = {"word ", "\u0627\u0644\u0639", "\u00DF", "\t", "12 ", "\u4E2D\u6587", "x"};
inline const char* const IDS[] = {"1", "2", "nope", ""};
// Indexed modulo 4 by the character, paragraph and table generators alike; the length has to stay
// in step with all three.
inline const char* const STYLES[] = {"Heading1", "Unknown", "Grid", "Hyperlink"};

// The first byte holds one flag for each property group, and only the flags that are set read
// further bytes. A zero byte therefore gives default properties and costs nothing more.
inline model::CharProps props(Bytes& in) {
    model::CharProps p;
    const std::uint8_t f = in.u8();
    // Sizes run from 0 to 39 points, at 12700 EMU to the point.
    if (f & 1) p.size = Length{(in.u8() % 40) * 12700};
    if (f & 2) p.vert_align = static_cast<model::styles::VertAlign>(in.u8() % 3);
    if (f & 4) p.caps = true;
    if (f & 8) p.hidden = in.u8() % 4 == 0;
    if (f & 16) p.style = STYLES[in.u8() % 4];
    if (f & 32) p.highlight = std::optional<std::uint32_t>(0xFFFF00);
    if (f & 64) p.underline = p.strike = true;
    if (f & 128) p.fonts = model::styles::FontSet{"Nonesuch", {}, {}, {}, {}};
    return p;
}

// Declared ahead because shapes hold block lists, and block lists lead back to inlines.
inline std::vector<model::Block> blocks(Bytes& in, int depth);

inline model::Anchor anchor(Bytes& in) {
    model::Anchor a;
    a.rel_x = static_cast<model::styles::AnchorRel>(in.u8() % 6);
    a.rel_y = static_cast<model::styles::AnchorRel>(in.u8() % 6);
    a.x = in.length();
    a.y = in.length();
    if (in.u8() & 1) a.align_x = static_cast<model::styles::Alignment>(in.u8() % 7);
    a.behind = in.u8() & 1;
    a.wrap = static_cast<model::Wrap>(in.u8() % 4);
    return a;
}

// Values 0 to 11 each pick one kind and 12 to 15 all give text, so a quarter of the byte values
// make words. The depth is passed on only for shapes.
inline model::Inline one_inline(Bytes& in, int depth) {
    switch (in.u8() % 16) {
        case 0:
            return model::Inline::Tab{props(in)};
        case 1:
            return model::Inline::Break{static_cast<model::BreakType>(in.u8() % 3), props(in)};
        case 2: {
            model::Inline::Picture p{"p.png", in.length(), in.length(), {}, "", props(in), std::nullopt};
            // Each side spends a flag byte and, if its low bit is set, four more for a value from
            // the whole 32-bit range.
            for (auto& c : p.crop) c = in.u8() & 1 ? in.i32() : 0;
            if (in.u8() & 1) p.anchor = anchor(in);
            return p;
        }
        case 3:
            return model::Inline::Field{static_cast<model::FieldKind>(in.u8() % 2), props(in)};
        case 4: {
            model::Shape s;
            s.kind = static_cast<model::ShapeKind>(in.u8() % 3);
            s.width = in.length();
            s.height = in.length();
            if (in.u8() & 1) s.fill = 0x00FF00;
            if (in.u8() & 1) s.line = model::styles::Border{in.length(), 0xFF, {}};
            for (auto& i : s.insets) i = in.length();
            if (in.u8() & 1) s.anchor = anchor(in);
            // Ends the recursion: block lists reach depth 24 at most, and a shape met there stays
            // empty, which bounds the stack whatever the input says.
            if (depth < 24) s.blocks = blocks(in, depth + 1);
            return model::Inline::Shape{model::Box<model::Shape>(std::move(s))};
        }
        case 5: {
            const std::uint8_t f = in.u8();
            std::optional<std::string> id;
            if (f & 1) id = IDS[in.u8() % 4];
            return model::Inline::NoteRef{id, props(in), bool(f & 2), bool(f & 4)};
        }
        // Starts, separators and ends are drawn independently and nothing pairs them, so an end
        // can come first or a start stay open.
        case 6:
            return model::Inline::FieldStart{in.u8() & 1 ? "TOC \\o" : "PAGEREF x", std::nullopt, {}, false, false};
        case 7:
            return model::Inline::FieldSeparator{};
        case 8:
            return model::Inline::FieldEnd{};
        case 9:
            return model::Inline::RevisionStart{
                model::Revision{static_cast<model::RevisionKind>(in.u8() % 4), "r", "a", {}, {}}};
        case 10:
            // The id matches that of every start, but the kind is drawn anew and may differ from
            // the start's.
            return model::Inline::RevisionEnd{static_cast<model::RevisionKind>(in.u8() % 4), "r"};
        case 11: {
            model::Foreign f;
            f.kind = static_cast<model::ForeignKind>(in.u8() % 5);
            // Either a well-formed matrix of one row and two cells, or markup whose elements are
            // never closed.
            f.xml = in.u8() & 1 ? "<m:oMath xmlns:m=\"http://purl.oclc.org/ooxml/officeDocument/math\"><m:m><m:mr>"
                                  "<m:e><m:t>a</m:t></m:e><m:e><m:t>b</m:t></m:e></m:mr></m:m></m:oMath>"
                                : "<m:oMath><m:t>broken";
            f.rels = {{"r1", "http://x/image", "media/p.png", bool(in.u8() & 1)}};
            f.width = in.length();
            f.height = in.length();
            f.props = props(in);
            return model::Inline::Foreign{model::Box<model::Foreign>(std::move(f))};
        }
        default: {
            std::string text;
            // Counts down to 0 inclusive, so there are one to six words and the text is not empty
            // even when the input has run out.
            for (int n = in.u8() % 6; n >= 0; --n) text += WORDS[in.u8() % 7];
            return model::Inline::Text{std::move(text), props(in)};
        }
    }
}

inline model::Paragraph paragraph(Bytes& in, int depth) {
    model::Paragraph p;
    const std::uint8_t f = in.u8();
    if (f & 1) p.style = STYLES[in.u8() % 4];
    if (f & 2) p.props.numbering = model::styles::NumRef{in.u8() % 3u, static_cast<std::uint8_t>(in.u8() % 10)};
    if (f & 4)
        p.props.borders = model::styles::ParaBorders{model::styles::Border{in.length(), 1, in.length()}, {}, {}, {}};
    if (f & 8) p.props.shading = 0xEEEEEE;
    if (f & 16) p.props.outline_level = in.u8() % 12;
    if (f & 32) p.props.indent_left = in.length(), p.props.indent_right = in.length();
    if (f & 64) p.props.space_before_auto = p.props.space_after_auto = true;
    if (f & 128) p.props.page_break_before = true;
    // Up to eleven inlines, fewer if the input ends first; the check comes before each one, so the
    // last may still be completed with zeros.
    for (int n = in.u8() % 12; n > 0 && !in.done(); --n) p.inlines.push_back(one_inline(in, depth));
    return p;
}

inline model::Table table(Bytes& in, int depth) {
    model::Table t;
    if (in.u8() & 1) t.style = STYLES[in.u8() % 4];
    t.bidi_visual = in.u8() & 1;
    // The number of grid columns, 0 to 3, is drawn apart from the cells below, so rows may have
    // more or fewer cells than the grid, and widths may be negative.
    for (int n = in.u8() % 4; n > 0; --n) t.grid.push_back(in.length());
    if (in.u8() & 1) t.cell_margins.left = in.length();
    for (int r = in.u8() % 4; r > 0 && !in.done(); --r) {
        model::TableRow row;
        row.grid_before = in.u8() & 1 ? in.u16() : 0;
        row.header = in.u8() & 1;
        if (in.u8() & 1) row.height = model::RowHeight{in.length(), bool(in.u8() & 1)};
        for (int c = in.u8() % 4; c > 0 && !in.done(); --c) {
            model::TableCell cell;
            // A set flag takes a span of up to 65535, far beyond the grid; otherwise it is 0 to 2,
            // zero included.
            cell.span = in.u8() & 1 ? in.u16() : in.u8() % 3;
            cell.vmerge = static_cast<model::VMerge>(in.u8() % 3);
            cell.valign = static_cast<model::CellVAlign>(in.u8() % 3);
            cell.margins.right = in.length();
            // The same limit as for shapes, since nested tables and shapes add to one depth.
            if (depth < 24) cell.blocks = blocks(in, depth + 1);
            row.cells.push_back(std::move(cell));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

// Gives up to three blocks, or none at the end of the input. The bytes 1, 1, 0, 0 mean one block,
// not a table as 1 % 3 is not 0, then no paragraph flags and no inlines: a single empty paragraph.
inline std::vector<model::Block> blocks(Bytes& in, int depth) {
    std::vector<model::Block> out;
    for (int n = in.u8() % 4; n > 0 && !in.done(); --n) {
        if (in.u8() % 3 == 0)
            out.push_back(table(in, depth));
        else
            out.push_back(paragraph(in, depth));
    }
    return out;
}

}  // namespace fuzz_blocks
