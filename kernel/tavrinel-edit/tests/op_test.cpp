// Primitive edits on small hand-made documents: the inverse each returns,
// the boundaries of every check, and the stored property parts.
#include <gtest/gtest.h>

#include "tavrinel-edit/core/op.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-text-model/properties/docx_property_roles.h"

namespace tavrinel_edit::op {
namespace TAVRINEL_FILE_LOCAL {

using path::ContainerPath;
using path::PathError;
using Kind = PathError::Kind;
using I = tm::Inline;

// The second member stays value-initialized, so two runs built here can differ only in their
// string and whole inline lists can be compared directly in the tests.
I text(std::string s) {
    return I::Text{std::move(s), {}};
}

// An empty string gives a paragraph with no inlines at all, not one holding an empty run. The
// style is optional because its absence is a state of its own: joins and splits below check for
// std::nullopt.
tm::Paragraph para(std::string s, std::optional<std::string> style = {}) {
    tm::Paragraph p;
    p.style = std::move(style);
    if (!s.empty()) p.inlines.push_back(text(std::move(s)));
    return p;
}

tm::Table table(std::size_t rows) {
    tm::Table t;
    for (std::size_t r = 0; r < rows; ++r) {
        tm::TableRow row;
        tm::TableCell cell;
        cell.blocks = {para("cell")};
        row.cells.push_back(std::move(cell));
        t.rows.push_back(std::move(row));
    }
    return t;
}

// Only names a place; nothing checks that section s exists. The sample has sections 0 and 1, and
// the edits below that use this path stay in section 0.
ContainerPath body(std::uint64_t s = 0) {
    return ContainerPath{path::Body{s}, {}};
}

// Body: ["hello ", "world"(Heading1), table 2x1, "tail"]; two sections.
tm::Document sample() {
    tm::Document doc;
    tm::Section s;
    s.blocks = {para("hello "), para("world", "Heading1"), table(2), para("tail")};
    doc.sections.push_back(s);
    // The empty second section lets one section be removed while one remains, and its removal must
    // hand back a plain tm::Section{}.
    doc.sections.push_back(tm::Section{});
    // Number 1 refers to definition 1, so removing the definition is refused as in use, while
    // removing the number itself is allowed.
    doc.numbering.abstracts[1] = {};
    doc.numbering.nums[1] = tm::numbering::Num{1, {}, {}, {}};
    return doc;
}

// Looks only in section 0, and the index must name a paragraph: the pointer is dereferenced at
// once, so index 2 of the sample, the table, is not a valid argument.
const tm::Paragraph& para_of(const tm::Document& doc, std::uint64_t i) {
    return *doc.sections[0].blocks[i].paragraph();
}

// Applies the edit, then its inverse, and checks the document came back.
Op apply_and_check_inverse(tm::Document& doc, const Op& op) {
    const auto before = doc;
    auto inv = op.apply(doc);
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot be used in
    // a function that returns an Op. The early return of an empty Op takes their place.
    EXPECT_TRUE(inv) << (inv ? "" : inv.error().debug());
    if (!inv) return {};
    // The edited state is kept aside because the inverse is applied to the same document. Putting
    // it back afterwards lets the caller examine the result of the edit, not the restored
    // original.
    auto after = doc;
    auto redo = inv->apply(doc);
    EXPECT_TRUE(redo);
    EXPECT_EQ(doc, before);
    doc = std::move(after);
    // The inverse was applied as an lvalue above, which leaves it whole, so callers can still
    // compare its contents.
    return *inv;
}

// The range check must not add start and len carelessly. UINT64_MAX + 2 wraps to 1 and 1 +
// UINT64_MAX wraps to 0, and both sums would pass a test against 6. A zero-length range at 6 is a
// legal insertion at the end, while 2 + 5 = 7 is one unit too far.
TEST(Op, ReplaceInlinesRangeBoundary) {
    struct Case {
        std::uint64_t start, len;
        std::optional<Kind> error;
    };
    // "hello " is 6 units long.
    const Case cases[] = {{0, 6, {}},
                          {6, 0, {}},
                          {2, 4, {}},
                          {2, 5, Kind::Offset},
                          {7, 0, Kind::Offset},
                          {UINT64_MAX, 2, Kind::Offset},
                          {1, UINT64_MAX, Kind::Offset}};
    for (const auto& c : cases) {
        auto doc = sample();
        Op op = Op::ReplaceInlines{body().para(0), c.start, c.len, {text("XY"), I::Tab{}}};
        if (c.error) {
            // A refused edit must be all or nothing, so the whole document is compared, not just
            // the paragraph aimed at.
            const auto before = doc;
            auto got = op.apply(doc);
            ASSERT_FALSE(got) << c.start << "+" << c.len;
            EXPECT_EQ(got.error(), PathError{*c.error});
            EXPECT_EQ(doc, before);
            continue;
        }
        auto inv = apply_and_check_inverse(doc, op);
        // The inverse covers what was inserted, not what was removed: it starts at the same
        // offset, its length is that of the new content, and its inlines measure exactly the c.len
        // units taken out.
        auto& r = std::get<Op::ReplaceInlines>(inv.value);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.len, 3u);  // "XY" and the tab
        EXPECT_EQ(units::inlines_len(r.inlines), c.len);
    }
}

// Units 1 to 3 of "hello ", that is "ell", give way to "EL". The empty run vanishes and the
// neighbours merge, leaving the single run "hELo ". The inverse therefore has length 2 and carries
// "ell".
TEST(Op, ReplaceInlinesNormalizesAndInverseCarriesRemovedUnits) {
    auto doc = sample();
    auto inv = apply_and_check_inverse(doc, Op::ReplaceInlines{body().para(0), 1, 3, {text("EL"), text("")}});
    EXPECT_EQ(para_of(doc, 0).inlines, (std::vector<I>{text("hELo ")}));
    EXPECT_EQ(inv, Op(Op::ReplaceInlines{body().para(0), 1, 2, {text("ell")}}));
}

TEST(Op, SplitAndJoin) {
    struct Case {
        std::uint64_t offset;
        bool with_head;
        std::string kept, moved;
    };
    // Offsets 5 and 0 are the two ends of "world", where one side comes out empty but still exists
    // as a paragraph. Offset 2 cuts it into "wo" and "rld" and also supplies a head for the new
    // paragraph.
    const Case cases[] = {{5, false, "world", ""}, {0, false, "", "world"}, {2, true, "wo", "rld"}};
    for (const auto& c : cases) {
        auto doc = sample();
        std::optional<ParaHead> head;
        if (c.with_head) head = ParaHead{"Quote", {}, {}};
        auto inv = apply_and_check_inverse(doc, Op::SplitPara{body().para(1), c.offset, head});
        // The inverse is a bare join whatever head was given, since a join keeps the first
        // paragraph's head and drops the second's.
        EXPECT_EQ(inv, Op(Op::JoinPara{body().para(1)}));
        EXPECT_EQ(para_of(doc, 1).text(), c.kept);
        EXPECT_EQ(para_of(doc, 1).style, "Heading1");  // the split paragraph keeps its head
        EXPECT_EQ(para_of(doc, 2).text(), c.moved);
        // Without an explicit head the new paragraph takes over the style of the one that was
        // split.
        EXPECT_EQ(para_of(doc, 2).style, c.with_head ? "Quote" : "Heading1");
    }
}

// The join discards the "Heading1" head of the second paragraph, so the inverse must carry it. The
// split offset 6 is the length of "hello " before the join; any other value would cut the text in
// the wrong place.
TEST(Op, JoinKeepsFirstHeadAndInverseRestoresSecond) {
    auto doc = sample();
    auto inv = apply_and_check_inverse(doc, Op::JoinPara{body().para(0)});
    EXPECT_EQ(para_of(doc, 0).text(), "hello world");
    EXPECT_EQ(para_of(doc, 0).style, std::nullopt);
    EXPECT_EQ(inv, Op(Op::SplitPara{body().para(0), 6, ParaHead{"Heading1", {}, {}}}));
}

TEST(Op, RefusalsLeaveDocumentUnchanged) {
    // Joining needs two things: the path must name a paragraph, and the next block must be one
    // too. This error is for the second condition; a failure of the first is reported as
    // NotParagraph.
    const auto no_follow = EditError{EditError::Kind::NoNextParagraph};
    struct Case {
        const char* what;
        Op op;
        EditError error;
    };
    // The sample has blocks 0 to 3 with a two-row table at 2, and two sections. Removing 2 blocks
    // from 3 would need index 4, and 1 + UINT64_MAX wraps to 0, so a plain sum would let it
    // through. The same missing index 4 gives NotParagraph for a join but NoBlock for a split.
    // RemoveSections{0, 2} is within range, yet refused because a document must keep a section.
    const Case cases[] = {
        {"join before a table", Op::JoinPara{body().para(1)}, no_follow},
        {"join the last block", Op::JoinPara{body().para(3)}, no_follow},
        {"join a table", Op::JoinPara{body().para(2)}, PathError{Kind::NotParagraph}},
        {"join past the end", Op::JoinPara{body().para(4)}, PathError{Kind::NotParagraph}},
        {"split past the end", Op::SplitPara{body().para(4), 0, {}}, PathError{Kind::NoBlock}},
        {"split a table", Op::SplitPara{body().para(2), 0, {}}, PathError{Kind::NotParagraph}},
        {"split past the text", Op::SplitPara{body().para(0), 7, {}}, PathError{Kind::Offset}},
        {"head past the end", Op::SetParaHead{body().para(4), {}}, PathError{Kind::NoBlock}},
        {"insert one past the end", Op::InsertBlocks{body(), 5, {para("x")}}, PathError{Kind::NoBlock}},
        {"remove past the end", Op::RemoveBlocks{body(), 3, 2}, PathError{Kind::NoBlock}},
        {"remove wrapping", Op::RemoveBlocks{body(), 1, UINT64_MAX}, PathError{Kind::NoBlock}},
        {"insert sections one past", Op::InsertSections{3, {tm::Section{}}}, PathError{Kind::NoRoot}},
        {"remove every section", Op::RemoveSections{0, 2}, PathError{Kind::NoRoot}},
        {"remove sections wrapping", Op::RemoveSections{1, UINT64_MAX}, PathError{Kind::NoRoot}},
        {"row pagination on a paragraph", Op::SetRowPagination{body(), 0, 0, true, true},
         EditError{EditError::Kind::NoTable}},
        {"row pagination past the rows", Op::SetRowPagination{body(), 2, 2, true, true},
         EditError{EditError::Kind::NoRow}},
        {"row pagination in a missing cell", Op::SetRowPagination{body().cell(2, 5, 0), 0, 0, {}, {}},
         PathError{Kind::NoCell}},
        {"rows into a paragraph", Op::InsertRows{body(), 0, 0, {tm::TableRow{}}}, EditError{EditError::Kind::NoTable}},
        {"rows past the last", Op::InsertRows{body(), 2, 3, {tm::TableRow{}}}, EditError{EditError::Kind::NoRow}},
        {"rows removed past the last", Op::RemoveRows{body(), 2, 1, 2}, EditError{EditError::Kind::NoRow}},
        {"rows removed wrapping", Op::RemoveRows{body(), 2, 1, UINT64_MAX}, EditError{EditError::Kind::NoRow}},
        {"rows of a missing block", Op::RemoveRows{body(), 9, 0, 0}, EditError{EditError::Kind::NoTable}},
        {"header of a missing section", Op::SetHeaderFooter{2, false, path::HeaderFooterSlot::Default, {}},
         EditError{EditError::Kind::NoSection}},
        {"props of a missing section", Op::SetSectionProps{2, {}, false}, EditError{EditError::Kind::NoSection}},
        {"number 0", Op::SetNum{0, std::nullopt}, EditError{EditError::Kind::BadNumbering}},
        {"number without definition", Op::SetNum{2, tm::numbering::Num{7, {}, {}, {}}},
         EditError{EditError::Kind::BadNumbering}},
        {"definition in use", Op::SetAbstractNum{1, std::nullopt}, EditError{EditError::Kind::NumberingInUse}},
        {"edit in a missing footnote",
         Op::ReplaceInlines{ContainerPath{path::Footnote{"9"}, {}}.para(0), 0, 0, {text("x")}},
         PathError{Kind::NoRoot}},
    };
    for (const auto& c : cases) {
        auto doc = sample();
        const auto before = doc;
        auto got = c.op.apply(doc);
        ASSERT_FALSE(got) << c.what;
        // The kind of error is part of the contract, so a refusal for a different reason also
        // fails the case.
        EXPECT_EQ(got.error(), c.error) << c.what << ": " << got.error().debug();
        EXPECT_EQ(doc, before) << c.what;
    }
}

TEST(Op, BlockAndSectionBoundaries) {
    struct Case {
        const char* what;
        Op op;
        Op inverse;
    };
    // An index equal to the length is valid for inserting and for removing nothing. Removing
    // something absent, such as definition 5 or comment "4", succeeds and is its own inverse.
    // Definition 0 is allowed although number 0 is refused. A footer holding an empty block list
    // differs from no footer, so its inverse must pass std::nullopt.
    const Case cases[] = {
        {"insert appends at the length", Op::InsertBlocks{body(), 4, {para("x"), para("y")}},
         Op::RemoveBlocks{body(), 4, 2}},
        {"remove nothing", Op::RemoveBlocks{body(), 4, 0}, Op::InsertBlocks{body(), 4, {}}},
        {"remove to the end", Op::RemoveBlocks{body(), 3, 1}, Op::InsertBlocks{body(), 3, {para("tail")}}},
        {"insert sections at the end", Op::InsertSections{2, {tm::Section{}}}, Op::RemoveSections{2, 1}},
        {"remove no section", Op::RemoveSections{2, 0}, Op::InsertSections{2, {}}},
        {"remove all but one", Op::RemoveSections{1, 1}, Op::InsertSections{1, {tm::Section{}}}},
        {"number removal while referred to", Op::SetNum{1, std::nullopt},
         Op::SetNum{1, tm::numbering::Num{1, {}, {}, {}}}},
        {"unused definition removed", Op::SetAbstractNum{5, std::nullopt}, Op::SetAbstractNum{5, std::nullopt}},
        {"definition 0 accepted", Op::SetAbstractNum{0, tm::numbering::AbstractNum{}},
         Op::SetAbstractNum{0, std::nullopt}},
        {"row flags", Op::SetRowPagination{body(), 2, 1, true, std::nullopt},
         Op::SetRowPagination{body(), 2, 1, std::nullopt, std::nullopt}},
        {"missing comment removed", Op::SetComment{"4", std::nullopt}, Op::SetComment{"4", std::nullopt}},
        {"every comment replaced", Op::SetComments{{{"5", tm::Comment{}}}}, Op::SetComments{{}}},
        {"footer created", Op::SetHeaderFooter{1, true, path::HeaderFooterSlot::Even, std::vector<tm::Block>{}},
         Op::SetHeaderFooter{1, true, path::HeaderFooterSlot::Even, std::nullopt}},
        {"row appended", Op::InsertRows{body(), 2, 2, {tm::TableRow{}}}, Op::RemoveRows{body(), 2, 2, 1}},
        {"first row removed", Op::RemoveRows{body(), 2, 0, 1}, Op::InsertRows{body(), 2, 0, table(1).rows}},
    };
    for (const auto& c : cases) {
        auto doc = sample();
        auto inv = apply_and_check_inverse(doc, c.op);
        // The helper has already shown that the inverse restores the document; this fixes its
        // exact form as well, including indices and counts.
        EXPECT_EQ(inv, c.inverse) << c.what;
    }
}

// Passing std::nullopt removes the slot itself instead of emptying it. The inverse owns the
// removed blocks, here the one paragraph "head", so the header can be rebuilt from the edit alone.
TEST(Op, HeaderRemovedAndRestored) {
    auto doc = sample();
    doc.sections[0].headers.first_page = std::vector<tm::Block>{para("head")};
    auto inv = apply_and_check_inverse(doc, Op::SetHeaderFooter{0, false, path::HeaderFooterSlot::First, std::nullopt});
    EXPECT_FALSE(doc.sections[0].headers.first_page);
    EXPECT_EQ(inv,
              Op(Op::SetHeaderFooter{0, false, path::HeaderFooterSlot::First, std::vector<tm::Block>{para("head")}}));
}

// Applied as an rvalue (an undo), whole lists and comment maps move in; the
// edit is left empty and the inverse still takes exactly that back out.
TEST(Op, TakenEditsMoveWholeListsIn) {
    auto doc = sample();
    doc.comments["1"] = tm::Comment{};
    // Taking all four blocks empties the section but leaves the section in place, and the inverse
    // now holds the complete list.
    auto removed = Op(Op::RemoveBlocks{body(), 0, 4}).apply(doc);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(doc.sections[0].blocks.empty());
    EXPECT_EQ(std::get<Op::InsertBlocks>(removed->value).blocks, sample().sections[0].blocks);
    auto cleared = Op(Op::SetComments{{}}).apply(doc);
    ASSERT_TRUE(cleared);
    auto back = std::move(*cleared).apply(doc);
    ASSERT_TRUE(back);
    // The document had no comments when the saved map was moved in, so the new inverse must
    // restore an empty map.
    EXPECT_EQ(*back, Op(Op::SetComments{{}}));
    EXPECT_EQ(doc.comments.size(), 1u);
    auto reinserted = std::move(*removed).apply(doc);
    ASSERT_TRUE(reinserted);
    // The count must describe the list as it was before being moved in. Read afterwards, from the
    // emptied edit, it would be 0 and the inverse would remove nothing.
    EXPECT_EQ(*reinserted, Op(Op::RemoveBlocks{body(), 0, 4}));
    EXPECT_EQ(doc.sections[0].blocks, sample().sections[0].blocks);
    // The Op inside removed still exists after std::move, so its list can be examined: being empty
    // shows that the blocks were handed over, not copied.
    EXPECT_TRUE(std::get<Op::InsertBlocks>(removed->value).blocks.empty());
}

// A const edit applied as an lvalue has to copy its blocks into the document. If it moved them
// out, the redo at the end would insert nothing and block 0 would not read "new".
TEST(Op, EditStaysUsableAfterApplying) {
    auto doc = sample();
    const Op op = Op::InsertBlocks{body(), 0, {para("new")}};
    const auto copy = op;
    auto inv = op.apply(doc);
    ASSERT_TRUE(inv);
    EXPECT_EQ(op, copy);
    ASSERT_TRUE(inv->apply(doc));
    ASSERT_TRUE(op.apply(doc));  // redo after undo
    EXPECT_EQ(para_of(doc, 0).text(), "new");
}

// Property parts ------------------------------------------------------------

namespace dp = tm::properties::docx_parts;

// Builds a part with an empty third member, which the property parts here have in common. The
// single data byte tells one part from another when a test checks which of them survived.
tm::RawPart role_part(std::string_view kind, std::uint8_t byte) {
    return tm::RawPart{"application/xml", {byte}, "", std::string(kind)};
}

// Each call allocates its own values, so tests that compare two separately built results depend on
// equality by content, not by pointer.
tm::properties::DocumentProperties props(bool with_source, std::string title) {
    tm::properties::DocumentProperties p;
    if (with_source) p.source_format = tm::properties::PropertySource::Docx;
    auto v = std::make_shared<tm::properties::PropertyValues>();
    v->title = std::move(title);
    p.values = v;
    return p;
}

// Three of the five parts are property parts. The other two each miss one condition:
// word/styles.xml has the core relationship but a non-empty third member, and x.xml has an empty
// third member but the kind "other".
tm::Document with_parts(bool source) {
    tm::Document doc;
    doc.sections.push_back({});
    doc.properties = props(source, "old");
    doc.raw_parts["docProps/core.xml"] = role_part(dp::CORE_RELATIONSHIP, 1);
    doc.raw_parts["docProps/app.xml"] = role_part("extended-properties", 2);
    doc.raw_parts["docProps/custom.xml"] = role_part(dp::CUSTOM_RELATIONSHIP, 3);
    doc.raw_parts["word/styles.xml"] =
        tm::RawPart{"application/xml", {4}, "word/document.xml", dp::CORE_RELATIONSHIP.data()};
    doc.raw_parts["x.xml"] = tm::RawPart{"application/xml", {5}, "", "other"};
    return doc;
}

// Properties without a source take the three stored property parts with them, so a plain
// SetProperties could not undo this. The inverse becomes SetPropertiesWithParts, holding both the
// old properties and those parts.
TEST(Op, SetPropertiesWithoutSourceDropsOnlyPropertyParts) {
    auto doc = with_parts(true);
    auto inv = apply_and_check_inverse(doc, Op::SetProperties{props(false, "new")});
    std::vector<std::string> left;
    for (const auto& [name, part] : doc.raw_parts) left.push_back(name);
    // The two near misses must remain. The comparison also relies on raw_parts being iterated in
    // name order.
    EXPECT_EQ(left, (std::vector<std::string>{"word/styles.xml", "x.xml"}));
    auto* back = inv.as<Op::SetPropertiesWithParts>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->parts.size(), 3u);
    EXPECT_EQ(back->props, props(true, "old"));
}

