/*
 * Checks how character and paragraph properties, together with the document's settings and styles,
 * become text runs, faces, sizes and spacing. Each layout test builds a context over a small
 * document, calls one of its entry points and compares the result with a table or a font looked up
 * in the store. A context keeps state between calls, namely the face choices it has made and a
 * stack of table styles, so some tests ask one context repeatedly. The stack is reached through a
 * cell that allows one borrow at a time.
 */
#include "tavrinel-layout/context/layout_context.h"

#include <gtest/gtest.h>

// Designated initializers name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "model_builder.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace layout_test;
using namespace tavrinel_layout::document;

// A piece reduced to what the tables compare: runs holds byte ranges into text, and sizes holds
// the font size in EMU of the run at the same index.
struct Segments {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::vector<std::int64_t> sizes;
};

// Starts from an empty piece, so the offsets returned count from the start of s.
Segments pushed(const Ctx& ctx, std::string_view s, const tm::CharProps& props) {
    Piece piece;
    push_run(ctx, piece, std::nullopt, s, props);
    Segments out{piece.text, {}, {}};
    for (const PieceRun& r : piece.runs) {
        out.runs.emplace_back(r.run.start, r.run.end);
        out.sizes.push_back(r.run.size.emu);
    }
    return out;
}

TEST(PushRun, SplitsOnlyAtStrongCharactersOfTheOtherScript) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    tm::CharProps props = font_props();
    // A complex size unlike the ordinary 12 pt lets a run's size show which script class it was
    // given.
    props.size_cs = Length{16 * PT};
    const std::string arabic = "\u0627\u0628\u062C";
    // Spaces and digits have no class of their own and stay with the run before them. Three Arabic
    // letters take 6 bytes, so after "ab " they start at 3, and with the space that follows the
    // run ends at 10. Text that opens with digits starts in the ordinary class, and empty text
    // yields no run at all.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        std::vector<std::int64_t> sizes;
    } cases[] = {
        {"latin, space, arabic", "abc " + arabic, {{0, 4}, {4, 10}}, {12 * PT, 16 * PT}},
        {"digits and a space", "123 456", {{0, 7}}, {12 * PT}},
        {"leading digits take the first class", "12" + arabic, {{0, 2}, {2, 8}}, {12 * PT, 16 * PT}},
        {"arabic then a digit stays complex", arabic + "1", {{0, 7}}, {16 * PT}},
        {"arabic, a space, then latin", arabic + " ab", {{0, 7}, {7, 9}}, {16 * PT, 12 * PT}},
        {"latin, arabic, latin", "ab " + arabic + " cd", {{0, 3}, {3, 10}, {10, 12}}, {12 * PT, 16 * PT, 12 * PT}},
        {"latin then an accented letter", "ab \u00E9t\u00E9", {{0, 8}}, {12 * PT}},
        {"empty text", "", {}, {}},
    };
    for (const Case& c : cases) {
        const Segments got = pushed(laid.ctx, c.text, props);
        EXPECT_EQ(got.text, c.text) << c.what;
        EXPECT_EQ(got.runs, c.runs) << c.what;
        EXPECT_EQ(got.sizes, c.sizes) << c.what;
    }
}

