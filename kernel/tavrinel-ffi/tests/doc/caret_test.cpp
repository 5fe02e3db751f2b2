// The caret and the selection on laid-out pages: positions to bytes and back,
// clicks at the caret, moves by lines over pages, the story a click may reach,
// the selection's rectangles and the caret's state.
#include <gtest/gtest.h>

#include <random>

#include "doc/documents.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-ffi/doc/caret.h"
#include "tavrinel-ffi/doc/frame.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;
namespace doc = tavrinel_ffi::doc;
namespace edit = tavrinel_ffi::edit;
namespace units = tavrinel_edit::units;

// Goes first in each test here, because every expected position depends on the glyph widths of the
// bundled fonts.
#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// The caret box as the C call reports it. Page -1 is no page index, so an unwritten result cannot
// pass for page 0.
struct Rect {
    std::int32_t page = -1;
    std::int64_t x = 0, y = 0, height = 0;
};

// Turns a non-zero result code into nullopt. The reason stays in last_error(), which callers can
// print next to the position that failed.
std::optional<Rect> caret(TavrinelDoc* d) {
    Rect r;
    if (tavrinel_doc_caret_rect(d, &r.page, &r.x, &r.y, &r.height) != 0) return std::nullopt;
    return r;
}

// Latin, Cyrillic and Arabic text, empty paragraphs, a line break and a
// picture, typed as a user would.
Doc typed_document() {
    Doc d = blank();
    const char* parts[] = {
        "Plain Latin words go first, and then more of them to wrap the line once or twice "
        "over the width of the page, as typed text does.",
        "\n\n",
        "Кириллица в абзаце, слова и ещё слова.",
        "\n",
        "نص عربي قصير",
        "\n",
        "with a break"};
    for (const char* p : parts) EXPECT_EQ(type(d.get(), p), 0) << last_error();
    EXPECT_EQ(tavrinel_doc_key(d.get(), 3, 1), 0);
    EXPECT_EQ(type(d.get(), "after the break "), 0);
    // The picture is inserted through the editor itself, so nothing lays the page out again by
    // itself here. The mark has to be taken before the edit: recorded_since then hands relayout
    // just the steps made after it.
    const doc::StepMark before = doc::mark(*d);
    EXPECT_TRUE(d->editor.insert_picture(png(8, 8, 0xFF0000), "image/png", INCH / 4, INCH / 4, "dot"));
    EXPECT_TRUE(d->relayout(doc::recorded_since(*d, before)));
    EXPECT_EQ(type(d.get(), " tail"), 0);
    return d;
}

// Lists the caret positions of the first section's body. The offset runs up to and including the
// paragraph's length, so a paragraph of length 3 gives four positions and an empty one still gives
// one.
std::vector<path::Pos> every_position(const TavrinelDoc& d) {
    std::vector<path::Pos> out;
    for (const auto& p : path::paragraphs_of(d.editor.doc, path::Body{0})) {
        const auto para = path::paragraph(d.editor.doc, p);
        for (std::uint64_t u = 0; u <= units::para_len(**para); ++u) out.push_back(p.at(u));
    }
    return out;
}

// Whether another boundary of the caret's line sits at the same x: there a
// click cannot tell the two places apart (between runs of both directions).
bool shared_x(const TavrinelDoc& d, const path::Pos& pos) {
    for (const auto& item : d.pages()[0].items) {
        const auto* line = std::get_if<edit::Line>(&item);
        if (!line || !line->stops) continue;
        const auto byte = edit::pos_to_byte(d, *line, pos);
        // A position may convert to a byte and still belong to a different line, so lines whose
        // range does not hold the byte are passed over. Both ends of the range count as inside.
        if (!byte || *byte < line->range.first || *byte > line->range.second) continue;
        const std::int64_t x = edit::x_of(*line, *byte);
        // Stops are stored relative to the line's left edge, while x_of gives a page coordinate,
        // so the edge is added before comparing. With the line at 100 and a stop at dx 40, a caret
        // at x 140 is ambiguous if that stop has another offset.
        for (const auto& s : *line->stops)
            if (s.offset != *byte && line->x.emu + s.dx.emu == x) return true;
    }
    return false;
}

