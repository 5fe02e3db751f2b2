// Change regions and native field regions of a paragraph's marker inlines.
#include "codec-odf/write/changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_odf::write;
using tavrinel_text_model::BreakType;
using tavrinel_text_model::CharProps;
using tavrinel_text_model::Inline;
using tavrinel_text_model::Revision;
using tavrinel_text_model::RevisionKind;
using tavrinel_text_model::fields::OdfField;
using tavrinel_text_model::fields::OdfFieldKind;

constexpr auto INS = RevisionKind::Insert;
constexpr auto DEL = RevisionKind::Delete;

// The author is fixed and the date stays unset, so two revisions made here differ in id and kind
// alone, the two things an end marker can name.
Revision rev(std::string id, RevisionKind kind = INS) {
    Revision r;
    r.id = std::move(id);
    r.kind = kind;
    r.author = "A";
    return r;
}
Inline start(std::string id, RevisionKind kind = INS) {
    return Inline::RevisionStart{rev(std::move(id), kind)};
}
// An end marker holds just kind and id, so pairing has to work from those two; author and date
// come from the matching start or from the carried revision.
Inline end(std::string id, RevisionKind kind = INS) {
    return Inline::RevisionEnd{kind, std::move(id)};
}
Inline text(std::string t, CharProps p = {}) {
    return Inline::Text{std::move(t), p};
}
Inline brk(BreakType kind) {
    return Inline::Break{kind, {}};
}

// As Span::from this means the change began in an earlier paragraph; as Span::to it means the
// change is still open when the paragraph ends.
constexpr std::optional<std::size_t> none = std::nullopt;

// A shortened RevisionSpan for the table. The kind is not kept, so the row with two kinds under
// one id tells its spans apart by index.
struct Span {
    std::string id;
    std::optional<std::size_t> from;
    std::optional<std::size_t> to;
    bool operator==(const Span&) const = default;
};

// One paragraph and its expected pairing. All numbers are indexes into inlines: spans holds marker
// or break positions, dropped the ends that matched nothing. carried lists the changes open on
// entry, open those left for the next paragraph.
struct PairsCase {
    std::string name;
    std::vector<Inline> inlines;
    std::vector<Revision> carried;
    std::vector<Span> spans;
    std::vector<std::string> open;
    std::vector<std::size_t> dropped;
};

// Rows marked "changed" were refusals once: every change that balances keeps
// its marks now, ends matching nothing are dropped, open changes carry on.
TEST(RevisionPairsTest, PairingTable) {
    // A page or column break closes each open span and begins another at the same index: with the
    // start at 0, the break at 2 and the end at 4, the page break row gives {0, 2} and {2, 4}.
    // Spans are listed by where they begin, carried ones first, not by where they end, so A and B
    // both split at one break come out as A, B, A, B.
    const PairsCase cases[] = {
        {"no markers", {text("a"), brk(BreakType::Page)}, {}, {}, {}, {}},
        {"nested", {start("A"), start("B"), text("x"), end("B"), end("A")}, {}, {{"A", 0, 4}, {"B", 1, 3}}, {}, {}},
        {"crossing (changed)", {start("A"), start("B"), end("A"), end("B")}, {}, {{"A", 0, 2}, {"B", 1, 3}}, {}, {}},
        {"start A, start B, end A (changed)",
         {start("A"), start("B"), end("A")},
         {},
         {{"A", 0, 2}, {"B", 1, none}},
         {"B"},
         {}},
        {"kind mismatch (changed)", {start("A", INS), text("x"), end("A", DEL)}, {}, {{"A", 0, none}}, {"A"}, {2}},
        {"id mismatch is bytewise", {start("a"), end("A")}, {}, {{"a", 0, none}}, {"a"}, {1}},
        {"end without start", {text("x"), end("A")}, {}, {}, {}, {1}},
        {"start without end (changed)", {start("A"), text("x")}, {}, {{"A", 0, none}}, {"A"}, {}},
        {"page break inside (changed)",
         {start("A"), text("x"), brk(BreakType::Page), text("y"), end("A")},
         {},
         {{"A", 0, 2}, {"A", 2, 4}},
         {},
         {}},
        {"column break splits every open change",
         {start("A"), start("B"), brk(BreakType::Column), end("B"), end("A")},
         {},
         {{"A", 0, 2}, {"B", 1, 2}, {"A", 2, 4}, {"B", 2, 3}},
         {},
         {}},
        {"line break is harmless", {start("A"), brk(BreakType::Line), end("A")}, {}, {{"A", 0, 2}}, {}, {}},
        {"break outside a change", {brk(BreakType::Page), start("A"), end("A")}, {}, {{"A", 1, 2}}, {}, {}},
        {"latest of the same kind and id wins",
         {start("A"), start("A"), end("A"), end("A"), end("A")},
         {},
         {{"A", 0, 3}, {"A", 1, 2}},
         {},
         {4}},
        {"same id, other kind, is another change",
         {start("A", INS), start("A", DEL), end("A", INS), end("A", DEL)},
         {},
         {{"A", 0, 2}, {"A", 1, 3}},
         {},
         {}},
        {"carried from the previous paragraph", {text("x"), end("A"), end("Z")}, {rev("A")}, {{"A", none, 1}}, {}, {2}},
        {"carried and still open",
         {text("x")},
         {rev("A"), rev("B", DEL)},
         {{"A", none, none}, {"B", none, none}},
         {"A", "B"},
         {}},
        {"carried across a break", {brk(BreakType::Page), end("A")}, {rev("A")}, {{"A", none, 0}, {"A", 0, 1}}, {}, {}},
        {"open ones keep their order",
         {start("A"), start("B"), start("C"), end("B")},
         {},
         {{"A", 0, none}, {"B", 1, 3}, {"C", 2, none}},
         {"A", "C"},
         {}},
    };
    for (const PairsCase& c : cases) {
        RevisionPairs r = revision_pairs(c.inlines, c.carried);
        std::vector<Span> spans;
        for (const RevisionSpan& s : r.spans) spans.push_back({s.revision.id, s.from, s.to});
        std::vector<std::string> open;
        for (const Revision& o : r.open) open.push_back(o.id);
        // The comparison below reports just true or false; checking the size first shows both
        // counts when a span is missing or extra.
        EXPECT_EQ(spans.size(), c.spans.size()) << c.name;
        EXPECT_TRUE(spans == c.spans) << c.name;
        EXPECT_EQ(open, c.open) << c.name;
        EXPECT_EQ(r.dropped, c.dropped) << c.name;
    }
}

