// Numbering definitions, list counters and number formats.
#include <gtest/gtest.h>

// Designated initializers name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "tavrinel-text-model/numbering.h"

namespace tavrinel_text_model::numbering {
namespace TAVRINEL_FILE_LOCAL {

// Only these four fields are set here; anything else in Level keeps its default, so a case depends
// on nothing it does not name.
Level level(std::uint32_t start, NumFormat format, std::string text, bool legal = false) {
    Level l;
    l.start = start;
    l.format = format;
    l.text = std::move(text);
    l.legal = legal;
    return l;
}

TEST(NumberingDefs, EffectiveLevel) {
    NumberingDefs defs;
    defs.abstracts[1].levels[0] = level(1, NumFormat::Decimal, "%1.");
    defs.abstracts[1].levels[1] = level(1, NumFormat::LowerLetter, "%2)");
    defs.abstracts[1].levels[200] = level(3, NumFormat::Decimal, "deep");
    Num& n = defs.nums[7];
    n.abstract_id = 1;
    // The level override replaces the abstract level whole, and the start override is then applied
    // on top. For level 0 the abstract's 1 and "%1." give way to 9 and "over", and the 9 then
    // gives way to 4, so the expected result is 4 with "over".
    n.level_overrides[0] = level(9, NumFormat::UpperRoman, "over");
    n.start_overrides[0] = 4;
    n.start_overrides[1] = 6;
    Num& orphan = defs.nums[8];
    // No abstract 99 is defined, so this instance has nothing to fall back on: level 2 resolves
    // through its own override, while level 0 gives no level at all.
    orphan.abstract_id = 99;
    orphan.level_overrides[2] = level(2, NumFormat::Bullet, "*");

    struct Case {
        std::uint32_t num;
        std::uint8_t lv;
        std::optional<std::uint32_t> start;
        std::optional<std::string> text;
    } cases[] = {
        {7, 0, 4, "over"},                    // override level with the start override's value
        {7, 1, 6, "%2)"},                     // abstract level with the start override
        {7, 200, 3, "deep"},                  // any u8 index
        {7, 5, {}, {}},                       // missing level
        {8, 2, 2, "*"},                       // missing abstract: overrides still resolve
        {8, 0, {}, {}},      {9, 0, {}, {}},  // missing instance
    };
    for (const Case& c : cases) {
        auto got = defs.level(c.num, c.lv);
        // Must be an ASSERT: it ends the test when presence differs, so the dereferences of
        // c.start and c.text below run only on filled optionals. A case therefore has to set start
        // and text together or leave both empty.
        ASSERT_EQ(got.has_value(), c.start.has_value()) << c.num << "/" << int(c.lv);
        if (got) {
            EXPECT_EQ(got->start, *c.start);
            EXPECT_EQ(got->text, *c.text);
        }
    }
}

// The flag in the result is true only where the link target is nonzero, exists, links to itself
// and has the same abstract. The number is the link target even when the link fails, and the
// instance's own number when it has no link or does not exist.
TEST(NumberingDefs, OutlineBase) {
    NumberingDefs defs;
    defs.nums[1] = Num{.abstract_id = 1, .outline = OutlineLink{1, false}};
    defs.nums[2] = Num{.abstract_id = 1, .outline = OutlineLink{1, false}};
    // Differs from the target in its abstract (2 against 1), so the result is {false, 1}, although
    // instance 1 is a proper self-linked base.
    defs.nums[3] = Num{.abstract_id = 2, .outline = OutlineLink{1, false}};
    // Points at instance 5, which links on to 1 and not to itself. Chains are not followed: the
    // answer is {false, 5}, not 1.
    defs.nums[4] = Num{.abstract_id = 1, .outline = OutlineLink{5, false}};
    defs.nums[5] = Num{.abstract_id = 1, .outline = OutlineLink{1, false}};
    defs.nums[6] = Num{.abstract_id = 1};
    defs.nums[7] = Num{.abstract_id = 1, .outline = OutlineLink{0, false}};
    // Links to itself with a matching abstract and still yields false, which shows that 0 is not
    // accepted as a base.
    defs.nums[0] = Num{.abstract_id = 1, .outline = OutlineLink{0, false}};
    struct Case {
        std::uint32_t num;
        OutlineBase expected;
    } cases[] = {
        {1, {true, 1}},  {2, {true, 1}},  {3, {false, 1}},   {4, {false, 5}},
        {6, {false, 6}}, {7, {false, 0}}, {42, {false, 42}}, {0, {false, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(defs.outline_base(c.num), c.expected) << c.num;
}

// One list: level 0 "%1." decimal, level 1 "%1.%2)" lower letters, level 2 "%3".
NumberingDefs simple_list() {
    NumberingDefs defs;
    auto& levels = defs.abstracts[1].levels;
    levels[0] = level(1, NumFormat::Decimal, "%1.");
    levels[1] = level(1, NumFormat::LowerLetter, "%1.%2)");
    levels[2] = level(7, NumFormat::Decimal, "%3");
    // Fills indexes 3 to 8 and leaves 9 undefined on purpose for the callers: the test of the
    // tenth level adds its own, and the template test relies on "%0" having no level behind it.
    for (std::uint8_t i = 3; i < 9; ++i) levels[i] = level(1, NumFormat::Decimal, "%1");
    levels[12] = level(1, NumFormat::Decimal, "%0");
    defs.nums[1].abstract_id = 1;
    defs.nums[2].abstract_id = 1;
    return defs;
}

// An empty label means that the step must produce nothing, which is different from expecting an
// empty string.
struct Step {
    std::uint32_t num;
    std::uint8_t level;
    std::optional<std::string> label;
};

// One Numberer serves the whole sequence, so a step's label depends on the steps before it. A
// second call to run starts counting afresh, which lets a test change its definitions and replay.
void run(const NumberingDefs& defs, std::vector<Step> steps) {
    Numberer numberer;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        auto got = numberer.next(defs, steps[i].num, steps[i].level);
        if (!steps[i].label) {
            EXPECT_FALSE(got) << "step " << i;
            continue;
        }
        // A failed ASSERT returns from this helper only. The remaining steps are skipped, but the
        // calling test goes on to its next statement.
        ASSERT_TRUE(got) << "step " << i;
        EXPECT_EQ(got->label, *steps[i].label) << "step " << i;
    }
}

TEST(Numberer, CountsAndEmptiesDeeperLevels) {
    // Stepping level 0 empties level 1, so after "1.b)" and "2." the next letter is a again, not
    // c.
    run(simple_list(), {{1, 0, "1."}, {1, 1, "1.a)"}, {1, 1, "1.b)"}, {1, 0, "2."}, {1, 1, "2.a)"}, {1, 0, "3."}});
}

TEST(Numberer, PlaceholderOfEmptiedLevelShowsItsStart) {
    NumberingDefs defs = simple_list();
    defs.abstracts[1].levels[0].text = "%3";
    // Level 2 has not been counted when level 0 refers to it, so its placeholder shows that
    // level's start of 7, not 0 or an empty text.
    run(defs, {{1, 0, "7"}});
}

TEST(Numberer, InstancesWithoutLinkCountSeparately) {
    // Both instances use abstract 1, yet the step of instance 2 shows "1." and leaves instance 1
    // to go on to "3.": counters belong to the instance, not to the abstract.
    run(simple_list(), {{1, 0, "1."}, {1, 0, "2."}, {2, 0, "1."}, {1, 0, "3."}});
}

TEST(Numberer, LinkedInstancesShareCounters) {
    NumberingDefs defs = simple_list();
    defs.nums[1].outline = OutlineLink{1, false};
    defs.nums[2].outline = OutlineLink{1, false};
    run(defs, {{1, 0, "1."}, {2, 0, "2."}, {1, 0, "3."}});
}

// An instance counting with another shows its own format on the other's
// count, deeper levels included; a missing one to count with counts alone.
TEST(Numberer, InstanceCountingWithAnotherSharesItsCounters) {
    NumberingDefs defs = simple_list();
    defs.abstracts[2].levels[0] = level(1, NumFormat::UpperLetter, "%1)");
    defs.abstracts[2].levels[1] = level(1, NumFormat::LowerRoman, "%1.%2]");
    defs.nums[3].abstract_id = 2;
    defs.nums[3].counts_with = 1;
    // Instance 3 advances the counters of instance 1 but formats them with abstract 2. The second
    // step makes the count 2, shown as B; on level 1 the count goes from 1 (a) to 2 (ii). Instance
    // 2 is outside this sharing and still starts at "1.".
    run(defs, {{1, 0, "1."}, {3, 0, "B)"}, {1, 1, "2.a)"}, {3, 1, "B.ii]"}, {1, 0, "3."}, {2, 0, "1."}});
    defs.nums[3].counts_with = 42;
    run(defs, {{1, 0, "1."}, {3, 0, "A)"}, {1, 0, "2."}});
}

TEST(Numberer, StartOverrideWithAndWithoutLink) {
    NumberingDefs defs = simple_list();
    defs.nums[1].start_overrides[0] = 5;
    run(defs, {{1, 0, "5."}, {1, 0, "6."}, {1, 0, "7."}});
    defs.nums[1].outline = OutlineLink{1, false};
    run(defs, {{1, 0, "5."}, {1, 0, "6."}, {1, 0, "7."}});
    // With the link's flag set, the start override takes effect at every step, so the label stays
    // at 5. With the flag clear it sets only the first number, as it does without a link.
    defs.nums[1].outline = OutlineLink{1, true};
    run(defs, {{1, 0, "5."}, {1, 0, "5."}, {1, 0, "5."}});
}

TEST(Numberer, InvalidLinksGiveNoLabel) {
    NumberingDefs defs = simple_list();
    defs.nums[1].outline = OutlineLink{0, false};
    defs.nums[2].outline = OutlineLink{3, false};
    defs.nums[3] = Num{.abstract_id = 1, .outline = OutlineLink{1, false}};
    defs.nums[6] = Num{.abstract_id = 1, .outline = OutlineLink{6, false}};
    defs.nums[4] = Num{.abstract_id = 9, .outline = OutlineLink{4, false}};
    defs.nums[5] = Num{.abstract_id = 1, .outline = OutlineLink{4, false}};
    // Instance 5 has a usable level 0 of its own, so it is refused for its link: the target's
    // abstract is 9, not 1. Instance 3 fails because instance 1 links to 0 here, not to itself.
    // The last step is the valid contrast: a self-linked instance on level 5, whose "%1" shows the
    // start of the uncounted level 0.
    run(defs, {{1, 0, {}}, {2, 0, {}}, {5, 0, {}}, {99, 0, {}}, {3, 0, {}}, {6, 5, "1"}});
}

TEST(Numberer, LegalNumberingForcesDecimal) {
    NumberingDefs defs;
    auto& levels = defs.abstracts[1].levels;
    levels[0] = level(1, NumFormat::UpperRoman, "%1");
    levels[1] = level(1, NumFormat::UpperLetter, "%1.%2");
    // The legal flag acts on the label of the level that carries it and turns the inherited
    // placeholders decimal too: I.A.1 becomes 1.1.1. Labels of levels 0 and 1 keep their own
    // formats.
    levels[2] = level(1, NumFormat::Decimal, "%1.%2.%3", true);
    defs.nums[1].abstract_id = 1;
    run(defs, {{1, 0, "I"}, {1, 1, "I.A"}, {1, 2, "1.1.1"}});
    levels[2].legal = false;
    run(defs, {{1, 0, "I"}, {1, 1, "I.A"}, {1, 2, "I.A.1"}});
}

TEST(Numberer, LabelTemplateCorners) {
    NumberingDefs defs = simple_list();
    auto& levels = defs.abstracts[1].levels;
    levels[0] = level(1, NumFormat::Decimal, "%1");
    // A percent sign without a digit after it stays as text, including the one at the very end.
    // With level 0 at 1 the label is "%x%1%".
    levels[1] = level(1, NumFormat::Decimal, "%x%%1%");
    levels[2] = level(1, NumFormat::Decimal, "%0-%2-é");
    // A bullet's text is not a template: "%1" comes out unchanged, although level 0 has a count.
    levels[3] = level(1, NumFormat::Bullet, "%1");
    run(defs, {{1, 0, "1"}, {1, 1, "%x%1%"}, {1, 2, "1-1-é"}, {1, 3, "%1"}});
}

// Ten levels are counted, as ODF has them; "%0" names the tenth.
TEST(Numberer, DeepIndexCountsAsTheTenthLevel) {
    NumberingDefs defs = simple_list();
    defs.abstracts[1].levels[9] = level(5, NumFormat::UpperLetter, "%9.%0");
    // Index 12 brings its own text "%0" but advances the counter of index 9 and takes that level's
    // letter format, so E is followed by F and then G. Counting index 8 empties it, and it starts
    // again at 5, which is E.
    run(defs, {{1, 9, "1.E"}, {1, 12, "F"}, {1, 9, "1.G"}, {1, 8, "1"}, {1, 9, "1.E"}});
    // The tenth level never empties anything; the ninth empties the tenth.
    run(defs, {{1, 12, "E"}, {1, 12, "F"}, {1, 8, "1"}, {1, 12, "E"}});
}

TEST(Numberer, ExhaustedCounterGivesNothingAndKeepsState) {
    NumberingDefs defs = simple_list();
    defs.abstracts[1].levels[0].start = 4294967294u;
    defs.abstracts[1].levels[0].text = "%1";
    Numberer numberer;
    EXPECT_EQ(numberer.next(defs, 1, 0)->label, "4294967294");
    EXPECT_EQ(numberer.next(defs, 1, 0)->label, "4294967295");
    // Taken when the counter stands at the largest 32-bit value. The refused step must neither
    // wrap to 0 nor change anything else, which the comparison with this copy shows.
    Numberer before = numberer;
    EXPECT_FALSE(numberer.next(defs, 1, 0));
    EXPECT_EQ(numberer, before);
}

TEST(Numberer, CopiesCountIndependently) {
    NumberingDefs defs = simple_list();
    Numberer a;
    a.next(defs, 1, 0);
    Numberer b = a;
    // Both objects stand at 1 after the copy. If they shared counters, the second of these calls
    // would give "3.".
    EXPECT_EQ(b.next(defs, 1, 0)->label, "2.");
    EXPECT_EQ(a.next(defs, 1, 0)->label, "2.");
}

struct FormatCase {
    std::uint32_t value;
    NumFormat format;
    std::string expected;
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, Formats) {
    EXPECT_EQ(format_number(GetParam().value, GetParam().format), GetParam().expected);
}

// Letters repeat instead of counting in two places: 27 is aa and 52 is zz, where spreadsheet
// columns would have AZ. The Russian alphabet here has 28 letters; ё and й are left out, which
// makes К the tenth. Zero has no letter or roman form and gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Numbering, FormatTest,
    testing::Values(FormatCase{0, NumFormat::Decimal, "0"}, FormatCase{0, NumFormat::DecimalZero, "00"},
                    FormatCase{7, NumFormat::DecimalZero, "07"}, FormatCase{123, NumFormat::DecimalZero, "123"},
                    FormatCase{0, NumFormat::LowerLetter, ""}, FormatCase{0, NumFormat::LowerRoman, ""},
                    FormatCase{1, NumFormat::LowerLetter, "a"}, FormatCase{26, NumFormat::LowerLetter, "z"},
                    FormatCase{27, NumFormat::LowerLetter, "aa"}, FormatCase{52, NumFormat::LowerLetter, "zz"},
                    FormatCase{53, NumFormat::UpperLetter, "AAA"}, FormatCase{28, NumFormat::RussianLower, "я"},
                    FormatCase{29, NumFormat::RussianLower, "аа"}, FormatCase{30, NumFormat::RussianLower, "бб"},
                    FormatCase{10, NumFormat::RussianUpper, "К"}, FormatCase{3999, NumFormat::LowerRoman, "mmmcmxcix"},
                    FormatCase{14, NumFormat::UpperRoman, "XIV"}, FormatCase{4000, NumFormat::LowerRoman, "mmmm"},
                    FormatCase{5, NumFormat::Bullet, ""}, FormatCase{5, NumFormat::None, ""},
                    FormatCase{4294967295u, NumFormat::Decimal, "4294967295"}));

TEST(Letters, CappedAtSixtyFourRepeats) {
    std::string zs(63, 'z');
    std::string as(64, 'a');
    // 1638 is 63 times 26, so it is the last value with 63 letters, and 1639 starts the row of 64.
    // Without the cap the largest 32-bit value would need more than 165 million letters.
    EXPECT_EQ(format_number(1638, NumFormat::LowerLetter), zs);
    EXPECT_EQ(format_number(1639, NumFormat::LowerLetter), as);
    EXPECT_EQ(format_number(4294967295u, NumFormat::LowerLetter).size(), 64u);
}

TEST(Roman, BoundedByDecimalFallback) {
    // The largest roman label stays within the 64 characters letter labels use.
    EXPECT_EQ(roman(ROMAN_MAX), std::string(49, 'm') + "cmxcix");
    // Length does not grow with the value: 49999 takes 55 characters, while 48888 takes 60 because
    // its digits are 8s, which need four letters apiece.
    EXPECT_LE(roman(48888).size(), 64u);
    EXPECT_EQ(roman(ROMAN_MAX + 1), "50000");
    EXPECT_EQ(format_number(4000000000u, NumFormat::UpperRoman), "4000000000");
}

TEST(NumFormatNames, DebugForm) {
    EXPECT_EQ(name_of(NumFormat::RussianUpper), "RussianUpper");
    EXPECT_EQ(name_of(Suffix::Nothing), "Nothing");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_text_model::numbering
