// The repair's span index: spans of the example, what it refuses with which
// message, and agreement with expat's byte positions on generated parts.
#include <expat.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/repair/spans.h"

namespace repair = tavrinel_calc_xlsx::repair;
namespace msg = repair::spans::msg;
using repair::spans::Span;

namespace TAVRINEL_FILE_LOCAL {

TEST(RepairSpans, TheExample) {
    auto r = repair::xml("<a><b/></a>");
    ASSERT_TRUE(r) << r.error();
    // The numbers are start, end, inner start and inner end, as byte offsets with the end
    // excluded. Spans follow the order of the start tags and the first field is the parent's index
    // in that list, empty for the root. The element <b/> has no content, so both its inner offsets
    // equal its end, 7.
    EXPECT_EQ(r->spans, (std::vector<Span>{{std::nullopt, "a", 0, 11, 3, 7}, {0, "b", 3, 7, 7, 7}}));
    EXPECT_EQ(r->text, "<a><b/></a>");
}

TEST(RepairSpans, Accepted) {
    struct Case {
        std::string_view name, text;
        std::vector<Span> want;
    };
    // The expected offsets skip everything that only looks like a tag. In the third case the
    // declaration, line break and comment take 22 + 10 bytes, so <r> starts at 32, and the <x>
    // inside the CDATA section gets no span. Names are expected as written: x:a keeps its prefix.
    const Case cases[] = {
        {"quoted > in a value", "<a v='>' w=\">\"/>", {{std::nullopt, "a", 0, 16, 16, 16}}},
        {"end tag with a blank", "<a></a >", {{std::nullopt, "a", 0, 8, 3, 3}}},
        {"declaration, comments, CDATA",
         "<?xml version=\"1.0\"?>\n<!-- c --><r><![CDATA[<x>]]><?pi x?><s>t</s></r><!-- after -->",
         {{std::nullopt, "r", 32, 70, 35, 66}, {0, "s", 58, 66, 61, 62}}},
        {"default namespace against canonical names",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>",
         {{std::nullopt, "workbook", 0, 96, 76, 85}, {0, "sheets", 76, 85, 85, 85}}},
        {"prefixed names",
         "<x:a xmlns:x=\"u\"><x:b>1</x:b></x:a>",
         {{std::nullopt, "x:a", 0, 35, 17, 29}, {0, "x:b", 17, 29, 22, 23}}},
    };
    for (const Case& c : cases) {
        auto r = repair::xml(c.text);
        ASSERT_TRUE(r) << c.name << ": " << r.error();
        EXPECT_EQ(r->spans, c.want) << c.name;
    }
}

// Builds properly closed elements: nested(2) is <e><e></e></e>. Depth is thus the only thing that
// can be wrong with the text.
std::string nested(std::size_t depth) {
    std::string s;
    for (std::size_t i = 0; i < depth; ++i) s += "<e>";
    for (std::size_t i = 0; i < depth; ++i) s += "</e>";
    return s;
}

TEST(RepairSpans, Refused) {
    struct Case {
        std::string_view name;
        std::string text;
        std::string_view message;
    };
    // The text <a/> in UTF-16 with a byte order mark. The length 10 must be given, because a
    // string built from the bare literal would end at its first zero byte.
    std::string utf16 = std::string("\xFF\xFE<\0a\0/\0>\0", 10);
    // In the unfinished comment and CDATA section, the </a> belongs to the open construct and
    // closes nothing. In the tag without an end, the only > stands inside quotes and does not
    // count. The prefix mismatch shows that end tags are compared by the name as written, so </c>
    // cannot close <x:c>.
    const Case cases[] = {
        {"UTF-16", utf16, msg::NOT_UTF8},
        {"DOCTYPE", "<!DOCTYPE a><a/>", msg::DTD},
        {"unfinished comment", "<a><!-- x</a>", msg::UNFINISHED},
        {"unfinished CDATA", "<a><![CDATA[ x</a>", msg::UNFINISHED},
        {"unfinished instruction", "<?xml <a/>", msg::UNFINISHED},
        {"empty", "", msg::UNFINISHED},
        {"only a comment", "<!-- c -->", msg::UNFINISHED},
        {"open at the end", "<a><b></b>", msg::UNFINISHED},
        {"tag without >", "<a><b c='>'</a", msg::UNFINISHED_TAG},
        {"stray end tag", "</a>", msg::STRAY_END},
        {"prefix mismatch", "<x:c xmlns:x=\"u\"></c>", msg::MISMATCH},
        {"name mismatch", "<a></b>", msg::MISMATCH},
        {"two roots", "<a/><b/>", msg::TWO_ROOTS},
        {"257 levels", nested(257), msg::LIMIT},
        {"empty name", "<a><></a>", msg::EMPTY_NAME},
        {"blank name", "<a>< b/></a>", msg::EMPTY_NAME},
    };
    for (const Case& c : cases) {
        auto r = repair::xml(c.text);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.message) << c.name;
    }
    // 256 levels are accepted and the 257 above are refused, which fixes the limit from both
    // sides.
    EXPECT_TRUE(repair::xml(nested(256)));
    // What the scan passes and the parser refuses: its own message.
    // What the scan passes and the parser refuses: its own message.
    auto unquoted = repair::xml("<a b=1/>");
    // The tags balance and each one is finished, so the scan finds nothing wrong; an attribute
    // value without quotes is still not well-formed XML.
    ASSERT_FALSE(unquoted);
    EXPECT_TRUE(unquoted.error().starts_with("XML")) << unquoted.error();
}

