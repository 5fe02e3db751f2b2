/*
 * Checks how outline numbering is worked out from a loaded document and how it is prepared for
 * saving as DOCX. Small builders assemble documents in memory; the reading tests pass them to
 * read, which changes them in place, and the writing tests to for_docx, whose result gives either
 * the caller's document or an altered copy. An instance's OutlineLink holds the id of its group's
 * base and a flag for restarting at every use. The last test joins both directions: it labels
 * random documents, prepares them, clears the links, reads them back and expects the same labels.
 */
#include "codec-ooxml/outline/outline.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using codec_ooxml::outline::for_docx;
using codec_ooxml::outline::unused_id;
using numbering::AbstractNum;
using numbering::Level;
using numbering::Num;
using numbering::NumFormat;
using numbering::OutlineLink;
using styles::NumRef;

// The style argument is the paragraph style the level links. Left out, the level links none, which
// is what the writing tests need to see a style being made.
Level level(const std::string& text, NumFormat format = NumFormat::Decimal,
            std::optional<std::string> style = std::nullopt) {
    Level l;
    l.text = text;
    l.format = format;
    l.paragraph_style = std::move(style);
    return l;
}

// Name and id are the same string, so a test can look a style up by id and compare its name with
// the same value. The kind stays at its default; the test that needs a character style sets it
// afterwards.
styles::Style paragraph_style(const std::string& id, std::optional<uint8_t> outline, std::optional<NumRef> num,
                              std::optional<std::string> based_on = std::nullopt) {
    styles::Style s;
    s.id = id;
    s.name = id;
    s.based_on = std::move(based_on);
    s.para_props.outline_level = outline;
    s.para_props.numbering = num;
    return s;
}

// The numbering and outline level given here are the paragraph's direct properties, apart from
// whatever its style supplies. The text run takes inline 0, so a shape appended later is inline 1.
Paragraph heading(std::optional<std::string> style, std::optional<NumRef> num = std::nullopt,
                  std::optional<uint8_t> outline = std::nullopt) {
    Paragraph p;
    p.style = std::move(style);
    p.props.numbering = num;
    p.props.outline_level = outline;
    p.inlines.push_back(Inline::Text{"h", {}});
    return p;
}

std::vector<Block> blocks_of(std::vector<Paragraph> ps) {
    std::vector<Block> out;
    for (auto& p : ps) out.emplace_back(std::move(p));
    return out;
}

Document with_body(std::vector<Paragraph> ps) {
    Document d;
    d.sections.emplace_back();
    d.sections[0].blocks = blocks_of(std::move(ps));
    return d;
}

// Block i must be a paragraph: for a table paragraph() gives a null pointer, and this dereferences
// it unchecked. The reference lives as long as the document.
const Paragraph& body(const Document& d, std::size_t i) {
    return *d.sections[0].blocks[i].paragraph();
}

// --- Reading ------------------------------------------------------------------

// Abstract 1 links "H0" and "H1" at levels 0 and 1; instance 5 is its only
// user among the heading styles.
Document headings_document() {
    Document d;
    d.numbering.abstracts[1].levels = {{0, level("%1.", NumFormat::Decimal, "H0")},
                                       {1, level("%1.%2.", NumFormat::Decimal, "H1")}};
    d.numbering.nums[5] = Num{1, {}, {}, std::nullopt};
    d.styles.styles["H0"] = paragraph_style("H0", 0, NumRef{5, 0});
    // The style asks for level 3 while the definition links it at level 1. The mismatch is
    // deliberate: reading has to bring the style to level 1, giving {5, 1}.
    d.styles.styles["H1"] = paragraph_style("H1", 1, NumRef{5, 3});
    d.sections.emplace_back();
    return d;
}

// A free id is one past the largest, so {1, 5} gives 6 and not the gap at 2. When the largest is
// already the maximum there is nothing past it, and the lowest free id counting from 1 is taken:
// {1, 2, MAX} gives 3. An empty map gives 1, so 0, which stands for no numbering, is not handed
// out.
TEST(OutlineRead, UnusedIds) {
    constexpr uint32_t MAX = std::numeric_limits<uint32_t>::max();
    const std::pair<std::vector<uint32_t>, std::optional<uint32_t>> cases[] = {
        {{}, 1}, {{1, 5}, 6}, {{1, MAX}, 2}, {{1, 2, MAX}, 3}, {{2, MAX}, 1},
    };
    for (const auto& [ids, expected] : cases) {
        std::map<uint32_t, Num> nums;
        // Indexing inserts a default instance under the id; the keys are what matters here.
        for (uint32_t id : ids) nums[id];
        EXPECT_EQ(unused_id(nums), expected);
    }
}

