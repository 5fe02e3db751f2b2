// List commands: the nine-level definitions, toggling, continuing the list
// above, removal against a style's list, levels and indents, restarting at
// the caret, and ids taken only when a new list needs them.
#include <gtest/gtest.h>

#include "editor_invariants.h"
#include "marker_docs.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using lists::ListKind;
using tm::numbering::NumFormat;
using tm::styles::NumRef;

// The indent added by each list level, and also the step by which change_list_level moves a
// paragraph that is in no list.
constexpr std::int64_t HALF_INCH = 457200;

path::ContainerPath body(std::uint64_t s = 0) {
    return path::ContainerPath{path::Body{s}, {}};
}

// Without ref the paragraph has no numbering of its own and falls back on its style's list, if the
// style has one. That is different from NumRef{0, 0}, which switches the style's list off.
tm::Paragraph item(const char* text, std::optional<NumRef> ref = std::nullopt, const char* style = nullptr) {
    tm::Paragraph p = testing::para(text);
    p.props.numbering = ref;
    if (style) p.style = style;
    return p;
}

// Instance 1 is bulleted, 2 numbered; style "ListPara" puts a paragraph into 2.
Editor editor(std::vector<tm::Paragraph> paras) {
    tm::Document doc;
    doc.sections.resize(1);
    for (auto& p : paras) doc.sections[0].blocks.emplace_back(std::move(p));
    // Ids 1 and 2 are taken both for definitions and for instances, so a list created by a command
    // in these tests is expected to get 3.
    doc.numbering.abstracts[1] = lists::new_definition(ListKind::Bullet);
    doc.numbering.abstracts[2] = lists::new_definition(ListKind::Numbered);
    doc.numbering.nums[1] = tm::numbering::Num{1, {}, {}, std::nullopt};
    doc.numbering.nums[2] = tm::numbering::Num{2, {}, {}, std::nullopt};
    tm::styles::Style style;
    style.id = "ListPara";
    style.para_props.numbering = NumRef{2, 0};
    doc.styles.styles["ListPara"] = style;
    return Editor(std::move(doc));
}

// Block i must be a paragraph. The reference points into ed.doc, so it should not be kept across a
// command that may replace blocks.
const tm::Paragraph& para_at(const Editor& ed, std::uint64_t i, std::uint64_t s = 0) {
    return *ed.doc.sections[s].blocks[i].paragraph();
}

// Both ends are at offset 0, yet the tests expect the last paragraph to be changed too: list
// commands work on whole paragraphs, however little of them is selected.
void select(Editor& ed, std::uint64_t from, std::uint64_t to) {
    ed.selection = Selection{body().para(from).at(0), body().para(to).at(0)};
}

TEST(Lists, NewDefinitionsHaveNineLevels) {
    struct Case {
        std::uint8_t level;
        const char* bullet;
        NumFormat format;
        const char* text;
    };
    // Bullets and number formats repeat every three levels, so level 3 looks like level 0, and
    // level 8 like level 2 (8 mod 3). The number in the text is the level plus one: level 8 has
    // "%9.".
    const Case cases[] = {
        {0, "\u2022", NumFormat::Decimal, "%1."},    {1, "\u25E6", NumFormat::LowerLetter, "%2."},
        {2, "\u25AA", NumFormat::LowerRoman, "%3."}, {3, "\u2022", NumFormat::Decimal, "%4."},
        {8, "\u25AA", NumFormat::LowerRoman, "%9."},
    };
    auto bullets = lists::new_definition(ListKind::Bullet);
    auto numbers = lists::new_definition(ListKind::Numbered);
    ASSERT_EQ(bullets.levels.size(), 9u);
    for (const auto& c : cases) {
        const auto& b = bullets.levels.at(c.level);
        const auto& n = numbers.levels.at(c.level);
        EXPECT_EQ(b.format, NumFormat::Bullet);
        EXPECT_EQ(b.text, c.bullet);
        EXPECT_EQ(n.format, c.format);
        EXPECT_EQ(n.text, c.text);
        EXPECT_EQ(n.para_props.indent_left, tm::Length{(c.level + 1) * HALF_INCH});
        // The negative first-line indent is the same on every level, so the number hangs to the
        // left of the text, whose indent grows by one step per level.
        EXPECT_EQ(n.para_props.indent_first, tm::Length{-228600});
        EXPECT_EQ(n.start, 1u);
    }
}

