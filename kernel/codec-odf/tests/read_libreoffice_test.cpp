// ODT files LibreOffice wrote from DOCX and HTML sources (tests/data/
// libreoffice, made once by make.sh there): they read whole, every paragraph
// holds odfpy's words, and every numbered paragraph the label LibreOffice
// printed before it in its PDF conversion.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "read_support.h"
#include "reference_support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

const std::filesystem::path FOLDER = std::filesystem::path(TAVRINEL_TEST_DATA) / "libreoffice";

read_support::Read read_fixture(const std::string& name) {
    auto got = read_support::drive_file(FOLDER / (name + ".odt"));
    EXPECT_TRUE(got.has_value()) << name << ": " << got.error();
    return got ? std::move(*got) : read_support::Read{};
}

std::string collapse(const std::string& line) {
    std::istringstream in(line);
    std::string out, word;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

TEST(LibreOfficeFixtureTest, ParagraphWordsMatchOdfpy) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "odfpy (python3-odf)");
    auto answer = reference::run("/usr/bin/python3 '" + reference::data_script("odfpy_words.py") + "' '" +
                                 FOLDER.string() + "'/*.odt");
    ASSERT_EQ(answer.status, 0) << answer.out;
    auto expected = reference::by_name(answer.out);
    ASSERT_FALSE(expected.contains("")) << answer.out;
    ASSERT_EQ(expected.size(), 6u);
    for (const auto& [name, texts] : expected) {
        auto fixture = read_fixture(name);
        std::vector<std::string> ours;
        for (const auto* p : fixture.doc.paragraphs()) ours.push_back(read_support::words(*p));
        EXPECT_EQ(ours, texts) << name;
    }
}

// What pdftotext shows before each paragraph's words, "-" where nothing is:
// the lines are searched in order for one that ends with the words.
std::vector<std::string> printed_labels(const std::string& name, const read_support::Read& r) {
    std::istringstream text(reference::read_file(FOLDER / (name + ".txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (!collapse(line).empty()) lines.push_back(collapse(line));
    }
    std::vector<std::string> out;
    std::size_t at = 0;
    for (const auto* p : r.doc.paragraphs()) {
        std::string w = read_support::words(*p);
        while (at < lines.size() && !lines[at].ends_with(w)) ++at;
        if (at == lines.size()) {
            out.push_back("not printed: " + w);
            continue;
        }
        std::string label = collapse(lines[at].substr(0, lines[at].size() - w.size()));
        out.push_back(label.empty() ? "-" : label);
        ++at;
    }
    return out;
}

// Differences the reading rules prescribe, applied to the printed labels:
// - a bullet of the Symbol font's private range (U+F0B7, what a DOCX bullet
//   becomes) reads as the Unicode character it draws, U+2022, as bullets of
//   symbol fonts are mapped on reading; the PDF keeps the font's own code.
// An empty label (headings under an outline level without a number format)
// prints nothing, as a paragraph without a number does.
TEST(LibreOfficeFixtureTest, LabelsMatchThePrintedOnes) {
    for (const char* name : {"lists-docx", "lists-html", "headings-docx", "headings-html"}) {
        auto fixture = read_fixture(name);
        std::vector<std::string> ours = read_support::labels(fixture);
        for (std::string& label : ours) {
            if (label.empty()) label = "-";
        }
        std::vector<std::string> printed = printed_labels(name, fixture);
        for (std::string& label : printed) {
            if (label == "\uF0B7") label = "\u2022";
        }
        EXPECT_EQ(ours, printed) << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
