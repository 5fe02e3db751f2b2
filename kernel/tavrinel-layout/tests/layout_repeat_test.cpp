// Layout leaves no trace of measuring: laying a story out again, or after a
// measurement whose list counters were put back, gives the same boxes; and
// every piece's text map accounts for its text.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "model_builder.h"
#include "tavrinel-layout/boxes/para_boxes.h"
#include "tavrinel-layout/pages/chrome.h"
#include "tavrinel-layout/tables/table_layout.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace layout_test;
using namespace tavrinel_layout::document;

// Turns a page item into text, so two layouts can be compared as strings. A leading letter tells
// the kinds apart and lengths are written in whole EMU, so even a shift of one unit shows. Only
// what is streamed here takes part in the comparison. There is no catch-all overload, so a new
// kind of PageItem needs its own.
struct Describe {
    std::ostringstream& o;
    void operator()(const Glyphs& g) const {
        o << "G" << g.font << "," << g.size.emu << "," << g.baseline.emu << "," << g.color << ":";
        for (const PageGlyph& p : g.glyphs) o << p.glyph << "@" << p.x.emu << "/" << p.cluster.first << " ";
    }
    void operator()(const Image& i) const { o << "I" << i.media << i.x.emu << "," << i.y.emu; }
    void operator()(const Rect& r) const {
        o << "R" << r.x.emu << "," << r.y.emu << "," << r.width.emu << "," << r.color;
    }
    void operator()(const Ellipse& e) const { o << "E" << e.x.emu << "," << e.y.emu; }
    void operator()(const TextMap& m) const {
        o << "T" << *m.source->text << "|" << m.x.emu << "," << m.y.emu << "," << m.hit_height.emu << ","
          << m.range.first << "-" << m.range.second;
    }
    void operator()(const Drawing& d) const { o << "D" << d.clip.x.emu << "," << d.clip.y.emu; }
};

void describe(std::ostringstream& o, const std::vector<PageItem>& items) {
    for (const PageItem& i : items) {
        std::visit(Describe{o}, i);
        o << ";";
    }
}

// Writes boxes in order, with lines nested in their box and notes in the line that carries them. A
// note that moved to another line therefore changes the string even if its own items stay the
// same.
std::string describe(const std::vector<ParaBox>& boxes) {
    std::ostringstream o;
    for (const ParaBox& b : boxes) {
        o << "[" << b.space_before.emu << "," << b.space_after.emu << "," << b.floats.size() << ","
          << b.outline_text.value_or("") << "]";
        for (const LineBox& l : b.lines) {
            o << "{" << l.height.emu << ":";
            describe(o, l.items);
            for (const NoteBox& n : l.notes) {
                o << "N" << n.height.emu;
                describe(o, n.items);
            }
            o << "}";
        }
    }
    return o.str();
}

// Refers to level 0 of number 1, which Gen::document defines.
tm::ParaProps numbered_props() {
    tm::ParaProps p;
    p.numbering = tm::styles::NumRef{1, 0};
    return p;
}

// Random documents aimed at the state layout keeps between paragraphs: list counters, footnote
// numbers and endnote order. The generator lives in the struct, so successive calls to document()
// give different documents from one seed.
struct Gen {
    std::mt19937 rng;
    // Returns 0 to n - 1; n must be positive, as it is the divisor.
    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    tm::Inline inline_item() {
        // Values 0 to 5 choose a special inline and 6 to 9 fall to the default, so about four in
        // ten are text.
        switch (pick(10)) {
            case 5: {
                tm::Shape box;
                box.width = Length{2 * INCH};
                box.height = Length{INCH};
                box.insets = {Length{PT}, Length{PT}, Length{PT}, Length{PT}};
                // The box holds a list item with a footnote reference, so laying out its contents
                // involves both the list counters and the note numbers. Half the boxes get an
                // anchor and the rest stay inline.
                box.blocks.push_back(
                    para({text("in the box "), tm::Inline::NoteRef{std::string("1"), font_props(), false, false}},
                         numbered_props()));
                if (pick(2)) box.anchor = tm::Anchor{};
                return tm::Inline::Shape{tm::Box<tm::Shape>(std::move(box))};
            }
            case 0:
                return tm::Inline::Tab{font_props()};
            case 1:
                return tm::Inline::Break{static_cast<tm::BreakType>(pick(3)), font_props()};
            case 2:
                return tm::Inline::Field{static_cast<tm::FieldKind>(pick(2)), font_props()};
            case 3:
                // Braced initializers are evaluated left to right, so the order of these draws is
                // fixed. Endnote "2" can be drawn although document() defines only endnote "1",
                // which covers a reference to an unknown note.
                return tm::Inline::NoteRef{std::string(pick(2) ? "1" : "2"), font_props(), pick(4) == 0, pick(3) == 0};
            case 4:
                return tm::Inline::Picture{"p.png", Length{INCH / 4}, Length{INCH / 4}, {}, "", font_props(), {}};
            default: {
                static const char* const words[] = {"alpha ", "beta ", "\u0433\u0430\u043C\u043C\u0430 ",
                                                    "\u05D0\u05D1 "};
                std::string s;
                // The loop runs down to zero inclusive, so pick(30) gives 1 to 30 words, never an
                // empty run.
                for (int n = pick(30); n >= 0; --n) s += words[pick(4)];
                return text(s);
            }
        }
    }

