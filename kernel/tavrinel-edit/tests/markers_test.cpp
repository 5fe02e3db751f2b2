// Marker repair: which markers a scan removes, which comments go with their
// last reference, and the helpers for dirty fields and split links.
#include <gtest/gtest.h>

#include "marker_docs.h"
#include "tavrinel-edit/core/markers.h"

namespace tavrinel_edit::markers {
namespace TAVRINEL_FILE_LOCAL {

using testing::blocks;
using testing::comment;
using testing::para;
using testing::token;

// The empty list of steps in the container path means a paragraph standing directly in the
// section, not in a table cell.
path::ParaPath body_para(std::uint64_t index, std::uint64_t section = 0) {
    return path::ContainerPath{path::Body{section}, {}}.para(index);
}
path::Pos at(std::uint64_t index, std::uint64_t offset, std::uint64_t section = 0) {
    return body_para(index, section).at(offset);
}
// The form every expected marker removal takes: one unit replaced by nothing. It works for each
// kind of marker because each takes up one unit of the paragraph.
op::Op removal(const path::Pos& p) {
    return op::Op::ReplaceInlines{p.para, p.offset, 1, {}};
}
op::Op drop_comment(std::string id) {
    return op::Op::SetComment{std::move(id), std::nullopt};
}

tm::Document body_doc(std::initializer_list<std::string_view> paras) {
    tm::Document doc;
    doc.sections.emplace_back();
    doc.sections[0].blocks = blocks(paras);
    return doc;
}

// Lists the inline tags as numbers, for failure messages only.
std::string kinds(const Inlines& list) {
    std::string out;
    for (const auto& item : list) out += std::to_string(item.tag()) + " ";
    return out;
}

// The selection goes by where a marker starts within start and len, and comment references are
// left out of it. Text units count toward the offsets but are not returned.
TEST(MarkersIn, KeepsMarkerInlinesStartingInTheRange) {
    // Units: a b c | F | d e | S | R:x | f | E   (0..2, 3, 4..5, 6, 7, 8, 9)
    auto p = para("abc F de S R:x f E");
    struct Case {
        const char* name;
        std::uint64_t start, len;
        std::vector<std::string_view> want;
    };
    // In the last case start + len would wrap: 6 + UINT64_MAX is 5, a range ending before it
    // begins. The result must still hold S at 6 and E at 9, with the reference at 7 left out.
    const Case cases[] = {
        {"whole paragraph, comment reference left out", 0, 10, {"F", "S", "E"}},
        {"range starting on a marker", 3, 1, {"F"}},
        {"range ending before a marker", 0, 3, {}},
        {"text only inside", 4, 2, {}},
        {"reference only", 7, 1, {}},
        {"past the end", 10, 5, {}},
        {"empty range on a marker", 3, 0, {}},
        {"huge length does not wrap", 6, UINT64_MAX, {"S", "E"}},
    };
    for (const auto& c : cases) {
        Inlines want;
        for (auto t : c.want) want.push_back(token(t));
        EXPECT_EQ(markers_in(p.inlines, c.start, c.len), want) << c.name;
    }
    // Twelve tokens of one unit each, covering each marker kind used here; all but the final
    // reference come back, hence 11.
    auto all = para("F S E L /L B1 /B1 C:a /C:a I:1 /I:1 R:a");
    EXPECT_EQ(markers_in(all.inlines, 0, 12).size(), 11u) << kinds(all.inlines);
}

// One document and the exact edits expected for it. Each entry of `paras` becomes a paragraph of
// section 0, and `removed` names the comments whose reference a deletion took. The order of `want`
// matters, since the lists are compared as they are.
struct FixCase {
    const char* name;
    std::vector<std::string_view> paras;
    CommentIds removed;
    std::vector<op::Op> want;
};

void run_fix_cases(std::span<const FixCase> cases) {
    for (const auto& c : cases) {
        tm::Document doc;
        doc.sections.emplace_back();
        for (auto p : c.paras) doc.sections[0].blocks.emplace_back(para(p));
        // Both comments exist in every case, whether or not the paragraphs mention them. A comment
        // without a reference is thus not dropped for that alone; it has to be named in `removed`
        // as well.
        doc.comments["a"] = comment();
        doc.comments["b"] = comment();
        std::vector<path::Root> roots{path::Body{0}};
        EXPECT_EQ(orphan_fixes(doc, roots, c.removed), c.want) << c.name;
    }
}

TEST(OrphanFixes, FieldsLinksAndRevisions) {
    // The removals are listed from the end of the document to its start, so applying one does not
    // shift the offsets of the next: in "F ab S cd" the separator at 3 goes before the begin at 0.
    // Fields may run over paragraphs, while links and revisions must close in the paragraph they
    // open in. With two link starts and one end, the end pairs with the nearer start and the one
    // at 0 goes. An end that does not match leaves the open start waiting, so in "I:1 x /I:2 /I:1"
    // only unit 2 is removed.
    const FixCase cases[] = {
        {"balanced body", {"F x S y E L z /L I:1 w /I:1 B1 q /B1 C:a t /C:a R:a"}, {"a"}, {}},
        {"second separator", {"F S S E"}, {}, {removal(at(0, 2))}},
        {"separator outside a field", {"S x"}, {}, {removal(at(0, 0))}},
        {"end without begin", {"x E"}, {}, {removal(at(0, 1))}},
        {"begin and separator never closed", {"F ab S cd"}, {}, {removal(at(0, 3)), removal(at(0, 0))}},
        {"field over two paragraphs", {"F ab S", "cd E"}, {}, {}},
        {"nested fields", {"F F S E S E"}, {}, {}},
        {"link end in the next paragraph", {"L ab", "cd /L"}, {}, {removal(at(1, 2)), removal(at(0, 0))}},
        {"two starts, one end", {"L L x /L"}, {}, {removal(at(0, 0))}},
        {"end without start", {"x /L"}, {}, {removal(at(0, 1))}},
        {"revision kinds differ",
         {"I:1 x /D:1"},
         {},
         // The end is removed as unmatched, then the start left open at the end.
         {removal(at(0, 2)), removal(at(0, 0))}},
        {"revision ids differ", {"I:1 x /I:2 /I:1"}, {}, {removal(at(0, 2))}},
        {"nested revisions", {"I:1 D:2 x /D:2 /I:1"}, {}, {}},
        {"revision over two paragraphs", {"I:1 ab", "/I:1"}, {}, {removal(at(1, 0)), removal(at(0, 0))}},
    };
    run_fix_cases(cases);
}

TEST(OrphanFixes, BookmarksAndCommentAnchors) {
    // Bookmarks are judged by id over the whole scan: one start and one end anywhere are enough,
    // in any order and with extra starts. In "B1 B2 /B2", "/B3" the ids 1 and 3 have one side
    // each, so (1, 0) and (0, 0) go. A one-sided comment anchor is removed only while the comment
    // is referenced. A comment that loses its last reference gives up both anchors, at 2 and 0,
    // before the comment itself is dropped.
    const FixCase cases[] = {
        {"bookmark over paragraphs", {"B1 ab", "cd /B1"}, {}, {}},
        {"end left behind by a range deletion", {"ab /B1"}, {}, {removal(at(0, 2))}},
        {"start without end", {"B1 ab", "cd"}, {}, {removal(at(0, 0))}},
        {"two starts, one end", {"B1 B1 x /B1"}, {}, {}},
        {"end before start", {"/B1 x B1"}, {}, {}},
        {"each id alone", {"B1 B2 /B2", "/B3"}, {}, {removal(at(1, 0)), removal(at(0, 0))}},
        {"comment start without end", {"C:a x R:a"}, {}, {removal(at(0, 0))}},
        {"comment end without start", {"x /C:a R:a"}, {}, {removal(at(0, 1))}},
        {"one-sided anchors without reference stay", {"C:a x"}, {}, {}},
        {"removed reference of a comment still referenced", {"C:a x /C:a R:a"}, {"a"}, {}},
        {"comment losing its only reference",
         {"C:a x /C:a", "C:b y /C:b R:b"},
         {"a"},
         {removal(at(0, 2)), removal(at(0, 0)), drop_comment("a")}},
        {"removed id the document does not hold", {"x"}, {"zz"}, {}},
    };
    run_fix_cases(cases);
}

// Only comment 1 is named as having lost its reference, yet 2 and 3 go as well, because 2 answers
// 1 and 3 answers 2. Their own references, still in the text at 6 and 10, are removed along with
// their anchors; text units 2, 3 and 8 stay. Comment 4 has no parent in the doomed tree and keeps
// everything.
TEST(OrphanFixes, DoomedCommentTakesItsReplyTree) {
    tm::Document doc = body_doc({"C:1 C:2 ab /C:2 /C:1 R:2 C:3 c /C:3 R:3", "C:4 d /C:4 R:4"});
    doc.comments["1"] = comment();
    doc.comments["2"] = comment("1");
    doc.comments["3"] = comment("2");  // a reply to the reply
    doc.comments["4"] = comment();     // unrelated
    std::vector<path::Root> roots{path::Body{0}};
    // The reference of comment 1 was taken out with the text.
    std::vector<op::Op> want{removal(at(0, 10)), removal(at(0, 9)), removal(at(0, 7)), removal(at(0, 6)),
                             removal(at(0, 5)),  removal(at(0, 4)), removal(at(0, 1)), removal(at(0, 0)),
                             drop_comment("1"),  drop_comment("2"), drop_comment("3")};
    EXPECT_EQ(orphan_fixes(doc, roots, {"1"}), want);
}

// Comments that lose their last reference go one edit each, or, when more
// than sixteen go and they are most of the comments, in one edit leaving
// the rest. Told from the counts of before the deletion, the edits are the
// same as from the references listed.
TEST(OrphanFixes, MostCommentsGoInOneEdit) {
    struct Case {
        const char* name;
        int comments;
        int taken;
        bool at_once;
    };
    // Both conditions are tried at their edge. Sixteen of twenty is most of them but not more than
    // sixteen; seventeen of thirty-four is exactly half and so not most; seventeen of thirty-three
    // is, as twice 17 is 34.
    const Case cases[] = {
        {"three of three", 3, 3, false},
        {"sixteen of twenty", 20, 16, false},
        {"seventeen of twenty", 20, 17, true},
        {"seventeen of thirty-four", 34, 17, false},
        {"seventeen of thirty-three", 33, 17, true},
    };
    for (const auto& c : cases) {
        tm::Document before;
        before.sections.emplace_back();
        for (int i = 0; i < c.comments; ++i) {
            auto id = "c" + std::to_string(i);
            before.sections[0].blocks.push_back(para("C:" + id + " x /C:" + id + " R:" + id));
            before.comments[id] = comment();
        }
        // The counts must be taken before the references go, since the second call gets no list of
        // ids and finds out from these counts which comments had a reference to lose.
        const auto counts = memo::CommentIndex::of(before);
        tm::Document after = before;
        CommentIds taken;
        for (int i = 0; i < c.taken; ++i) {
            auto id = "c" + std::to_string(i);
            // Paragraph i belongs to comment i alone, so rebuilding it without its last token
            // takes out that comment's only reference and leaves both anchors behind.
            after.sections[0].blocks[i] = para("C:" + id + " x /C:" + id);
            taken.insert(id);
        }
        std::vector<path::Root> roots{path::Body{0}};
        auto got = orphan_fixes(after, roots, taken);
        EXPECT_EQ(orphan_fixes(after, roots, TakenRefs{nullptr, &counts}), got) << c.name;
        std::vector<op::Op> want;
        // Runs from taken - 1 down to 0, the order in which removals are expected. In each
        // paragraph the start is at 0, the x at 1 and the end at 2, so 2 comes first.
        for (int i = c.taken; i-- > 0;) {
            want.push_back(removal(at(i, 2)));
            want.push_back(removal(at(i, 0)));
        }
        // The single edit carries the comments that remain, not those that go: for seventeen of
        // twenty it holds three. Either way the comment edits follow all the marker removals.
        if (c.at_once) {
            op::Comments kept = before.comments;
            for (const auto& id : taken) kept.erase(id);
            want.push_back(op::Op::SetComments{std::move(kept)});
        } else {
            for (const auto& id : taken) want.push_back(drop_comment(id));
        }
        EXPECT_EQ(got, want) << c.name;
    }
}

// orphan_fixes judges pairs only within the roots it is handed, so the choice of roots decides
// what counts as unpaired. scope gives all body sections for any one of them, and a header by
// itself.
TEST(OrphanFixes, ScanCoversTheRootsGiven) {
    tm::Document doc = body_doc({"B1 ab F S"});
    doc.sections.emplace_back();
    doc.sections[1].blocks = blocks({"cd E /B1"});
    doc.sections[0].headers.default_page = blocks({"B2 L x"});
    path::Root header = path::Header{0, path::HeaderFooterSlot::Default};
    path::ContainerPath hc{header, {}};

    auto body_roots = scope(doc, path::Body{1});
    ASSERT_EQ(body_roots, (std::vector<path::Root>{path::Body{0}, path::Body{1}}));
    EXPECT_EQ(orphan_fixes(doc, body_roots, {}), std::vector<op::Op>{}) << "bookmark and field run across sections";

    auto header_roots = scope(doc, header);
    ASSERT_EQ(header_roots, std::vector<path::Root>{header});
    EXPECT_EQ(orphan_fixes(doc, header_roots, {}),
              (std::vector<op::Op>{removal(hc.para(0).at(1)), removal(hc.para(0).at(0))}));

    // The same document that is in order as a whole looks broken from one section: the field end
    // at 2 and the bookmark end at 3 have their partners in section 0. This is why a caller has to
    // pass the roots from scope.
    std::vector<path::Root> one_section{path::Body{1}};
    EXPECT_EQ(orphan_fixes(doc, one_section, {}), (std::vector<op::Op>{removal(at(0, 3, 1)), removal(at(0, 2, 1))}));

    std::vector<path::Root> missing{path::Body{7}, path::Footnote{"none"}};
    EXPECT_EQ(orphan_fixes(doc, missing, {}), std::vector<op::Op>{}) << "unresolved roots are skipped";
}

// The bookmark opens before the table and closes in its second cell, so it is whole; the link in
// the first cell is left open at its paragraph's end and goes. The arguments of cell are the block
// index of the table, then row and column.
TEST(OrphanFixes, TableCellsAreScannedInReadingOrder) {
    tm::Document doc = body_doc({"B1 x"});
    tm::Table t;
    t.rows.resize(1);
    t.rows[0].cells.resize(2);
    t.rows[0].cells[0].blocks = blocks({"L y"});
    t.rows[0].cells[1].blocks = blocks({"/B1 z"});
    doc.sections[0].blocks.emplace_back(std::move(t));
    std::vector<path::Root> roots{path::Body{0}};
    auto cell = path::ContainerPath{path::Body{0}, {}}.cell(1, 0, 0);
    EXPECT_EQ(orphan_fixes(doc, roots, {}), std::vector<op::Op>{removal(cell.para(0).at(0))});
}

// An inverse edit inserts again what the original edit took out, so the references in its inserted
// content are the ones that were removed.
TEST(RemovedCommentRefs, ReadsInsertedContentOnly) {
    tm::Table t;
    t.rows.resize(1);
    t.rows[0].cells.resize(1);
    t.rows[0].cells[0].blocks = blocks({"R:cell"});
    tm::Section s;
    s.blocks = blocks({"R:section"});
    s.headers.default_page = blocks({"R:header"});
    std::vector<tm::Block> inserted = blocks({"x R:block"});
    inserted.emplace_back(std::move(t));
    auto body = path::ContainerPath{path::Body{0}, {}};
    // Inlines, blocks, table cells and section bodies are read. Left out are the reference in the
    // section's header, the one in the footnote, and C:anchor, which is an anchor start and no
    // reference. RemoveBlocks inserts nothing and so adds nothing.
    std::vector<op::Op> inverses{
        op::Op::ReplaceInlines{body.para(0), 0, 0, para("R:run C:anchor").inlines},
        op::Op::InsertBlocks{body, 1, inserted},
        op::Op::InsertSections{1, {s}},
        op::Op::SetFootnote{"1", blocks({"R:note"})},
        op::Op::RemoveBlocks{body, 0, 1},
    };
    EXPECT_EQ(removed_comment_refs(inverses), (CommentIds{"block", "cell", "run", "section"}));

    // The helper adds to the set it is given and keeps what was there, so it can gather from
    // several lists of blocks.
    CommentIds ids{"old"};
    removed_comment_refs::blocks(inserted, ids);
    EXPECT_EQ(ids, (CommentIds{"block", "cell", "old"}));
}

// The answer is the begin of the innermost field still open at the position, provided its
// separator lies before the position and it is not yet dirty. Positions that do not resolve give
// no answer.
TEST(DirtyTarget, FindsTheFieldWhoseResultHoldsThePosition) {
    // Paragraph 0: F(0) a(1) S(2) b(3) F(4) S(5) c(6) E(7) d(8) E(9) e(10)
    // Paragraph 1: Fd(0) S(1) g(2) E(3) F(4) x(5) S(6) y(7)
    tm::Document doc = body_doc({"F a S b F S c E d E e", "Fd S g E F x S y"});
    struct Case {
        const char* name;
        path::Pos pos;
        std::optional<path::Pos> want;
    };
    // An offset stands before the unit of that number. At 2 the separator of paragraph 0 is still
    // ahead, so the caret is in the instruction; at 3 it is behind, and the field at 0 is found.
    // At 9 the inner field has closed at 7, so the outer one is the answer again, and at 10 that
    // one has closed too.
    const Case cases[] = {
        {"in the instruction", at(0, 2), std::nullopt},
        {"at the start of the result", at(0, 3), at(0, 0)},
        {"in the inner result", at(0, 7), at(0, 4)},
        {"after a complete nested field", at(0, 9), at(0, 0)},
        {"after the outer end", at(0, 10), std::nullopt},
        {"field already dirty", at(1, 2), std::nullopt},
        {"result in a later paragraph", at(1, 7), at(1, 4)},
        {"instruction of the second field", at(1, 5), std::nullopt},
        {"paragraph that does not exist", at(5, 0), std::nullopt},
        {"section that does not exist", at(0, 0, 3), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(dirty_target(doc, c.pos), c.want) << c.name;

    tm::Document spans = body_doc({"F code S ab", "cd", "ef E"});
    EXPECT_EQ(dirty_target(spans, at(2, 1)), at(0, 0)) << "walks back over paragraphs";

    // Paragraph 0: F a S b; a table of two rows; paragraph 2: F S y.
    tm::Document cells = body_doc({"F a S b"});
    tm::Table t;
    t.rows.resize(2);
    t.rows[0].cells.resize(2);
    t.rows[0].cells[0].blocks = blocks({"F x S y E"});
    t.rows[0].cells[1].blocks = blocks({"c", "d"});
    t.rows[1].cells.resize(1);
    t.rows[1].cells[0].blocks = blocks({"Fd S e"});
    cells.sections[0].blocks.emplace_back(std::move(t));
    cells.sections[0].blocks.emplace_back(para("F S y"));
    // The table is block 1 of the body, after the paragraph whose field stays open.
    auto cell = [](std::uint64_t r, std::uint64_t c) { return path::ContainerPath{path::Body{0}, {}}.cell(1, r, c); };
    // The field opened in paragraph 0 is still open throughout the table. From the second cell the
    // walk passes over the complete field in the first and reaches it. In the later row the
    // innermost open field is already dirty, and the search stops there with no answer instead of
    // going on to the outer one.
    const Case in_tables[] = {
        {"over earlier cells and a complete field", cell(0, 1).para(1).at(1), at(0, 0)},
        {"inside a cell's own field", cell(0, 0).para(0).at(4), cell(0, 0).para(0).at(0)},
        {"dirty field in a later row", cell(1, 0).para(0).at(3), std::nullopt},
        {"after the table", at(2, 2), at(2, 0)},
        {"cell that does not exist", cell(1, 1).para(0).at(0), std::nullopt},
    };
    for (const auto& c : in_tables) EXPECT_EQ(dirty_target(cells, c.pos), c.want) << c.name;
}

// An offset counts the markers before it: at 3 the link end is still ahead and the link is open,
// at 4 it has been passed. An offset beyond the paragraph, such as 99, takes in all of it, so the
// second link, which never closes, is open there.
TEST(OpenLink, TheLinkOpenBeforeTheOffset) {
    // L(0) a(1) b(2) /L(3) c(4) L(5) d(6)
    auto p = para("L ab /L c L d");
    // Both links are made from the same token, so one expected start serves for either.
    auto start = *token("L").as<tm::Inline::LinkStart>();
    struct Case {
        std::uint64_t offset;
        bool open;
    };
    const Case cases[] = {{0, false}, {1, true}, {3, true}, {4, false}, {5, false}, {6, true}, {99, true}};
    for (const auto& c : cases) {
        auto got = open_link(p, c.offset);
        EXPECT_EQ(got.has_value(), c.open) << c.offset;
        if (got) {
            EXPECT_EQ(*got, start);
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::markers
