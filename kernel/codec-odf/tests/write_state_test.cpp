// Automatic styles named and shared by their text, and the one table of
// unique ODF names an export writes styles and annotations under.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec-odf/write/names.h"
#include "codec-odf/write/writer.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_odf::write;
using tavrinel_text_model::Document;
using tavrinel_text_model::styles::Style;
using tavrinel_text_model::styles::StyleKind;

// Checks how automatic styles get their names and how Names turns ids into unique ODF names. Autos
// is tested alone by asking it for styles in sequence, while Names and Writer are built from small
// documents made by the helpers here. Both keep state: a name depends on earlier requests in
// Autos, and on the full set of ids in Names.
Style style(std::string id, StyleKind kind = StyleKind::Paragraph, bool is_default = false) {
    Style s;
    s.id = id;
    s.name = id;
    s.kind = kind;
    s.is_default = is_default;
    return s;
}

// Styles are keyed by id, and emplace keeps the first of two equal ids, so a case should list
// distinct ids.
Document with_styles(const std::vector<Style>& styles) {
    Document doc;
    for (const Style& s : styles) doc.styles.styles.emplace(s.id, s);
    return doc;
}

// The first four strings are the arguments of Autos::get in order, and name is the answer expected
// from it.
struct Request {
    std::string family, prefix, attrs, children;
    std::string name;
};

TEST(AutosTest, NamesByPrefixAndSharesEqualTexts) {
    const struct {
        std::string writer_prefix;
        std::vector<Request> requests;
    } cases[] = {
        // Equal texts share; another parent is another style.
        {"",
         {{"paragraph", "P", R"( style:parent-style-name="A")", "<x/>", "P1"},
          {"paragraph", "P", R"( style:parent-style-name="A")", "<x/>", "P1"},
          {"paragraph", "P", R"( style:parent-style-name="B")", "<x/>", "P2"}}},
        // The styles writer's names carry its prefix.
        {"M", {{"paragraph", "P", "", "", "MP1"}, {"text", "T", "", "<y/>", "MT1"}}},
        // The family is part of the key.
        {"",
         {{"table", "Ta", "", "<p/>", "Ta1"},
          {"table-column", "Tc", "", "<p/>", "Tc1"},
          {"table", "Ta", "", "<p/>", "Ta1"}}},
        // Counts belong to the style prefix: two graphic prefixes, two series;
        // one prefix over two families, one series.
        {"",
         {{"graphic", "fr", "", "<a/>", "fr1"},
          {"graphic", "gr", "", "<g/>", "gr1"},
          {"graphic", "fr", "", "<b/>", "fr2"},
          {"x", "fr", "", "<a/>", "fr3"},
          // Same family and texts under another prefix: the style made first.
          {"graphic", "gr", "", "<a/>", "fr1"}}},
    };
    // Each case has its own Autos, so counters and shared styles don't carry over, while requests
    // inside a case build on one another.
    for (const auto& c : cases) {
        Autos autos;
        autos.prefix = c.writer_prefix;
        for (const Request& r : c.requests) {
            // The key is family, attributes and children, without the prefix. That is why the last
            // request asks for gr but gets fr1, the name made earlier for the same graphic texts.
            EXPECT_EQ(autos.get(r.family, r.prefix, r.attrs, r.children), r.name) << r.family << r.children;
        }
    }
}

// Four requests give three styles. The repeated bold text adds nothing, and <a/> is written twice
// because the paragraph and text families are separate. T and P count separately, so the order is
// T1, P1, T2.
TEST(AutosTest, XmlInOrderOfFirstRequestEachNameOnce) {
    Autos autos;
    autos.get("text", "T", "", "<b/>");
    autos.get("paragraph", "P", R"( style:parent-style-name="Z")", "<a/>");
    autos.get("text", "T", "", "<b/>");
    autos.get("text", "T", "", "<a/>");
    EXPECT_EQ(autos.xml,
              R"(<style:style style:name="T1" style:family="text"><b/></style:style>)"
              R"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Z"><a/></style:style>)"
              R"(<style:style style:name="T2" style:family="text"><a/></style:style>)");
}