    // Half the paragraphs are list items, at level 0 or 1, and about a quarter carry an outline
    // level. There is at least one inline and at most eight.
    tm::Paragraph paragraph() {
        tm::ParaProps props;
        if (pick(2)) props.numbering = tm::styles::NumRef{1, static_cast<std::uint8_t>(pick(2))};
        if (pick(4) == 0) props.outline_level = 0;
        props.space_before = Length{pick(20) * PT};
        std::vector<tm::Inline> inl;
        for (int n = pick(8); n >= 0; --n) inl.push_back(inline_item());
        return para(std::move(inl), props);
    }

    tm::Table table(int depth) {
        tm::Table t;
        for (int r = pick(3); r >= 0; --r) {
            tm::TableRow row;
            row.header = r == 0;
            // The count is drawn anew for each row, so rows of one table can have different
            // numbers of cells, from one to four.
            for (int c = pick(3); c >= 0; --c) {
                tm::TableCell cell;
                cell.blocks.push_back(paragraph());
                // Depth runs from 0 to 2, so tables nest at most three deep.
                if (depth < 2 && pick(3) == 0) cell.blocks.push_back(table(depth + 1));
                row.cells.push_back(std::move(cell));
            }
            t.rows.push_back(std::move(row));
        }
        return t;
    }

    tm::Document document() {
        std::vector<tm::Block> blocks;
        for (int n = 0; n < 12; ++n) {
            if (pick(5) == 0)
                blocks.push_back(table(0));
            else
                blocks.push_back(paragraph());
        }
        tm::Document d = doc_with(std::move(blocks));
        tm::numbering::Level level;
        level.text = "%1.";
        tm::numbering::Level second = level;
        second.text = "%1.%2";
        // Number 1 uses abstract 0 here. Its second level prints both counters: the third sub-item
        // under item 2 reads "2.3".
        d.numbering.abstracts[0].levels = {{0, level}, {1, second}};
        d.numbering.nums[1] = tm::numbering::Num{0, {}, {}, std::nullopt};
        tm::ParaProps numbered;
        numbered.numbering = tm::styles::NumRef{1, 0};
        // The first footnote is itself an item of the list the body uses, so laying out a note
        // involves list numbering as well.
        d.footnotes["1"] = {para({text("note one")}, numbered)};
        // This reference has no id, unlike those made by inline_item(), which name note "1" or
        // "2".
        d.footnotes["2"] = {para({tm::Inline::NoteRef{std::nullopt, font_props(), false, false}, text(" two")})};
        d.endnotes["1"] = {};
        return d;
    }
};

// The whole body: paragraphs through para_boxes, tables through their rows.
std::string lay_out(const Laid& laid, bool measure_first) {
    // Lays out the blocks in document order with one context, since list and note numbers carry
    // over from block to block. The counters move although laid is a const reference, so a caller
    // that wants a fresh run must use another Laid or put the counters back.
    std::ostringstream o;
    const auto& blocks = laid.doc.sections[0].blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (measure_first) {
            // A measurement: counters saved and put back around it.
            const auto saved = laid.ctx.numberer.get();
            // The boxes of the measurement are dropped; what matters is what it leaves behind in
            // the context.
            std::vector<ParaBox> scratch;
            if (const auto* p = blocks[i].paragraph())
                para_boxes(scratch, laid.ctx, *p, Length{5 * INCH}, true, true, nullptr, nullptr);
            else
                table_rows(laid.ctx, *blocks[i].table(), Length{5 * INCH}, 0);
            // Just the list counters are restored. Note numbers given out while measuring stay,
            // and the real pass must find and reuse them instead of counting again.
            laid.ctx.numberer.set(saved);
        }
        if (const auto* p = blocks[i].paragraph()) {
            std::vector<ParaBox> boxes;
            para_boxes(boxes, laid.ctx, *p, Length{5 * INCH}, true, true, nullptr, nullptr);
            o << describe(boxes);
        } else {
            for (const RowBox& r : table_rows(laid.ctx, *blocks[i].table(), Length{5 * INCH}, 0)) {
                o << "row" << r.height.emu;
                describe(o, row_items(r));
            }
        }
    }
    // The body's blocks serve as header content too, so the chrome is laid out from the same mix
    // of lists, tables and notes, after the body has moved the counters.
    const auto& header = laid.doc.sections[0].blocks;
    const ChromeItems chrome = chrome_items(laid.ctx, header, laid.doc.sections[0].props, false);
    o << "|header";
    describe(o, chrome.behind);
    describe(o, chrome.front);
    // The totals go into the string as well: a note counted twice by measuring would show here
    // even if the boxes agreed.
    const auto numbers = laid.ctx.footnote_numbers.get();
    o << "|notes " << numbers.size() << " " << laid.ctx.footnote_counter << " endnotes "
      << laid.ctx.endnote_order.get().size();
    return o.str();
}

