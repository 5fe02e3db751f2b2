// Paragraph formatting through the C functions: the checks in their order,
// spacing and line rules read back as set, tab stops that cancel what the
// style would add, the styles in byte order, lists and hyphenation.
#include <gtest/gtest.h>

#include <algorithm>

#include "doc/documents.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;
namespace ts = tm::styles;

// A macro keeps the check inside the calling test's own body, so any control flow in
// TAVRINEL_REQUIRE_REFERENCE acts on that test and not on a helper function. It goes first in a
// test, before any document is made.
#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// Reads the model directly instead of going through the C functions, so a test can compare what
// was stored with what the interface reports. The reference points into the live document: ask
// again after an edit instead of keeping the old one. An index past the last block throws, and the
// block must hold a paragraph because the result of paragraph() is dereferenced unchecked.
const tm::Paragraph& body_para(TavrinelDoc* d, std::size_t i = 0) {
    return *d->editor.doc.sections[0].blocks.at(i).paragraph();
}

// The id doubles as the display name, so a lookup by either gives the same text.
ts::Style para_style(std::string id, ts::ParaProps props) {
    ts::Style s;
    s.id = id;
    s.name = id;
    s.kind = ts::StyleKind::Paragraph;
    s.para_props = std::move(props);
    return s;
}

// Paragraphs in a style whose tab stops lie at 1 in (left) and 2 in (right,
// middle-dot leader), with a bar stop at 3 in, and one with automatic space before.
Doc styled(std::vector<std::string> texts, std::string style = "Tabbed") {
    std::vector<tm::Block> blocks;
    for (auto& text : texts) {
        tm::Paragraph p = para(text);
        // The style is only named here. Its definition goes into the style sheet further down,
        // before make() takes the document.
        p.style = style;
        blocks.emplace_back(std::move(p));
    }
    tm::Document d = document_of(std::move(blocks));
    ts::ParaProps tabbed;
    tabbed.tabs = std::vector<ts::TabStop>{{tm::Length{INCH}, ts::TabAlign::Left, ts::TabLeader::None},
                                           {tm::Length{2 * INCH}, ts::TabAlign::Right, ts::TabLeader::MiddleDot},
                                           {tm::Length{3 * INCH}, ts::TabAlign::Bar, ts::TabLeader::None}};
    // Both styles are added whichever one the paragraphs use, so a test can switch to the other by
    // id.
    d.styles.styles["Tabbed"] = para_style("Tabbed", tabbed);
    ts::ParaProps spaced;
    spaced.space_before_auto = true;
    // The fixed 1 pt is there to be overruled: with the automatic flag set, reading back must give
    // the automatic value and not this one.
    spaced.space_before = tm::Length{PT};
    d.styles.styles["Spaced"] = para_style("Spaced", spaced);
    return make(std::move(d));
}

// Fills only the line spacing fields and zeroes the rest. The default mask of 32 selects line
// spacing alone; a test passes another mask to select more fields, or none.
TavrinelParaProps line(std::uint32_t rule, std::int64_t value, std::uint32_t mask = 32) {
    TavrinelParaProps p{};
    p.mask = mask;
    p.line_rule = rule;
    p.line_value = value;
    return p;
}