// Only a paragraph style marked as default counts, and the name kept is the written one, not the
// id: "1st" gives S1st. With two defaults, a wins over b although b was added first.
TEST(WriterStateTest, DefaultParagraphStyle) {
    const struct {
        std::string name;
        std::vector<Style> styles;
        std::optional<std::string> expected;
    } cases[] = {
        {"none", {style("Body")}, std::nullopt},
        {"digit first", {style("1st", StyleKind::Paragraph, true)}, "S1st"},
        {"first default in id order",
         {style("b", StyleKind::Paragraph, true), style("a", StyleKind::Paragraph, true)},
         "a"},
        {"character default ignored", {style("c", StyleKind::Character, true)}, std::nullopt},
        // The default style's name is its unique one.
        {"clashing", {style("a b"), style("a_x0020_b", StyleKind::Paragraph, true)}, "a_x0020_b_2"},
    };
    for (const auto& c : cases) {
        Document doc = with_styles(c.styles);
        MediaPaths media;
        Writer w(doc, "", media);
        EXPECT_EQ(w.default_para_style, c.expected) << c.name;
        // Building the writer looks up the default style but must not use up a list number or
        // write an automatic style.
        EXPECT_EQ(w.list_counter, 0u);
        EXPECT_TRUE(w.autos.xml.empty());
    }
}

// Different ids can share an ncname, and two styles under one name would merge in the output. Here
// expected lists the ids in the order their names are checked, and the names themselves stand in
// the table below.
TEST(NamesTest, StyleNamesUniquePerExport) {
    const struct {
        std::string name;
        std::vector<std::string> ids;
        std::vector<std::string> expected;  // in id order
    } cases[] = {
        {"no clash keeps ncname", {"Heading 1", "Standard", "1x"}, {"1x", "Heading 1", "Standard"}},
        {"space and its escape", {"a b", "a_x0020_b"}, {"a b", "a_x0020_b"}},
        {"digit and S prefix", {"1x", "S1x"}, {"1x", "S1x"}},
        {"suffix passes over a name in use", {"a b", "a_x0020_b", "a_x0020_b_2"}, {"a b", "a_x0020_b", "a_x0020_b_2"}},
        {"three alike", {"a b", "a\tb", "a_x0020_b"}, {"a\tb", "a b", "a_x0020_b"}},
    };
    // Row i belongs to case i, and column k to the k-th id of its expected list, so all three must
    // be changed together. In the fourth row a_x0020_b cannot take _2, because another id already
    // has exactly that name, so it moves on to _3.
    const std::vector<std::vector<std::string>> names = {
        {"S1x", "Heading_x0020_1", "Standard"},
        {"a_x0020_b", "a_x0020_b_2"},
        {"S1x", "S1x_2"},
        {"a_x0020_b", "a_x0020_b_3", "a_x0020_b_2"},
        {"a_x0009_b", "a_x0020_b", "a_x0020_b_2"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::vector<Style> styles;
        for (const std::string& id : cases[i].ids) styles.push_back(style(id));
        Names n(with_styles(styles));
        std::set<std::string> seen;
        for (std::size_t k = 0; k < cases[i].expected.size(); ++k) {
            const std::string& id = cases[i].expected[k];
            EXPECT_EQ(n.style(id), names[i][k]) << cases[i].name << ": " << id;
            EXPECT_TRUE(n.style_taken(names[i][k]));
            // Asking again must give the same name. The set then has as many entries as there are
            // ids only if no two ids share one.
            seen.insert(n.style(id));
        }
        EXPECT_EQ(seen.size(), cases[i].ids.size()) << cases[i].name;
    }
}

// An id with no style behind it still gets a usable name, but asking for it does not reserve that
// name.
TEST(NamesTest, UnknownStyleAndComments) {
    Document doc = with_styles({style("a b")});
    doc.comments["x y"] = {};
    doc.comments["x_x0020_y"] = {};
    doc.comments["7"] = {};
    Names n(doc);
    EXPECT_EQ(n.style("nowhere"), "nowhere");
    EXPECT_FALSE(n.style_taken("nowhere"));
    EXPECT_EQ(n.comment("7"), "cS7");
    EXPECT_EQ(n.comment("x y"), "cx_x0020_y");
    // "x y" already holds the plain form, so the id that looks like its escape gets the suffix.
    EXPECT_EQ(n.comment("x_x0020_y"), "cx_x0020_y_2");
    // Comment and style names are apart: an annotation is no style.
    EXPECT_FALSE(n.style_taken("x_x0020_y"));
}

}  // namespace TAVRINEL_FILE_LOCAL
