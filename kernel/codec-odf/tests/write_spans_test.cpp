// Runs as spans over automatic text styles, and comments as annotations.
#include <gtest/gtest.h>

#include "write_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

// Checks the exact XML of formatted runs and of comments, together with the automatic styles they
// leave in the writer. Span tests call Writer directly, because they need to set span_context, the
// paragraph size a run is compared with. Annotation tests go through Fixture::body, which writes
// whole paragraphs. Expected style names such as T1 depend on how many styles that writer has
// already made, so the order of calls matters wherever one writer serves several runs.
TEST(SpanTest, StylesOfRuns) {
    CharProps styled;
    styled.style = "Strong Emphasis";
    CharProps styled_bold = styled;
    styled_bold.bold = true;
    CharProps sized;
    // At 12700 units to the point this is 10pt, and the 254000 used further down is 20pt.
    sized.size = Length{127000};
    CharProps sized_bold = sized;
    sized_bold.bold = true;
    CharProps big;
    big.size = Length{254000};
    // The context is the size the paragraph already gives. A run whose only formatting is that
    // same size needs neither a span nor a style, as in 10pt under 10pt, which gives a bare "x".
    // Under 20pt formatting or with no context the size stays.
    const struct {
        std::string name;
        CharProps props;
        std::optional<Length> context;
        std::string expected;
        std::string autos;
    } cases[] = {
        {"no formatting", {}, std::nullopt, "x", ""},
        {"character style only", styled, std::nullopt,
         R"(<text:span text:style-name="Strong_x0020_Emphasis">x</text:span>)", ""},
        {"bold under a character style", styled_bold, std::nullopt, R"(<text:span text:style-name="T1">x</text:span>)",
         R"(<style:style style:name="T1" style:family="text" style:parent-style-name="Strong_x0020_Emphasis">)"
         R"(<style:text-properties fo:font-weight="bold" style:font-weight-asian="bold"/></style:style>)"},
        {"size of the paragraph dropped", sized, Length{127000}, "x", ""},
        {"size of the paragraph dropped, bold kept", sized_bold, Length{127000},
         R"(<text:span text:style-name="T1">x</text:span>)",
         R"(<style:style style:name="T1" style:family="text">)"
         R"(<style:text-properties fo:font-weight="bold" style:font-weight-asian="bold"/></style:style>)"},
        {"other size kept", big, Length{127000}, R"(<text:span text:style-name="T1">x</text:span>)",
         R"(<style:style style:name="T1" style:family="text">)"
         R"(<style:text-properties fo:font-size="20pt" style:font-size-asian="20pt"/></style:style>)"},
        {"size without a paragraph size kept", sized, std::nullopt, R"(<text:span text:style-name="T1">x</text:span>)",
         R"(<style:style style:name="T1" style:family="text">)"
         R"(<style:text-properties fo:font-size="10pt" style:font-size-asian="10pt"/></style:style>)"},
    };
    // A new writer per case restarts the numbering, so the first automatic style is T1 in each,
    // and autos holds just what this case made.
    for (const auto& c : cases) {
        Document doc;
        // The style is registered under its raw id, and the output refers to it by its escaped
        // name, where the space becomes _x0020_.
        doc.styles.styles.emplace("Strong Emphasis", style("Strong Emphasis", styles::StyleKind::Character));
        codec_odf::write::MediaPaths media;
        codec_odf::write::Writer w(doc, "", media);
        w.span_context = c.context;
        std::string out;
        w.span(out, c.props, "x");
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_EQ(w.autos.xml, c.autos) << c.name;
    }
}

// One writer asked for the same run under paragraphs of other sizes: the size
// is dropped only where the paragraph gives it.
TEST(SpanTest, SameRunUnderOtherParagraphSizes) {
    CharProps sized;
    sized.size = Length{127000};
    // The sequence mixes both answers. Step 0 drops the size, step 1 makes T1, step 2 must drop it
    // again although T1 now exists, and step 3 must reuse T1 instead of making T2. Remembering an
    // answer by run properties alone, without the context, would fail here.
    const std::pair<std::optional<Length>, std::string> asked[] = {
        {Length{127000}, "x"}, {std::nullopt, R"(<text:span text:style-name="T1">x</text:span>)"},
        {Length{127000}, "x"}, {Length{254000}, R"(<text:span text:style-name="T1">x</text:span>)"},
        {Length{127000}, "x"},
    };
    Document doc;
    codec_odf::write::MediaPaths media;
    codec_odf::write::Writer w(doc, "", media);
    for (std::size_t k = 0; k < std::size(asked); ++k) {
        w.span_context = asked[k].first;
        std::string out;
        w.span(out, sized, "x");
        EXPECT_EQ(out, asked[k].second) << k;
    }
}

