// The equation text against lxml's reading of the same fragments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "reference_pipe.h"
#include "tavrinel-layout/boxes/math_fallback_text.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_layout::document::math_fallback_text::of_fragment;

const char* const NAMESPACES[] = {"http://schemas.openxmlformats.org/officeDocument/2006/math",
                                  "http://purl.oclc.org/ooxml/officeDocument/math"};
const char* const PREFIXES[] = {"m", "math", "q"};
// These strings go into the XML as they are, so markup characters have to be written as entities.
// Changing the count here or in WRAPPERS means changing pick(7) or pick(24) in node.
const char* const TEXTS[] = {"a", "x\u00B2", "&lt;", " ", "\u2211", "12", "\u0430\u0431"};
// Property and structure elements of every kind, each holding its own children.
const char* const WRAPPERS[] = {"f",   "num",    "den", "sSup", "sSub", "sSubSup", "sup",    "sub",
                                "rad", "deg",    "e",   "nary", "d",    "dPr",     "fPr",    "r",
                                "rPr", "naryPr", "acc", "bar",  "func", "fName",   "limLow", "groupChr"};

// Builds random math XML from one seeded generator. The prefix is chosen first, then node and
// matrix call each other to fill the body.
struct Gen {
    std::mt19937 rng;
    std::string p;
    // Must match the prefix that fragment binds to urn:other, or the foreign elements would have
    // no declared namespace.
    std::string other = "o";

    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    std::string tag(const std::string& local) { return p + ":" + local; }
    std::string wrap(const std::string& local, const std::string& body) {
        return "<" + tag(local) + ">" + body + "</" + tag(local) + ">";
    }

    std::string node(int depth) {
        // Past depth 5 only a text element is made, which ends the recursion.
        const int k = depth > 5 ? 0 : pick(10);
        if (k <= 2) {
            std::string t = wrap("t", TEXTS[pick(7)]);
            // A t inside a t: the text before and after the inner element counts, the word inside
            // it does not.
            if (pick(4) == 0)
                t = "<" + tag("t") + ">" + TEXTS[pick(7)] + "<" + tag("t") + ">inner</" + tag("t") + ">" +
                    TEXTS[pick(7)] + "</" + tag("t") + ">";
            return t;
        }
        if (k == 3) return "loose text";
        if (k == 4) return "<" + other + ":t>foreign</" + other + ":t>";
        if (k == 5) return matrix(depth);
        std::string body;
        for (int n = pick(4); n >= 0; --n) body += node(depth + 1);
        return wrap(WRAPPERS[pick(24)], body);
    }

    // Makes one to three rows of one to three cells, with text in places where it must not count:
    // in the properties, between cells and between rows.
    std::string matrix(int depth) {
        std::string rows;
        if (pick(2)) rows += wrap("mPr", wrap("t", "prop"));
        for (int r = pick(3); r >= 0; --r) {
            std::string cells;
            for (int c = pick(3); c >= 0; --c) {
                cells += wrap("e", node(depth + 1));
                if (pick(5) == 0) cells += wrap("t", "between");
            }
            rows += wrap("mr", cells);
            if (pick(5) == 0) rows += wrap("t", "stray");
        }
        return wrap("m", rows);
    }

    std::string fragment() {
        // Set before any element is built, since tag reads p.
        p = PREFIXES[pick(3)];
        const std::string ns = NAMESPACES[pick(2)];
        std::string body;
        for (int n = pick(4); n >= 0; --n) body += node(0);
        std::string xml = "<" + tag("oMath") + " xmlns:" + p + "=\"" + ns + "\" xmlns:o=\"urn:other\">" + body + "</" +
                          tag("oMath") + ">";
        // Broken in ways neither reader accepts: a mismatched or a stray end tag.
        const int broken = pick(12);
        if (broken == 0) xml.insert(xml.rfind("</"), "<" + tag("t") + ">a</" + tag("x") + ">");
        if (broken == 1) xml += "</" + tag("oMath") + ">";
        return xml;
    }
};

// Fragments and answers travel as hex, one per line, so tabs or line separators in the text cannot
// disturb the pairing of answers with fragments by index.
TEST(MathFallbackText, AgreesWithLxml) {
    const std::filesystem::path script =
        std::filesystem::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-layout/tests/math_text_lxml.py";
    const bool have = layout_test::read_command("/usr/bin/python3 -c 'import lxml.etree' 2>/dev/null").has_value();
    TAVRINEL_REQUIRE_REFERENCE(have, "python3-lxml");
    Gen gen{std::mt19937(20261219)};
    std::vector<std::string> fragments;
    for (int i = 0; i < 400; ++i) fragments.push_back(gen.fragment());
    // The process id keeps test runs at the same time from sharing a file.
    const auto input = std::filesystem::temp_directory_path() / ("math_lxml_" + std::to_string(::getpid()));
    {
        // The enclosing block closes the stream, so the file is complete before the script reads
        // it.
        std::ofstream out(input);
        for (const std::string& f : fragments) out << layout_test::hex(f) << "\n";
    }
    const auto got = layout_test::read_command("/usr/bin/python3 " + script.string() + " " + input.string());
    std::filesystem::remove(input);
    ASSERT_TRUE(got);
    std::istringstream lines(*got);
    std::string line;
    std::size_t i = 0, broken = 0;
    for (; std::getline(lines, line) && i < fragments.size(); ++i) {
        const std::string ours = of_fragment(fragments[i]);
        broken += line.empty();
        EXPECT_EQ(layout_test::hex(ours), line) << fragments[i];
    }
    // Too few answers would end the loop early and go unnoticed without this check.
    EXPECT_EQ(i, fragments.size());
    EXPECT_GT(broken, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
