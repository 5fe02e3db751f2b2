// Range deletion through tables, nested cells and body sections, each case
// undone to the document it started from.
#include <gtest/gtest.h>

#include "marker_docs.h"
#include "tavrinel-base/try.h"
#include "tavrinel-edit/commands/range_delete.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using path::PrintTo;
using testing::blocks;
using testing::para;
using testing::render;
using testing::table;

// Checks that deleting a range leaves the expected text, markers and caret, and that undo and redo
// move exactly between the two states. sample() builds five sections with tables, one of them
// nested, and the cases name their ends by paths that start from body(). The tests put a selection
// in place and call delete_selection, or run delete_range inside a step. shape() turns the section
// bodies into one line of text to compare, while undo is checked against the whole document,
// headers, notes and comments included.
path::ContainerPath body(std::uint64_t s = 0) {
    return path::ContainerPath{path::Body{s}, {}};
}

// A story as text: paragraphs by their tokens, tables as [cells | ...] with
// rows split by "/", sections by "||".
std::string shape(const std::vector<tm::Block>& list) {
    std::string out;
    for (const auto& b : list) {
        // out is empty only before the first block, because even a paragraph without text adds its
        // two quotes.
        if (!out.empty()) out += " ; ";
        if (const auto* p = b.paragraph()) {
            out += "\"" + render(*p) + "\"";
            continue;
        }
        out += "[";
        const auto& rows = b.table()->rows;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r) out += " / ";
            // Cells go through the same function, so a table inside a cell shows as brackets
            // within brackets.
            for (std::size_t c = 0; c < rows[r].cells.size(); ++c)
                out += (c ? " | " : "") + shape(rows[r].cells[c].blocks);
        }
        out += "]";
    }
    return out;
}

// Headers, notes and comments do not show in this text. A first section without blocks would add
// neither text nor a separator.
std::string shape(const tm::Document& doc) {
    std::string out;
    for (const auto& s : doc.sections) out += (out.empty() ? "" : " || ") + shape(s.blocks);
    return out;
}

// Section 0: "head" [ "a1" | "b1" / "c1" | "d1" ] "mid" [ "x" | [ "n1" | "n2" ] "y" ] ;
// sections 1 to 4 hold "s1" .. "s4", section 2 also a table.
tm::Document sample() {
    tm::Document doc;
    doc.sections.resize(5);
    doc.sections[0].blocks = {para("head"), table({{blocks({"a1"}), blocks({"b1"})}, {blocks({"c1"}), blocks({"d1"})}}),
                              para("mid"),
                              table({{blocks({"x"}), {table({{blocks({"n1"}), blocks({"n2"})}}), para("y")}}})};
    // The temporary string lives until the end of the statement, so the pointer from c_str() is
    // valid while blocks() runs.
    for (int s = 1; s < 5; ++s) doc.sections[s].blocks = blocks({std::string("s" + std::to_string(s)).c_str()});
    // Section 2 becomes "s2" ; ["t"] ; "after", so a deletion that ends at its start has further
    // blocks to carry over to the joined section.
    doc.sections[2].blocks.push_back(table({{blocks({"t"})}}));
    doc.sections[2].blocks.push_back(para("after"));
    doc.sections[0].headers.default_page = blocks({"hdr"});
    doc.footnotes["1"] = blocks({"note"});
    return doc;
}