TEST(OutlineRead, BasesComeFromOneInstancePerDefinition) {
    {
        // With no numbering in the document, reading must not invent an instance.
        Document d = with_body({heading("x")});
        codec_ooxml::outline::read(d);
        EXPECT_TRUE(d.numbering.nums.empty());
    }
    {
        Document d = headings_document();
        codec_ooxml::outline::read(d);
        // A base links to itself: instance 5 carries base id 5, with the restart flag off.
        EXPECT_EQ(d.numbering.nums.at(5).outline, (OutlineLink{5, false}));
        // The style numbers at the level that links it.
        EXPECT_EQ(d.styles.styles.at("H1").para_props.numbering, (NumRef{5, 1}));
    }
    {
        Document d = headings_document();
        d.numbering.nums[6] = Num{1, {}, {}, std::nullopt};
        // H0 now numbers through instance 5 and H1 through 6, both over definition 1. With two
        // candidates for one definition neither is chosen, so both stay without a link.
        d.styles.styles["H1"].para_props.numbering = NumRef{6, 1};
        codec_ooxml::outline::read(d);
        EXPECT_FALSE(d.numbering.nums.at(5).outline);
        EXPECT_FALSE(d.numbering.nums.at(6).outline);
    }
    {
        // Outline level 9 is body text: corrected, but no base.
        Document d = headings_document();
        d.styles.styles["H0"].para_props.outline_level = 9;
        d.styles.styles["H1"].para_props.outline_level = 9;
        // Level 4 disagrees with the level that links H1. The correction to level 1 must happen
        // even though the definition gets no base.
        d.styles.styles["H1"].para_props.numbering = NumRef{5, 4};
        codec_ooxml::outline::read(d);
        EXPECT_FALSE(d.numbering.nums.at(5).outline);
        EXPECT_EQ(d.styles.styles.at("H1").para_props.numbering, (NumRef{5, 1}));
    }
    {
        // A level linking a character style, or an instance of another definition, is no evidence.
        Document d = headings_document();
        d.styles.styles["H0"].kind = styles::StyleKind::Character;
        // Indexing creates definition 2 with no levels. Instance 6 uses it, so H1's link in
        // definition 1 says nothing about the instance H1 numbers through.
        d.numbering.abstracts[2];
        d.numbering.nums[6] = Num{2, {}, {}, std::nullopt};
        d.styles.styles["H1"].para_props.numbering = NumRef{6, 1};
        codec_ooxml::outline::read(d);
        EXPECT_TRUE(std::ranges::none_of(d.numbering.nums, [](const auto& n) { return n.second.outline.has_value(); }));
    }
}

