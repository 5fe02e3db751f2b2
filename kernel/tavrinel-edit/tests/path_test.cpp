// Resolving paths against documents, and the order of positions.
#include <gtest/gtest.h>

#include "marker_docs.h"
#include "tavrinel-edit/core/error.h"
#include "tavrinel-edit/core/path.h"

namespace tavrinel_edit::path {
namespace TAVRINEL_FILE_LOCAL {

// Returns a block without any text, because resolving and walking depend only on the structure of
// the document.
tm::Block para() {
    return tm::Paragraph{};
}

using testing::table;

// Body: [para, table(1x2: [para,para] [para]), para]; a default header; footnote "1".
tm::Document sample() {
    tm::Document doc;
    tm::Section s;
    s.blocks = {para(), table({{{para(), para()}, {para()}}}), para()};
    // Only the default slot is filled, which leaves the First slot of the same section as the
    // example of an empty one.
    s.headers.default_page = std::vector<tm::Block>{para()};
    doc.sections.push_back(std::move(s));
    doc.footnotes["1"] = {para()};
    return doc;
}

// Building a path never looks at a document, so body(1) and body(7) are valid values that fail
// only when resolved.
ContainerPath body(std::uint64_t s = 0) {
    return ContainerPath{Body{s}, {}};
}

// A path is resolved from the outside in: root, then each cell step, then the block index, then
// the check that the block is a paragraph. The error kind tells how far it got.
TEST(Resolve, ErrorsNameTheFirstFailingLevel) {
    auto doc = sample();
    using K = PathError::Kind;
    struct Case {
        const char* name;
        ParaPath path;
        std::optional<K> error;
    };
    // The body has blocks 0 to 2. Index 3 used as a cell step gives NoCell, because the failure
    // happens while stepping; NoBlock is kept for the final index, such as 2 in a cell holding two
    // paragraphs.
    const Case cases[] = {
        {"body paragraph", body().para(0), std::nullopt},
        {"section past the end", body(1).para(0), K::NoRoot},
        {"empty header slot", ContainerPath{Header{0, HeaderFooterSlot::First}, {}}.para(0), K::NoRoot},
        {"filled header slot", ContainerPath{Header{0, HeaderFooterSlot::Default}, {}}.para(0), std::nullopt},
        {"footer of a section without one", ContainerPath{Footer{0, HeaderFooterSlot::Default}, {}}.para(0), K::NoRoot},
        {"missing footnote", ContainerPath{Footnote{"2"}, {}}.para(0), K::NoRoot},
        {"footnote", ContainerPath{Footnote{"1"}, {}}.para(0), std::nullopt},
        {"missing endnote", ContainerPath{Endnote{"1"}, {}}.para(0), K::NoRoot},
        {"cell step on a paragraph", body().cell(0, 0, 0).para(0), K::NoCell},
        {"cell step past the rows", body().cell(1, 1, 0).para(0), K::NoCell},
        {"cell step past the cells", body().cell(1, 0, 2).para(0), K::NoCell},
        {"cell step past the blocks", body().cell(3, 0, 0).para(0), K::NoCell},
        {"paragraph in a cell", body().cell(1, 0, 0).para(1), std::nullopt},
        {"index at the block count", body().cell(1, 0, 0).para(2), K::NoBlock},
        {"a table is not a paragraph", body().para(1), K::NotParagraph},
    };
    for (const auto& c : cases) {
        auto got = paragraph(doc, c.path);
        if (c.error) {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error().kind, *c.error) << c.name;
        } else {
            EXPECT_TRUE(got) << c.name;
        }
    }
}

TEST(Resolve, MutableResolutionPointsIntoTheDocument) {
    auto doc = sample();
    auto list = blocks_mut(doc, body().cell(1, 0, 1));
    ASSERT_TRUE(list);
    // The addresses must match. A copy of the list would have equal contents, but edits made
    // through it would not reach the document.
    EXPECT_EQ(*list, &doc.sections[0].blocks[1].table()->rows[0].cells[1].blocks);
}

TEST(PathError, TextsAndDebugForms) {
    EXPECT_EQ(PathError{PathError::Kind::Offset}.display(), "смещение за концом абзаца / offset out of range");
    EXPECT_EQ(PathError{PathError::Kind::NoCell}.debug(), "NoCell");
}

TEST(EditError, TextsAndDebugForms) {
    EditError refused{EditError::Kind::EmptySelection};
    EXPECT_EQ(refused.display(), "операция неприменима: пустое выделение / empty selection");
    EXPECT_EQ(refused.debug(), "Invalid(\"пустое выделение / empty selection\")");
    // A wrapped path error shows its own text, without the prefix that refused operations get, and
    // it can be compared directly with a PathError. Two wrapped errors with different inner kinds
    // stay unequal.
    EditError lookup{PathError{PathError::Kind::NoCell}};
    EXPECT_EQ(lookup.kind, EditError::Kind::Path);
    EXPECT_EQ(lookup.display(), "нет такой строки или ячейки / no such cell");
    EXPECT_EQ(lookup, PathError{PathError::Kind::NoCell});
    EXPECT_NE(lookup, PathError{PathError::Kind::NoBlock});
    EXPECT_NE(refused, EditError{EditError::Kind::NoTable});
}

Pos at(Root root, std::vector<CellStep> cells, std::uint64_t index, std::uint64_t offset) {
    return ContainerPath{std::move(root), std::move(cells)}.para(index).at(offset);
}

// The kind of story decides first, in the order body, header, footer, footnote, endnote, before
// any section number: body section 5 precedes header section 0. Ids compare as text, not as
// numbers, so "10" comes before "9". As unsigned bytes 0xC3 is 195 and sorts after 'z' at 122; as
// a signed char it would be negative and sort before.
TEST(Order, PositionsOrderByStoryThenIndices) {
    struct Case {
        const char* name;
        Pos less;
        Pos more;
    };
    const Case cases[] = {
        {"body of section 5 before header of section 0", at(Body{5}, {}, 9, 9),
         at(Header{0, HeaderFooterSlot::Default}, {}, 0, 0)},
        {"header slot First before Even", at(Header{1, HeaderFooterSlot::First}, {}, 3, 0),
         at(Header{1, HeaderFooterSlot::Even}, {}, 0, 0)},
        {"header before footer", at(Header{3, HeaderFooterSlot::Even}, {}, 0, 0),
         at(Footer{0, HeaderFooterSlot::Default}, {}, 0, 0)},
        {"footer before footnote", at(Footer{9, HeaderFooterSlot::Even}, {}, 0, 0), at(Footnote{""}, {}, 0, 0)},
        {"footnote before endnote", at(Footnote{"z"}, {}, 0, 0), at(Endnote{"0"}, {}, 0, 0)},
        {"footnote '1' before '10'", at(Footnote{"1"}, {}, 5, 0), at(Footnote{"10"}, {}, 0, 0)},
        {"footnote '10' before '9'", at(Footnote{"10"}, {}, 5, 0), at(Footnote{"9"}, {}, 0, 0)},
        {"ids compare as unsigned bytes", at(Footnote{"z"}, {}, 0, 0), at(Footnote{"\xC3\xA9"}, {}, 0, 0)},
        {"same paragraph by offset", at(Body{0}, {}, 2, 3), at(Body{0}, {}, 2, 4)},
        {"paragraph 2 before a cell of table 3", at(Body{0}, {}, 2, 99), at(Body{0}, {{3, 0, 0}}, 0, 0)},
        {"a cell of table 3 before paragraph 4", at(Body{0}, {{3, 9, 9}}, 9, 9), at(Body{0}, {}, 4, 0)},
        {"cells by row then cell", at(Body{0}, {{3, 0, 5}}, 9, 9), at(Body{0}, {{3, 1, 0}}, 0, 0)},
    };
    for (const auto& c : cases) {
        // Both directions and self-comparison are checked, since a comparison that is right one
        // way only would still break sorting.
        EXPECT_EQ(c.less.cmp(c.more), std::strong_ordering::less) << c.name;
        EXPECT_EQ(c.more.cmp(c.less), std::strong_ordering::greater) << c.name;
        EXPECT_TRUE(c.less < c.more) << c.name;
        EXPECT_EQ(c.less.cmp(c.less), std::strong_ordering::equal) << c.name;
    }
}

// Each cell step adds three numbers, then come index and offset: 2 * 3 + 2 = 8. Read from the
// left, {2, 99} precedes {3, 0, 0, 0, 0} because 2 < 3, which places a table's cells between the
// paragraphs around it.
TEST(Order, KeyListsStepsThenIndexThenOffset) {
    auto p = at(Body{0}, {{1, 2, 3}, {4, 5, 6}}, 7, 8);
    EXPECT_EQ(p.key().second, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Walk, ParagraphsOfVisitsCellsInOrder) {
    auto doc = sample();
    doc.sections[0].blocks.push_back(table({{}}));  // a row without cells adds nothing
    auto got = paragraphs_of(doc, Body{0});
    // The table is replaced by its contents at its own position: both paragraphs of the first
    // cell, then the one in the second, before body block 2.
    std::vector<ParaPath> want = {body().para(0), body().cell(1, 0, 0).para(0), body().cell(1, 0, 0).para(1),
                                  body().cell(1, 0, 1).para(0), body().para(2)};
    EXPECT_EQ(got, want);
    // A missing root gives an empty list here, not an error.
    EXPECT_TRUE(paragraphs_of(doc, Footnote{"7"}).empty());
}

// A paragraph block answers with its own path, and a table with the first paragraph inside it. An
// index equal to the block count and a missing section both give std::nullopt.
TEST(Walk, FirstParagraphIn) {
    auto doc = sample();
    EXPECT_EQ(first_paragraph_in(doc, body(), 1), body().cell(1, 0, 0).para(0));
    EXPECT_EQ(first_paragraph_in(doc, body(), 2), body().para(2));
    EXPECT_EQ(first_paragraph_in(doc, body(), 3), std::nullopt);
    EXPECT_EQ(first_paragraph_in(doc, body(7), 0), std::nullopt);

    tm::Document nested;
    nested.sections.emplace_back();
    // A table inside a cell of another table: the search must go down repeatedly, adding one cell
    // step per level.
    nested.sections[0].blocks = {table({{{table({{{para()}}})}}})};
    EXPECT_EQ(first_paragraph_in(nested, body(), 0), body().cell(0, 0, 0).cell(0, 0, 0).para(0));
}

// The parent is a pair of the enclosing container and the step that led inwards, so applying that
// step again gives the inner path back. A path without cell steps has no parent.
TEST(Paths, ParentUndoesCell) {
    EXPECT_EQ(body().parent(), std::nullopt);
    auto inner = body().cell(1, 2, 3);
    auto up = inner.parent();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->first, body());
    EXPECT_EQ(up->second, (CellStep{1, 2, 3}));
    // The root's type takes part in equality, so the same id in footnotes and endnotes names two
    // places. The extra parentheses keep the preprocessor from splitting the macro argument at the
    // commas within braces.
    EXPECT_FALSE((ContainerPath{Footnote{"a"}, {}} == ContainerPath{Endnote{"a"}, {}}));
}

// Only neighbours are compared, so indices 0, 0, 1, 0 become 0, 1, 0. The last entry stays
// although its value occurred earlier; callers needing unique paths must bring equal ones together
// first.
TEST(Paths, DedupRemovesOnlyConsecutiveRepeats) {
    std::vector<ParaPath> v = {body().para(0), body().para(0), body().para(1), body().para(0)};
    dedup_consecutive(v);
    EXPECT_EQ(v, (std::vector<ParaPath>{body().para(0), body().para(1), body().para(0)}));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::path