TEST(Lists, FirstListOfAnEmptyDocumentTakesIdOne) {
    tm::Document doc;
    doc.sections.resize(1);
    tm::Paragraph p = testing::para("a");
    // The paragraph starts with indents of its own. They would win over those of the list level,
    // so set_list has to clear them.
    p.props.indent_left = tm::Length{HALF_INCH * 3};
    p.props.indent_first = tm::Length{100};
    doc.sections[0].blocks.emplace_back(p);
    Editor ed{std::move(doc)};
    ASSERT_EQ(ed.set_list(ListKind::Numbered), true);
    EXPECT_EQ(ed.doc.numbering.abstracts.begin()->first, 1u);
    EXPECT_EQ(ed.doc.numbering.nums.at(1), (tm::numbering::Num{1, {}, {}, std::nullopt}));
    EXPECT_EQ(para_at(ed, 0).props.numbering, (NumRef{1, 0}));
    EXPECT_FALSE(para_at(ed, 0).props.indent_left) << "the level's indents apply";
    EXPECT_FALSE(para_at(ed, 0).props.indent_first);
    EXPECT_EQ(ed.list_kind(), ListKind::Numbered);
    // One undo has to take away the definition and the instance along with the paragraph's
    // reference, leaving the numbering as empty as it was.
    EXPECT_TRUE(ed.undo());
    EXPECT_TRUE(ed.doc.numbering.nums.empty());
    EXPECT_TRUE(ed.doc.numbering.abstracts.empty());
}