// A DOCX instance applies its start override at its first use and then counts on, while a
// restarting variant restarts at every use. One instance of the file therefore has to be split:
// its first heading goes to a restarting variant and the later ones to a variant that just
// continues.
TEST(OutlineRead, RestartedCopiesBecomeVariants) {
    Document d = headings_document();
    d.numbering.nums[7] = Num{1, {{0, 4}}, {}, std::nullopt};  // a copy of 5 restarting level 0 at 4
    d.numbering.nums[8] = Num{1, {}, {}, std::nullopt};        // a copy without overrides
    d.sections[0].blocks =
        blocks_of({heading("H0", NumRef{7, 0}), heading("H0", NumRef{7, 0}), heading("H0", NumRef{7, 0}), heading("H0"),
                   heading("H0", NumRef{5, 0}), heading("H0", NumRef{8, 0})});
    d.sections[0].headers.default_page = blocks_of({heading("H0", NumRef{7, 0})});
    // This paragraph has no numbering of its own and becomes body block 6. It carries the text
    // box, whose heading uses instance 7 once more.
    Paragraph with_box = heading(std::nullopt);
    Shape box;
    box.blocks = blocks_of({heading("H0", NumRef{7, 0})});
    with_box.inlines.push_back(Inline::Shape{std::move(box)});
    d.sections[0].blocks.emplace_back(std::move(with_box));
    codec_ooxml::outline::read(d);

    const auto& nums = d.numbering.nums;
    // The ids of the variants are read from the result, as the test does not depend on which
    // numbers get picked. Headings 0 and 1 both used instance 7 before the read and must now
    // differ in what they point to.
    const uint32_t first = body(d, 0).props.numbering->num_id;
    const uint32_t later = body(d, 1).props.numbering->num_id;
    EXPECT_EQ(nums.at(first).outline, (OutlineLink{5, true}));
    EXPECT_EQ(nums.at(first).start_overrides, (std::map<uint8_t, uint32_t>{{0, 4}}));
    EXPECT_EQ(nums.at(later).outline, (OutlineLink{5, false}));
    EXPECT_TRUE(nums.at(later).start_overrides.empty());
    EXPECT_EQ(body(d, 2).props.numbering, (NumRef{later, 0}));
    EXPECT_EQ(body(d, 3).props.numbering, std::nullopt);    // through its style only
    EXPECT_EQ(body(d, 4).props.numbering, (NumRef{5, 0}));  // the base itself
    EXPECT_EQ(body(d, 5).props.numbering, (NumRef{8, 0}));  // a copy without overrides
    EXPECT_FALSE(nums.at(8).outline);
    // The header's first heading shares the restarting variant; the text box counts afresh.
    EXPECT_EQ((*d.sections[0].headers.default_page)[0].paragraph()->props.numbering, (NumRef{first, 0}));
    const auto& shape = *body(d, 6).inlines[1].as<Inline::Shape>()->shape;
    EXPECT_EQ(shape.blocks[0].paragraph()->props.numbering, (NumRef{first, 0}));
    // Three instances went in and five come out. The header and the text box add none, because
    // they share the restarting variant of the first heading.
    EXPECT_EQ(nums.size(), 5u);
}

// --- Writing ------------------------------------------------------------------

// Base 3 over abstract 1 with levels 0 to 8; variant 4 restarts level 1
// at every use; variant 6 has no overrides.
Document outline_document() {
    Document d;
    // Each level shows just its own number: level 0 has the text "%1" and level 8 has "%9". The
    // nine texts differ, so a mix-up of levels shows in a comparison.
    for (uint8_t i = 0; i <= 8; ++i) d.numbering.abstracts[1].levels[i] = level("%" + std::to_string(i + 1));
    d.numbering.nums[3] = Num{1, {}, {}, OutlineLink{3, false}};
    // The override starts level 1 at 5, and the flag makes that happen at each heading that uses
    // the instance.
    d.numbering.nums[4] = Num{1, {{1, 5}}, {}, OutlineLink{3, true}};
    d.numbering.nums[6] = Num{1, {}, {}, OutlineLink{3, false}};
    d.styles.styles["Own"] = paragraph_style("Own", std::nullopt, std::nullopt);
    d.sections.emplace_back();
    return d;
}

// No instance here carries an outline link, so there is nothing to copy. The addresses are
// compared because the result refers to the caller's own object, which must then outlive it.
TEST(OutlineWrite, NothingToPrepareGivesTheCallersDocument) {
    const Document d = with_body({heading(std::nullopt, NumRef{1, 0}, 0)});
    const auto prepared = for_docx(d);
    EXPECT_FALSE(prepared.copied());
    EXPECT_EQ(&prepared.document(), &d);
}