TEST(DocParagraph, ChecksComeInTheirOrder) {
    REQUIRE_FONTS();
    const TavrinelParaProps negative = [] {
        TavrinelParaProps p{};
        // Bit 8 selects the space before and bit 32 the line spacing. The line part, rule 0 with
        // 240, is valid, so only the negative space can cause the refusal.
        p.mask = 8 | 32;
        p.space_before = -1;
        p.line_rule = 0;
        p.line_value = 240;
        return p;
    }();
    const TavrinelParaProps bad_line = line(3, 240);
    const TavrinelTabStop bad_stop{-1, 0, 0};
    struct Case {
        const char* what;
        std::function<int(TavrinelDoc*)> call;
        const char* message;  // with a NULL handle
    };
    // With no handle, the message shows which check ran first. Alignment 9 and the unknown style
    // "Nope" report the null document, so the handle is looked at before those arguments. List
    // kind 3, 65 tabs and a bad line rule report the argument, so those are checked before the
    // handle. Moving a check inside one of these functions changes the message expected here.
    const Case cases[] = {
        {"alignment", [](TavrinelDoc* d) { return tavrinel_doc_set_alignment(d, 9); }, "документ NULL / null document"},
        {"props NULL", [](TavrinelDoc* d) { return tavrinel_doc_set_para_props(d, nullptr); },
         "указатель NULL / null pointer"},
        {"rule 3", [&](TavrinelDoc* d) { return tavrinel_doc_set_para_props(d, &bad_line); },
         "неверный междустрочный интервал / invalid line spacing"},
        {"negative", [&](TavrinelDoc* d) { return tavrinel_doc_set_para_props(d, &negative); },
         "отрицательный интервал / negative spacing"},
        {"style not UTF-8", [](TavrinelDoc* d) { return tavrinel_doc_set_para_style(d, "\xc3"); },
         "путь не UTF-8 / path is not UTF-8"},
        {"style", [](TavrinelDoc* d) { return tavrinel_doc_set_para_style(d, "Nope"); },
         "документ NULL / null document"},
        {"style info", [](TavrinelDoc* d) { return tavrinel_doc_style_info(d, 0, nullptr); },
         "документ NULL / null document"},
        {"65 tabs", [](TavrinelDoc* d) { return tavrinel_doc_set_tabs(d, nullptr, 65); },
         "неверный список позиций / invalid tab list"},
        {"tabs NULL", [](TavrinelDoc* d) { return tavrinel_doc_set_tabs(d, nullptr, 1); },
         "неверный список позиций / invalid tab list"},
        {"bad stop", [&](TavrinelDoc* d) { return tavrinel_doc_set_tabs(d, &bad_stop, 1); },
         "неверная позиция табуляции / invalid tab stop"},
        {"no tabs", [](TavrinelDoc* d) { return tavrinel_doc_set_tabs(d, nullptr, 0); },
         "документ NULL / null document"},
        {"tab at", [](TavrinelDoc* d) { return tavrinel_doc_tab_at(d, 0, nullptr); }, "документ NULL / null document"},
        {"list 3", [](TavrinelDoc* d) { return tavrinel_doc_set_list(d, 3); },
         "неверный вид списка / invalid list kind"},
        {"list", [](TavrinelDoc* d) { return tavrinel_doc_set_list(d, 1); }, "документ NULL / null document"},
        {"level", [](TavrinelDoc* d) { return tavrinel_doc_list_level(d, 1); }, "документ NULL / null document"},
        {"restart", [](TavrinelDoc* d) { return tavrinel_doc_restart_list(d, 1); }, "документ NULL / null document"},
        {"hyphenation", [](TavrinelDoc* d) { return tavrinel_doc_set_hyphenation(d, 1); },
         "документ NULL / null document"},
        {"para props", [](TavrinelDoc* d) { return tavrinel_doc_para_props(d, nullptr); },
         "документ NULL / null document"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(nullptr), -3) << c.what;
        EXPECT_EQ(last_error(), c.message) << c.what;
    }
    // The values answer 0 or false and still say why.
    for (const auto& value : std::vector<std::function<std::uint32_t()>>{
             [] { return tavrinel_doc_tab_count(nullptr); }, [] { return tavrinel_doc_list_kind(nullptr); },
             [] { return std::uint32_t{tavrinel_doc_hyphenation(nullptr)}; }}) {
        // These two calls plant a different message first: a bad list kind is reported even
        // without a handle. If value() wrote no error of its own, the comparison below would find
        // the list message and fail.
        tavrinel_doc_set_alignment(nullptr, 0);
        tavrinel_doc_set_list(nullptr, 9);
        EXPECT_EQ(value(), 0u);
        EXPECT_EQ(last_error(), "документ NULL / null document");
    }
    EXPECT_EQ(tavrinel_doc_style_count(nullptr), 0u);

    Doc d = blank();
    // With a real document the argument errors hidden by the null handle come to light, and 4 is
    // the first alignment past the valid range.
    EXPECT_EQ(tavrinel_doc_set_alignment(d.get(), 4), -3);
    EXPECT_EQ(last_error(), "выравнивание 0–3 / alignment 0–3: 4");
    EXPECT_EQ(tavrinel_doc_para_props(d.get(), nullptr), -3);
    EXPECT_EQ(last_error(), "указатель NULL / null pointer");
    EXPECT_EQ(tavrinel_doc_set_para_style(d.get(), "Nope"), -3);
    EXPECT_EQ(last_error(), "нет стиля / no style: Nope");
    // The refused calls above must leave no trace: the revision has not moved and there is nothing
    // to undo.
    EXPECT_EQ(tavrinel_doc_revision(d.get()), 0u);
    EXPECT_FALSE(tavrinel_doc_can_undo(d.get()));
}

