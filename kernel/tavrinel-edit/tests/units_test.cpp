// Unit counting, locating, splitting and cutting over inline lists.
#include <gtest/gtest.h>

#include "tavrinel-edit/core/units.h"

namespace tavrinel_edit::units {
namespace TAVRINEL_FILE_LOCAL {

using I = tm::Inline;

// Checks the functions that address a list of inlines by unit, where each character of a text is
// one unit, any other inline is one, and an empty text is none. locate and unit_of convert between
// a unit and an index with a byte offset, which differ once a character takes several UTF-8 bytes.
// split_at, take and insert edit the list at unit offsets and can leave neighbouring runs that
// normalize merges again.
tm::CharProps bold() {
    tm::CharProps p;
    p.bold = true;
    return p;
}

I text(std::string s, tm::CharProps p = {}) {
    return I::Text{std::move(s), std::move(p)};
}

tm::Paragraph para(Inlines list) {
    tm::Paragraph p;
    p.inlines = std::move(list);
    return p;
}

// [Text 'ab', BookmarkStart, Text '', Tab]
Inlines mixed() {
    return {text("ab"), I::BookmarkStart{1, "b"}, text(""), I::Tab{}};
}

TEST(Units, CountsCharactersAndRepresentatives) {
    auto p = para(mixed());
    EXPECT_EQ(para_len(p), 4u);
    EXPECT_EQ(unit_chars(p), (std::vector<char32_t>{U'a', U'b', 0xF8FF, U'\t'}));
    // Four units give three characters, as the bookmark start counts but yields no text.
    EXPECT_EQ(text_of(p.inlines, 0, 4), "ab\t");
    // Six bytes but five units, since é takes two bytes.
    EXPECT_EQ(inline_units(text("h\xC3\xA9llo")), 5u);
}

TEST(Units, RepresentativeOfEveryKind) {
    auto p =
        para({I::Break{tm::BreakType::Line, {}}, I::Break{tm::BreakType::Page, {}}, I::Break{tm::BreakType::Column, {}},
              I::FieldStart{}, I::RevisionEnd{}, I::CommentRef{}, I::Picture{}, I::NoteRef{}});
    // Page and column breaks share one character. A comment reference shares 0xFFFC with pictures
    // and note references, yet is left out of the text below, so the representative alone doesn't
    // decide what gets extracted.
    EXPECT_EQ(unit_chars(p), (std::vector<char32_t>{0x2028, U'\f', U'\f', 0xF8FF, 0xF8FF, 0xFFFC, 0xFFFC, 0xFFFC}));
    // Markers and comment references leave no trace in the extracted text.
    EXPECT_EQ(text_of(p.inlines, 0, 8), "\u2028\f\f\uFFFC\uFFFC");
}

TEST(Units, TextOfCutsInsideRuns) {
    Inlines list = {text("h\xC3\xA9llo"), I::Tab{}, text("xyz")};
    EXPECT_EQ(text_of(list, 1, 3), "\xC3\xA9l");
    EXPECT_EQ(text_of(list, 4, 7), "o\tx");
    // An end past the last unit is cut back to the end of the list.
    EXPECT_EQ(text_of(list, 7, 100), "yz");
    EXPECT_EQ(text_of(list, 3, 3), "");
}

TEST(Units, Locate) {
    auto list = mixed();
    using R = std::optional<std::pair<std::size_t, std::size_t>>;
    struct Case {
        std::uint64_t unit;
        R want;
    };
    // At a boundary the inline that starts there wins: unit 2 is the bookmark, not the end of
    // "ab". Unit 3 passes over the empty text to the tab. Unit 4, the length, gives the position
    // past the last inline; beyond that there is none.
    const Case cases[] = {{0, R{{0, 0}}}, {1, R{{0, 1}}}, {2, R{{1, 0}}}, {3, R{{3, 0}}}, {4, R{{4, 0}}}, {5, {}}};
    for (const auto& c : cases) EXPECT_EQ(locate(list, c.unit), c.want) << c.unit;
    EXPECT_EQ(locate({}, 0), (R{{0, 0}}));
    EXPECT_EQ(locate({}, 1), R{});
    EXPECT_EQ(locate({text("h\xC3\xA9llo")}, 2), (R{{0, 3}}));
}

TEST(Units, UnitOf) {
    Inlines list = {text("h\xC3\xA9"), I::Tab{}};
    struct Case {
        std::size_t index, byte;
        std::optional<std::uint64_t> want;
    };
    // The end of the text and the start of the tab are the same unit, 2. Past the last inline,
    // only byte 0 at the index equal to the list size is valid.
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 1},  {0, 2, {}}, {0, 3, 2}, {0, 4, {}},  // byte 2 is inside the two-byte é
        {1, 0, 2}, {1, 1, 3},  {1, 7, 3},                          // any byte past a tab is after it
        {2, 0, 3}, {2, 1, {}}, {3, 0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(unit_of(list, c.index, c.byte), c.want) << c.index << "," << c.byte;
}

TEST(Units, SplitAt) {
    Inlines list = {text("h\xC3\xA9llo", bold())};
    ASSERT_EQ(split_at(list, 1), 1u);
    EXPECT_EQ(list, (Inlines{text("h", bold()), text("\xC3\xA9llo", bold())}));

    Inlines whole = {text("h\xC3\xA9llo")};
    // The end of a run is already a boundary, so nothing is cut and the result is the index after
    // it.
    EXPECT_EQ(split_at(whole, 5), 1u);
    EXPECT_EQ(whole.size(), 1u);
    auto err = split_at(whole, 6);
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error().kind, path::PathError::Kind::Offset);
    EXPECT_EQ(whole.size(), 1u);

