/*
 * Builds small documents in memory, lays them out and compares the resulting boxes, lines and page
 * items with exact expected values. A test fills in the document with its styles, numbering, notes
 * and settings, and then hands it to a Laid, which keeps both the document and the layout context.
 * Most tests then run one body paragraph through para_boxes and read text, glyphs and rectangles
 * back out of the lines, while a few call cropped_picture, outline_title, note_box or place_object
 * directly. The context carries footnote numbers, open notes and wrap zones from one call to the
 * next on the same Laid, so paragraphs are laid out in document order. Positions are whole EMU
 * with y growing downwards, which is why equality checks are used for them.
 */
#include "tavrinel-layout/boxes/para_boxes.h"

#include <gtest/gtest.h>

#include "model_builder.h"
#include "tavrinel-layout/boxes/piece_lines.h"
#include "tavrinel-unicode/utf.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace layout_test;
using namespace tavrinel_layout::document;

// Looks in the first section only and dereferences the paragraph pointer unchecked, so block i
// must exist and be a paragraph. The reference points into laid and lasts no longer than it does.
const tm::Paragraph& body_para(const Laid& laid, std::size_t i) {
    return *laid.doc.sections[0].blocks[i].paragraph();
}

// Hands the neighbouring blocks to para_boxes as well, because spacing between list items depends
// on them. The first and last blocks get null on their open side. Work is done in laid's own
// context, so a second call on the same Laid starts from what the first one left there.
std::vector<ParaBox> boxes_of(const Laid& laid, std::size_t i, std::int64_t width = 6 * INCH) {
    std::vector<ParaBox> out;
    const auto& blocks = laid.doc.sections[0].blocks;
    const tm::Paragraph* prev = i > 0 ? blocks[i - 1].paragraph() : nullptr;
    const tm::Paragraph* next = i + 1 < blocks.size() ? blocks[i + 1].paragraph() : nullptr;
    para_boxes(out, laid.ctx, body_para(laid, i), Length{width}, true, true, prev, next);
    return out;
}

// Gives pointers into line.items in their stored order. The line must outlive them, so callers
// keep the boxes in a named variable and don't pass a temporary.
template <class T>
std::vector<const T*> items_of(const LineBox& line) {
    std::vector<const T*> out;
    for (const PageItem& item : line.items)
        if (const auto* t = std::get_if<T>(&item)) out.push_back(t);
    return out;
}

// Expects the line to hold a TextMap and throws from at(0) if it has none. The reference is to the
// item inside the line, not to the short-lived vector of pointers, so it stays valid as long as
// the line.
const TextMap& map_of(const LineBox& line) {
    return *items_of<TextMap>(line).at(0);
}

std::string text_of(const ParaBox& box) {
    return box.lines.empty() ? "" : *map_of(box.lines[0]).source->text;
}

TEST(ParaBoxes, EmptyParagraphIsOneBoxWithTheMarkLine) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with({para({})}));
    const auto boxes = boxes_of(laid, 0);
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(boxes[0].lines.size(), 1u);
    EXPECT_EQ(text_of(boxes[0]), "");
    // A paragraph with no inlines still takes up room: its single line has a height although there
    // is no text to measure.
    EXPECT_GT(boxes[0].lines[0].height.emu, 0);
}

// Makes a list of equal "item" paragraphs. The NumRef{1, 0} names num 1 at level 0, and num 1
// points to abstract 0, so the keys used here must stay in step. Any numbering already in props is
// overwritten.
tm::Document list_doc(tm::numbering::Suffix suffix, int items, tm::ParaProps props = {}) {
    tm::numbering::Level level;
    // The %1 is replaced by the item's number, so the first label reads "1." before its suffix is
    // added.
    level.text = "%1.";
    level.suffix = suffix;
    tm::numbering::AbstractNum abs;
    abs.levels[0] = level;
    std::vector<tm::Block> blocks;
    props.numbering = tm::styles::NumRef{1, 0};
    for (int i = 0; i < items; ++i) blocks.push_back(para({text("item")}, props));
    tm::Document d = doc_with(std::move(blocks));
    d.numbering.abstracts[0] = abs;
    d.numbering.nums[1] = tm::numbering::Num{0, {}, {}, std::nullopt};
    return d;
}

TEST(ParaBoxes, ListLabelWithEachSuffix) {
    REQUIRE_BUNDLE();
    struct Case {
        tm::numbering::Suffix suffix;
        std::string want;
    } cases[] = {{tm::numbering::Suffix::Tab, "1.\titem"},
                 {tm::numbering::Suffix::Space, "1. item"},
                 {tm::numbering::Suffix::Nothing, "1.item"}};
    for (const Case& c : cases) {
        Laid laid(list_doc(c.suffix, 2));
        const auto first = boxes_of(laid, 0);
        EXPECT_EQ(text_of(first[0]), c.want);
        // The label is generated text with no inline behind it, so it has a segment of its own
        // without an inline index. Inline 0 begins right after it.
        const auto& segs = map_of(first[0].lines[0]).source->segments;
        ASSERT_EQ(segs.size(), 2u);
        EXPECT_FALSE(segs[0].inline_index);
        // The last four bytes are "item". With a tab suffix the text is 7 bytes long, so the label
        // covers 0 to 3 and the item 3 to 7; with no suffix it is 6 bytes, split at 2.
        EXPECT_EQ(segs[0].range, (ByteRange{0, c.want.size() - 4}));
        EXPECT_EQ(segs[1].inline_index, 0u);
        EXPECT_EQ(segs[1].range, (ByteRange{c.want.size() - 4, c.want.size()}));
        EXPECT_TRUE(segs[1].literal);
        // The second item is laid out after the first on the same Laid, and its label continues
        // the count.
        const auto second = boxes_of(laid, 1);
        EXPECT_EQ(text_of(second[0]).substr(0, 2), "2.");
    }
}

// A paragraph in the list without a label (a list's header, an item's later
// paragraph) shows none and leaves the count where it was.
TEST(ParaBoxes, UnnumberedListParagraphsShowNoLabel) {
    REQUIRE_BUNDLE();
    tm::Document d = list_doc(tm::numbering::Suffix::Tab, 4);
    // Marks the first and third paragraphs before the document is moved into Laid. Had they
    // counted, the other two would read "2." and "4." where "1." and "2." are wanted.
    for (std::size_t i : {0u, 2u}) d.sections[0].blocks[i].paragraph()->props.numbering->unnumbered = true;
    Laid laid(std::move(d));
    const std::string want[] = {"item", "1.\titem", "item", "2.\titem"};
    for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(text_of(boxes_of(laid, i)[0]), want[i]) << i;
}

