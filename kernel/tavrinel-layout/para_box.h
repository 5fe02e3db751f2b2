#pragma once
// The intermediate boxes of document layout: a paragraph's pieces (the text
// between its page and column breaks, with runs, objects and notes), the
// lines laid out from them, the objects floated out of the text, and the
// paragraph boxes block placement reads.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-layout/document.h"
#include "tavrinel-layout/paragraph.h"

namespace tavrinel_text_model {
struct Paragraph;
}

namespace tavrinel_layout::document {

// A floating object: its items relative to its own top-left corner.
struct Float {
    std::vector<PageItem> items;
    Length x, y;
    Length dist_top, dist_bottom;
    // 0 start, 1 centre, 2 end, OFFSET: use x or y.
    std::uint8_t align_x = 0, align_y = 0;
    // 0 page, 1 margin, 2 column, 3 paragraph, 4 character, 5 line.
    std::uint8_t rel_x = 0, rel_y = 0;
    // 0 none, 1 top and bottom, 2 square, 3 tight.
    std::uint8_t wrap = 0;
    bool behind = false;
    Length width, height;

    static constexpr std::uint8_t OFFSET = 255;
};

struct NoteBox {
    std::vector<PageItem> items;  // relative to the note's top-left corner
    Length height;
};

struct LineBox {
    std::vector<PageItem> items;  // x from the paragraph box, y from the line's top
    std::vector<NoteBox> notes;   // one per footnote reference in the line
    Length height;
};

struct PieceRun {
    paragraph::TextRun run;
    Color color = 0;
    bool underline = false, strike = false;
};

struct Highlight {
    std::size_t start = 0, end = 0;
    Color color = 0;
};

struct PieceNote {
    std::string id;
    std::size_t offset = 0;  // where the reference mark starts
    std::uint32_t number = 0;
};

struct PieceObject {
    paragraph::InlineObject object;
    std::vector<PageItem> items;
};

struct Piece {
    std::string text;
    std::vector<PieceRun> runs;
    std::vector<Highlight> highlights;
    std::vector<PieceObject> objects;
    std::vector<Float> floats;
    std::vector<PieceNote> notes;
    std::vector<TextSeg> segments;
    const tavrinel_text_model::Paragraph* paragraph = nullptr;
    std::size_t first_inline = 0;
    std::optional<std::size_t> break_inline;
    bool after_column_break = false;

    bool has_content() const { return !text.empty() || !objects.empty() || !floats.empty() || !notes.empty(); }
};

struct ParaBox {
    std::vector<LineBox> lines;
    std::vector<Float> floats;
    std::optional<std::string> style;
    std::uint8_t outline_level = 0;
    std::optional<std::string> outline_text;
    Length space_before, space_after;
    bool drop_space_on_first_page = false;
    bool break_before = false;
    bool break_at_top = false;
    bool no_flow = false;
    bool keep_space_after_break = false;
    bool keep_space_at_top = false;
    bool column_break_before = false;
    bool contextual_spacing = false;
    bool keep_lines = false;
    bool widow_control = false;
};

}  // namespace tavrinel_layout::document