// Tries each position against each line of the first page and skips the pairs that pos_to_byte
// declines. Where a byte does come back, byte_to_pos must return exactly the starting position.
// The final count keeps the test from passing when nearly every pair was skipped.
TEST(DocCaret, PositionsAndBytesRoundTrip) {
    REQUIRE_FONTS();
    Doc d = typed_document();
    std::size_t checked = 0;
    for (const path::Pos& pos : every_position(*d))
        for (const auto& item : d->pages()[0].items) {
            const auto* line = std::get_if<edit::Line>(&item);
            if (!line) continue;
            const auto byte = edit::pos_to_byte(*d, *line, pos);
            if (!byte) continue;
            ++checked;
            const auto back = edit::byte_to_pos(*d, *line, *byte);
            ASSERT_TRUE(back) << pos_text(pos);
            EXPECT_EQ(pos_text(*back), pos_text(pos));
        }
    EXPECT_GT(checked, 200u);
}

TEST(DocCaret, AClickAtTheCaretPutsItThere) {
    REQUIRE_FONTS();
    Doc d = typed_document();
    // The standard fixes the output of mt19937, so seed 7 draws the same 300 positions on each run
    // and a failure can be repeated.
    std::mt19937 rng(7);
    const auto all = every_position(*d);
    std::size_t clicked = 0;
    for (int n = 0; n < 300; ++n) {
        const path::Pos pos = all[rng() % all.size()];
        ASSERT_TRUE(d->editor.move_to(pos, false));
        const auto r = caret(d.get());
        ASSERT_TRUE(r) << pos_text(pos) << ": " << last_error();
        // Ambiguous places are left out, since a click there may rightly land on the other offset.
        // They do not count as clicked, so more than 200 of the 300 draws must be real checks.
        if (shared_x(*d, pos)) continue;
        // The click aims at half the caret's height, well inside its line, so that rounding at the
        // top or bottom edge cannot choose a neighbouring line.
        ASSERT_EQ(tavrinel_doc_click(d.get(), r->page, r->x, r->y + r->height / 2, 1, 0), 0);
        EXPECT_EQ(pos_text(d->editor.selection.focus), pos_text(pos));
        ++clicked;
    }
    EXPECT_GT(clicked, 200u);
}

TEST(DocCaret, AnEmptyDocument) {
    REQUIRE_FONTS();
    Doc d = blank();
    const auto r = caret(d.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->page, 0);
    EXPECT_GT(r->height, 0);
    TavrinelCaretState state;
    // Filling the struct with 0x55 first makes a field that the call forgets to write show up as a
    // wrong value, the reserved ones included.
    std::memset(&state, 0x55, sizeof state);
    ASSERT_EQ(tavrinel_doc_caret_state(d.get(), &state), 0);
    const auto defaults = d->editor.doc.styles.resolve_char(std::nullopt, {});
    EXPECT_EQ(std::string(state.font), defaults.font);
    // A point is 12700 EMU, so a half-point is 6350. A default size of 139700 EMU, which is 11
    // points, would be reported as 22.
    EXPECT_EQ(state.size_half_points, static_cast<std::uint32_t>(defaults.size.emu / 6350));
    EXPECT_EQ(state.alignment, 0);
    EXPECT_EQ(state.bold + state.italic + state.underline + state.strike, 0);
    EXPECT_EQ(state.reserved[0] + state.reserved[1] + state.reserved[2], 0);
    EXPECT_EQ(tavrinel_doc_caret_kind(d.get()), 1);
    EXPECT_EQ(tavrinel_doc_caret_state(d.get(), nullptr), -3);
    EXPECT_EQ(last_error(), "out NULL / null out");
}

TEST(DocCaret, ClicksPlaceAndSelect) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "one two three"), 0);
    // Typing leaves the caret after the last letter, so this box marks the end of "three". The
    // double and triple clicks below reuse it.
    const auto r = caret(d.get());
    ASSERT_TRUE(r);
    // Below the last line: the vertical distance decides first.
    ASSERT_EQ(tavrinel_doc_click(d.get(), 0, 0, 9 * INCH, 1, 0), 0);
    EXPECT_EQ(d->editor.selection.focus.offset, 0u);
    ASSERT_EQ(tavrinel_doc_click(d.get(), 0, r->x, r->y + r->height / 2, 2, 0), 0);
    const std::string word =
        read_text([&](char* b, std::size_t c, std::size_t* l) { return tavrinel_doc_selected_text(d.get(), b, c, l); });
    EXPECT_EQ(word, "three");
    // The fifth argument is the number of clicks. Three select the whole paragraph, and "one two
    // three" is 3 + 1 + 3 + 1 + 5 = 13 long. Two selected just the word that ends at the clicked
    // place.
    ASSERT_EQ(tavrinel_doc_click(d.get(), 0, r->x, r->y + r->height / 2, 3, 0), 0);
    EXPECT_EQ(d->editor.selection.range().second.offset - d->editor.selection.range().first.offset, 13u);
    EXPECT_EQ(tavrinel_doc_click(d.get(), 1, 0, 0, 1, 0), -4);
    EXPECT_EQ(last_error(), "нет страницы 1 / no page 1");
}