// A level that hangs its label (text at 1 in, label at 0.5 in): a paragraph
// with a label starts its first line at the label, an unnumbered one starts
// every line where the level's text starts, as its program prints it; a
// first-line indent of its own still holds.
TEST(ParaBoxes, UnnumberedListParagraphsDoNotHang) {
    REQUIRE_BUNDLE();
    // Long enough to wrap in the 3 inch width used below, since the test needs a second line to
    // compare with the first.
    const std::string words = "word word word word word word word word word word word word word word word";
    struct Row {
        const char* what;
        bool unnumbered;
        std::optional<std::int64_t> own_first;
        std::int64_t first_x, next_x;
    } rows[] = {
        {"numbered", false, std::nullopt, INCH / 2, INCH},
        {"unnumbered", true, std::nullopt, INCH, INCH},
        {"unnumbered, its own first-line indent", true, INCH / 4, INCH + INCH / 4, INCH},
    };
    for (const Row& row : rows) {
        tm::Document d = list_doc(tm::numbering::Suffix::Tab, 1);
        auto& level = d.numbering.abstracts[0].levels[0];
        level.para_props.indent_left = Length{INCH};
        // A negative first-line indent pulls the first line back from the left indent: 1 in - 0.5
        // in puts the label at 0.5 in.
        level.para_props.indent_first = Length{-INCH / 2};
        auto& p = *d.sections[0].blocks[0].paragraph();
        p.inlines = {text(words)};
        p.props.numbering->unnumbered = row.unnumbered;
        // Set on the paragraph itself, so it takes the place of the level's -0.5 in. The first
        // line then starts at 1 in + 0.25 in = 1.25 in, while the next line stays at 1 in.
        if (row.own_first) p.props.indent_first = Length{*row.own_first};
        Laid laid(std::move(d));
        const auto boxes = boxes_of(laid, 0, 3 * INCH);
        ASSERT_GE(boxes[0].lines.size(), 2u) << row.what;
        const auto first = items_of<Glyphs>(boxes[0].lines[0]);
        const auto next = items_of<Glyphs>(boxes[0].lines[1]);
        ASSERT_FALSE(first.empty() || next.empty()) << row.what;
        // The first glyph of the line belongs to the label in the numbered row and to the text in
        // the unnumbered ones, so one check covers both kinds of start.
        EXPECT_EQ(first[0]->glyphs.front().x.emu, row.first_x) << row.what;
        EXPECT_EQ(next[0]->glyphs.front().x.emu, row.next_x) << row.what;
    }
}

TEST(ParaBoxes, AutomaticListSpacing) {
    REQUIRE_BUNDLE();
    tm::ParaProps props;
    // Automatic spacing is asked for on both sides of each item, without giving a length for
    // either.
    props.space_before_auto = true;
    props.space_after_auto = true;
    Laid laid(list_doc(tm::numbering::Suffix::Tab, 3, props));
    std::vector<std::pair<std::int64_t, std::int64_t>> got;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto b = boxes_of(laid, i);
        got.emplace_back(b[0].space_before.emu, b[0].space_after.emu);
    }
    // Automatic space shows at the outer edges of the list alone: 14 pt before the first item and
    // 14 pt after the last. Between two items of the same list it falls to 0, which is found from
    // the neighbours that boxes_of passes in.
    const std::vector<std::pair<std::int64_t, std::int64_t>> want = {{14 * PT, 0}, {0, 0}, {0, 14 * PT}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(boxes_of(laid, 0)[0].drop_space_on_first_page);
}

// Crop values run left, top, right, bottom, and 100,000 stands for the whole side. The picture is
// enlarged so that the part left over fills the 1 in frame. Cutting 25,000 from left and right
// leaves half the width, so a = 1 in / 0.5 = 2 in and e = -0.25 * 2 in = -0.5 in. A crop of
// -100,000 on the left doubles the span, giving a = 0.5 in and e = 0.5 in.
TEST(ParaBoxes, CroppedPictureExtent) {
    struct Case {
        const char* what;
        std::array<std::int32_t, 4> crop;
        bool drawn;
        std::int64_t a, d, e, f;
    } cases[] = {
        {"25,000 each side", {25000, 0, 25000, 0}, true, 2 * INCH, INCH, -INCH / 2, 0},
        {"top only", {0, 50000, 0, 0}, true, INCH, 2 * INCH, 0, -INCH},
        {"whole width cut", {50000, 0, 50000, 0}, false, 0, 0, 0, 0},
        {"beyond the whole", {100000, 0, 1, 0}, false, 0, 0, 0, 0},
        {"negative crop widens", {-100000, 0, 0, 0}, true, INCH / 2, INCH, INCH / 2, 0},
    };
    for (const Case& c : cases) {
        const auto d = cropped_picture("p.png", Length{INCH}, Length{INCH}, c.crop);
        ASSERT_EQ(d.has_value(), c.drawn) << c.what;
        // The rows that draw nothing have zeros as fillers in their remaining columns, so there is
        // nothing more to compare.
        if (!d) continue;
        EXPECT_EQ(d->transform.a.emu, c.a) << c.what;
        EXPECT_EQ(d->transform.d.emu, c.d) << c.what;
        EXPECT_EQ(d->transform.e.emu, c.e) << c.what;
        EXPECT_EQ(d->transform.f.emu, c.f) << c.what;
        // The clip keeps the frame's size whatever the crop is. The transform may reach outside
        // it, and the clip is what hides the cut parts.
        EXPECT_EQ(d->clip.width.emu, INCH) << c.what;
        EXPECT_EQ(d->clip.height.emu, INCH) << c.what;
        EXPECT_FALSE(std::get<Picture>(d->kind).required) << c.what;
    }
    // Only 1 part in 100,000 of the width is left, so the scaled width would be 100,000 times
    // INT64_MAX / 2 and doesn't fit in 64 bits. The result must be empty and not a wrapped number.
    EXPECT_FALSE(cropped_picture("p", Length{INT64_MAX / 2}, Length{INCH}, {99999, 0, 0, 0}));
}