TEST(LayoutRepeat, MeasuringLeavesNoTrace) {
    REQUIRE_BUNDLE();
    Gen gen{std::mt19937(67)};
    for (int n = 0; n < 12; ++n) {
        const tm::Document d = gen.document();
        // Each run has its own Laid, so neither sees the other's counters, and the order in which
        // EXPECT_EQ evaluates its arguments does not matter.
        Laid once(d), measured(d);
        EXPECT_EQ(lay_out(once, false), lay_out(measured, true)) << "document " << n;
        // Twice over one context: the note maps already hold every id, so only
        // the list counters need putting back for the second pass to match.
        Laid twice(d);
        // The counters must be saved before the first pass. Without putting them back, a list that
        // ended at 7 would go on with 8 in the second pass.
        const auto start = twice.ctx.numberer.get();
        const std::string first = lay_out(twice, false);
        twice.ctx.numberer.set(start);
        EXPECT_EQ(first, lay_out(twice, false)) << "document " << n;
    }
}

// The inline's contribution to Paragraph::text, told from what the piece shows for it.
std::string model_text(const tm::Inline& item, std::string_view shown) {
    // A field that shows "12" still counts as a single "#", because the plain text does not know
    // the number.
    if (item.as<tm::Inline::Field>() || item.as<tm::Inline::NoteRef>()) return "#";
    return std::string(shown);
}

// Checks two things for the body's paragraphs: the segments tile each piece's text without gaps or
// overlaps, and the pieces joined together give back the paragraph's plain text. Tables are passed
// over.
TEST(LayoutRepeat, SegmentsCoverThePieceText) {
    REQUIRE_BUNDLE();
    Gen gen{std::mt19937(1967)};
    for (int n = 0; n < 12; ++n) {
        Laid laid(gen.document());
        for (const tm::Block& b : laid.doc.sections[0].blocks) {
            const tm::Paragraph* p = b.paragraph();
            if (!p) continue;
            std::vector<ParaBox> boxes;
            // Paragraphs go through one context in document order, so a footnote number set by an
            // earlier paragraph still holds in a later one.
            para_boxes(boxes, laid.ctx, *p, Length{5 * INCH}, true, true, nullptr, nullptr);
            std::string rebuilt;
            for (const ParaBox& box : boxes) {
                // The first item of a box's first line must be the text map. If it is missing or
                // of another kind, at() or std::get throws and the test fails.
                const auto& map = std::get<TextMap>(box.lines.at(0).items.at(0));
                const std::string& t = *map.source->text;
                std::size_t at = 0;
                for (const TextSeg& s : map.source->segments) {
                    // Each segment must start where the previous one ended: with 0-3 and 3-9 over
                    // nine bytes, at goes 0, 3, 9. These are ASSERTs because the view below would
                    // otherwise read outside the text; a failure ends the whole test.
                    ASSERT_EQ(s.range.first, at);
                    ASSERT_LE(s.range.second, t.size());
                    const std::string_view shown(t.data() + s.range.first, s.range.second - s.range.first);
                    // Moved on before the label is skipped, so the label's bytes count as covered
                    // even though they add nothing to rebuilt.
                    at = s.range.second;
                    if (!s.inline_index) continue;  // the list label
                    // The index refers to the whole paragraph's inlines, also in the second and
                    // later boxes.
                    const tm::Inline& item = p->inlines.at(*s.inline_index);
                    // A literal segment must come from a text inline and show its complete text
                    // unchanged.
                    if (s.literal) EXPECT_EQ(shown, item.as<tm::Inline::Text>()->text);
                    rebuilt += model_text(item, shown);
                }
                // Nothing may follow the last segment. An empty text with no segments passes as 0
                // == 0.
                EXPECT_EQ(at, t.size());
            }
            // Substitutions: a field or note reference shows its number where the
            // plain text has "#"; a reference with a custom mark, to an unknown
            // note, or to a footnote first met with a custom mark (number 0)
            // shows nothing.
            const auto numbers = laid.ctx.footnote_numbers.get();
            std::string plain;
            for (std::size_t i = 0; i < p->inlines.size(); ++i) {
                const tm::Inline& item = p->inlines[i];
                tm::Paragraph one;
                // A paragraph with this one inline gives the inline's own share of the plain text,
                // which can then be dropped on its own.
                one.inlines = {item};
                std::string piece = one.text();
                if (const auto* ref = item.as<tm::Inline::NoteRef>(); ref && ref->custom_mark) piece.clear();
                // Endnote "2" is the unknown one. The id can be dereferenced because references
                // placed in body paragraphs have one.
                if (const auto* ref = item.as<tm::Inline::NoteRef>(); ref && ref->endnote && *ref->id == "2")
                    piece.clear();
                // The numbers were read after para_boxes, which has met this paragraph's footnotes
                // by then; at() throws if one was not registered. For a field, a reference to
                // endnote "2" and the text "beta ", plain becomes "#beta ".
                if (const auto* ref = item.as<tm::Inline::NoteRef>(); ref && !ref->endnote && numbers.at(*ref->id) == 0)
                    piece.clear();
                plain += piece;
            }
            EXPECT_EQ(rebuilt, plain);
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