// Old and new properties both have a source, so neither direction drops a part and the plain edit
// is enough as the inverse.
TEST(Op, SetPropertiesWithSourceKeepsParts) {
    auto doc = with_parts(true);
    auto inv = apply_and_check_inverse(doc, Op::SetProperties{props(true, "new")});
    EXPECT_EQ(doc.raw_parts.size(), 5u);
    EXPECT_EQ(inv, Op(Op::SetProperties{props(true, "old")}));
}

// Putting back properties without a source would drop the stored parts; the
// inverse carries them so an undo leaves them where they were.
TEST(Op, SetPropertiesOverSourcelessPropertiesUndoesExactly) {
    // The old properties have no source although three property parts are stored, which is what
    // rules out the plain inverse seen in the previous test.
    auto doc = with_parts(false);
    auto inv = apply_and_check_inverse(doc, Op::SetProperties{props(true, "new")});
    EXPECT_EQ(doc.raw_parts.size(), 5u);
    ASSERT_TRUE(inv.as<Op::SetPropertiesWithParts>());
    EXPECT_EQ(inv.as<Op::SetPropertiesWithParts>()->parts.size(), 3u);
}

// The supplied parts replace the whole set of property parts, not just those with matching names:
// the app and custom parts disappear because fresh lacks them. That leaves 5 - 3 + 1 = 3 parts,
// and the inverse carries the three old ones.
TEST(Op, SetPropertiesWithPartsSwapsPropertyParts) {
    auto doc = with_parts(true);
    RawParts fresh;
    fresh["docProps/core.xml"] = role_part(dp::CORE_RELATIONSHIP, 9);
    auto inv = apply_and_check_inverse(doc, Op::SetPropertiesWithParts{fresh, props(true, "new")});
    std::vector<std::string> names;
    for (const auto& [name, part] : doc.raw_parts) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"docProps/core.xml", "word/styles.xml", "x.xml"}));
    EXPECT_EQ(doc.raw_parts["docProps/core.xml"].data, (tm::Bytes{9}));
    EXPECT_EQ(inv.as<Op::SetPropertiesWithParts>()->parts.size(), 3u);
}