// The table compares ids and indexes only, so this checks that kind, author and date survive a
// split at a break and the carry into the next paragraph.
TEST(RevisionPairsTest, SpansCarryTheWholeRevision) {
    Revision r = rev("7", DEL);
    r.author = "Автор";
    r.date = "2024-01-02T03:04:05Z";
    std::vector<Inline> inlines = {Inline::RevisionStart{r}, brk(BreakType::Page), text("x")};
    RevisionPairs got = revision_pairs(inlines);
    ASSERT_EQ(got.spans.size(), 2u);
    EXPECT_EQ(got.spans[0].revision, r);
    EXPECT_EQ(got.spans[1].revision, r);
    EXPECT_EQ(got.open, std::vector<Revision>{r});
    // The next paragraph continues it.
    std::vector<Inline> next = {text("y"), Inline::RevisionEnd{DEL, "7"}};
    // Feeding open back in as carried is how a change crosses paragraphs; without it the end
    // marker at index 1 would match nothing and be dropped.
    RevisionPairs after = revision_pairs(next, got.open);
    ASSERT_EQ(after.spans.size(), 1u);
    EXPECT_EQ(after.spans[0], (RevisionSpan{r, none, 1}));
    EXPECT_TRUE(after.open.empty());
}

OdfField date_field() {
    OdfField f;
    f.kind = OdfFieldKind::Date;
    return f;
}

// nullopt gives a start with a code but no native field behind it; such a field must yield no
// region.
Inline begin(std::optional<OdfField> f = date_field()) {
    Inline::FieldStart s;
    s.code = "DATE";
    if (f) s.odf = tavrinel_text_model::Box<OdfField>(*f);
    return s;
}
Inline sep() {
    return Inline::FieldSeparator{};
}
Inline fend() {
    return Inline::FieldEnd{};
}

using Regions = std::map<std::size_t, std::pair<std::size_t, std::size_t>>;