TEST(RangeDeletion, Table) {
    // The first table is block 1 of the body, so t1(1, 0) is the cell with "c1".
    const auto t1 = [](std::uint64_t r, std::uint64_t c) { return body().cell(1, r, c); };
    // The cell whose block 0 is the nested table and whose block 1 is "y"; inner(1) below is then
    // the cell with "n2".
    const auto outer = body().cell(3, 0, 1);
    const auto inner = [&](std::uint64_t c) { return outer.cell(0, 0, c); };
    struct Case {
        const char* name;
        path::Pos start, end;
        std::string want;
        path::Pos caret;
    };
    // Sections 1 to 4 as they look untouched. With t3, the last table, this lets most cases spell
    // out only what they change.
    const std::string rest = " || \"s1\" || \"s2\" ; [\"t\"] ; \"after\" || \"s3\" || \"s4\"";
    const std::string t3 = "[\"x\" | [\"n1\" | \"n2\"] ; \"y\"]";
    // Cells are taken row by row: from "a1" offset 1 to "c1" offset 1 leaves "a", empties "b1",
    // leaves "1" and spares "d1". From "head" offset 2 to "mid" offset 1 the table between goes,
    // and "he" joins "id". When the range starts at a table's very first position and ends after
    // it, the table goes and the rest of "mid" stays a paragraph of its own, with the caret at its
    // start. From section 2 into section 4, five sections become three.
    const Case cases[] = {
        {"within a paragraph", body().para(0).at(1), body().para(0).at(3),
         "\"hd\" ; [\"a1\" | \"b1\" / \"c1\" | \"d1\"] ; \"mid\" ; " + t3 + rest, body().para(0).at(1)},
        {"two cells keep the table", t1(0, 0).para(0).at(1), t1(1, 0).para(0).at(1),
         "\"head\" ; [\"a\" | \"\" / \"1\" | \"d1\"] ; \"mid\" ; " + t3 + rest, t1(0, 0).para(0).at(1)},
        {"paragraph to paragraph over a table", body().para(0).at(2), body().para(2).at(1), "\"heid\" ; " + t3 + rest,
         body().para(0).at(2)},
        {"from the table's very start", t1(0, 0).para(0).at(0), body().para(2).at(2), "\"head\" ; \"d\" ; " + t3 + rest,
         body().para(1).at(0)},
        {"into a table part-way", body().para(0).at(2), t1(1, 0).para(0).at(1),
         "\"he\" ; [\"\" | \"\" / \"1\" | \"d1\"] ; \"mid\" ; " + t3 + rest, body().para(0).at(2)},
        {"from a paragraph into a nested cell", body().para(2).at(1), inner(1).para(0).at(1),
         "\"head\" ; [\"a1\" | \"b1\" / \"c1\" | \"d1\"] ; \"m\" ; [\"\" | [\"\" | \"2\"] ; \"y\"]" + rest,
         body().para(2).at(1)},
        {"between nested cells", inner(0).para(0).at(1), inner(1).para(0).at(1),
         "\"head\" ; [\"a1\" | \"b1\" / \"c1\" | \"d1\"] ; \"mid\" ; [\"x\" | [\"n\" | \"2\"] ; \"y\"]" + rest,
         inner(0).para(0).at(1)},
        {"from the first table's start to the end of the last", t1(0, 0).para(0).at(0), outer.para(1).at(1),
         "\"head\" ; \"\"" + rest, body().para(1).at(0)},
        {"from section 2 into section 4", body(2).para(0).at(1), body(4).para(0).at(1),
         "\"head\" ; [\"a1\" | \"b1\" / \"c1\" | \"d1\"] ; \"mid\" ; " + t3 + " || \"s1\" || \"s4\"",
         body(2).para(0).at(1)},
        {"from section 1 to the very start of section 2", body(1).para(0).at(2), body(2).para(0).at(0),
         "\"head\" ; [\"a1\" | \"b1\" / \"c1\" | \"d1\"] ; \"mid\" ; " + t3 +
             " || \"s1s2\" ; [\"t\"] ; \"after\" || \"s3\" || \"s4\"",
         body(1).para(0).at(2)},
    };
    for (const auto& c : cases) {
        // A new editor for each case keeps the history and selection of one from reaching the
        // next.
        Editor ed(sample());
        const auto before = ed.doc;
        ed.selection = Selection{c.start, c.end};
        // Passes only on success with the value true; an error or a false ends the whole test
        // here, later cases included.
        ASSERT_EQ(ed.delete_selection(), true) << c.name;
        EXPECT_EQ(shape(ed.doc), c.want) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(c.caret)) << c.name;
        // A single undo must restore everything, so the deletion has to be one step however many
        // cells or sections it touched.
        ASSERT_TRUE(ed.undo()) << c.name;
        EXPECT_EQ(ed.doc, before) << c.name;
    }
}

TEST(RangeDeletion, EqualEndsEditNothingAndOtherStoriesFail) {
    Editor ed(sample());
    // Calls delete_range itself so that the operations in the transaction can be looked at: for
    // equal ends there must be none.
    auto r = ed.run(history::StepKind::DeleteSelection, false, [&](Tx& tx) -> Result<Selection> {
        TAVRINEL_LET(at, delete_range(tx, body().para(2).at(1), body().para(2).at(1)));
        EXPECT_TRUE(tx.ops.empty());
        return Selection::caret(at);
    });
    // False rather than an error: the step succeeded but had nothing to record.
    EXPECT_EQ(r, false);
    const auto before = ed.doc;
    // One end lies in the body and the other in footnote "1". Such a range must fail as a whole
    // and leave the document as it was.
    ed.selection = Selection{body().para(0).at(1), path::ContainerPath{path::Footnote{"1"}, {}}.para(0).at(1)};
    auto failed = ed.delete_selection();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), EditError{EditError::Kind::SpansParts});
    EXPECT_EQ(ed.doc, before);
}