    Inlines empties = {text(""), I::Tab{}};
    EXPECT_EQ(split_at(empties, 0), 0u);  // an empty text at the offset is the answer
}

TEST(Units, TakeThenNormalize) {
    Inlines list = {text("abcd")};
    // Takes a start and a length, whereas text_of takes a start and an end.
    auto cut = take(list, 1, 2);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, (Inlines{text("bc")}));
    EXPECT_EQ(list, (Inlines{text("a"), text("d")}));
    normalize(list);
    EXPECT_EQ(list, (Inlines{text("ad")}));

    // Equal runs are merged only when adjacent; the marker between them keeps its place.
    Inlines marked = {text("a"), I::BookmarkEnd{1}, text("d")};
    normalize(marked);
    EXPECT_EQ(marked.size(), 3u);

    // Empty texts are dropped, and "a" stays apart from "b" because their properties differ.
    Inlines mixed_props = {text(""), text("a"), text("b", bold()), text("c", bold()), text("")};
    normalize(mixed_props);
    EXPECT_EQ(mixed_props, (Inlines{text("a"), text("bc", bold())}));
}

TEST(Units, TakeAndInsertRefuseOffsetsPastTheEnd) {
    Inlines list = {text("abc")};
    auto cut = take(list, 2, 5);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().kind, path::PathError::Kind::Offset);
    EXPECT_EQ(inlines_len(list), 3u);  // the first split may stay, the content does not change
    EXPECT_EQ(text_of(list, 0, 3), "abc");

    ASSERT_FALSE(insert(list, 4, {text("x")}));
    ASSERT_TRUE(insert(list, 1, {I::Tab{}, text("x")}));
    EXPECT_EQ(text_of(list, 0, 10), "a\txbc");
}

TEST(Units, PropsAt) {
    tm::CharProps italic;
    italic.italic = true;
    // The units are bookmark 0, a and b at 1 and 2, bookmark 3, c and d at 4 and 5. The answer is
    // the last run starting below the offset, or the first run if none does.
    auto p = para({I::BookmarkStart{1, "b"}, text("ab", bold()), I::BookmarkEnd{1}, text("cd", italic)});
    EXPECT_EQ(props_at(p, 0), bold());  // start of paragraph: the first run
    EXPECT_EQ(props_at(p, 1), bold());
    EXPECT_EQ(props_at(p, 2), bold());  // inside or after a run: that run
    EXPECT_EQ(props_at(p, 4), bold());  // the run starting at 4 does not start below 4
    EXPECT_EQ(props_at(p, 5), italic);
    EXPECT_EQ(props_at(p, 99), italic);

    tm::Paragraph empty;
    empty.mark = italic;
    EXPECT_EQ(props_at(empty, 0), italic);

    auto only_markers = para({I::LinkStart{}, I::LinkEnd{}});
    // Markers offer no properties to take over, so the paragraph mark decides, as in an empty
    // paragraph.
    only_markers.mark = bold();
    EXPECT_EQ(props_at(only_markers, 1), bold());
}

TEST(Units, InlinesFromText) {
    auto p = bold();
    EXPECT_EQ(inlines_from_text("a\tb\fc", p),
              (Inlines{text("a", p), I::Tab{p}, text("b", p), I::Break{tm::BreakType::Page, p}, text("c", p)}));
    // Line ends aren't turned into items here: LF, like CR below, stays in the text as an ordinary
    // character.
    EXPECT_EQ(inlines_from_text("x\ny", p), (Inlines{text("x\ny", p)}));
    EXPECT_EQ(inlines_from_text("\v\u2028\r", p),
              (Inlines{I::Break{tm::BreakType::Line, p}, I::Break{tm::BreakType::Line, p}, text("\r", p)}));
    EXPECT_TRUE(inlines_from_text("", p).empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::units