// Each script's text is drawn in its own slot's face: ASCII, the other
// alphabets, East Asian and complex script; neighbours drawn alike stay one
// run.
TEST(PushRun, EachScriptInItsSlotsFace) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    tm::CharProps props = font_props();
    // Arial fills both the East Asian and the complex slot, so Han and Hebrew are both expected in
    // the sans face, apart from the serif of ASCII and the mono of the other alphabets.
    props.fonts = tm::styles::FontSet{
        .ascii = "Times New Roman", .high_ansi = "Courier New", .east_asian = "Arial", .complex = "Arial"};
    // The lookup is dereferenced unchecked, so the three families must be in the font bundle
    // required above.
    const auto face = [&](std::string_view family) { return *store().find(family, false, false); };
    const auto serif = face("Liberation Serif"), mono = face("Liberation Mono"), sans = face("Liberation Sans");
    const std::string hebrew = "אב", han = "中文", cyrillic = "Жу";
    // Offsets are bytes: each Hebrew or Cyrillic string takes 4 and the Han string 6. A space or
    // comma goes with the text before it, so Cyrillic followed by " ab" splits at 5 and not at 4,
    // and the comma between two Cyrillic words doesn't switch to the ASCII face.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        std::vector<tavrinel_layout::font::FontId> faces;
    } cases[] = {
        {"ASCII", "ab, cd", {{0, 6}}, {serif}},
        {"Cyrillic after ASCII", "ab " + cyrillic, {{0, 3}, {3, 7}}, {serif, mono}},
        {"ASCII after Cyrillic, the space with the Cyrillic", cyrillic + " ab", {{0, 5}, {5, 7}}, {mono, serif}},
        {"Han", "ab" + han, {{0, 2}, {2, 8}}, {serif, sans}},
        {"Hebrew", "ab " + hebrew, {{0, 3}, {3, 7}}, {serif, sans}},
        {"punctuation stays with the text before", cyrillic + ", " + cyrillic, {{0, 10}}, {mono}},
    };
    for (const Case& c : cases) {
        Piece piece;
        push_run(laid.ctx, piece, std::nullopt, c.text, props);
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        std::vector<tavrinel_layout::font::FontId> faces;
        for (const PieceRun& r : piece.runs) runs.emplace_back(r.run.start, r.run.end), faces.push_back(r.run.font);
        EXPECT_EQ(runs, c.runs) << c.what;
        EXPECT_EQ(faces, c.faces) << c.what;
    }

    // One face for all: ASCII and the other alphabets stay one run.
    const Segments one = pushed(laid.ctx, "ab " + cyrillic + " cd", font_props("Times New Roman"));
    EXPECT_EQ(one.runs, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 10}}));
}

TEST(PushRun, HiddenAndCapsRuns) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    tm::CharProps hidden = font_props();
    hidden.hidden = true;
    // Hidden text adds neither characters nor a run, so it takes up no offsets in the piece.
    const Segments none = pushed(laid.ctx, "secret", hidden);
    EXPECT_EQ(none.text, "");
    EXPECT_TRUE(none.runs.empty());

    tm::CharProps caps = font_props();
    caps.caps = true;
    const Segments upper = pushed(laid.ctx, "stra\u00DFe", caps);
    EXPECT_EQ(upper.text, "STRASSE");
    ASSERT_EQ(upper.runs.size(), 1u);
    // One character more than the source; in bytes the two S letters weigh what the sharp s did.
    EXPECT_EQ(upper.runs[0].second - upper.runs[0].first, std::string("stra\u00DFe").size());
}

TEST(PushRun, HighlightCoversTheAppendedText) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    tm::CharProps props = font_props();
    props.highlight = std::optional<std::uint32_t>(0xFFFF00);
    Piece piece;
    // Text already in the piece shows that highlight offsets count from the piece's start and not
    // from the pushed string: "cd" covers 2 to 4.
    piece.text = "ab";
    push_run(laid.ctx, piece, std::nullopt, "cd", props);
    ASSERT_EQ(piece.highlights.size(), 1u);
    EXPECT_EQ(piece.highlights[0].start, 2u);
    EXPECT_EQ(piece.highlights[0].end, 4u);
    EXPECT_EQ(piece.highlights[0].color, 0xFFFF00u);
}

// Sizes and rises are in EMU, 12700 to the point. At 12 pt, or 152400, both script positions
// shrink the text to 0.58 of its size, while the rise is 0.33 of the full size for superscript and
// -0.08 for subscript. An explicit position is added to that rise and leaves the size alone, so a
// subscript lowered by 1 pt gets -12192 - 12700.
TEST(RunStyle, VerticalAlignmentAndPosition) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    struct Case {
        const char* what;
        tm::styles::VertAlign align;
        std::int64_t position, size, rise;
    } cases[] = {
        {"superscript", tm::styles::VertAlign::Superscript, 0, 88392, 50292},
        {"subscript", tm::styles::VertAlign::Subscript, 0, 88392, -12192},
        {"baseline raised 3 pt", tm::styles::VertAlign::Baseline, 3 * PT, 12 * PT, 3 * PT},
        {"subscript lowered 1 pt more", tm::styles::VertAlign::Subscript, -PT, 88392, -12192 - PT},
    };
    for (const Case& c : cases) {
        tm::CharProps props = font_props();
        props.vert_align = c.align;
        props.position = Length{c.position};
        const RunStyle s = run_style_cs(laid.ctx, std::nullopt, props, false);
        EXPECT_EQ(s.size.emu, c.size) << c.what;
        EXPECT_EQ(s.rise.emu, c.rise) << c.what;
    }
}