// A region maps the index of a FieldStart to the indexes of its separator and its end, with the
// result strictly between them. For begin, sep, text, end that is {0, {1, 3}}. A field gets no
// region when its result holds anything but runs of like properties, or when a page or column
// break falls inside it.
TEST(OdfFieldRegionsTest, RegionTable) {
    CharProps bold;
    bold.bold = true;
    OdfField invalid = date_field();
    invalid.attrs.push_back({"<bad>", "x"});
    // Without these two checks the invalid row could pass for another reason, or the other rows
    // fail because the plain field was itself refused.
    ASSERT_TRUE(date_field().valid());
    ASSERT_FALSE(invalid.valid());
    Inline picture = Inline::Picture{};

    // A separator or end belongs to the innermost open field. With the inner field in the code,
    // the outer start 0 has separator 5 and end 7, the inner start 1 has 2 and 4. A stray
    // separator or end with no field open is skipped.
    const std::tuple<std::string, std::vector<Inline>, Regions> cases[] = {
        {"one run", {begin(), sep(), text("1.1.2024"), fend()}, {{0, {1, 3}}}},
        {"no result", {text("x"), begin(), sep(), fend()}, {{1, {2, 3}}}},
        {"runs alike", {begin(), sep(), text("a", bold), text("b", bold), fend()}, {{0, {1, 4}}}},
        {"runs differ", {begin(), sep(), text("a"), text("b", bold), fend()}, {}},
        {"second separator", {begin(), sep(), text("a"), sep(), text("b"), fend()}, {}},
        {"picture in result", {begin(), sep(), picture, fend()}, {}},
        {"tab in result", {begin(), sep(), Inline::Tab{}, fend()}, {}},
        {"column break in code", {begin(), brk(BreakType::Column), sep(), text("a"), fend()}, {}},
        {"page break in result", {begin(), sep(), brk(BreakType::Page), fend()}, {}},
        {"line break in result", {begin(), sep(), brk(BreakType::Line), fend()}, {}},
        {"no separator", {begin(), text("a"), fend()}, {}},
        {"no preserved field", {begin(std::nullopt), sep(), text("a"), fend()}, {}},
        {"invalid preserved field", {begin(invalid), sep(), text("a"), fend()}, {}},
        {"end without begin", {fend(), begin(), sep(), text("a"), fend()}, {{1, {2, 4}}}},
        {"left open", {begin(), sep(), text("a")}, {}},
        {"separator without field", {sep(), begin(), sep(), fend()}, {{1, {2, 3}}}},
        {"break before the field", {brk(BreakType::Page), begin(), sep(), fend()}, {{1, {2, 3}}}},
        // The outer field's result holds the inner field's markers: not runs.
        {"nested", {begin(), sep(), begin(), sep(), text("a"), fend(), fend()}, {{2, {3, 5}}}},
        {"nested inner in code",
         {begin(), begin(), sep(), text("a"), fend(), sep(), text("b"), fend()},
         {{0, {5, 7}}, {1, {2, 4}}}},
        {"break inside the outer marks only the open ones",
         {begin(), begin(), sep(), fend(), brk(BreakType::Page), sep(), fend()},
         {{1, {2, 3}}}},
    };
    for (const auto& [name, inlines, regions] : cases) EXPECT_EQ(odf_field_regions(inlines), regions) << name;
}

// One writer's remembered checks: a field differing only in what makes it
// invalid, asked between valid ones, is still refused.
TEST(OdfFieldRegionsTest, RememberedChecksFollowTheField) {
    OdfField invalid = date_field();
    invalid.attrs.push_back({"<bad>", "x"});
    // Like the invalid field this one has a single attribute and the same kind, so a check
    // remembered by kind or by attribute count would mix the two up.
    OdfField other = date_field();
    other.attrs.push_back({"text:fixed", "true"});
    ASSERT_TRUE(other.valid());
    const std::pair<std::optional<OdfField>, Regions> asked[] = {
        {date_field(), {{0, {1, 3}}}}, {invalid, {}}, {date_field(), {{0, {1, 3}}}},
        {other, {{0, {1, 3}}}},        {invalid, {}}, {other, {{0, {1, 3}}}},
    };
    // Declared outside the loop so that answers from earlier steps are there to be reused; a new
    // object at each step would have nothing to remember.
    codec_odf::write::FieldValidity validity;
    for (std::size_t k = 0; k < std::size(asked); ++k) {
        const auto& [field, regions] = asked[k];
        const std::vector<Inline> inlines = {begin(field), sep(), text("1.1.2024"), fend()};
        EXPECT_EQ(odf_field_regions(inlines, &validity), regions) << k;
    }
}

TEST(TrackedChangesTest, WrapsRegionsInOrder) {
    // No regions and no tracking gives an empty string, not an empty element; with tracking on,
    // the element is still needed to carry the flag.
    EXPECT_EQ(tracked_changes({}), "");
    EXPECT_EQ(tracked_changes({}, true), R"(<text:tracked-changes text:track-changes="true"/>)");
    const std::vector<std::string> regions = {"<text:changed-region text:id=\"c1\"/>",
                                              "<text:changed-region text:id=\"c2\"/>"};
    EXPECT_EQ(tracked_changes(regions),
              R"(<text:tracked-changes text:track-changes="false"><text:changed-region text:id="c1"/>)"
              R"(<text:changed-region text:id="c2"/></text:tracked-changes>)");
    EXPECT_EQ(tracked_changes({regions.data(), 1}, true),
              R"(<text:tracked-changes text:track-changes="true"><text:changed-region text:id="c1"/>)"
              R"(</text:tracked-changes>)");
}

}  // namespace TAVRINEL_FILE_LOCAL