// Changed: a level's style is made when a heading with no style first takes
// it (all nine were made whether used or not).
TEST(OutlineWrite, GroupsGetLevelStylesAndADefinitionOfTheirOwn) {
    Document d = outline_document();
    // Headings take the even levels 0, 2, 4, 6 and 8. The odd ones stay unused, so the loop below
    // can tell levels that gain a style from those that do not.
    for (uint8_t i = 0; i <= 8; i += 2) d.sections[0].blocks.emplace_back(heading(std::nullopt, NumRef{3, i}, i));
    const auto prepared = for_docx(d);
    ASSERT_TRUE(prepared.copied());
    const Document& w = prepared.document();
    // The definition given stays as it was, even in the copy. The level styles are linked from a
    // new definition, 2, the next free id, so another user of definition 1 is not affected.
    EXPECT_EQ(w.numbering.abstracts.at(1), d.numbering.abstracts.at(1));
    const auto& fresh = w.numbering.abstracts.at(2);
    for (uint8_t i = 0; i <= 8; ++i) {
        // The 3 in the style id is the number of the base instance, and the last digit is the
        // level counted from 0.
        const std::string id = "TavrinelOutline3Level" + std::to_string(i);
        EXPECT_EQ(fresh.levels.at(i).text, d.numbering.abstracts.at(1).levels.at(i).text);
        if (i % 2 == 1) {
            // The cast matters for the message: streaming a uint8_t would print a character and
            // not the number.
            EXPECT_FALSE(fresh.levels.at(i).paragraph_style) << int(i);
            EXPECT_FALSE(w.styles.styles.contains(id)) << id;
            continue;
        }
        EXPECT_EQ(fresh.levels.at(i).paragraph_style, id);
        EXPECT_EQ(fresh.levels.at(i).text, d.numbering.abstracts.at(1).levels.at(i).text);
        const auto& s = w.styles.styles.at(id);
        EXPECT_EQ(s.name, id);
        EXPECT_FALSE(s.based_on);
        EXPECT_EQ(s.para_props.numbering, (NumRef{3, i}));
        EXPECT_EQ(s.para_props.outline_level, i);
    }
    // The variants move to the new definition together with the base, although no heading here
    // uses 4 or 6. The group must go on sharing one definition.
    for (uint32_t id : {3u, 4u, 6u}) EXPECT_EQ(w.numbering.nums.at(id).abstract_id, 2u) << id;
    EXPECT_EQ(d.numbering.nums.at(3).abstract_id, 1u);  // the caller's document is untouched
}

// Changed: headings of a style of their own keep it (they took a style
// derived from it), and an unnumbered heading with a direct outline level
// keeps that level with no style (it took the level style and instance 0).
TEST(OutlineWrite, HeadingsWithNoStyleGetLevelStylesAndNumbering) {
    Document d = outline_document();
    // Both names are taken beforehand, so the derived style has to find a free one by counting up
    // its suffix.
    d.styles.styles["TavrinelOutline3Paragraph1"] = paragraph_style("TavrinelOutline3Paragraph1", {}, {});
    d.styles.styles["TavrinelOutline3Paragraph1_1"] = paragraph_style("TavrinelOutline3Paragraph1_1", {}, {});
    d.sections[0].blocks = blocks_of({
        heading(std::nullopt, NumRef{3, 1}, 1),  // 0: the level style itself
        heading(std::nullopt, NumRef{3, 1}, 2),  // 1: levels differ: derived
        heading(std::nullopt, NumRef{3, 1}, 2),  // 2: the same derived style
        heading(std::nullopt, NumRef{6, 1}, 1),  // 3: variant without overrides: the base
        heading(std::nullopt, NumRef{4, 1}, 1),  // 4: restarting: an instance of its own
        heading(std::nullopt, NumRef{4, 1}, 1),  // 5: another one
        heading(std::nullopt, std::nullopt, 0),  // 6: a direct outline level, no numbering
    });
    const auto prepared = for_docx(d);
    const Document& w = prepared.document();
    const auto style = [&](std::size_t i) { return body(w, i).style; };
    const auto num = [&](std::size_t i) { return body(w, i).props.numbering; };
    EXPECT_EQ(style(0), "TavrinelOutline3Level1");
    EXPECT_EQ(num(0), (NumRef{3, 1}));
    EXPECT_EQ(style(1), "TavrinelOutline3Paragraph1_2");  // clashes give _1, then _2
    EXPECT_EQ(w.styles.styles.at("TavrinelOutline3Paragraph1_2").para_props.outline_level, 2);
    EXPECT_EQ(w.styles.styles.at("TavrinelOutline3Paragraph1_2").para_props.numbering, (NumRef{3, 1}));
    EXPECT_FALSE(w.styles.styles.at("TavrinelOutline3Paragraph1_2").based_on);
    // Headings 1 and 2 have the same pair of levels, numbering 1 and outline 2, so the second
    // finds the style made for the first.
    EXPECT_EQ(style(2), style(1));
    EXPECT_EQ(num(3), (NumRef{3, 1}));
    // Both values are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(num(4) && num(5));
    // An override in a DOCX instance works once, so two headings that each restart need two
    // instances. Sharing one would let heading 5 count on to 6 where it should show 5 again.
    EXPECT_NE(num(4)->num_id, 4u);
    EXPECT_NE(num(5)->num_id, 4u);
    EXPECT_NE(num(4)->num_id, num(5)->num_id);
    for (std::size_t i : {4u, 5u}) {
        const auto& own = w.numbering.nums.at(num(i)->num_id);
        // The instances made for single uses keep the start of 5 but have the flag off: being used
        // once, they restart once.
        EXPECT_EQ(own.outline, (OutlineLink{3, false}));
        EXPECT_EQ(own.start_overrides, (std::map<uint8_t, uint32_t>{{1, 5}}));
    }
    EXPECT_EQ(body(w, 6), body(d, 6));
}