// The last argument marks complex script. Either that flag or the rtl property switches to the
// complex values, here 20 pt and bold, while the ordinary size and weight stay in use when neither
// is set.
TEST(RunStyle, ComplexFlagAndRightToLeftUseComplexScriptValues) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    tm::CharProps props = font_props();
    props.size_cs = Length{20 * PT};
    props.bold_cs = true;
    EXPECT_EQ(run_style_cs(laid.ctx, std::nullopt, props, false).size.emu, 12 * PT);
    const RunStyle cs = run_style_cs(laid.ctx, std::nullopt, props, true);
    EXPECT_EQ(cs.size.emu, 20 * PT);
    EXPECT_EQ(cs.font, *store().find("Liberation Sans", true, false));
    props.rtl = true;
    EXPECT_EQ(run_style_cs(laid.ctx, std::nullopt, props, false).size.emu, 20 * PT);
}

TEST(RunStyle, FontFallbacks) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    // A fallback keeps the weight and slant asked for. The generic name holds both Sans and Serif
    // and must land on the sans family, so finding the word Serif alone can't decide.
    struct Case {
        const char* what;
        std::string family;
        bool bold, italic;
        std::string want_family;
    } cases[] = {
        {"registered", "Liberation Mono", false, false, "Liberation Mono"},
        {"unknown goes to Liberation Serif with the weight", "Zzyzx Unheard", true, false, "Liberation Serif"},
        {"unknown italic", "Qwerty Nonesuch", false, true, "Liberation Serif"},
        {"generic family by name", "Some Sans Serif Grotesk", false, false, "Liberation Sans"},
    };
    for (const Case& c : cases) {
        tm::CharProps props = font_props(c.family);
        props.bold = c.bold;
        props.italic = c.italic;
        const RunStyle s = run_style_cs(laid.ctx, std::nullopt, props, false);
        const auto want = store().find(c.want_family, c.bold, c.italic);
        // The assertion stops here if the bundle lacks the face, since the next line dereferences
        // the lookup.
        ASSERT_TRUE(want) << c.what;
        EXPECT_EQ(s.font, *want) << c.what;
    }
    EXPECT_EQ(laid.ctx.fallback_font, *store().find("Liberation Serif", false, false));
}

TEST(RunStyle, FaceChoiceKeptPerFamilyAndStyle) {
    REQUIRE_BUNDLE();
    // One context asked for each in turn, then again backwards, must answer
    // as a fresh context does: a kept choice may only serve the same family
    // with the same weight and slant.
    struct Case {
        const char* what;
        std::string family;
        bool bold, italic;
    } cases[] = {
        {"regular", "Liberation Mono", false, false},
        {"the same family bold", "Liberation Mono", true, false},
        {"the same family italic", "Liberation Mono", false, true},
        {"bold italic", "Liberation Mono", true, true},
        {"another family", "Liberation Sans", false, false},
        {"a family that only starts the same", "Liberation", false, false},
        {"a generic name", "Some Monospace Face", true, false},
        {"an unknown name", "Zzyzx Unheard", false, true},
    };
    Laid laid(doc_with());
    // Builds a new context for each question, so no earlier choice can influence the answer.
    const auto fresh = [](const Case& c) {
        tm::Document d = doc_with();
        Ctx ctx(d, store());
        return ctx.run_face(c.family, c.bold, c.italic);
    };
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            // The second round runs backwards, so requests come after different neighbours and
            // repeat names already asked for; a choice kept under too coarse a key would show up
            // here.
            const Case& c = cases[round == 0 ? k : std::size(cases) - 1 - k];
            EXPECT_EQ(laid.ctx.run_face(c.family, c.bold, c.italic), fresh(c)) << c.what << ", round " << round;
        }
    // Past the names it keeps, the context still answers each one.
    for (int i = 0; i < 80; ++i) laid.ctx.run_face("Unheard " + std::to_string(i), false, false);
    for (const Case& c : cases) EXPECT_EQ(laid.ctx.run_face(c.family, c.bold, c.italic), fresh(c)) << c.what;
    // The fresh contexts run the same lookup and would share its mistakes, so one answer is also
    // checked against the store directly.
    EXPECT_EQ(laid.ctx.run_face("Liberation Mono", false, true), *store().find("Liberation Mono", false, true));
}