TEST(DocParagraph, LineSpacingLimits) {
    REQUIRE_FONTS();
    struct Case {
        TavrinelParaProps props;
        int status;
    };
    // Rule 0 takes a multiple where 240 is single spacing, so 24 to 2400 means a tenth of a line
    // to ten lines; 23 and 2401 sit just outside. Rules 1 and 2 take a length, for which 1 is
    // enough, and rule 1 refuses 0. Rule 3 is unknown, yet rule 9 with -5 passes under mask 0.
    const Case cases[] = {
        {line(0, 23), -3}, {line(0, 24), 0}, {line(0, 2400), 0}, {line(0, 2401), -3}, {line(1, 0), -3},
        {line(1, 1), 0},   {line(2, 1), 0},  {line(3, 240), -3}, {line(9, -5, 0), 0},  // mask 0: nothing looked at,
                                                                                       // nothing set
    };
    for (const Case& c : cases) {
        // A new document for each case keeps an accepted value from showing up in the next one.
        Doc d = blank();
        EXPECT_EQ(tavrinel_doc_set_para_props(d.get(), &c.props), c.status)
            << c.props.line_rule << " " << c.props.line_value;
        if (c.props.mask == 0) EXPECT_EQ(body_para(d.get()).props, tm::ParaProps{});
    }
    // A negative space whose bit is clear is not looked at.
    Doc d = blank();
    // Bit 1 selects the left indent and bit 32 the line spacing. Bit 8 stays clear, so the
    // negative space is neither refused nor stored, while the indent still goes through.
    TavrinelParaProps p = line(0, 240, 1 | 32);
    p.space_before = -PT;
    p.indent_left = INCH;
    EXPECT_EQ(tavrinel_doc_set_para_props(d.get(), &p), 0);
    EXPECT_EQ(body_para(d.get()).props.indent_left, tm::Length{INCH});
    EXPECT_FALSE(body_para(d.get()).props.space_before);
}

TEST(DocParagraph, PropertiesReadBackAsSet) {
    REQUIRE_FONTS();
    struct Case {
        std::uint32_t rule;
        std::int64_t value;
        ts::LineRule model;
    };
    // Pairs each rule number of the interface with its model counterpart: 0 is a multiple, 1 a
    // minimum height and 2 an exact height.
    const Case cases[] = {
        {0, 360, ts::LineRule::automatic(360)},
        {1, 20 * PT, ts::LineRule::at_least(tm::Length{20 * PT})},
        {2, 15 * PT, ts::LineRule::exact(tm::Length{15 * PT})},
    };
    for (const Case& c : cases) {
        Doc d = blank();
        // Mask 63 is 1 + 2 + 4 + 8 + 16 + 32, so all six properties are set at once. The
        // first-line indent is negative on purpose: a hanging indent is valid, unlike negative
        // spacing.
        TavrinelParaProps set{63, INCH, INCH / 2, -INCH / 4, 6 * PT, 3 * PT, c.rule, c.value};
        ASSERT_EQ(tavrinel_doc_set_para_props(d.get(), &set), 0);
        const tm::ParaProps& stored = body_para(d.get()).props;
        EXPECT_EQ(stored.line, c.model) << c.rule;
        // A space given as a length must leave the automatic flag false, because that flag
        // outranks the length, as the "Spaced" style below shows.
        EXPECT_EQ(stored.space_before_auto, false);
        EXPECT_EQ(stored.space_after_auto, false);
        TavrinelParaProps got{};
        ASSERT_EQ(tavrinel_doc_para_props(d.get(), &got), 0);
        EXPECT_EQ(got.mask, 63u);
        EXPECT_EQ(std::tie(got.indent_left, got.indent_right, got.indent_first, got.space_before, got.space_after,
                           got.line_rule, got.line_value),
                  std::tie(set.indent_left, set.indent_right, set.indent_first, set.space_before, set.space_after,
                           set.line_rule, set.line_value))
            << c.rule;
        EXPECT_EQ(undo_label(d.get()), "формат абзаца");
    }
    // Automatic space before reads as 14 pt; unset line spacing as single.
    Doc d = styled({"x"}, "Spaced");
    TavrinelParaProps got{};
    ASSERT_EQ(tavrinel_doc_para_props(d.get(), &got), 0);
    // 14 × 12700 EMU = 177800. The style's own 1 pt would read as 12700, so this also shows that
    // the automatic flag wins. The paragraph has no direct spacing, so the value comes through its
    // style.
    EXPECT_EQ(got.space_before, 177800);
    // Unset spacing is the style sheet's default.
    const auto defaults = d->editor.doc.styles.para_defaults.line.value_or(ts::LineRule::automatic(240));
    EXPECT_EQ(got.line_rule, 0u);
    EXPECT_EQ(got.line_value, defaults.multiple);

    // Alignment has a call of its own and is not part of the masked properties; 3 is the highest
    // value accepted.
    ASSERT_EQ(tavrinel_doc_set_alignment(d.get(), 3), 0);
    EXPECT_EQ(body_para(d.get()).props.align, ts::Alignment::Justify);
}

