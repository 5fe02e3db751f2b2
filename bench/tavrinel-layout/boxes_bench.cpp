// The boxes and rows of every paragraph and table of a generated 300-page
// document (headings, lists, footnotes, text boxes, tables with nested
// tables), side by side with Pango laying out the plain text of the same
// paragraphs at the same widths in the bundle's faces.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "pango_bundle.h"
#include "tavrinel-layout/boxes/para_boxes.h"
#include "tavrinel-layout/tables/table_layout.h"
#include "testing/font_bundle.h"

namespace {

namespace model = tavrinel_text_model;
using namespace tavrinel_layout::document;
using tavrinel_core::units::Length;

// Builds one synthetic document in memory and times two ways of breaking it into lines. Generator
// draws its words, notes, text boxes and tables from a fixed-seed random engine, and the free
// function document() keeps the single result that both benchmarks read. Boxes_300Pages walks the
// top-level blocks and calls para_boxes or table_rows on each; Pango_300Pages first has collect
// flatten the blocks into records of text and width, then times Pango over that list. Widths stay
// in EMU, 12700 to the point, until they are handed to Pango.
constexpr std::int64_t PT = 12700, INCH = 914400;
constexpr std::int64_t BODY_WIDTH = 6 * INCH + INCH / 2;
constexpr int PAGES = 300;

model::CharProps face(const char* family, std::int64_t size) {
    model::CharProps p;
    p.fonts = model::styles::FontSet{family, family, family, family, {}};
    p.size = Length{size};
    return p;
}

// The seed is a constant and the standard fixes mt19937's output, so each run lays out the same
// words. The random draws all come from this one rng: adding, dropping or reordering a draw
// changes the text generated after it and makes timings incomparable with earlier ones.
struct Generator {
    std::mt19937 rng{300};
    int notes = 0;

    // Each word brings its own trailing space, so pieces joined later, such as the two halves in
    // body, do not run together. The 18 is the length of w and has to change with it.
    std::string words(int n) {
        static const char* const w[] = {"layout ", "paragraph ", "the ",    "of ",     "document ", "page ",
                                        "line ",   "break ",     "column ", "table ",  "width ",    "glyph ",
                                        "run ",    "style ",     "a ",      "margin ", "text ",     "note "};
        std::string s;
        for (int i = 0; i < n; ++i) s += w[rng() % 18];
        return s;
    }

    model::Paragraph body(model::Document& d, int n_words) {
        model::Paragraph p;
        p.mark = face("Liberation Serif", 12 * PT);
        // The text is split so that a note reference can fall mid-paragraph: of 15 words, 7 go
        // before it and 8 after, so an odd count loses none.
        p.inlines.push_back(model::Inline::Text{words(n_words / 2), p.mark});
        if (rng() % 4 == 0) {
            // Ids run from "1" across the whole document. The same string keys the footnote and
            // goes into the NoteRef, which is what ties the two together.
            const std::string id = std::to_string(++notes);
            d.footnotes[id] = {model::Paragraph{{},
                                                {},
                                                face("Liberation Serif", 10 * PT),
                                                {model::Inline::Text{words(15), face("Liberation Serif", 10 * PT)}}}};
            p.inlines.push_back(model::Inline::NoteRef{id, p.mark, false, false});
        }
        p.inlines.push_back(model::Inline::Text{words(n_words - n_words / 2), p.mark});
        return p;
    }

    model::Paragraph text_box_paragraph(model::Document& d) {
        model::Paragraph p = body(d, 30);
        model::Shape s;
        s.width = Length{2 * INCH};
        s.height = Length{INCH};
        s.line = model::styles::Border{Length{PT}, 0, {}};
        // 0.1 inch and 0.05 inch. collect takes 2 * 91440 off the shape's width, leaving 1645920
        // of 1828800 EMU, so a change here has to be made there too.
        s.insets = {Length{91440}, Length{45720}, Length{91440}, Length{45720}};
        s.blocks.push_back(model::Paragraph{{}, {}, p.mark, {model::Inline::Text{words(20), p.mark}}});
        s.anchor = model::Anchor{};
        s.anchor->wrap = model::Wrap::Square;
        p.inlines.push_back(model::Inline::Shape{model::Box<model::Shape>(std::move(s))});
        return p;
    }