// An empty id makes the mark inside a note that shows the note's own number. With custom set the
// reference brings its own mark, so it gets no number and adds no text of its own.
tm::Inline note_ref(std::optional<std::string> id, bool custom = false, bool endnote = false) {
    return tm::Inline::NoteRef{std::move(id), font_props(), custom, endnote};
}

TEST(ParaBoxes, FootnoteNumbersAndMarks) {
    REQUIRE_BUNDLE();
    // The references give, in order, 1 for n1, 2 for n2, nothing for the custom one, nothing for
    // the missing id, 3 for n3 and 1 again for the repeated n1. Together with the letters a and b
    // this reads "a1b231".
    tm::Document d = doc_with({para({text("a"), note_ref("n1"), text("b"), note_ref("n2"), note_ref("custom", true),
                                     note_ref("missing"), note_ref("n3"), note_ref("n1")})});
    d.footnotes["n1"] = {para({note_ref(std::nullopt), text(" first")})};
    d.footnotes["n2"] = {para({text("second")})};
    d.footnotes["n3"] = {para({text("third")})};
    d.footnotes["custom"] = {para({text("*")})};
    Laid laid(std::move(d));
    const auto boxes = boxes_of(laid, 0);
    EXPECT_EQ(text_of(boxes[0]),
              "a1b23"
              "1");
    const auto& line = boxes[0].lines[0];
    ASSERT_EQ(line.notes.size(), 5u);  // n1, n2, custom, n3, n1; the missing id has none
    EXPECT_GT(line.notes[0].height.emu, 0);
    // The note's own mark shows its number.
    const auto maps = [&] {
        // Returns the text of the first map in the note, which is enough because this note has a
        // single short paragraph.
        for (const PageItem& item : line.notes[0].items)
            if (const auto* m = std::get_if<TextMap>(&item)) return *m->source->text;
        return std::string();
    }();
    EXPECT_EQ(maps, "1 first");
    // Three distinct notes took a number. The repeated n1 reuses its own, and the custom and
    // missing references don't advance the counter.
    EXPECT_EQ(laid.ctx.footnote_counter, 3u);
    // The custom note is entered in the table all the same, with 0 to show that it has no number.
    EXPECT_EQ(laid.ctx.footnote_numbers.get().at("custom"), 0u);
    // The current note is set while a note's content is laid out and must be back at 0 afterwards,
    // or later body text would be treated as part of that note.
    EXPECT_EQ(laid.ctx.current_note, 0u);
}

// The note's paragraphs use the same num and level as the body list. If they shared its count, the
// two items in the note would push the second body item from "2." to "4.".
TEST(ParaBoxes, FootnoteWithAListDoesNotAdvanceTheBody) {
    REQUIRE_BUNDLE();
    tm::Document d = list_doc(tm::numbering::Suffix::Space, 2);
    d.sections[0].blocks[0].paragraph()->inlines.push_back(note_ref("n"));
    tm::ParaProps numbered;
    numbered.numbering = tm::styles::NumRef{1, 0};
    d.footnotes["n"] = {para({text("x")}, numbered), para({text("y")}, numbered)};
    Laid laid(std::move(d));
    // Only the label is compared, since this paragraph's text also ends with the number of its
    // footnote.
    EXPECT_EQ(text_of(boxes_of(laid, 0)[0]).substr(0, 3), "1. ");
    EXPECT_EQ(text_of(boxes_of(laid, 1)[0]).substr(0, 3), "2. ");
}

TEST(ParaBoxes, EndnotesNumberInOrderOfFirstReference) {
    REQUIRE_BUNDLE();
    tm::Document d = doc_with({para({note_ref("b", false, true), note_ref("a", false, true), note_ref("b", false, true),
                                     note_ref("zz", false, true)})});
    d.endnotes["a"] = {};
    d.endnotes["b"] = {};
    Laid laid(std::move(d));
    // Endnotes are numbered in small roman numerals: b gives "i", a gives "ii", the second b gives
    // "i" again, and the unknown zz gives nothing, which makes "iiii".
    EXPECT_EQ(text_of(boxes_of(laid, 0)[0]), "iiii");
    // The string above can't tell the ids apart, so the stored order is checked too. It holds an
    // id once, at its first reference, and leaves out the unknown one.
    EXPECT_EQ(laid.ctx.endnote_order.get(), (std::vector<std::string>{"b", "a"}));
}

// Titles are limited to 120 characters, with an ellipsis added after a cut. In the repeated "word
// " text the 120th character is a space, so cutting there keeps 119 characters. Without a space
// the cut falls at 120 exactly, and a title of just 120 characters is left whole. Text with
// nothing visible in it gives no title at all.
TEST(OutlineTitle, CleansAndCuts) {
    const std::string long_words = [] {
        std::string s;
        while (s.size() < 200) s += "word ";
        return s;
    }();
    const std::string no_spaces(200, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> want;
    } cases[] = {
        {"spaces collapse", "  Chapter\t one\u2028two  ", "Chapter one two"},
        {"objects drop", "A\uFFFCB", "AB"},
        {"blank", " \t\uFFFC ", std::nullopt},
        {"cut at the last space", long_words, long_words.substr(0, 119) + "\u2026"},
        {"no space to cut at", no_spaces, std::string(120, 'x') + "\u2026"},
        {"exactly 120", std::string(120, 'y'), std::string(120, 'y')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outline_title(c.text), c.want) << c.what;
    }
    // Each of these letters takes two bytes in UTF-8, so this shows that the limit counts
    // characters. The 120 letters kept are 240 bytes, and a limit in bytes would have stopped at
    // 60.
    std::string cyrillic;
    for (int i = 0; i < 130; ++i) cyrillic += "\u0436";
    const auto cut = outline_title(cyrillic);
    ASSERT_TRUE(cut);
    std::string want;
    for (int i = 0; i < 120; ++i) want += "\u0436";
    EXPECT_EQ(*cut, want + "\u2026");
}