// Collects the stops in effect, inherited ones included, through the count and index calls. A
// failed read is recorded against the test but does not stop the loop, and leaves that entry
// zeroed.
std::vector<TavrinelTabStop> shown_tabs(TavrinelDoc* d) {
    std::vector<TavrinelTabStop> out(tavrinel_doc_tab_count(d));
    for (std::uint32_t i = 0; i < out.size(); ++i) EXPECT_EQ(tavrinel_doc_tab_at(d, i, &out[i]), 0);
    return out;
}

// Compares field by field, so an expected stop can be written in place as {position, kind,
// leader}.
bool same(const TavrinelTabStop& a, const TavrinelTabStop& b) {
    return a.position == b.position && a.kind == b.kind && a.leader == b.leader;
}

TEST(DocParagraph, TabStopsReadAsTheInterfaceNamesThem) {
    REQUIRE_FONTS();
    Doc d = styled({"a\tb"});
    const auto tabs = shown_tabs(d.get());
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_TRUE(same(tabs[0], {INCH, 0, 0}));
    EXPECT_TRUE(same(tabs[1], {2 * INCH, 2, 1}));  // a middle-dot leader reads as dots
    EXPECT_TRUE(same(tabs[2], {3 * INCH, 0, 0}));  // a bar stop as left
    TavrinelTabStop out{};
    // Index 3 equals the count, so it is the first one out of range.
    EXPECT_EQ(tavrinel_doc_tab_at(d.get(), 3, &out), -3);
    EXPECT_EQ(last_error(), "нет позиции 3 / no tab stop 3");
    EXPECT_EQ(tavrinel_doc_tab_at(d.get(), 0, nullptr), -3);
    EXPECT_EQ(last_error(), "указатель NULL / null pointer");
}

