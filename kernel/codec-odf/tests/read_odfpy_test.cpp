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

namespace TAVRINEL_FILE_LOCAL {

// Writes the fixtures into the folder; odfpy's words of each paragraph.
reference::Command fixtures(const reference::TempDir& dir) {
    return reference::run("/usr/bin/python3 '" + reference::data_script("odfpy_fixtures.py") + "' '" +
                          dir.path().string() + "'");
}

read_support::Read read_fixture(const std::filesystem::path& file) {
    auto got = read_support::drive_file(file);
    EXPECT_TRUE(got.has_value()) << file << ": " << got.error();
    return got ? std::move(*got) : read_support::Read{};
}

TEST(OdfpyFixtureTest, ParagraphWordsMatchOdfpy) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "odfpy (python3-odf)");
    reference::TempDir dir("odfpy");
    auto answer = fixtures(dir);
    ASSERT_EQ(answer.status, 0) << answer.out;
    auto expected = reference::by_name(answer.out);
    ASSERT_FALSE(expected.contains("")) << answer.out;
    ASSERT_EQ(expected.size(), 4u);
    for (const auto& [name, texts] : expected) {
        auto fixture = read_fixture(dir.path() / (name + ".odt"));
        std::vector<std::string> ours;
        for (const auto* p : fixture.doc.paragraphs()) ours.push_back(read_support::words(*p));
        EXPECT_EQ(ours, texts) << name;
    }
}

TEST(OdfpyFixtureTest, ListAndHeadingLabels) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "odfpy (python3-odf)");
    reference::TempDir dir("odfpy-labels");
    ASSERT_EQ(fixtures(dir).status, 0);
    // Continued by style and by xml:id, nested one level down, restarted at 5
    // under a header, named by the paragraphs' style, the default list.
    // Changed: the headers stay in their lists unnumbered ("~", were "-").
    EXPECT_EQ(read_support::labels(read_fixture(dir.path() / "lists.odt")),
              (std::vector<std::string>{"1.", "2.", "3.", "3.a.", "3.b.", "-", "4.", "5.", "6.", "~", "E.", "F.", "I.",
                                        "II.", "1.", "2.", "3.", "~"}));
    // The outline style; a restart of level 2, a start value, a list header.
    EXPECT_EQ(read_support::labels(read_fixture(dir.path() / "headings.odt")),
              (std::vector<std::string>{"1.", "-", "1.1.", "1.1.1.", "1.2.", "2.", "2.1.", "2.1.", "7.", "-"}));
}

}  // namespace TAVRINEL_FILE_LOCAL