TEST(ParaBoxes, HeadingTitleShowsFieldsAsHash) {
    REQUIRE_BUNDLE();
    tm::ParaProps heading;
    heading.outline_level = 1;
    tm::Document d = doc_with({para({text("Page "), tm::Inline::Field{tm::FieldKind::Page, font_props()}}, heading)});
    Laid laid(std::move(d));
    const auto boxes = boxes_of(laid, 0);
    // The outline title puts "#" where the field stands, while the line itself shows the field's
    // value, as the last check confirms.
    EXPECT_EQ(boxes[0].outline_text, "Page #");
    EXPECT_EQ(boxes[0].outline_level, 1);
    EXPECT_EQ(text_of(boxes[0]), "Page 1");
}

TEST(ParaBoxes, TrackedChangesMarkRuns) {
    REQUIRE_BUNDLE();
    // Only the kind and the id matter for matching a start with its end; both real changes here
    // use the id "1" and differ in kind.
    auto rev = [](tm::RevisionKind k) { return tm::Inline::RevisionStart{tm::Revision{k, "1", "me", {}, {}}}; };
    tm::CharProps blue = font_props();
    blue.color = 0x0000FF;
    // The end with id "x" has no matching start and must not close the deletion, so "still" is
    // struck through as well. The deletion ends at its own mark, and "plain" gets no rectangle.
    tm::Document d =
        doc_with({para({rev(tm::RevisionKind::Insert), text("ins"),
                        tm::Inline::RevisionEnd{tm::RevisionKind::Insert, "1"}, rev(tm::RevisionKind::Delete),
                        text("del"), text("own", blue), tm::Inline::RevisionEnd{tm::RevisionKind::Insert, "x"},
                        text("still"), tm::Inline::RevisionEnd{tm::RevisionKind::Delete, "1"}, text("plain")})});
    Laid laid(std::move(d));
    const auto boxes_line = boxes_of(laid, 0);
    const auto& line = boxes_line[0].lines[0];
    std::vector<std::pair<std::uint32_t, std::int64_t>> rects;  // colour, y relative to the baseline sign
    const std::int64_t base = map_of(line).baseline.emu;
    // Since y grows downwards, 1 means below the baseline, an underline, and -1 means above it, a
    // strike.
    for (const Rect* r : items_of<Rect>(line)) rects.emplace_back(r->color, r->y.emu > base ? 1 : -1);
    // Inserted text is underlined and deleted text struck through. The run that has its own blue
    // is struck in that blue, and the two deleted runs around it use the deletion colour.
    const std::vector<std::pair<std::uint32_t, std::int64_t>> want = {
        {0xB8860B, 1}, {0xC00000, -1}, {0x0000FF, -1}, {0xC00000, -1}};
    EXPECT_EQ(rects, want);
}

// Holds one entry per box in each vector, in box order, so that a case can list its expected
// values as plain rows.
struct Classified {
    std::size_t boxes;
    std::vector<bool> no_flow;
    std::vector<std::int64_t> before;
    std::vector<bool> keep_after_break;
};

// Copies plain values out of the boxes, because the Laid and its boxes are gone when this returns.
// The distinct 6 pt before and 3 pt after let a misplaced spacing show up in the results.
Classified classify(std::vector<tm::Inline> inlines, bool split, bool suppress) {
    tm::ParaProps props;
    props.space_before = Length{6 * PT};
    props.space_after = Length{3 * PT};
    tm::Document d = doc_with({para(std::move(inlines), props)});
    d.settings.split_page_break_and_paragraph_mark = split;
    d.settings.suppress_spacing_before_after_page_break = suppress;
    Laid laid(std::move(d));
    const auto boxes = boxes_of(laid, 0);
    Classified c{boxes.size(), {}, {}, {}};
    for (const ParaBox& b : boxes) {
        c.no_flow.push_back(b.no_flow);
        c.before.push_back(b.space_before.emu);
        c.keep_after_break.push_back(b.keep_space_after_break);
        // A box outside the flow must have no height at all, neither for layout nor for hit
        // testing. This is checked here so that it holds for each case that yields such a box.
        if (b.no_flow)
            for (const LineBox& l : b.lines) {
                EXPECT_EQ(l.height.emu, 0);
                EXPECT_EQ(map_of(l).hit_height.emu, 0);
            }
    }
    return c;
}

// A page break at the very end leaves a last piece with nothing but the paragraph mark, which is
// taken out of the flow unless the split setting is on. With two breaks and the setting on, the
// pieces are "a", an empty one and the mark, and just the middle one collapses. After a leading
// page break the 6 pt moves to the piece with the content; after a leading column break it stays
// with the first piece.
TEST(BoxFinishing, PieceClassification) {
    REQUIRE_BUNDLE();
    using tm::BreakType;
    struct Case {
        const char* what;
        std::vector<tm::Inline> inlines;
        bool split, suppress;
        std::vector<bool> no_flow;
        std::vector<std::int64_t> before;
        std::vector<bool> keep;
    } cases[] = {
        {"ending in a page break", {text("a"), page_break()}, false, false, {false, true}, {6 * PT, 0}, {false, false}},
        {"split setting keeps the mark",
         {text("a"), page_break()},
         true,
         false,
         {false, false},
         {6 * PT, 0},
         {false, false}},
        {"two page breaks, split on",
         {text("a"), page_break(), page_break()},
         true,
         false,
         {false, true, false},
         {6 * PT, 0, 0},
         {false, false, false}},
        {"content after a leading break",
         {page_break(), text("a")},
         false,
         false,
         {false, false},
         {0, 6 * PT},
         {false, true}},
        {"suppressed", {page_break(), text("a")}, false, true, {false, false}, {0, 0}, {false, false}},
        {"column break first",
         {page_break(BreakType::Column), text("a")},
         false,
         false,
         {false, false},
         {6 * PT, 0},
         {false, false}},
        {"column break at the end is not collapsed",
         {text("a"), page_break(BreakType::Column)},
         false,
         false,
         {false, false},
         {6 * PT, 0},
         {false, false}},
    };
    // The loop variable isn't const because each case's inlines are moved into the document. The
    // expected columns are untouched by that and can still be read.
    for (Case& c : cases) {
        const Classified got = classify(std::move(c.inlines), c.split, c.suppress);
        EXPECT_EQ(got.no_flow, c.no_flow) << c.what;
        EXPECT_EQ(got.before, c.before) << c.what;
        EXPECT_EQ(got.keep_after_break, c.keep) << c.what;
    }
}