    model::Table table(model::Document& d, int depth) {
        model::Table t;
        t.grid = {Length{BODY_WIDTH / 3}, Length{BODY_WIDTH / 3}, Length{BODY_WIDTH / 3}};
        for (int r = 0; r < 4; ++r) {
            model::TableRow row;
            row.header = r == 0;
            for (int c = 0; c < 3; ++c) {
                model::TableCell cell;
                cell.blocks.push_back(body(d, 8));
                // An outer table nests one more in the middle cell of its third row. The inner
                // call passes depth 1, which fails this test and ends the recursion.
                if (depth == 0 && r == 2 && c == 1) {
                    model::Table inner = table(d, 1);
                    // The inner table was built with the outer grid, so its columns are cut down
                    // here: 1981200 / 3 - 50000 = 610400 EMU each, 1831200 together, which is
                    // narrower than the outer column.
                    for (auto& w : inner.grid) w = Length{w.emu / 3 - 50000};
                    cell.blocks.push_back(std::move(inner));
                }
                row.cells.push_back(std::move(cell));
            }
            t.rows.push_back(std::move(row));
        }
        return t;
    }

    model::Document document() {
        model::Document d;
        d.styles.char_defaults = face("Liberation Serif", 12 * PT);
        model::numbering::Level level;
        level.text = "%1.";
        d.numbering.abstracts[0].levels[0] = level;
        d.numbering.nums[1] = model::numbering::Num{0, {}, {}, std::nullopt};
        model::Section s;
        // About eleven 60-word paragraphs fill a page of 12 pt text.
        for (int page = 0; page < PAGES; ++page) {
            model::Paragraph h;
            h.mark = face("Liberation Sans", 16 * PT);
            h.props.outline_level = 0;
            h.inlines.push_back(model::Inline::Text{"Chapter " + std::to_string(page + 1), h.mark});
            s.blocks.push_back(std::move(h));
            for (int i = 0; i < 8; ++i) s.blocks.push_back(body(d, 60));
            for (int i = 0; i < 3; ++i) {
                model::Paragraph item = body(d, 15);
                // Refers to num 1, level 0, set up above on abstract 0 with the text "%1."; the
                // ids have to agree.
                item.props.numbering = model::styles::NumRef{1, 0};
                s.blocks.push_back(std::move(item));
            }
            // Over 300 pages this adds 60 text-box paragraphs and, with the next line, 30 outer
            // tables; pages divisible by 10 get both.
            if (page % 5 == 0) s.blocks.push_back(text_box_paragraph(d));
            if (page % 10 == 0) s.blocks.push_back(table(d, 0));
        }
        d.sections.push_back(std::move(s));
        return d;
    }
};

const model::Document& document() {
    // Built on the first call and kept until exit, so the references the benchmarks take into it
    // stay valid.
    static const model::Document d = Generator{}.document();
    return d;
}

void Boxes_300Pages(benchmark::State& state) {
    if (!layout_test::have_bundle()) return state.SkipWithError("no font bundle in build/fonts");
    const model::Document& d = document();
    const auto& blocks = d.sections[0].blocks;
    for (auto _ : state) {
        // Made anew in each iteration, so no state in the context carries over from one pass to
        // the next; the cost of building it is part of the time.
        Ctx ctx(d, layout_test::store(), tavrinel_layout::toc_style_context::TocStyleContext::build(d));
        std::vector<ParaBox> boxes;
        std::size_t lines = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (const auto* p = blocks[i].paragraph()) {
                // A neighbour is null at either end of the document and also where the adjacent
                // block is a table. The test on i keeps the unsigned i - 1 from wrapping.
                const model::Paragraph* prev = i > 0 ? blocks[i - 1].paragraph() : nullptr;
                const model::Paragraph* next = i + 1 < blocks.size() ? blocks[i + 1].paragraph() : nullptr;
                para_boxes(boxes, ctx, *p, Length{BODY_WIDTH}, true, true, prev, next);
                for (const ParaBox& b : boxes) lines += b.lines.size();
            } else {
                // Tables add their row count, not their lines, so the sum is just a value to keep
                // the work alive and not a line total.
                lines += table_rows(ctx, *blocks[i].table(), Length{BODY_WIDTH}, 0).size();
            }
        }
        benchmark::DoNotOptimize(lines);
    }
}