TEST(RunStyle, WithoutTheSerifFaceLandsOnTheContextFallback) {
    tm::Document d = doc_with();
    // With no fonts at all, the fallback and the face of an unknown family are both id 0 instead
    // of a failure.
    tavrinel_layout::font::FontStore empty;
    Ctx ctx(d, empty);
    EXPECT_EQ(ctx.fallback_font, 0u);
    EXPECT_EQ(run_style_cs(ctx, std::nullopt, font_props("Nothing"), false).font, 0u);
}

TEST(RunStyle, KerningThresholdInHalfPoints) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    struct Case {
        std::optional<std::uint16_t> kern;
        std::int64_t size;
        bool on;
    } cases[] = {{std::nullopt, 12 * PT, false}, {0, 12 * PT, false}, {24, 12 * PT, true}, {25, 12 * PT, false}};
    for (const Case& c : cases) {
        tm::CharProps props = font_props("Liberation Sans", c.size);
        props.kern = c.kern;
        EXPECT_EQ(run_style_cs(laid.ctx, std::nullopt, props, false).kern, c.on) << (c.kern ? *c.kern : -1);
    }
}

// With both automatic flags set, the document setting picks the amounts: 5 pt before and 10 pt
// after when it is on, 14 pt on either side when it is off. Spacing needs no face, so an empty
// font store will do.
TEST(ResolvePara, FixedAutomaticSpacing) {
    struct Case {
        bool fixed;
        std::int64_t before, after;
    } cases[] = {{true, 5 * PT, 10 * PT}, {false, 14 * PT, 14 * PT}};
    for (const Case& c : cases) {
        tm::Document d = doc_with();
        d.settings.do_not_use_html_auto_spacing = c.fixed;
        tavrinel_layout::font::FontStore fonts;
        Ctx ctx(d, fonts);
        tm::ParaProps props;
        props.space_before_auto = true;
        props.space_after_auto = true;
        const tm::Paragraph p = para({}, props);
        const auto rp = ctx.resolve_para_with(std::nullopt, nullptr, p);
        EXPECT_EQ(rp.space_before.emu, c.before) << c.fixed;
        EXPECT_EQ(rp.space_after.emu, c.after) << c.fixed;
    }
}

TEST(CellDeathTest, ASecondBorrowStops) {
    Cell<int> cell(1);
    EXPECT_EQ(cell.get(), 1);
    {
        // The borrow lasts as long as this object, so the inner scope decides when the cell is
        // free again.
        const auto first = cell.borrow();
        EXPECT_TRUE(cell.borrowed());
        // The death check runs its statement in a child process, so the abort leaves this one
        // alive with the first borrow still held.
        EXPECT_DEATH((void)cell.borrow(), "already borrowed");
    }
    EXPECT_FALSE(cell.borrowed());
    cell.set(2);
    EXPECT_EQ(cell.get(), 2);
}

TEST(ResolveChar, InnermostTableStyleTakesPart) {
    tm::Document d = doc_with();
    tm::styles::Style table;
    table.id = "Grid";
    table.kind = tm::styles::StyleKind::Table;
    table.char_props.color = 0x112233;
    // The stack holds style ids, so the style has to be in the document under the id pushed below.
    d.styles.styles.emplace("Grid", table);
    tavrinel_layout::font::FontStore fonts;
    Ctx ctx(d, fonts);
    EXPECT_FALSE(ctx.resolve_char(std::nullopt, {}).color);
    // The borrow is a temporary that ends with this statement, which leaves the cell free for the
    // next one.
    ctx.table_styles.borrow()->push_back("Grid");
    EXPECT_EQ(ctx.resolve_char(std::nullopt, {}).color, 0x112233u);
    // An entry without a style hides the one beneath it: with Grid below and nothing on top, the
    // color is unset again, so a nested unstyled table doesn't take its outer table's style.
    ctx.table_styles.borrow()->push_back(std::nullopt);
    EXPECT_FALSE(ctx.resolve_char(std::nullopt, {}).color);
}

}  // namespace TAVRINEL_FILE_LOCAL