// While a header is edited only header and footer lines take clicks, and the other way round.
TEST(DocCaret, ClicksStayInTheStoryBeingEdited) {
    REQUIRE_FONTS();
    tm::Document document = document_of({tm::Block(para("body text"))});
    document.sections[0].headers.default_page = std::vector<tm::Block>{tm::Block(para("head text"))};
    Doc d = make(std::move(document));
    std::int64_t hx = 0, hy = 0, bx = 0, by = 0;
    // Finds where each of the two lines was laid out by its text, so the test does not depend on
    // margins or font metrics. One unit right of the edge and half the height down is a point
    // inside the line.
    for (std::uint32_t i = 0; i < tavrinel_doc_line_count(d.get(), 0); ++i) {
        std::int32_t n = 0;
        std::int64_t x = 0, y = 0, w = 0, h = 0;
        const std::string text = read_text([&](char* b, std::size_t c, std::size_t* l) {
            return tavrinel_doc_line(d.get(), 0, i, &n, &x, &y, &w, &h, b, c, l);
        });
        (text == "head text" ? hx : bx) = x + 1;
        (text == "head text" ? hy : by) = y + h / 2;
    }
    ASSERT_EQ(tavrinel_doc_click(d.get(), 0, hx, hy, 1, 0), 0);
    EXPECT_EQ(tavrinel_doc_caret_kind(d.get()), 1) << "a click on the header goes to the body";
    // The story is switched directly on the handle, without a call that enters the header. The
    // same click on the body line must then leave the caret in the header.
    d->story = 1;
    ASSERT_EQ(tavrinel_doc_click(d.get(), 0, bx, by, 1, 0), 0);
    EXPECT_EQ(tavrinel_doc_caret_kind(d.get()), 2) << "a click on the body goes to the header";
}

// Each paragraph is one short line, so a move by one line is also a move by one paragraph. That
// lets the test check paragraph indexes across the page boundary and treat line ends as paragraph
// ends.
TEST(DocCaret, LineMovesOverPages) {
    REQUIRE_FONTS();
    Doc d = blank();
    for (int i = 0; i < 60; ++i) ASSERT_EQ(type(d.get(), "Line " + std::to_string(i) + "\n"), 0);
    ASSERT_GE(tavrinel_doc_page_count(d.get()), 2u);
    ASSERT_EQ(tavrinel_doc_move(d.get(), 11, 0), 0);
    const auto top = caret(d.get());
    EXPECT_EQ(tavrinel_doc_move(d.get(), 5, 0), 0) << "up from the first line";
    EXPECT_EQ(caret(d.get())->y, top->y);
    // Down line by line until the page changes.
    std::int32_t page = 0;
    std::int64_t last_y = top->y;
    // The typed text makes 61 paragraphs, the last one empty, so 80 steps are enough to leave page
    // 0. If the caret got stuck, the loop would still end and the page check after it would fail.
    for (int n = 0; n < 80 && page == 0; ++n) {
        ASSERT_EQ(tavrinel_doc_move(d.get(), 6, 0), 0);
        const auto r = caret(d.get());
        // y must grow strictly within page 0. It is not compared after the page changes, because y
        // starts again near the top of the new page.
        if (r->page == 0) EXPECT_GT(r->y, last_y);
        page = r->page, last_y = r->y;
    }
    ASSERT_EQ(page, 1);
    const std::uint64_t para_on_page1 = d->editor.selection.focus.para.index;
    ASSERT_EQ(tavrinel_doc_move(d.get(), 5, 0), 0);
    EXPECT_EQ(caret(d.get())->page, 0);
    EXPECT_EQ(d->editor.selection.focus.para.index + 1, para_on_page1);
    // Move 8 must end at the paragraph's length and move 7 at offset 0, which are the two ends of
    // this one-line paragraph.
    ASSERT_EQ(tavrinel_doc_move(d.get(), 8, 0), 0);
    EXPECT_EQ(d->editor.selection.focus.offset,
              units::para_len(**path::paragraph(d->editor.doc, d->editor.selection.focus.para)));
    ASSERT_EQ(tavrinel_doc_move(d.get(), 7, 0), 0);
    EXPECT_EQ(d->editor.selection.focus.offset, 0u);
    EXPECT_EQ(tavrinel_doc_move(d.get(), 13, 0), -3);
    EXPECT_EQ(last_error(), "неизвестное движение / unknown move 13");
}

