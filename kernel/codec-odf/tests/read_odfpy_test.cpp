// Documents odfpy writes, read through the reader: every paragraph holds the
// words odfpy's own text extraction finds in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "read_support.h"
#include "reference_support.h"
#include "testing/reference.h"

namespace {

using tavrinel_text_model::Inline;

// The words of a paragraph; tabs and breaks separate words, fields whose
// text the layout computes give none.
std::string words(const tavrinel_text_model::Paragraph& p) {
    std::string text;
    for (const Inline& i : p.inlines) {
        if (auto* t = i.as<Inline::Text>()) text += t->text;
        if (i.as<Inline::Tab>() || i.as<Inline::Break>()) text += ' ';
    }
    std::istringstream in(text);
    std::string out, word;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

TEST(OdfpyFixtureTest, ParagraphWordsMatchOdfpy) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "odfpy (python3-odf)");
    reference::TempDir dir("odfpy");
    auto answer = reference::run("/usr/bin/python3 '" + reference::data_script("odfpy_fixtures.py") + "' '" +
                                 dir.path().string() + "'");
    ASSERT_EQ(answer.status, 0) << answer.out;
    std::map<std::string, std::vector<std::string>> expected;
    std::istringstream lines(answer.out);
    for (std::string line; std::getline(lines, line);) {
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        expected[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    ASSERT_EQ(expected.size(), 4u);
    for (const auto& [name, texts] : expected) {
        std::string bytes = reference::read_file(dir.path() / (name + ".odt"));
        auto got = read_support::drive(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(got.has_value()) << name << ": " << got.error();
        std::vector<std::string> ours;
        for (const auto* p : got->doc.paragraphs()) ours.push_back(words(*p));
        EXPECT_EQ(ours, texts) << name;
    }
}

}  // namespace

namespace {

// The label the model's numberer gives each body paragraph of a fixture, in
// reading order; "-" for one without a number.
std::vector<std::string> labels(const std::string& file) {
    std::string bytes = reference::read_file(file);
    auto got = read_support::drive(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(got.has_value()) << file << ": " << got.error();
    if (!got) return {};
    tavrinel_text_model::numbering::Numberer numberer;
    std::vector<std::string> out;
    for (const auto* p : got->doc.paragraphs()) {
        const auto& n = p->props.numbering;
        auto label = n && n->num_id != 0 ? numberer.next(got->doc.numbering, n->num_id, n->level) : std::nullopt;
        out.push_back(label ? label->label : "-");
    }
    return out;
}

TEST(OdfpyFixtureTest, ListAndHeadingLabels) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "odfpy (python3-odf)");
    reference::TempDir dir("odfpy-labels");
    auto made = reference::run("/usr/bin/python3 '" + reference::data_script("odfpy_fixtures.py") + "' '" +
                               dir.path().string() + "'");
    ASSERT_EQ(made.status, 0);
    // Continued by style and by xml:id, nested one level down, restarted at 5
    // under a header, named by the paragraphs' style, the default list.
    EXPECT_EQ(labels((dir.path() / "lists.odt").string()),
              (std::vector<std::string>{"1.", "2.", "3.", "3.a.", "3.b.", "-", "4.", "5.", "6.", "-", "E.", "F.", "I.",
                                        "II.", "1.", "2.", "3.", "-"}));
    // The outline style; a restart of level 2, a start value, a list header.
    EXPECT_EQ(labels((dir.path() / "headings.odt").string()),
              (std::vector<std::string>{"1.", "-", "1.1.", "1.1.1.", "1.2.", "2.", "2.1.", "2.1.", "7.", "-"}));
}

}  // namespace