TEST(RangeDeletion, MarkersStayAndTheJoinedParagraphKeepsTheFirstHead) {
    tm::Document doc;
    doc.sections.resize(1);
    tm::Paragraph first = para("ab B1 cd");
    // The two heads differ, so the checks below can tell which one the joined paragraph kept.
    first.style = "Quote";
    first.props.keep_next = true;
    tm::Paragraph second = para("ef /B1 gh");
    second.style = "Other";
    doc.sections[0].blocks = {first, second};
    Editor ed(std::move(doc));
    // A marker takes one offset, as a character does. In the second paragraph offset 4 comes after
    // e, f, /B1 and g, so "h" remains; in the first, offset 1 leaves "a". Both ends of the
    // bookmark lie inside the range and must still be there afterwards.
    ed.selection = Selection{body().para(0).at(1), body().para(1).at(4)};
    ASSERT_EQ(ed.delete_selection(), true);
    const auto& p = *ed.doc.sections[0].blocks[0].paragraph();
    EXPECT_EQ(render(p), "a B1 /B1 h");
    EXPECT_EQ(p.style, "Quote");
    EXPECT_EQ(p.props.keep_next, true);
}

// A deletion from the first paragraph of a long list to its last swaps the
// paragraph it leaves in for the whole list. The document it leaves, its
// undo and its redo are those of the same deletion over a short list: the
// blocks between hold the same markers and otherwise only plain text.
TEST(RangeDeletion, LongListsLeaveWhatShortOnesDo) {
    auto document = [](bool sections, int filler) {
        tm::Document doc;
        doc.sections.resize(sections ? 3 : 1);
        tm::Paragraph first = para("ab L cd /L B1 ef C:k gh");
        first.style = "Quote";
        // B1 and comment k open in the first paragraph and close in these two, and the field lies
        // wholly in the second, so the range covers each of them from start to end.
        std::vector<tm::Block> middle = {first, para("F code S res E /B1"), para("x /C:k R:k")};
        for (int i = 0; i < 20; ++i) {
            auto id = "c" + std::to_string(i);
            // Each of these twenty comments has its start, end and reference in one paragraph
            // inside the range, so its entry in doc.comments must go too.
            middle.push_back(para("C:" + id + " z /C:" + id + " R:" + id));
            doc.comments[id] = testing::comment();
        }
        for (int i = 0; i < filler; ++i) middle.push_back(para("filler"));
        // The deletion ends at offset 3, after p, q and the start of B2, so "rs" is the first text
        // kept. All of comment keep comes later, which makes it the one left of 22.
        middle.push_back(para("pq B2 rs /B2 tu C:keep v /C:keep R:keep"));
        doc.comments["k"] = testing::comment();
        doc.comments["keep"] = testing::comment();
        if (!sections) {
            doc.sections[0].blocks = std::move(middle);
            return doc;
        }
        // First paragraph and half the rest in section 0, filler in section 1,
        // the rest in section 2.
        const auto half = static_cast<std::ptrdiff_t>(middle.size() / 2);
        // With 3 fillers the list has 27 blocks, 13 here and 14 in section 2; with 600 it has 624,
        // split evenly.
        doc.sections[0].blocks.assign(middle.begin(), middle.begin() + half);
        for (int i = 0; i < filler; ++i) doc.sections[1].blocks.push_back(para("more"));
        doc.sections[2].blocks.assign(middle.begin() + half, middle.end());
        return doc;
    };
    for (bool sections : {false, true}) {
        std::vector<Editor> eds;
        for (int filler : {3, 600}) {
            eds.emplace_back(document(sections, filler));
            // Taken after the emplace, since growing the vector can move the editors and would
            // leave an earlier reference dangling.
            auto& ed = eds.back();
            const auto& last = ed.doc.sections.back().blocks;
            ed.selection =
                Selection{body().para(0).at(1), body(ed.doc.sections.size() - 1).para(last.size() - 1).at(3)};
            ASSERT_EQ(ed.delete_selection(), true) << sections << " " << filler;
        }
        const auto name = sections ? "across sections" : "one section";
        // The two documents started out different only in filler inside the range, so nothing of
        // that difference may remain.
        EXPECT_EQ(eds[0].doc, eds[1].doc) << name << ": " << shape(eds[0].doc) << " against " << shape(eds[1].doc);
        EXPECT_EQ(eds[0].selection, eds[1].selection) << name;
        EXPECT_EQ(shape(eds[1].doc), "\"a L /L B2 rs /B2 tu C:keep v /C:keep R:keep\"") << name;
        EXPECT_EQ(eds[1].doc.comments.size(), 1u) << name;
        // Here filler is an index into eds, 0 for the short document and 1 for the long one, and
        // the count 3 or 600 is chosen from it. document() uses no random draws, so calling it
        // again gives the starting document to compare with.
        for (int filler : {0, 1}) {
            auto& ed = eds[filler];
            ASSERT_TRUE(ed.undo()) << name;
            EXPECT_EQ(ed.doc, document(sections, filler ? 600 : 3)) << name;
            ASSERT_TRUE(ed.redo()) << name;
        }
        EXPECT_EQ(eds[0].doc, eds[1].doc) << name << " after redo";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