TEST(DocCaret, SelectionRectangles) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "first line here\nsecond line there"), 0);
    // The count starts at 9 so that the expected 0 proves the call wrote it. A null array is
    // accepted together with capacity 0, but with capacity 2 it gives -3 further down.
    std::size_t count = 9;
    ASSERT_EQ(tavrinel_doc_selection_rects(d.get(), 0, nullptr, 0, &count), 0);
    EXPECT_EQ(count, 0u) << "a collapsed selection";
    const path::ParaPath first = path::ParaPath{{path::Body{0}, {}}, 0},
                         second = path::ParaPath{{path::Body{0}, {}}, 1};
    // Selects from before "line" in the first paragraph to after "second " in the next, so the
    // paragraph break is inside the selection and each line gives one rectangle.
    ASSERT_TRUE(d->editor.set_selection(first.at(6), second.at(7)));
    TavrinelRect rects[4];
    ASSERT_EQ(tavrinel_doc_selection_rects(d.get(), 0, rects, 4, &count), 0);
    ASSERT_EQ(count, 2u);
    const auto end_of_first = edit::caret_box(*d, first.at(15));
    EXPECT_EQ(rects[0].x + rects[0].width, end_of_first->x + end_of_first->height / 4)
        << "the first widened by a quarter of its line height";
    EXPECT_LT(rects[0].y, rects[1].y);
    EXPECT_EQ(tavrinel_doc_selection_rects(d.get(), 0, nullptr, 2, &count), -3);
    EXPECT_EQ(tavrinel_doc_selection_rects(d.get(), 3, rects, 4, &count), -4);
}

TEST(DocCaret, LinksAndToggles) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "go here"), 0);
    std::size_t length = 0;
    EXPECT_EQ(tavrinel_doc_link_at_caret(d.get(), 2, nullptr, 0, &length), -3);
    EXPECT_EQ(last_error(), "which 0–1");
    // Having no link at the caret is a success with length 0, not an error. An unknown selector is
    // what fails, as the call above shows.
    EXPECT_EQ(tavrinel_doc_link_at_caret(d.get(), 0, nullptr, 0, &length), 0);
    EXPECT_EQ(length, 0u);
    // Offsets 3 to 7 cover "here" in "go here". Later the caret is put at 5, strictly inside the
    // link, so the result does not depend on which side of a link's edge counts.
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 3, 7), 0);
    ASSERT_TRUE(d->editor.insert_link({tm::LinkTarget::Kind::Url, "file:///etc/passwd"}, ""));
    ASSERT_TRUE(d->relayout());
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 5, 5), 0);
    auto link = [&](std::uint32_t which) {
        return read_text([&](char* b, std::size_t c, std::size_t* l) {
            return tavrinel_doc_link_at_caret(d.get(), which, b, c, l);
        });
    };
    EXPECT_EQ(link(0), "file:///etc/passwd") << "the target as stored, however it reads";
    EXPECT_EQ(link(1), "here");
    EXPECT_FALSE(tavrinel_doc_is_on(d.get(), 1));
    EXPECT_FALSE(tavrinel_doc_is_on(d.get(), 0));
    EXPECT_FALSE(tavrinel_doc_is_on(d.get(), 8));
    // The answer is a plain yes or no with no room for an error code, so a null handle must read
    // as off.
    EXPECT_FALSE(tavrinel_doc_is_on(nullptr, 1));
}

}  // namespace TAVRINEL_FILE_LOCAL