// Outline levels 0 and 1 of definition 1 link the file's "H0" and "H1"; base 3
// numbers through them. Whatever the heading's style, it keeps it, and gains
// no numbering of its own; a level with no style of the file gets one made.
TEST(OutlineWrite, HeadingsOfTheFilesStylesKeepThem) {
    // Builds a new document for each case, so that a style or definition made in one does not
    // reach the next. Titre3 and H2 have outline level 2, yet the definition links no style at
    // that level.
    const auto file = [] {
        Document d = outline_document();
        d.numbering.abstracts[1].levels[0].paragraph_style = "H0";
        d.numbering.abstracts[1].levels[1].paragraph_style = "H1";
        d.styles.styles["H0"] = paragraph_style("H0", 0, NumRef{3, 0});
        d.styles.styles["H1"] = paragraph_style("H1", 1, NumRef{3, 1});
        d.styles.styles["Titre3"] = paragraph_style("Titre3", 2, std::nullopt);
        d.styles.styles["H2"] = paragraph_style("H2", 2, std::nullopt);
        return d;
    };
    // The style and the direct numbering expected after preparation. An empty numbering means that
    // the paragraph has none of its own, whatever its style supplies.
    struct Case {
        const char* what;
        Paragraph given;
        std::optional<std::string> style;
        std::optional<NumRef> numbering;
    };
    const Case cases[] = {
        {"style with numbering", heading("H0"), "H0", std::nullopt},
        {"style with an outline level only", heading("Titre3"), "Titre3", std::nullopt},
        {"no style, direct outline level", heading(std::nullopt, std::nullopt, 1), std::nullopt, std::nullopt},
        {"direct numbering over a heading style", heading("H2", NumRef{3, 2}), "H2", NumRef{3, 2}},
        {"direct numbering over a numbered style", heading("H1", NumRef{6, 1}), "H1", NumRef{3, 1}},
        {"made here, no style", heading(std::nullopt, NumRef{3, 1}, 1), "H1", NumRef{3, 1}},
        {"made here at a level with no style", heading(std::nullopt, NumRef{3, 2}, 2), "TavrinelOutline3Level2",
         NumRef{3, 2}},
    };
    // Two cases show the choices. An unstyled heading at {3, 1} takes H1, which level 1 links. One
    // at {3, 2} gets a made style, since having outline level 2 does not make Titre3 or H2 the
    // style of that level. Direct numbering through variant 6, which overrides nothing, is written
    // as base 3.
    for (const auto& c : cases) {
        Document d = file();
        d.sections[0].blocks = blocks_of({c.given});
        const auto prepared = for_docx(d);
        const Document& w = prepared.document();
        EXPECT_EQ(body(w, 0).style, c.style) << c.what;
        EXPECT_EQ(body(w, 0).props.numbering, c.numbering) << c.what;
        EXPECT_EQ(body(w, 0).props.outline_level, c.given.props.outline_level) << c.what;
        // The definition is looked up through instance 3 and not as number 1, because preparation
        // may move the group to a definition of its own.
        const auto& levels = w.numbering.abstracts.at(w.numbering.nums.at(3).abstract_id).levels;
        EXPECT_EQ(levels.at(0).paragraph_style, "H0") << c.what;
        EXPECT_EQ(levels.at(1).paragraph_style, "H1") << c.what;
        EXPECT_FALSE(w.styles.styles.contains("TavrinelOutline3Level0")) << c.what;
        EXPECT_FALSE(w.styles.styles.contains("TavrinelOutline3Level1")) << c.what;
        EXPECT_EQ(w.styles.styles.at("H0"), d.styles.styles.at("H0")) << c.what;
    }
}

