// Marker repair. Stories are written as tokens: paragraphs separated by "|",
// items by blanks: t:x text (T:x bold text), FS SEP FE fields, LS LE links,
// BS<id>:<name> BE<id> bookmarks, CS:<id> CE:<id> CR:<id> comments,
// RS<kind><id> RE<kind><id> revisions (kind I or D).
#include <gtest/gtest.h>

// Designated initializers name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <sstream>

#include "tavrinel-text-model/document.h"
#include "tavrinel-text-model/markers.h"

namespace tavrinel_text_model {
namespace TAVRINEL_FILE_LOCAL {

RevisionKind kind_of(char c) {
    return c == 'D' ? RevisionKind::Delete : RevisionKind::Insert;
}

Inline item(const std::string& tok) {
    if (tok.starts_with("t:")) return Inline::Text{tok.substr(2), {}};
    if (tok.starts_with("T:")) return Inline::Text{tok.substr(2), CharProps{.bold = true}};
    if (tok == "FS") return Inline::FieldStart{"PAGEREF x", std::nullopt, {}, false, false};
    if (tok == "SEP") return Inline::FieldSeparator{};
    if (tok == "FE") return Inline::FieldEnd{};
    if (tok == "LS") return Inline::LinkStart{{LinkTarget::Kind::Url, "http://x"}, ""};
    if (tok == "LE") return Inline::LinkEnd{};
    if (tok == "TAB") return Inline::Tab{};
    if (tok.starts_with("BS")) {
        auto colon = tok.find(':');
        return Inline::BookmarkStart{static_cast<std::uint32_t>(std::stoul(tok.substr(2, colon - 2))),
                                     tok.substr(colon + 1)};
    }
    if (tok.starts_with("BE")) return Inline::BookmarkEnd{static_cast<std::uint32_t>(std::stoul(tok.substr(2)))};
    if (tok.starts_with("CS:")) return Inline::CommentStart{tok.substr(3)};
    if (tok.starts_with("CE:")) return Inline::CommentEnd{tok.substr(3)};
    if (tok.starts_with("CR:")) return Inline::CommentRef{tok.substr(3), {}};
    if (tok.starts_with("RS")) return Inline::RevisionStart{Revision{kind_of(tok[2]), tok.substr(3), "a", {}, {}}};
    if (tok.starts_with("RE")) return Inline::RevisionEnd{kind_of(tok[2]), tok.substr(3)};
    ADD_FAILURE() << "bad token " << tok;
    return Inline::Tab{};
}

std::vector<Block> story(const std::string& text) {
    std::vector<Block> blocks;
    std::stringstream paras(text);
    std::string para;
    while (std::getline(paras, para, '|')) {
        Paragraph p;
        std::stringstream toks(para);
        std::string tok;
        while (toks >> tok) p.inlines.push_back(item(tok));
        blocks.emplace_back(std::move(p));
    }
    return blocks;
}

std::string tokens(const std::vector<Block>& blocks) {
    std::vector<std::vector<Inline>*> paras;
    auto copy = blocks;
    markers::paragraphs(copy, paras);
    std::string out;
    for (std::size_t p = 0; p < paras.size(); ++p) {
        if (p) out += " |";
        for (const Inline& i : *paras[p]) {
            std::string tok;
            if (auto* t = i.as<Inline::Text>())
                tok = (t->props.bold ? "T:" : "t:") + t->text;
            else if (i.as<Inline::FieldStart>())
                tok = "FS";
            else if (i.as<Inline::FieldSeparator>())
                tok = "SEP";
            else if (i.as<Inline::FieldEnd>())
                tok = "FE";
            else if (i.as<Inline::LinkStart>())
                tok = "LS";
            else if (i.as<Inline::LinkEnd>())
                tok = "LE";
            else if (i.as<Inline::Tab>())
                tok = "TAB";
            else if (i.as<Inline::Shape>())
                tok = "BOX";
            else if (auto* b = i.as<Inline::BookmarkStart>())
                tok = "BS" + std::to_string(b->id) + ":" + b->name;
            else if (auto* e = i.as<Inline::BookmarkEnd>())
                tok = "BE" + std::to_string(e->id);
            else if (auto* c = i.as<Inline::CommentStart>())
                tok = "CS:" + c->id;
            else if (auto* c = i.as<Inline::CommentEnd>())
                tok = "CE:" + c->id;
            else if (auto* c = i.as<Inline::CommentRef>())
                tok = "CR:" + c->id;
            else if (auto* r = i.as<Inline::RevisionStart>())
                tok = std::string("RS") + (r->revision.kind == RevisionKind::Delete ? "D" : "I") + r->revision.id;
            else if (auto* r = i.as<Inline::RevisionEnd>())
                tok = std::string("RE") + (r->kind == RevisionKind::Delete ? "D" : "I") + r->id;
            out += " " + tok;
        }
    }
    return out.empty() ? out : out.substr(1);
}

struct StoryCase {
    const char* name;
    std::string input;
    std::string expected;
};

class RepairStoryTest : public testing::TestWithParam<StoryCase> {};

TEST_P(RepairStoryTest, Repairs) {
    std::vector<Block> blocks = story(GetParam().input);
    markers::Names known{"c1", "c2"};
    markers::Names used;
    markers::repair_story(blocks, known, used);
    EXPECT_EQ(tokens(blocks), tokens(story(GetParam().expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Markers, RepairStoryTest,
    testing::Values(StoryCase{"FieldAcrossParagraphsStays", "FS t:code | SEP t:res FE", "FS t:code | SEP t:res FE"},
                    StoryCase{"FieldWithoutSeparatorJoinsRuns", "t:a FS t:b FE t:c", "t:abc"},
                    StoryCase{"JoinOnlyEqualFormatting", "t:a FS T:b FE t:c t:d", "t:a T:b t:cd"},
                    StoryCase{"SecondSeparatorRemoved", "FS SEP SEP FE", "FS SEP FE"},
                    StoryCase{"StraySeparatorAndEndRemoved", "SEP t:x FE", "t:x"},
                    StoryCase{"NestedOuterWithoutSeparator", "FS FS SEP t:in FE t:out FE", "FS SEP t:in FE t:out"},
                    StoryCase{"OpenFieldLosesStartAndSeparator", "FS t:c SEP t:r", "t:cr"},
                    StoryCase{"TwoLinkStartsLaterWins", "LS t:a LS t:b LE", "t:a LS t:b LE"},
                    StoryCase{"LinkAcrossParagraphsRemoved", "LS t:a | t:b LE", "t:a | t:b"},
                    StoryCase{"BookmarkEndBeforeStart", "BE1 t:x BS1:N", "t:x"},
                    StoryCase{"SameIdTwiceKeepsFirstPair", "BS1:A BS1:B t:x BE1 BE1", "BS1:A t:x BE1"},
                    StoryCase{"BookmarkAcrossParagraphs", "BS1:A t:x | t:y BE1", "BS1:A t:x | t:y BE1"},
                    StoryCase{"CompletedNameUsedAgain", "BS1:N BE1 BS2:N t:x BE2", "BS1:N BE1 t:x"},
                    // Two overlapping bookmarks of one name: only the first survives.
                    StoryCase{"OverlappingSameName", "BS1:N BS2:N t:x BE1 BE2", "BS1:N t:x BE1"},
                    StoryCase{"OverlappingDifferentNames", "BS1:N BS2:M t:x BE1 BE2", "BS1:N BS2:M t:x BE1 BE2"},
                    StoryCase{"UnknownCommentRemoved", "CS:zz t:x CE:zz CR:zz", "t:x"},
                    StoryCase{"KnownCommentStays", "CS:c1 t:x | t:y CE:c1 CR:c1", "CS:c1 t:x | t:y CE:c1 CR:c1"},
                    StoryCase{"SecondRangeOfOneCommentRemoved", "CS:c1 CE:c1 CS:c1 t:x CE:c1", "CS:c1 CE:c1 t:x"},
                    StoryCase{"OpenCommentRemovedAtStoryEnd", "CS:c2 t:x", "t:x"},
                    StoryCase{"RevisionNesting", "RSI1 RSD2 t:x RED2 REI1", "RSI1 RSD2 t:x RED2 REI1"},
                    StoryCase{"RevisionEndWithOtherId", "RSI1 t:x REI2", "t:x"},
                    StoryCase{"RevisionEndOfOtherKind", "RSI1 t:x RED1", "t:x"},
                    StoryCase{"RevisionAcrossParagraphs", "RSI1 t:x | t:y REI1", "t:x | t:y"},
                    StoryCase{"UntouchedParagraphKeepsRuns", "t:a t:b | FS t:c", "t:a t:b | t:c"},
                    StoryCase{"NonMarkersUntouched", "TAB t:a TAB", "TAB t:a TAB"}),
    [](const auto& info) { return std::string(info.param.name); });

Section section(const std::string& body) {
    Section s;
    s.blocks = story(body);
    return s;
}

Inline text_box(const std::string& content) {
    Shape shape;
    shape.blocks = story(content);
    return Inline::Shape{std::move(shape)};
}

std::vector<Block>& box_of(std::vector<Block>& blocks, std::size_t para, std::size_t item) {
    return blocks[para].paragraph()->inlines[item].as<Inline::Shape>()->shape->blocks;
}

TEST(RepairDocument, TextBoxBeforeItsStory) {
    Document doc;
    doc.sections.push_back(section("BS2:N t:body BE2"));
    doc.sections[0].blocks[0].paragraph()->inlines.push_back(text_box("BS1:N t:box BE1"));
    doc.repair_markers();
    EXPECT_EQ(tokens(box_of(doc.sections[0].blocks, 0, 1)), "BS1:N t:box BE1");
    auto& inlines = doc.sections[0].blocks[0].paragraph()->inlines;
    ASSERT_EQ(inlines.size(), 2u);
    EXPECT_EQ(inlines[0].as<Inline::Text>()->text, "body");
}

TEST(RepairDocument, NestedTextBoxesFirst) {
    std::vector<Block> blocks = story("t:outer");
    blocks[0].paragraph()->inlines.push_back(text_box("t:mid"));
    box_of(blocks, 0, 1)[0].paragraph()->inlines.push_back(text_box("t:inner"));
    std::vector<std::string> order;
    markers::shape_stories(blocks, [&](std::vector<Block>& b) { order.push_back(tokens(b)); });
    EXPECT_EQ(order, (std::vector<std::string>{"t:inner", "t:mid BOX"}));
}

// Ranges that legitimately cross a section break are kept whole.
TEST(RepairDocument, RangesSpanningSectionBreakSurvive) {
    Document doc;
    doc.comments["c1"] = Comment{};
    doc.sections.push_back(section("BS1:N CS:c1 FS t:toc SEP t:a"));
    doc.sections.push_back(section("t:b FE BE1 CE:c1 CR:c1"));
    Document before = doc;
    doc.repair_markers();
    EXPECT_EQ(doc, before);
}

TEST(RepairDocument, StoriesAndKnownComments) {
    Document doc;
    doc.comments["c1"] = Comment{.blocks = story("CS:c1 t:self CE:c1 CR:c1")};
    doc.sections.push_back(section("CS:c1 t:body CE:c1"));
    doc.sections[0].headers.default_page = story("CS:c1 t:head CE:c1 BS5:N BE5");
    doc.footnotes["1"] = story("BS6:N t:note BE6 LS");
    doc.footnote_separator = story("FS");
    doc.repair_markers();
    EXPECT_EQ(tokens(doc.sections[0].blocks), "CS:c1 t:body CE:c1");
    EXPECT_EQ(tokens(*doc.sections[0].headers.default_page), "CS:c1 t:head CE:c1 BS5:N BE5");
    EXPECT_EQ(tokens(doc.footnotes["1"]), "t:note");
    EXPECT_EQ(tokens(*doc.footnote_separator), "");
    EXPECT_EQ(tokens(doc.comments["c1"].blocks), "t:self");
    EXPECT_EQ(doc.comments.size(), 1u);
}

TEST(RepairDocument, TableCellsBelongToTheirStory) {
    Table table;
    table.rows.push_back(
        TableRow{.cells = {TableCell{.blocks = story("BS1:N t:a")}, TableCell{.blocks = story("BE1")}}});
    Document doc;
    doc.sections.push_back(section("t:x"));
    doc.sections[0].blocks.emplace_back(std::move(table));
    Document before = doc;
    doc.repair_markers();
    EXPECT_EQ(doc, before);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_text_model