// The inlines are a, page break, b, column break and c, which give three pieces. The first starts
// a page because of the paragraph property, the second because of the break character, and the
// flags keep these two causes apart.
TEST(BoxFinishing, BreakFlags) {
    REQUIRE_BUNDLE();
    tm::ParaProps props;
    props.page_break_before = true;
    props.space_after = Length{PT};
    Laid laid(
        doc_with({para({text("a"), page_break(), text("b"), page_break(tm::BreakType::Column), text("c")}, props)}));
    const auto b = boxes_of(laid, 0);
    ASSERT_EQ(b.size(), 3u);
    // A page started by the property keeps the space at its top and doesn't count as a break at
    // the top, unlike the page started by the break character.
    EXPECT_TRUE(b[0].break_before && b[0].keep_space_at_top && !b[0].break_at_top);
    EXPECT_TRUE(b[1].break_before && b[1].break_at_top && !b[1].column_break_before);
    EXPECT_TRUE(!b[2].break_before && b[2].column_break_before);
    // The space after belongs to the end of the paragraph, so it goes to the last piece and the
    // earlier ones get 0.
    EXPECT_EQ(b[2].space_after.emu, PT);
    EXPECT_EQ(b[0].space_after.emu, 0);
    EXPECT_EQ(text_of(b[1]), "b");
    // A piece records which inline ended it and which one it starts with. The page break is inline
    // 1, so the next piece begins at inline 2.
    EXPECT_EQ(map_of(b[0].lines[0]).source->break_inline, 1u);
    EXPECT_EQ(map_of(b[1].lines[0]).source->first_inline, 2u);
}

TEST(BoxFinishing, BordersAcrossAPageBreak) {
    REQUIRE_BUNDLE();
    tm::ParaProps props;
    // A border 1 pt thick that stands 2 pt away from the text, the same on all four sides.
    const tm::styles::Border line{Length{PT}, 0x112233, Length{2 * PT}};
    props.borders = tm::styles::ParaBorders{line, line, line, line};
    props.shading = 0xEEEEEE;
    props.indent_left = Length{INCH};
    Laid laid(doc_with({para({text("first"), page_break(), text("second")}, props)}));
    const auto b = boxes_of(laid, 0);
    ASSERT_EQ(b.size(), 2u);
    // Reduces the rectangles to x, y, width and height in item order, so one comparison covers
    // their order as well as their geometry.
    auto rect_summary = [](const LineBox& l) {
        std::vector<std::array<std::int64_t, 4>> out;
        for (const Rect* r : items_of<Rect>(l)) out.push_back({r->x.emu, r->y.emu, r->width.emu, r->height.emu});
        return out;
    };
    const std::int64_t h0 = b[0].lines[0].height.emu, h1 = b[1].lines[0].height.emu;
    // The left indent takes 1 in from the 6 in width, which leaves W = 5 in. E is the full reach
    // of a border, 1 pt thick plus a 2 pt gap. The left edge therefore starts at L - E, the right
    // one at L + W + 2 pt, and a top or bottom edge is W + 2E wide.
    const std::int64_t L = INCH, W = 5 * INCH, E = 3 * PT;
    // Shading first, then left, right and the top or bottom edge.
    EXPECT_EQ(rect_summary(b[0].lines[0]),
              (std::vector<std::array<std::int64_t, 4>>{
                  {L, 0, W, h0}, {L - E, 0, PT, h0}, {L + W + 2 * PT, 0, PT, h0}, {L - E, 0, W + 2 * E, PT}}));
    // The sides run on after the break but the frame isn't closed there: the first piece has just
    // the top edge and this one just the bottom edge, whose y is h1 - 1 pt.
    EXPECT_EQ(rect_summary(b[1].lines[0]),
              (std::vector<std::array<std::int64_t, 4>>{
                  {L, 0, W, h1}, {L - E, 0, PT, h1}, {L + W + 2 * PT, 0, PT, h1}, {L - E, h1 - PT, W + 2 * E, PT}}));
    EXPECT_EQ(std::get<Rect>(b[0].lines[0].items.front()).color, 0xEEEEEEu);
    // The first line grew by the top border and its text moved down with it.
    EXPECT_EQ(map_of(b[0].lines[0]).y.emu, E);
    // Each line grew by the same E, one for its top edge and the other for its bottom edge, so
    // what remains is the plain line height in both.
    EXPECT_EQ(h0 - E, h1 - E);
}

TEST(BoxFinishing, WrapZoneInsets) {
    REQUIRE_BUNDLE();
    std::string words;
    // Sixty words fill several lines at 6 in, so there is a line beside the zone and at least one
    // below it.
    for (int i = 0; i < 60; ++i) words += "word ";
    Laid laid(doc_with({para({text(words)})}));
    const auto plain = boxes_of(laid, 0);
    const std::int64_t line_h = plain[0].lines[0].height.emu;
    struct Case {
        const char* what;
        WrapZone zone;
        std::int64_t max_x;
        bool first_starts_right;
    } cases[] = {
        // More room on the left: the line keeps its start and ends at the zone.
        {"zone on the right", {Length{5 * INCH}, Length{7 * INCH}, Length{0}, Length{1}}, 4 * INCH, false},
        {"zone on the left", {Length{0}, Length{2 * INCH}, Length{0}, Length{1}}, 6 * INCH, true},
    };
    for (const Case& c : cases) {
        // The zones are measured from a point 1 in to the left of the paragraph, so a zone
        // starting at 5 in limits text to 4 in, and one ending at 2 in makes it start at 1 in.
        // Each zone is a single EMU tall, which is enough to touch the first line and no other.
        laid.ctx.wrap.set(WrapState{{}, Length{INCH}, std::vector<WrapZone>{c.zone}});
        const auto wrapped = boxes_of(laid, 0);
        // Clears the zone once the boxes are made, so it doesn't stay behind in the shared
        // context.
        laid.ctx.wrap.set({});
        const auto& first = wrapped[0].lines[0];
        std::int64_t min_x = INT64_MAX, max_x = 0;
        for (const Glyphs* g : items_of<Glyphs>(first))
            for (const PageGlyph& pg : g->glyphs)
                min_x = std::min<std::int64_t>(min_x, pg.x.emu), max_x = std::max<std::int64_t>(max_x, pg.x.emu);
        EXPECT_LT(max_x, c.max_x) << c.what;
        // The last glyph must lie within an inch of the limit. This rules out a line that stays
        // clear of the zone merely by being too short.
        EXPECT_GT(max_x, c.max_x - INCH) << c.what;
        EXPECT_EQ(min_x >= INCH, c.first_starts_right) << c.what;
        // The second line is below the zone: it starts at the indent and runs the full width.
        ASSERT_GT(wrapped[0].lines.size(), 1u);
        const auto& second = wrapped[0].lines[1];
        // The second line takes up exactly where the first one stopped, so narrowing a line
        // neither loses nor repeats text.
        EXPECT_EQ(map_of(second).range.first, map_of(first).range.second) << c.what;
        std::int64_t second_min = INT64_MAX, second_max = 0;
        for (const Glyphs* g : items_of<Glyphs>(second))
            for (const PageGlyph& pg : g->glyphs)
                second_min = std::min<std::int64_t>(second_min, pg.x.emu),
                second_max = std::max<std::int64_t>(second_max, pg.x.emu);
        EXPECT_EQ(second_min, 0) << c.what;
        EXPECT_GT(second_max, 5 * INCH) << c.what;
        (void)line_h;
    }
}