// Parts the inverse could not take back out are refused.
TEST(Op, SetPropertiesWithPartsRefusesOtherParts) {
    const auto why = EditError::Kind::PartWithoutRole;
    struct Case {
        const char* what;
        std::string name;
        tm::RawPart part;
    };
    // In the first case the part itself has no property role. In the second the role is fine, but
    // x.xml already belongs to an unrelated part, which would be overwritten.
    const Case cases[] = {
        {"part without a role", "new.xml", tm::RawPart{"application/xml", {1}, "", "other"}},
        {"property part over another part", "x.xml", role_part("custom-properties", 1)},
    };
    for (const auto& c : cases) {
        auto doc = with_parts(true);
        const auto before = doc;
        RawParts parts;
        parts[c.name] = c.part;
        auto got = Op(Op::SetPropertiesWithParts{parts, props(true, "new")}).apply(doc);
        ASSERT_FALSE(got) << c.what;
        EXPECT_EQ(got.error(), EditError{why}) << c.what;
        EXPECT_EQ(doc, before) << c.what;
    }
}

TEST(Op, PropertiesShareTheirValues) {
    auto doc = with_parts(true);
    auto p = props(true, "new");
    ASSERT_TRUE(Op(Op::SetProperties{p}).apply(doc));
    // Compares addresses, not contents: the edit and the document must share one values object, so
    // setting properties does not clone them.
    EXPECT_EQ(doc.properties.values.get(), p.values.get());
}

// The head is style, props and mark, without the inlines. The source paragraph is only read and
// keeps its text, and changing the style alone is enough to make two heads unequal.
TEST(ParaHead, OfCopiesTheHeadOnly) {
    auto p = para("abc", "Heading1");
    p.props.indent_left = tm::Length{457200};
    p.mark.bold = true;
    auto h = ParaHead::of(p);
    EXPECT_EQ(h, (ParaHead{"Heading1", p.props, p.mark}));
    EXPECT_NE(h, (ParaHead{std::nullopt, p.props, p.mark}));
    EXPECT_EQ(p.text(), "abc");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::op