TEST(DocParagraph, TabsShowExactlyTheCallersStops) {
    REQUIRE_FONTS();
    // 2, 1, 1 in EMU: kept 1, 1, 2 with the two at 1 in the caller's order.
    {
        Doc d = styled({"a"});
        // Kinds run 0 left, 1 center, 2 right, 3 decimal; leaders run 0 none, 1 dots, 2 hyphen, 3
        // underscore. The stops are given out of order, and two share a position, to test the sort
        // and its stability.
        const TavrinelTabStop stops[] = {{2, 0, 0}, {1, 1, 2}, {1, 3, 3}};
        ASSERT_EQ(tavrinel_doc_set_tabs(d.get(), stops, 3), 0);
        const auto& direct = *body_para(d.get()).props.tabs;
        // Clear stops for the three the style gives, then the caller's.
        ASSERT_EQ(direct.size(), 6u);
        EXPECT_EQ(direct[0], (ts::TabStop{tm::Length{1}, ts::TabAlign::Center, ts::TabLeader::Hyphen}));
        EXPECT_EQ(direct[1], (ts::TabStop{tm::Length{1}, ts::TabAlign::Decimal, ts::TabLeader::Underscore}));
        EXPECT_EQ(direct[2], (ts::TabStop{tm::Length{2}, ts::TabAlign::Left, ts::TabLeader::None}));
        // The list is sorted by position as a whole: 1, 1, 2, then clear stops at 1, 2 and 3 in,
        // which puts the one at 2 in at index 4. A clear stop keeps the leader of the stop it
        // cancels.
        EXPECT_EQ(direct[4], (ts::TabStop{tm::Length{2 * INCH}, ts::TabAlign::Clear, ts::TabLeader::MiddleDot}));
        // Read back, the style sheet keeps one stop a position.
        const auto tabs = shown_tabs(d.get());
        // The two stops at position 1 collapse into one. Which of them survives is not checked
        // here, only its position.
        ASSERT_EQ(tabs.size(), 2u);
        EXPECT_EQ(tabs[0].position, 1);
        EXPECT_TRUE(same(tabs[1], {2, 0, 0}));
        EXPECT_EQ(undo_label(d.get()), "формат абзаца");
    }
    // A stop where the style has one replaces it without a clear stop.
    {
        Doc d = styled({"a"});
        const TavrinelTabStop stops[] = {{INCH, 2, 0}};
        ASSERT_EQ(tavrinel_doc_set_tabs(d.get(), stops, 1), 0);
        const auto tabs = shown_tabs(d.get());
        // The style's stops at 2 in and 3 in are gone as well, since the caller's list replaces
        // the whole inherited set.
        ASSERT_EQ(tabs.size(), 1u);
        EXPECT_TRUE(same(tabs[0], {INCH, 2, 0}));
    }
    // 64 fit; none at all clears inherited stops too; the same again is no step.
    {
        Doc d = styled({"a", "b"});
        std::vector<TavrinelTabStop> many;
        // Positions run from 0 to 63 pt, all short of the style's first stop at 1 in (72 pt). None
        // coincides with an inherited stop, so all three still need a clear stop: 64 + 3 = 67
        // stored, 64 shown.
        for (std::int64_t i = 0; i < 64; ++i) many.push_back({i * PT, 0, 0});
        ASSERT_EQ(tavrinel_doc_set_tabs(d.get(), many.data(), many.size()), 0);
        ASSERT_TRUE(body_para(d.get()).props.tabs) << "no direct tabs";
        EXPECT_EQ(body_para(d.get()).props.tabs->size(), 67u);
        EXPECT_EQ(tavrinel_doc_tab_count(d.get()), 64u);
        // Until now only the first paragraph was changed. Selecting everything makes the next call
        // reach both, one with direct tabs and one without.
        ASSERT_EQ(tavrinel_doc_select_all(d.get()), 0);
        ASSERT_EQ(tavrinel_doc_set_tabs(d.get(), nullptr, 0), 0);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(body_para(d.get(), i).props.tabs->size(), 3u);  // three clear stops
            EXPECT_TRUE(std::all_of(body_para(d.get(), i).props.tabs->begin(), body_para(d.get(), i).props.tabs->end(),
                                    [](const ts::TabStop& s) { return s.align == ts::TabAlign::Clear; }));
        }
        EXPECT_EQ(tavrinel_doc_tab_count(d.get()), 0u);
        // The paragraphs already hold exactly these clear stops, so the repeated call must not
        // advance the revision. The undo below therefore reverts the earlier clearing.
        const std::uint64_t revision = tavrinel_doc_revision(d.get());
        ASSERT_EQ(tavrinel_doc_set_tabs(d.get(), nullptr, 0), 0);
        EXPECT_EQ(tavrinel_doc_revision(d.get()), revision);
        // One undo takes both paragraphs back.
        ASSERT_EQ(tavrinel_doc_undo(d.get(), nullptr), 0);
        EXPECT_EQ(body_para(d.get(), 0).props.tabs->size(), 67u);
        // The second paragraph had no direct tabs before the clearing, so undo must bring back the
        // absence of a list and not an empty one.
        EXPECT_FALSE(body_para(d.get(), 1).props.tabs);
    }
    // Without a style and with no stops asked for, the paragraph keeps no list at all.
    {
        Doc d = blank();
        ASSERT_EQ(tavrinel_doc_set_tabs(d.get(), nullptr, 0), 0);
        EXPECT_FALSE(body_para(d.get()).props.tabs);
        EXPECT_FALSE(tavrinel_doc_can_undo(d.get()));
    }
}