// At 10 pt, or 127,000 EMU, the underline sits a tenth of the size below the baseline and the
// strike a third above it: 12,700 and 42,333. The 2 pt row keeps those proportions with 2,540 and
// 8,467. Thickness doesn't follow: 7,056 is about an eighteenth of 10 pt, while 3,175 is an eighth
// of 2 pt, so thin lines stop shrinking.
TEST(PieceLines, DecorationsAtTenAndTwoPoints) {
    REQUIRE_BUNDLE();
    struct Case {
        std::int64_t size, thick, under, strike;
    } cases[] = {{10 * PT, 7056, 12700, 42333}, {2 * PT, 3175, 2540, 8467}};
    for (const Case& c : cases) {
        tm::CharProps props = font_props("Liberation Sans", c.size);
        props.underline = true;
        props.strike = true;
        Laid laid(doc_with({para({text("Underlined", props)})}));
        const auto boxes_line = boxes_of(laid, 0);
        const auto& line = boxes_line[0].lines[0];
        const std::int64_t base = map_of(line).baseline.emu;
        const auto rects = items_of<Rect>(line);
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_EQ(rects[0]->height.emu, c.thick);
        EXPECT_EQ(rects[0]->y.emu - base, c.under);
        EXPECT_EQ(base - rects[1]->y.emu, c.strike);
        const auto glyphs = items_of<Glyphs>(line);
        const std::int64_t last_x = glyphs.back()->glyphs.back().x.emu;
        // With no glyph after it, a decoration ends half the font size past the start of the last
        // glyph, not at that glyph's real width. At 10 pt this is 63,500 EMU.
        EXPECT_EQ(rects[0]->x.emu + rects[0]->width.emu, last_x + (c.size + 1) / 2);
    }
}

TEST(PieceLines, HighlightEndsHalfASizePastTheLastGlyph) {
    REQUIRE_BUNDLE();
    tm::CharProps lit = font_props();
    lit.highlight = std::optional<std::uint32_t>(0xFFFF00);
    Laid laid(doc_with({para({text("plain "), text("word", lit), text(" tail")})}));
    const auto boxes_line = boxes_of(laid, 0);
    const auto& line = boxes_line[0].lines[0];
    const auto rects = items_of<Rect>(line);
    ASSERT_EQ(rects.size(), 1u);
    // The highlight is taken from the font size: for S = 152,400 it starts 88% of it, 134,112,
    // above the baseline and is 112%, 170,688, tall. The + 50 rounds the division by 100 to the
    // nearest EMU.
    const std::int64_t S = 12 * PT, base = map_of(line).baseline.emu;
    EXPECT_EQ(rects[0]->y.emu, base - (88 * S + 50) / 100);
    EXPECT_EQ(rects[0]->height.emu, (112 * S + 50) / 100);
    // Followed by the space glyph: the highlight ends where it begins.
    const auto& glyphs = items_of<Glyphs>(line)[0]->glyphs;
    // Index 10 is the space after "plain " (6 glyphs) and "word" (4). It can be found in the first
    // run because a highlight, unlike a change of text colour, doesn't split the glyphs.
    EXPECT_EQ(rects[0]->x.emu + rects[0]->width.emu, glyphs.at(10).x.emu);

    Laid last(doc_with({para({text("plain "), text("word", lit)})}));
    const auto boxes_l2 = boxes_of(last, 0);
    const auto& l2 = boxes_l2[0].lines[0];
    const auto r2 = items_of<Rect>(l2);
    ASSERT_EQ(r2.size(), 1u);
    // At the end of the line no glyph follows, so the end is estimated as the last glyph's x plus
    // half the size: 76,200 at 12 pt.
    EXPECT_EQ(r2[0]->x.emu + r2[0]->width.emu, items_of<Glyphs>(l2)[0]->glyphs.back().x.emu + (S + 1) / 2);
}

TEST(PieceLines, ColourChangeInsideAWordSplitsTheRun) {
    REQUIRE_BUNDLE();
    tm::CharProps red = font_props();
    red.color = 0xFF0000;
    Laid laid(doc_with({para({text("wo"), text("rd", red)})}));
    const auto boxes = boxes_of(laid, 0);
    const auto glyphs = items_of<Glyphs>(boxes[0].lines[0]);
    // Glyphs carry one colour per run, so the word is drawn as two runs. Font, size and text stay
    // equal, which leaves the clusters of both runs pointing into the same undivided text.
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0]->font, glyphs[1]->font);
    EXPECT_EQ(glyphs[0]->size, glyphs[1]->size);
    EXPECT_EQ(glyphs[0]->color, 0u);
    EXPECT_EQ(glyphs[1]->color, 0xFF0000u);
    EXPECT_EQ(glyphs[0]->text, glyphs[1]->text);
    EXPECT_EQ(glyphs[0]->glyphs[0].cluster, (ByteRange{0, 1}));
}