TEST(Lists, SetListTogglesContinuesOrCreates) {
    struct Case {
        const char* name;
        std::vector<tm::Paragraph> paras;
        std::uint64_t from, to;
        ListKind kind;
        std::vector<std::optional<NumRef>> want;
        bool new_list;
    };
    // Asking for the kind that all selected paragraphs already have removes the list. Otherwise
    // the paragraph above is looked at: if its list is of the wanted kind, its instance and level
    // are taken over, as with {2, 2}. If not, a new instance 3 is made, where paragraphs already
    // in a list keep their level and others start at 0. A list that comes from the style can't be
    // removed by clearing the direct reference, so {0, 0} is written.
    const Case cases[] = {
        {"all bulleted: removed",
         {item("a", NumRef{1, 0}), item("b", NumRef{1, 1})},
         0,
         1,
         ListKind::Bullet,
         {std::nullopt, std::nullopt},
         false},
        {"mixed: all bulleted",
         {item("a", NumRef{1, 0}), item("b", NumRef{2, 2})},
         0,
         1,
         ListKind::Bullet,
         {NumRef{3, 0}, NumRef{3, 2}},
         true},
        {"continues the list above at its level",
         {item("a", NumRef{2, 2}), item("b")},
         1,
         1,
         ListKind::Numbered,
         {NumRef{2, 2}, NumRef{2, 2}},
         false},
        {"another kind above: new list",
         {item("a", NumRef{1, 2}), item("b")},
         1,
         1,
         ListKind::Numbered,
         {NumRef{1, 2}, NumRef{3, 0}},
         true},
        {"style's list switched off",
         {item("a", std::nullopt, "ListPara"), item("b")},
         0,
         0,
         ListKind::None,
         {NumRef{0, 0}, std::nullopt},
         false},
    };
    for (const auto& c : cases) {
        Editor ed = editor(c.paras);
        select(ed, c.from, c.to);
        ASSERT_EQ(ed.set_list(c.kind), true) << c.name;
        for (std::uint64_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(para_at(ed, i).props.numbering, c.want[i]) << c.name << " paragraph " << i;
        // The document starts with two instances, so a count of 3 means that a new list was made
        // and 2 that an existing one was used or removed.
        EXPECT_EQ(ed.doc.numbering.nums.size(), c.new_list ? 3u : 2u) << c.name;
        const auto& step = ed.history.undo.back();
        EXPECT_EQ(step.kind, history::StepKind::ParaFormat);
        EXPECT_EQ(ed.selection, step.before) << "selection kept";
    }
}

TEST(Lists, ListAtTheEndOfTheSectionAboveIsNotContinued) {
    Editor ed = editor({item("a", NumRef{2, 0})});
    ed.doc.sections.emplace_back();
    ed.doc.sections[1].blocks.emplace_back(item("b"));
    // The section was added to the document directly, not by a command, so the memo has to learn
    // the document again before set_list runs.
    ed.memo.learn(ed.doc);
    ed.selection = Selection::caret(body(1).para(0).at(0));
    ASSERT_EQ(ed.set_list(ListKind::Numbered), true);
    // The paragraph just above is numbered, but it belongs to another section, so the new list
    // gets instance 3 instead of joining 2.
    EXPECT_EQ(para_at(ed, 0, 1).props.numbering, (NumRef{3, 0}));
}

TEST(Lists, OddIdsOnFileBlockNoListCommand) {
    Editor ed = editor({item("a", NumRef{2, 0}), item("b"), item("c", NumRef{2, 0})});
    // This is the largest 32-bit id, so there is no room for "highest id plus one". A new list has
    // to find a free id lower down, which here is 3.
    ed.doc.numbering.nums[4294967295] = tm::numbering::Num{1, {}, {}, std::nullopt};
    ed.doc.numbering.abstracts[4294967295] = lists::new_definition(ListKind::Bullet);
    select(ed, 1, 1);
    EXPECT_EQ(ed.set_list(ListKind::Numbered), true) << "continuation";
    select(ed, 2, 2);
    EXPECT_EQ(ed.set_list(ListKind::None), true) << "removal";
    // The paragraph above joined the numbered list two steps earlier, so a bulleted list can't
    // continue it and really needs a new id.
    EXPECT_EQ(ed.set_list(ListKind::Bullet), true) << "a new list";
    EXPECT_EQ(para_at(ed, 2).props.numbering, (NumRef{3, 0}));
    EXPECT_TRUE(ed.doc.numbering.abstracts.contains(3));
}

TEST(Lists, ChangeLevelClampsAndIndentsOtherParagraphs) {
    tm::Paragraph indented = item("c");
    indented.props.indent_left = tm::Length{2 * HALF_INCH};
    tm::Paragraph quarter = item("d");
    quarter.props.indent_left = tm::Length{HALF_INCH / 2};
    struct Case {
        const char* name;
        tm::Paragraph para;
        std::int8_t delta;
        bool changed;
        std::optional<NumRef> ref;
        std::optional<tm::Length> indent;
    };
    // Levels are clamped to 0 to 8, and a list paragraph already at the limit reports no change.
    // The level that comes from the style can't go below 0 either, but it is now written into the
    // paragraph, which counts as a change. Outside a list the indent moves by half an inch per
    // step and stops at zero: two steps less three gives 0, and half a step plus one gives one and
    // a half. A delta of 0 turns an unset indent into an explicit zero.
    const Case cases[] = {
        {"deeper", item("a", NumRef{2, 3}), 2, true, NumRef{2, 5}, std::nullopt},
        {"at 8 already", item("a", NumRef{2, 8}), 1, false, NumRef{2, 8}, std::nullopt},
        {"at 0 already", item("a", NumRef{2, 0}), -1, false, NumRef{2, 0}, std::nullopt},
        {"from the style: written direct", item("a", std::nullopt, "ListPara"), -1, true, NumRef{2, 0}, std::nullopt},
        {"not a list: below zero", indented, -3, true, std::nullopt, tm::Length{0}},
        {"not a list: one step less", quarter, -1, true, std::nullopt, tm::Length{0}},
        {"not a list: one step more", quarter, 1, true, std::nullopt, tm::Length{HALF_INCH * 3 / 2}},
        {"zero writes the indent", item("e"), 0, true, std::nullopt, tm::Length{0}},
    };
    for (const auto& c : cases) {
        Editor ed = editor({c.para});
        select(ed, 0, 0);
        EXPECT_EQ(ed.change_list_level(c.delta), c.changed) << c.name;
        EXPECT_EQ(para_at(ed, 0).props.numbering, c.ref) << c.name;
        EXPECT_EQ(para_at(ed, 0).props.indent_left, c.indent) << c.name;
    }
}

TEST(Lists, RestartSplitsTheInstanceAtTheCaret) {
    std::vector<tm::Paragraph> paras;
    // Paragraph "4" is at level 1 and the others at level 0, to show that a restart moves
    // paragraphs to the new instance without touching their levels.
    for (const char* t : {"1", "2", "3", "4", "5"})
        paras.push_back(item(t, NumRef{2, t[0] == '4' ? std::uint8_t(1) : std::uint8_t(0)}));
    // A bulleted paragraph goes in at index 3, so "4" and "5" move to 4 and 5. It splits the list
    // on the page but not the instance.
    paras.insert(paras.begin() + 3, item("other", NumRef{1, 0}));
    Editor ed = editor(paras);
    ed.doc.numbering.nums[2].level_overrides[0] = ed.doc.numbering.abstracts[2].levels[0];
    // The old instance has a start value for level 1 and a changed level 0. The new one takes over
    // the changed level but not the start value: its start_overrides hold just the value asked
    // for, {0, 5}.
    ed.doc.numbering.nums[2].start_overrides[1] = 7;
    ed.doc.sections.emplace_back();
    ed.doc.sections[1].blocks.emplace_back(item("later", NumRef{2, 0}));
    ed.memo.learn(ed.doc);
    ed.selection = Selection::caret(body().para(2).at(0));
    ASSERT_EQ(ed.restart_list(5), true);
    std::vector<std::uint32_t> ids;
    for (std::uint64_t i = 0; i < 6; ++i) ids.push_back(para_at(ed, i).props.numbering->num_id);
    // From the caret's paragraph (index 2) on, members of instance 2 move to 3. Those above keep
    // 2, and the bulleted one in between keeps 1.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 2, 3, 1, 3, 3}));
    EXPECT_EQ(para_at(ed, 4).props.numbering->level, 1) << "own level kept";
    EXPECT_EQ(para_at(ed, 0, 1).props.numbering, (NumRef{2, 0})) << "later sections keep the old instance";
    const auto& fresh = ed.doc.numbering.nums.at(3);
    EXPECT_EQ(fresh.abstract_id, 2u);
    EXPECT_EQ(fresh.start_overrides, (std::map<std::uint8_t, std::uint32_t>{{0, 5}}));
    EXPECT_EQ(fresh.level_overrides, ed.doc.numbering.nums.at(2).level_overrides);

    // The undo frees id 3 again, so the second restart gets the same id.
    ASSERT_TRUE(ed.undo());
    ASSERT_EQ(ed.restart_list(0), true);
    EXPECT_EQ(ed.doc.numbering.nums.at(3).start_overrides.at(0), 1u) << "0 counts as 1";

    ed.selection = Selection::caret(body().para(3).at(0));
    // Block 3 was the bulleted paragraph. It is replaced by one without a list, so that the caret
    // is now in a paragraph where there is nothing to restart.
    ed.doc.sections[0].blocks[3] = tm::Block(item("plain"));
    ed.memo.learn(ed.doc);
    auto r = ed.restart_list(1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, EditError::Kind::NotInList);
}

TEST(Lists, ReferencesAndKinds) {
    Editor ed = editor({item("a", NumRef{2, 1}), item("b", NumRef{9, 0}), item("c", NumRef{0, 0}, "ListPara"),
                        item("d", std::nullopt, "ListPara")});
    ed.doc.sections[0].blocks.emplace_back(testing::table({{testing::blocks({"x"})}}));
    struct Case {
        std::uint64_t block;
        std::optional<NumRef> want;
    };
    // Instance 9 does not exist, so the reference counts as none. {0, 0} wins over the style's
    // list, while a paragraph without its own reference gets the style's. Block 4 is a table, not
    // a paragraph, and has no reference either.
    for (auto c : {Case{0, NumRef{2, 1}}, Case{1, std::nullopt}, Case{2, std::nullopt}, Case{3, NumRef{2, 0}},
                   Case{4, std::nullopt}})
        EXPECT_EQ(ed.list_ref(body().para(c.block)), c.want) << c.block;
    // The arguments are an instance id and a level. Level 8 is the last one defined, so level 9
    // gives None, and so does the unknown instance 7.
    EXPECT_EQ(ed.kind_of(1, 0), ListKind::Bullet);
    EXPECT_EQ(ed.kind_of(2, 8), ListKind::Numbered);
    EXPECT_EQ(ed.kind_of(2, 9), ListKind::None);
    EXPECT_EQ(ed.kind_of(7, 0), ListKind::None);
    // Looks for an instance with the same content and returns its id. One that differs only in a
    // start value is not equal, since its numbers would differ.
    EXPECT_EQ(lists::equal_instance(ed.doc.numbering, tm::numbering::Num{2, {}, {}, std::nullopt}), 2u);
    EXPECT_EQ(lists::equal_instance(ed.doc.numbering, tm::numbering::Num{2, {{0, 3}}, {}, std::nullopt}), std::nullopt);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