TEST(DocParagraph, StylesInByteOrder) {
    REQUIRE_FONTS();
    Doc d = styled({"a"});
    const std::uint32_t count = tavrinel_doc_style_count(d.get());
    // "Tabbed" and "Spaced" account for two, so at least one more style must come from the
    // document itself.
    ASSERT_GT(count, 2u);
    std::vector<std::string> ids;
    for (std::uint32_t i = 0; i < count; ++i) {
        TavrinelStyleInfo info{};
        ASSERT_EQ(tavrinel_doc_style_info(d.get(), i, &info), 0);
        // The id is copied into a string of its own, so the later sort check does not depend on
        // how long the returned pointer stays valid.
        ids.emplace_back(info.id);
        const ts::Style& style = d->editor.doc.styles.styles.at(ids.back());
        EXPECT_EQ(info.name, style.name);
        // The interface number is the enumerator's own value, so reordering StyleKind would change
        // what callers receive without failing here.
        EXPECT_EQ(info.kind, static_cast<std::uint32_t>(style.kind));
        EXPECT_EQ(info.is_default, style.is_default ? 1 : 0);
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    TavrinelStyleInfo info{};
    EXPECT_EQ(tavrinel_doc_style_info(d.get(), count, &info), -3);
    const std::string n = std::to_string(count);
    EXPECT_EQ(last_error(), "нет стиля " + n + " / no style " + n);
    EXPECT_EQ(tavrinel_doc_style_info(d.get(), 0, nullptr), -3);
    EXPECT_EQ(last_error(), "out NULL / null out");

    // Ids match by exact bytes: "Tabbed" exists, "tabbed" does not.
    EXPECT_EQ(tavrinel_doc_set_para_style(d.get(), "tabbed"), -3);
    EXPECT_EQ(last_error(), "нет стиля / no style: tabbed");
    ASSERT_EQ(tavrinel_doc_set_para_style(d.get(), "Spaced"), 0);
    EXPECT_EQ(body_para(d.get()).style, "Spaced");
    ASSERT_EQ(tavrinel_doc_set_para_style(d.get(), ""), 0);
    EXPECT_FALSE(body_para(d.get()).style);
}

TEST(DocParagraph, Lists) {
    REQUIRE_FONTS();
    for (const std::uint32_t kind : {1u, 2u}) {
        Doc d = styled({"a", "b"});
        EXPECT_EQ(tavrinel_doc_list_kind(d.get()), 0u);
        ASSERT_EQ(tavrinel_doc_select_all(d.get()), 0);
        ASSERT_EQ(tavrinel_doc_set_list(d.get(), kind), 0);
        EXPECT_EQ(tavrinel_doc_list_kind(d.get()), kind);
        EXPECT_EQ(undo_label(d.get()), "формат абзаца");
        // The argument is a step relative to the current level, and the result is held at 8, the
        // deepest level. The following -3 counts from there, 8 - 3 = 5, and not from the 100 asked
        // for.
        ASSERT_EQ(tavrinel_doc_list_level(d.get(), 100), 0);
        EXPECT_EQ(body_para(d.get(), 1).props.numbering->level, 8);
        ASSERT_EQ(tavrinel_doc_list_level(d.get(), -3), 0);
        EXPECT_EQ(body_para(d.get(), 1).props.numbering->level, 5);
        // A requested start of 0 is stored as 1. The override belongs to the paragraph's list
        // instance and its current level, 5 here, so both are needed to find it.
        ASSERT_EQ(tavrinel_doc_restart_list(d.get(), 0), 0);
        const auto ref = *body_para(d.get(), 1).props.numbering;
        EXPECT_EQ(d->editor.doc.numbering.nums.at(ref.num_id).start_overrides.at(ref.level), 1u);
        ASSERT_EQ(tavrinel_doc_set_list(d.get(), 0), 0);
        EXPECT_EQ(tavrinel_doc_list_kind(d.get()), 0u);
    }
    // A blank document's paragraph is in no list, so there is no numbering to restart and the call
    // is refused.
    Doc d = blank();
    EXPECT_EQ(tavrinel_doc_restart_list(d.get(), 3), -3);
    EXPECT_EQ(last_error(), "операция неприменима: абзац не в списке / not a list paragraph");
}

TEST(DocParagraph, Hyphenation) {
    REQUIRE_FONTS();
    Doc d = blank();
    EXPECT_FALSE(tavrinel_doc_hyphenation(d.get()));
    // Any nonzero value should count as on, so 7 is used instead of 1. The change is an undo step
    // under the same label as paragraph formatting.
    ASSERT_EQ(tavrinel_doc_set_hyphenation(d.get(), 7), 0);
    EXPECT_TRUE(tavrinel_doc_hyphenation(d.get()));
    EXPECT_EQ(undo_label(d.get()), "формат абзаца");
    ASSERT_EQ(tavrinel_doc_set_hyphenation(d.get(), 0), 0);
    EXPECT_FALSE(tavrinel_doc_hyphenation(d.get()));
}

}  // namespace TAVRINEL_FILE_LOCAL