TEST(PieceLines, GlyphClustersTileEachLine) {
    REQUIRE_BUNDLE();
    // Each glyph's cluster runs to the next larger cluster on its line (the
    // last to its own character's end), in either direction and across runs.
    tm::CharProps red = font_props();
    red.color = 0xFF0000;
    const std::string words = "tiles of text wrap over several lines at this width ";
    const std::string hebrew = "\u05D0\u05D1\u05D2 \u05D3\u05D4 \u05D5\u05D6 ";
    struct Case {
        const char* what;
        std::vector<tm::Inline> inlines;
    } cases[] = {
        {"left to right", {text(words + words)}},
        {"a colour change inside a word", {text(words + "wo"), text("rd " + words, red)}},
        {"right to left", {text(hebrew + hebrew + hebrew + hebrew + hebrew + hebrew)}},
        {"both directions", {text(words), text(hebrew + hebrew, red), text(words)}},
        {"two-byte characters", {text("\u00E9t\u00E9 \u00E0 l\u2019\u00E9cole " + words)}},
    };
    for (Case& c : cases) {
        Laid laid(doc_with({para(std::move(c.inlines))}));
        // The narrow 2 in width makes each case wrap, so the clusters are also tested where a line
        // ends.
        const auto boxes = boxes_of(laid, 0, 2 * INCH);
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        ASSERT_GT(boxes[0].lines.size(), 1u) << c.what;
        for (const LineBox& line : boxes[0].lines) {
            const std::string& all = *map_of(line).source->text;
            std::vector<ByteRange> ranges;
            for (const Glyphs* g : items_of<Glyphs>(line))
                for (const PageGlyph& pg : g->glyphs) ranges.push_back(pg.cluster);
            // Glyphs are stored in drawing order, which runs against the text in Hebrew, so the
            // ranges are sorted into text order first. Glyphs that share a cluster leave equal
            // ranges, and those are reduced to one before looking for gaps.
            std::ranges::sort(ranges);
            ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
            ASSERT_FALSE(ranges.empty()) << c.what;
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                EXPECT_LT(ranges[i].first, ranges[i].second) << c.what;
                if (i + 1 < ranges.size()) EXPECT_EQ(ranges[i].second, ranges[i + 1].first) << c.what;
            }
            // Steps one character on from where the last cluster starts, by decoding and not by
            // adding 1, because the last character may take two bytes.
            std::size_t last = ranges.back().first;
            tavrinel_unicode::utf::next_utf8(all, last);
            EXPECT_EQ(ranges.back().second, last) << c.what;
        }
    }
}

TEST(PieceLines, InlinePictureStandsOnTheBaseline) {
    REQUIRE_BUNDLE();
    tm::Inline::Picture pic{"p.png", Length{INCH}, Length{INCH}, {}, "", font_props(), std::nullopt};
    Laid laid(doc_with({para({text("x"), pic, text("y")})}));
    const auto boxes_line = boxes_of(laid, 0);
    const auto& line = boxes_line[0].lines[0];
    const auto images = items_of<Image>(line);
    ASSERT_EQ(images.size(), 1u);
    // The picture's bottom edge is on the baseline, so its whole height lies above and the line
    // must be at least that tall.
    EXPECT_EQ(images[0]->y.emu + images[0]->height.emu, map_of(line).baseline.emu);
    EXPECT_GE(line.height.emu, INCH);
    // In the piece's text the picture is one U+FFFC character, which keeps text positions in step
    // with the inlines around it.
    EXPECT_EQ(text_of(boxes_of(laid, 0)[0]), "x\uFFFCy");
}

TEST(PieceLines, TrailingLineSeparatorGivesAnEmptyLastLine) {
    REQUIRE_BUNDLE();
    tm::Document d = doc_with({para({text("a"), tm::Inline::Break{tm::BreakType::Line, font_props()}})});
    // The empty last line has no characters to take its height from, so it uses the paragraph
    // mark's font. At 30 pt the mark makes it clearly taller than the line with "a".
    d.sections[0].blocks[0].paragraph()->mark = font_props("Liberation Sans", 30 * PT);
    Laid laid(std::move(d));
    const auto b = boxes_of(laid, 0);
    ASSERT_EQ(b[0].lines.size(), 2u);
    EXPECT_GT(b[0].lines[1].height.emu, b[0].lines[0].height.emu);
}

TEST(PieceLines, UnknownNoteIdGivesAnEmptyNote) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    // An id with no note behind it isn't an error: the result is an empty box of no height,
    // whatever number is passed along.
    const NoteBox n = note_box(laid.ctx, "nope", 3, Length{INCH});
    EXPECT_TRUE(n.items.empty());
    EXPECT_EQ(n.height.emu, 0);
}

// The matrix is flattened to text, with a tab between cells and U+2028 between rows, so 1 and 2
// over 3 becomes "1\t2", a separator and "3". The separator also breaks the line, which gives the
// two lines.
TEST(ParaBoxes, MathFallbackIsLaidOutAsText) {
    REQUIRE_BUNDLE();
    tm::Foreign math;
    math.kind = tm::ForeignKind::Math;
    math.xml =
        "<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><m:m><m:mr><m:e><m:t>1</m:t>"
        "</m:e><m:e><m:t>2</m:t></m:e></m:mr><m:mr><m:e><m:t>3</m:t></m:e></m:mr></m:m></m:oMath>";
    math.props = font_props();
    tm::Foreign broken = math;
    // Markup that can't be parsed adds no text and no segment, so the single segment found below
    // comes from the valid formula.
    broken.xml = "<m:oMath";
    Laid laid(doc_with({para({tm::Inline::Foreign{math}, tm::Inline::Foreign{broken}})}));
    const auto b = boxes_of(laid, 0);
    EXPECT_EQ(text_of(b[0]), "1\t2\u20283");
    EXPECT_EQ(b[0].lines.size(), 2u);
    EXPECT_EQ(map_of(b[0].lines[0]).source->segments.size(), 1u);
}

using namespace layout_test;
using namespace tavrinel_layout::document;