// The plain text of every paragraph with the width it is laid out at.
struct PlainParagraph {
    std::string text;
    // In EMU, with insets or cell margins already taken off. The body's 5943600 becomes 5943600 *
    // 1024 / 12700 = 479232 Pango units, or 468 points; the product does not fit 32 bits, so this
    // has to stay a 64-bit type.
    std::int64_t width;
    const char* family;
    int points;
};

// Appends a paragraph before the contents of its shapes, and recurses into shapes and cells with
// the narrower width each leaves for text.
void collect(const std::vector<model::Block>& blocks, std::int64_t width, std::vector<PlainParagraph>& out) {
    for (const model::Block& b : blocks) {
        if (const auto* p = b.paragraph()) {
            const bool heading = p->props.outline_level.has_value();
            out.push_back({p->text(), width, heading ? "Liberation Sans" : "Liberation Serif", heading ? 16 : 12});
            for (const auto& inl : p->inlines)
                if (const auto* s = inl.as<model::Inline::Shape>())
                    collect(s->shape->blocks, s->shape->width.emu - 2 * 91440, out);
        } else if (const auto* t = b.table()) {
            // Cell c is matched to grid column c, which holds because the generated rows have one
            // cell per column; at() throws if a row has more cells than the grid.
            for (const auto& row : t->rows)
                for (std::size_t c = 0; c < row.cells.size(); ++c)
                    collect(row.cells[c].blocks, t->grid.at(c).emu - 2 * DEFAULT_CELL_MARGIN, out);
        }
    }
}

void Pango_300Pages(benchmark::State& state) {
    if (!layout_test::have_bundle()) return state.SkipWithError("no font bundle in build/fonts");
    std::vector<PlainParagraph> paragraphs;
    // Flattening happens before the timed loop, so Pango is charged for layout and not for walking
    // the model.
    collect(document().sections[0].blocks, BODY_WIDTH, paragraphs);
    for (const auto& [id, note] : document().footnotes) collect(note, BODY_WIDTH, paragraphs);
    PangoFontMap* map = pango_bundle::font_map();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* serif = pango_font_description_from_string("Liberation Serif 12");
    PangoFontDescription* sans = pango_font_description_from_string("Liberation Sans 16");
    for (auto _ : state) {
        int lines = 0;
        for (const PlainParagraph& p : paragraphs) {
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, p.points == 16 ? sans : serif);
            // Points at 72 dpi: EMU ÷ 12700, in Pango units.
            pango_layout_set_width(layout, static_cast<int>(p.width * PANGO_SCALE / PT));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
            pango_layout_set_text(layout, p.text.data(), static_cast<int>(p.text.size()));
            // Pango lays out lazily: asking for the line count is what makes it shape and break
            // the text. Without this call the loop would time little more than setters.
            lines += pango_layout_get_line_count(layout);
            g_object_unref(layout);
        }
        benchmark::DoNotOptimize(lines);
    }
    pango_font_description_free(serif);
    pango_font_description_free(sans);
    g_object_unref(context);
    // font_map() returns a new map on each call, so the caller owns this reference and gives it up
    // here.
    g_object_unref(map);
}

}  // namespace

BENCHMARK(Boxes_300Pages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Pango_300Pages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