TEST(RepairSpans, NodesInPreorder) {
    auto r = repair::xml("<a><b><c/></b>t<d/></a>");
    ASSERT_TRUE(r);
    // The child c is listed before d because each subtree is finished before its next sibling. The
    // text t between them is no element and takes no place in the list.
    auto list = repair::nodes(r->root);
    ASSERT_EQ(list.size(), 4u);
    std::vector<std::string> names;
    for (auto* e : list) names.push_back(std::string(std::string_view(e->name)));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// Spans as expat reports the tags.
std::vector<Span> expat_spans(const std::string& text, bool& ok) {
    // The handlers are lambdas without captures, as expat takes plain function pointers, so all
    // they share travels through this struct as user data. `open` holds indexes into `spans`,
    // which stay valid when the vector grows; pointers would not.
    struct State {
        XML_Parser parser;
        std::vector<Span> spans;
        std::vector<std::size_t> open;
    } st;
    st.parser = XML_ParserCreate(nullptr);
    XML_SetUserData(st.parser, &st);
    XML_SetElementHandler(
        st.parser,
        [](void* d, const XML_Char* name, const XML_Char**) {
            auto* s = static_cast<State*>(d);
            Span sp;
            // Read before this element is pushed, while the top of the stack is still the
            // enclosing element. The root finds the stack empty and keeps no parent.
            if (!s->open.empty()) sp.parent = s->open.back();
            sp.name = name;
            sp.start = static_cast<std::size_t>(XML_GetCurrentByteIndex(s->parser));
            sp.inner_start = sp.start + static_cast<std::size_t>(XML_GetCurrentByteCount(s->parser));
            // These values are final for a self-closing tag and provisional otherwise, until the
            // end handler replaces them.
            sp.end = sp.inner_end = sp.inner_start;
            // The index is taken before the span is added, so size() is the place the new span
            // will get.
            s->open.push_back(s->spans.size());
            s->spans.push_back(sp);
        },
        [](void* d, const XML_Char*) {
            auto* s = static_cast<State*>(d);
            Span& sp = s->spans[s->open.back()];
            s->open.pop_back();
            auto count = static_cast<std::size_t>(XML_GetCurrentByteCount(s->parser));
            // For <b/> expat also calls the end handler, with a byte count of zero because there
            // is no separate end tag. The offsets set at the start then stand.
            if (count == 0) return;  // self-closing
            sp.inner_end = static_cast<std::size_t>(XML_GetCurrentByteIndex(s->parser));
            sp.end = sp.inner_end + count;
        });
    // The last argument marks the text as complete, so an element left open is reported as an
    // error instead of being awaited.
    ok = XML_Parse(st.parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(st.parser);
    return st.spans;
}

// Worksheet-like texts with quotes, comments, CDATA, instructions, entities
// and Cyrillic text at random places.
std::string generated(std::mt19937& rng) {
    const char* names[] = {"c", "f", "v", "row", "x:c", "definedName"};
    // Several pieces hold a > or a whole </v> that is not markup, and the Cyrillic word takes two
    // bytes per letter, so offsets counted in characters would disagree with expat.
    const char* texts[] = {"1", "SUM(A1,2)", "&amp;&lt;", "Текст", " ", "<!-- > -->", "<![CDATA[</v>]]>", "<?p a?>"};
    const char* attrs[] = {"", " r=\"A1\"", " t='s' q=\">\"", " s=\"1\"\n", " a=\"'\""};
    std::string out = "<?xml version=\"1.0\"?>\n<root xmlns:x=\"urn:x\">";
    std::vector<std::string> open;
    int n = 1 + int(rng() % 40);
    for (int i = 0; i < n; ++i) {
        switch (rng() % 4) {
            case 0:
                // Keeps the depth far below the 256 levels the index accepts, so that a refusal in
                // the test cannot come from nesting.
                if (open.size() < 20) {
                    std::string name = names[rng() % 6];
                    out += "<" + name + attrs[rng() % 5] + ">";
                    open.push_back(name);
                }
                break;
            case 1:
                if (!open.empty()) {
                    // Closing the innermost open name keeps the text well-formed. About a third of
                    // the end tags get a blank before the >, which makes them one byte longer.
                    out += "</" + open.back() + (rng() % 3 == 0 ? " >" : ">");
                    open.pop_back();
                }
                break;
            case 2:
                out += std::string("<") + names[rng() % 6] + attrs[rng() % 5] + "/>";
                break;
            default:
                out += texts[rng() % 8];
        }
    }
    // Closes what is still open, innermost first, so the text is well-formed wherever the random
    // steps stopped.
    while (!open.empty()) {
        out += "</" + open.back() + ">";
        open.pop_back();
    }
    return out + "</root>";
}

TEST(RepairSpans, AgreeWithExpat) {
    std::mt19937 rng(20261220);
    for (int round = 0; round < 500; ++round) {
        std::string text = generated(rng);
        bool ok = false;
        auto want = expat_spans(text, ok);
        // Checks the generator before the index: if expat rejects the text, its spans cannot serve
        // as the expected result.
        ASSERT_TRUE(ok) << text;
        auto got = repair::xml(text);
        ASSERT_TRUE(got) << got.error() << "\n" << text;
        // Compares the whole lists, so a missing span, a wrong parent or an offset that is off by
        // one byte fails the round and prints the text.
        EXPECT_EQ(got->spans, want) << text;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