TEST(OutlineWrite, UnnumberedHeadingsNeedASingleBase) {
    Document d = outline_document();
    d.numbering.abstracts[7].levels[0] = level("%1");
    // Definition 7 forms a second group with base 9. An outline level alone does not say which
    // group the heading belongs to, and the paragraph must come back equal to the one given.
    d.numbering.nums[9] = Num{7, {}, {}, OutlineLink{9, false}};
    d.sections[0].blocks = blocks_of({heading(std::nullopt, std::nullopt, 0)});
    const auto prepared = for_docx(d);
    EXPECT_EQ(body(prepared.document(), 0), body(d, 0));
}

// Changed: a heading whose own style gives it an outline level but no number
// keeps that style (it took a derived style of the level and instance 0).
TEST(OutlineWrite, HeadingsOfAStyleOfTheirOwnThatAreNotNumberedKeepIt) {
    Document d = outline_document();
    d.styles.styles["Plain heading"] = paragraph_style("Plain heading", 1, std::nullopt);
    // The third paragraph points to instance 0, which means no numbering, so it counts as
    // unnumbered although its numbering is set.
    d.sections[0].blocks =
        blocks_of({heading("Plain heading"), heading("Own", std::nullopt, 2), heading("Plain heading", NumRef{0, 0})});
    const auto prepared = for_docx(d);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(body(prepared.document(), i), body(d, i)) << i;
}

TEST(OutlineWrite, EveryStoryIsPrepared) {
    Document d = outline_document();
    // Each call builds its own blocks. All the headings sit at level 2 of base 3, so one level
    // style serves them wherever they stand.
    const auto h = [] { return blocks_of({heading(std::nullopt, NumRef{3, 2}, 2)}); };
    d.sections[0].headers.first_page = h();
    d.sections[0].footers.even_page = h();
    d.footnotes["1"] = h();
    d.endnotes["1"] = h();
    d.footnote_separator = h();
    d.comments["c"].blocks = h();
    Table t;
    t.rows.resize(1);
    t.rows[0].cells.resize(1);
    t.rows[0].cells[0].blocks = h();
    d.sections[0].blocks.emplace_back(std::move(t));
    // Unlike the builder's headings this paragraph has no text, so the shape is inline 0.
    Paragraph with_box;
    Shape box;
    box.blocks = h();
    with_box.inlines.push_back(Inline::Shape{std::move(box)});
    d.sections[0].blocks.emplace_back(std::move(with_box));

    const auto prepared = for_docx(d);
    const Document& w = prepared.document();
    // The order of body blocks matters: the table was added first and is block 0, the paragraph
    // with the text box is block 1. The pointers lead into the prepared document and are good
    // while it lives.
    std::vector<const std::vector<Block>*> stories = {
        &*w.sections[0].headers.first_page,
        &*w.sections[0].footers.even_page,
        &w.footnotes.at("1"),
        &w.endnotes.at("1"),
        &*w.footnote_separator,
        &w.comments.at("c").blocks,
        &w.sections[0].blocks[0].table()->rows[0].cells[0].blocks,
        &w.sections[0].blocks[1].paragraph()->inlines[0].as<Inline::Shape>()->shape->blocks,
    };
    for (const auto* story : stories) EXPECT_EQ((*story)[0].paragraph()->style, "TavrinelOutline3Level2");
}

// --- Round trip ----------------------------------------------------------------

// Labels the numberer gives each paragraph of each story, counting as the
// reader does: one count over all section bodies, afresh in every other
// story and every text box.
struct Labeller {
    // Held by reference: the document must outlive the labeller.
    const Document& d;
    std::vector<std::string> labels;