TEST(NoteBox, NotesReferringToThemselvesOrEachOtherEnd) {
    REQUIRE_BUNDLE();
    auto ref = [](std::string id) { return tm::Inline::NoteRef{std::move(id), font_props(), false, false}; };
    // Note a refers to itself and to b, and b refers back to a, so laying out references without a
    // guard would never end. The chain from c through d to e has no loop but is deeply nested.
    tm::Document d = doc_with({para({text("body"), ref("a")})});
    d.footnotes["a"] = {para({text("a "), ref("a"), ref("b")})};
    d.footnotes["b"] = {para({text("b "), ref("a"), ref("c")})};
    d.footnotes["c"] = {para({text("c "), ref("d")})};
    d.footnotes["d"] = {para({text("d "), ref("e")})};
    d.footnotes["e"] = {para({text("e")})};
    Laid laid(std::move(d));
    const NoteBox a = note_box(laid.ctx, "a", 1, Length{INCH * 4});
    EXPECT_GT(a.height.emu, 0);
    // Notes are listed as open while they are being laid out. The list must be empty again at the
    // end, or a later layout would take such a note for one still in progress.
    EXPECT_TRUE(laid.ctx.open_notes.get().empty());
    // Outside any note, c lays out its reference to d in full.
    const auto boxes = [&] {
        std::vector<ParaBox> out;
        para_boxes(out, laid.ctx, *laid.doc.footnotes.at("c")[0].paragraph(), Length{INCH}, true, true, nullptr,
                   nullptr);
        return out;
    }();
    ASSERT_EQ(boxes[0].lines[0].notes.size(), 1u);
    // A cut-off note would have no height, so this shows that d was really laid out when starting
    // from c in the body.
    EXPECT_GT(boxes[0].lines[0].notes[0].height.emu, 0);
}

using namespace layout_test;
using namespace tavrinel_layout::document;

TEST(ParaBoxes, TocEntriesDropTheHyperlinkStyleButKeepDirectFormatting) {
    REQUIRE_BUNDLE();
    tm::Document d = doc_with();
    tm::styles::Style link;
    link.id = "Hyperlink";
    link.kind = tm::styles::StyleKind::Character;
    link.char_props.color = 0x0000FF;
    link.char_props.underline = true;
    // The style has to be in the document before it is moved into Laid, since the runs refer to it
    // by name alone.
    d.styles.styles.emplace("Hyperlink", link);
    tm::CharProps linked = font_props();
    linked.style = "Hyperlink";
    tm::CharProps linked_red = linked;
    // This run has the style plus a red of its own. The direct colour must survive when the
    // style's blue and underline are dropped.
    linked_red.color = 0xFF0000;
    auto start = [](const char* code) { return tm::Inline::FieldStart{code, std::nullopt, {}, false, false}; };
    const auto entry = [&] {
        // The first two runs lie inside the contents field, between its separator and its end.
        // "Link" comes after the end, so the same style applies to it in full.
        return para({start("TOC \\o"), tm::Inline::FieldSeparator{}, text("Entry", linked), text("Red", linked_red),
                     tm::Inline::FieldEnd{}, text("Link", linked)});
    };
    d.sections[0].blocks = {entry()};
    Laid laid(std::move(d));
    std::vector<ParaBox> boxes;
    para_boxes(boxes, laid.ctx, *laid.doc.sections[0].blocks[0].paragraph(), Length{6 * INCH}, true, true, nullptr,
               nullptr);
    std::vector<std::uint32_t> colours;
    std::size_t underlines = 0;
    for (const PageItem& item : boxes[0].lines[0].items) {
        if (const auto* g = std::get_if<Glyphs>(&item)) colours.push_back(g->color);
        if (std::holds_alternative<Rect>(item)) ++underlines;
    }
    // "Entry" falls back to 0, the default colour, "Red" keeps its direct colour, and "Link" gets
    // the blue of the style. The differing colours also keep the three texts in separate runs.
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0, 0xFF0000, 0x0000FF}));
    EXPECT_EQ(underlines, 1u);  // only the link outside the contents
}

using namespace layout_test;
using namespace tavrinel_layout::document;

// An inline object becomes a U+FFFC in the piece's text plus an entry in objects. An anchored one
// goes to floats and leaves the text alone, and a hidden one leaves no trace in either.
TEST(PlaceObject, InlineAnchoredAndHidden) {
    REQUIRE_BUNDLE();
    Laid laid(doc_with());
    tm::CharProps hidden = font_props();
    hidden.hidden = true;
    tm::Anchor anchor;
    anchor.align_x = tm::styles::Alignment::Center;
    anchor.wrap = tm::Wrap::Square;
    anchor.behind = true;
    struct Case {
        const char* what;
        tm::CharProps props;
        std::optional<tm::Anchor> anchor;
        std::string text;
        std::size_t objects, floats;
    } cases[] = {
        {"inline", font_props(), std::nullopt, "ab\uFFFC", 1, 0},
        {"anchored", font_props(), anchor, "ab", 0, 1},
        {"hidden inline", hidden, std::nullopt, "ab", 0, 0},
    };
    for (const Case& c : cases) {
        Piece piece;
        // Puts two bytes of text in first, so that the object's position can be told apart from
        // the start of the piece.
        push_run(laid.ctx, piece, std::nullopt, "ab", font_props());
        place_object(laid.ctx, piece, std::nullopt, c.props, c.anchor, Length{INCH}, Length{INCH / 2},
                     {Rect{{}, {}, Length{INCH}, Length{INCH / 2}, 1}});
        EXPECT_EQ(piece.text, c.text) << c.what;
        ASSERT_EQ(piece.objects.size(), c.objects) << c.what;
        ASSERT_EQ(piece.floats.size(), c.floats) << c.what;
        // The position is the byte offset of the U+FFFC, which follows "ab" and is therefore 2.
        if (c.objects) EXPECT_EQ(piece.objects[0].object.pos, 2u) << c.what;
        if (c.floats) {
            const Float& f = piece.floats[0];
            // Alignment and wrapping are stored as plain numbers in a Float: centring becomes 1
            // and square wrapping 2. The anchor sets no vertical alignment, so that axis is placed
            // by offset.
            EXPECT_EQ(f.align_x, 1) << c.what;
            EXPECT_EQ(f.align_y, Float::OFFSET) << c.what;
            EXPECT_EQ(f.wrap, 2) << c.what;
            EXPECT_TRUE(f.behind) << c.what;
            EXPECT_EQ(f.width.emu, INCH) << c.what;
            EXPECT_EQ(f.items.size(), 1u) << c.what;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