// Equal formatting in two paragraphs shares one style, and a run with empty text still gets its
// span, so empty runs are not silently skipped.
TEST(SpanTest, SharedAcrossParagraphsAndEmptyContent) {
    Fixture f;
    std::string out = f.body({para({text("a", bold())}), para({text("b", bold()), text("", bold())})});
    EXPECT_EQ(out, R"(<text:p><text:span text:style-name="T1">a</text:span></text:p>)"
                   R"(<text:p><text:span text:style-name="T1">b</text:span>)"
                   R"(<text:span text:style-name="T1"></text:span></text:p>)");
    // The spans repeat the name three times, but the definition may stand in the automatic styles
    // once.
    EXPECT_EQ(count(f.autos, "style:name=\"T1\""), 1u);
}

// The second constructor argument is put before automatic style names, turning T1 into MT1.
TEST(SpanTest, StylesWriterPrefix) {
    Document doc;
    codec_odf::write::MediaPaths media;
    codec_odf::write::Writer w(doc, "M", media);
    EXPECT_EQ(w.text_style(bold()), "MT1");
}

// A commented range in full: start, the text "t", end, then the reference, all under one id. The
// expected texts show that the trailing reference adds no second annotation once the range has
// been started.
Paragraph ranged(std::string id) {
    return para({Inline::CommentStart{id}, text("t"), Inline::CommentEnd{id}, Inline::CommentRef{id, {}}});
}

// An empty author and a missing date leave out their elements, and a comment with no blocks still
// gets an empty paragraph. A reference without a range gives an annotation with no name, since no
// end mark has to find it. An id that the document doesn't hold leaves just the text.
TEST(AnnotationTest, Comments) {
    const struct {
        std::string name;
        std::string author;
        std::optional<std::string> date;
        bool with_body;
        Paragraph paragraph;
        std::string expected;
    } cases[] = {
        {"ranged", "Ann", "2024-05-01T10:00:00Z", true, ranged("k"),
         R"(<text:p><office:annotation office:name="ck"><dc:creator>Ann</dc:creator>)"
         R"(<dc:date>2024-05-01T10:00:00Z</dc:date><text:p>body</text:p></office:annotation>)"
         R"(t<office:annotation-end office:name="ck"/></text:p>)"},
        {"point", "", std::nullopt, false, para({text("t"), Inline::CommentRef{"k", {}}}),
         R"(<text:p>t<office:annotation><text:p/></office:annotation></text:p>)"},
        {"digits through ncname", "A&B", std::nullopt, true, ranged("12"),
         R"(<text:p><office:annotation office:name="cS12"><dc:creator>A&amp;B</dc:creator>)"
         R"(<text:p>body</text:p></office:annotation>t<office:annotation-end office:name="cS12"/></text:p>)"},
        {"unknown comment", "A", std::nullopt, true, ranged("other"), "<text:p>t</text:p>"},
    };
    for (const auto& c : cases) {
        Fixture f;
        Comment comment;
        comment.author = c.author;
        comment.date = c.date;
        if (c.with_body) comment.blocks.push_back(para({text("body")}));
        // The key must match the id used by the case's paragraph. For "12" the name becomes cS12:
        // ncname puts S before a leading digit, and c marks a comment. The "unknown comment" case
        // stores "k" but asks for "other".
        f.doc.comments[c.name == "digits through ncname" ? "12" : "k"] = comment;
        EXPECT_EQ(f.body({c.paragraph}), c.expected) << c.name;
    }
}

// The writer has to stop at a comment that is already open, or k inside k would never end.
TEST(AnnotationTest, CommentsReachingThemselvesAreNotWrittenInside) {
    // A comment whose text starts itself again, and two comments starting
    // each other: each annotation is written once, the inner start dropped.
    Fixture f;
    f.doc.comments["k"] = Comment{.author = "x", .blocks = {ranged("k")}};
    f.doc.comments["p"] = Comment{.author = "y", .blocks = {ranged("q")}};
    f.doc.comments["q"] = Comment{.author = "z", .blocks = {ranged("p")}};
    // Starting p writes q inside it, and q's text then names p again while p is still open, so q
    // appears without being started from the body.
    std::string out = f.body({ranged("k"), ranged("p")});
    // The space at the end of the search text keeps annotation-end elements out of the count,
    // which leaves k, p and q.
    EXPECT_EQ(count(out, "<office:annotation "), 3u) << out;
    EXPECT_EQ(count(out, R"(office:name="ck")"), 3u) << out;  // one start and two ends
    EXPECT_EQ(count(out, R"(<office:annotation office:name="cq")"), 1u) << out;
}

// Both ids become a_x0020_b under ncname, so the second needs a suffix, and the start and end of
// each range must agree on the name.
TEST(AnnotationTest, ClashingIdsGetTwoNames) {
    Fixture f;
    f.doc.comments["a b"] = Comment{.author = "x"};
    f.doc.comments["a_x0020_b"] = Comment{.author = "y"};
    std::string out = f.body({ranged("a b"), ranged("a_x0020_b")});
    // The closing quote is part of the search text, so the name with _2 is not counted here. The
    // two hits are one start and one end.
    EXPECT_EQ(count(out, R"(office:name="ca_x0020_b")"), 2u);
    EXPECT_EQ(count(out, R"(office:name="ca_x0020_b_2")"), 2u);
}

}  // namespace TAVRINEL_FILE_LOCAL