    // Table cells go on with the counter passed in, as they belong to the surrounding story. A
    // text box gets a new counter, and its labels follow directly after that of the paragraph
    // holding it.
    void blocks(const std::vector<Block>& list, numbering::Numberer& counter) {
        for (const Block& b : list) {
            if (const Paragraph* p = b.paragraph()) {
                const auto r = d.styles.resolve_para_in(
                    std::nullopt, p->style ? styles::StyleId(*p->style) : std::nullopt, nullptr, p->props);
                // A paragraph without a number still adds an entry. The lists then compare
                // position by position, and a number that vanishes or appears in the wrong place
                // shows up.
                std::string label = "-";
                // Instance 0 switches numbering off, so it must not reach the counter.
                if (r.numbering && r.numbering->num_id != 0)
                    if (const auto n = counter.next(d.numbering, r.numbering->num_id, r.numbering->level))
                        label = n->label;
                labels.push_back(label);
                for (const Inline& in : p->inlines)
                    if (const auto* s = in.as<Inline::Shape>()) {
                        numbering::Numberer inner;
                        blocks(s->shape->blocks, inner);
                    }
            } else if (const Table* t = b.table()) {
                for (const auto& row : t->rows)
                    for (const auto& cell : row.cells) blocks(cell.blocks, counter);
            }
        }
    }

    // Both sides of a comparison must come from this same walk. The counter for the bodies is made
    // outside the section loop so that numbering runs on from one section to the next, while each
    // header or footer present gets its own.
    static std::vector<std::string> of(const Document& d) {
        Labeller l{d, {}};
        numbering::Numberer bodies;
        for (const Section& s : d.sections) {
            l.blocks(s.blocks, bodies);
            for (const auto* set : {&s.headers, &s.footers})
                for (const auto* list : {&set->default_page, &set->first_page, &set->even_page})
                    if (*list) {
                        numbering::Numberer own;
                        l.blocks(**list, own);
                    }
        }
        const auto fresh = [&](const std::vector<Block>& list) {
            numbering::Numberer own;
            l.blocks(list, own);
        };
        for (const auto& [id, note] : d.footnotes) fresh(note);
        for (const auto& [id, note] : d.endnotes) fresh(note);
        if (d.footnote_separator) fresh(*d.footnote_separator);
        for (const auto& [id, c] : d.comments) fresh(c.blocks);
        return l.labels;
    }
};

// A document with one or two outline groups, restarting and overriding
// variants, and headings in every kind of story.
Document random_document(uint32_t seed) {
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, so n must not be 0. The sequence of mt19937 is fixed by the C++ standard
    // and the remainder is plain arithmetic, whereas distributions may differ between libraries; a
    // seed named in a failure rebuilds the same document.
    const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    constexpr NumFormat FORMATS[] = {NumFormat::Decimal, NumFormat::LowerLetter, NumFormat::UpperRoman,
                                     NumFormat::DecimalZero};
    Document d;
    const uint32_t groups = 1 + pick(2);
    // (instance, levels, the level it must be used at): a restarted copy is
    // used at the level it restarts, as people make them.
    std::vector<std::tuple<uint32_t, uint8_t, std::optional<uint8_t>>> users;
    std::vector<uint8_t> group_levels;
    // The first group starts at an instance from 2 to 6. Number 1 is kept for the plain list
    // below.
    uint32_t next_num = 2 + pick(5);
    for (uint32_t g = 0; g < groups; ++g) {
        const uint32_t abstract = 10 + g;
        const uint8_t levels = static_cast<uint8_t>(2 + pick(4));
        for (uint8_t i = 0; i < levels; ++i) {
            std::string text;
            // Level 2, for example, gets "%1.%2.%3.", so its label also shows the counts above it.
            // An error in an upper level then shows in the lower ones.
            for (uint8_t j = 0; j <= i; ++j) text += "%" + std::to_string(j + 1) + ".";
            d.numbering.abstracts[abstract].levels[i] = level(text, FORMATS[pick(4)]);
        }
        const uint32_t base = next_num++;
        d.numbering.nums[base] = Num{abstract, {}, {}, OutlineLink{base, false}};
        const std::string prefix = "G" + std::to_string(g) + "H";
        for (uint8_t i = 0; i < levels; ++i)
            d.styles.styles[prefix + std::to_string(i)] =
                paragraph_style(prefix + std::to_string(i), i, NumRef{base, i});
        users.emplace_back(base, levels, std::nullopt);
        group_levels.push_back(levels);
        for (int v = 0; v < 3; ++v) {
            // Three variants per group: 0 restarts at every use, 1 restarts once, and 2 has no new
            // start but shows one level as a lower-case Roman number in brackets.
            Num variant{abstract, {}, {}, OutlineLink{base, v == 0}};
            // A copy restarting once restarts the top level: the numberer
            // keeps its start as the level's start after an upper level
            // moves on, which no DOCX instance can say.
            const auto at = v == 1 ? uint8_t{0} : static_cast<uint8_t>(pick(levels));
            if (v < 2) variant.start_overrides[at] = 2 + pick(7);
            if (v == 2) variant.level_overrides[at] = level("(%" + std::to_string(at + 1) + ")", NumFormat::LowerRoman);
            d.numbering.nums[next_num] = variant;
            // The id moves on only here, after the variant was stored under it. The restarting
            // variants carry the level they must be used at, the third may be used at any level of
            // its group.
            users.emplace_back(next_num++, levels, v < 2 ? std::optional(at) : std::nullopt);
        }
    }
    // A plain list beside the outline.
    d.numbering.abstracts[50].levels[0] = level("%1)");
    d.numbering.nums[1] = Num{50, {}, {}, std::nullopt};
    d.styles.styles["Body"] = paragraph_style("Body", std::nullopt, std::nullopt);

    const auto paragraph = [&]() {
        // The level stays below the number of levels in the instance's group, so the definition
        // has an entry for it.
        const auto [num, levels, fixed] = users[pick(static_cast<uint32_t>(users.size()))];
        const auto lvl = fixed ? *fixed : static_cast<uint8_t>(pick(levels));
        const uint32_t g = pick(groups);
        switch (pick(6)) {
            case 0:  // through its style only
                return heading("G" + std::to_string(g) + "H" + std::to_string(pick(group_levels[g])));
            case 1:
                return heading(std::nullopt, NumRef{num, lvl}, lvl);
            case 2:
                // The outline level is drawn apart from the numbering level, so the two often
                // differ.
                return heading("Body", NumRef{num, lvl}, static_cast<uint8_t>(pick(9)));
            case 3:
                return heading(std::nullopt, NumRef{1, 0});
            case 4:
                // With two groups this is a plain paragraph with no properties; a direct outline
                // level is given just when there is one group.
                return heading(std::nullopt, std::nullopt, groups == 1 ? std::optional<uint8_t>(lvl) : std::nullopt);
            default:
                return heading("Body");
        }
    };
    const auto story = [&](uint32_t n) {
        std::vector<Block> out;
        for (uint32_t i = 0; i < n; ++i) out.emplace_back(paragraph());
        return out;
    };
    // Two sections, so that the count has to carry over from one body to the next.
    for (int s = 0; s < 2; ++s) {
        Section section;
        section.blocks = story(6 + pick(6));
        Table t;
        t.rows.resize(2);
        for (auto& row : t.rows) {
            row.cells.resize(2);
            for (auto& cell : row.cells) cell.blocks = story(1 + pick(2));
        }
        section.blocks.emplace_back(std::move(t));
        Paragraph with_box = paragraph();
        Shape box;
        box.blocks = story(2);
        with_box.inlines.push_back(Inline::Shape{std::move(box)});
        section.blocks.emplace_back(std::move(with_box));
        // Paragraphs after the table and the text box show whether the body's count goes on
        // correctly past them.
        for (auto& b : story(3)) section.blocks.push_back(std::move(b));
        section.headers.default_page = story(2);
        section.footers.first_page = story(2);
        d.sections.push_back(std::move(section));
    }
    d.footnotes["1"] = story(2);
    d.footnotes["2"] = story(2);
    d.endnotes["1"] = story(2);
    d.comments["0"].blocks = story(2);
    return d;
}

TEST(OutlineRoundTrip, LabelsSurviveThePreparationAndTheRead) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const Document d = random_document(seed);
        const auto before = Labeller::of(d);
        const auto prepared = for_docx(d);
        // Each random document has at least one group with a base, so there is something to
        // prepare and a copy must result.
        ASSERT_TRUE(prepared.copied());
        Document written = prepared.document();
        // WordprocessingML has no outline link.
        for (auto& [id, num] : written.numbering.nums) num.outline.reset();
        // With the links cleared, read has to find the groups again from styles, levels and
        // instances. What is compared is the visible label, not ids or style names, since
        // preparation may change those.
        codec_ooxml::outline::read(written);
        EXPECT_EQ(Labeller::of(written), before) << "seed " << seed;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
