// The link targets of the odfpy fixtures as pandoc's ODT reader gives them.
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
using tavrinel_text_model::LinkTarget;

// pandoc's link targets of every ODT file in the folder, by name: one shell
// run over the whole set, each file's targets after its name.
std::map<std::string, std::vector<std::string>> pandoc_targets(const std::string& folder) {
    auto answer = reference::run(
        "cd '" + folder +
        "' && for f in *.odt; do echo \"== ${f%.odt}\"; pandoc -f odt -t json \"$f\" | /usr/bin/python3 '" +
        reference::data_script("pandoc_links.py") + "' || exit 1; done");
    EXPECT_EQ(answer.status, 0) << answer.out;
    std::map<std::string, std::vector<std::string>> expected;
    std::string current;
    std::istringstream lines(answer.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("== ")) {
            current = line.substr(3);
            expected[current];
        } else {
            expected[current].push_back(line);
        }
    }
    return expected;
}

// Ours, in pandoc's spelling: a bookmark target with its "#".
std::size_t expect_our_targets(const std::filesystem::path& folder,
                               const std::map<std::string, std::vector<std::string>>& expected) {
    std::size_t links = 0;
    for (const auto& [name, targets] : expected) {
        auto got = read_support::drive_file(folder / (name + ".odt"));
        EXPECT_TRUE(got.has_value()) << name << ": " << got.error();
        if (!got) continue;
        std::vector<std::string> ours;
        for (const auto* p : got->doc.paragraphs()) {
            for (const Inline& i : p->inlines) {
                auto* link = i.as<Inline::LinkStart>();
                if (!link) continue;
                ours.push_back(link->target.kind == LinkTarget::Kind::Bookmark ? "#" + link->target.text
                                                                               : link->target.text);
            }
        }
        EXPECT_EQ(ours, targets) << name;
        links += ours.size();
    }
    return links;
}

TEST(PandocReferenceTest, LinkTargets) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "odfpy (python3-odf)");
    TAVRINEL_REQUIRE_REFERENCE(reference::run("pandoc --version").status == 0, "pandoc");
    reference::TempDir dir("pandoc");
    auto made = reference::run("/usr/bin/python3 '" + reference::data_script("odfpy_fixtures.py") + "' '" +
                               dir.path().string() + "'");
    ASSERT_EQ(made.status, 0);
    auto expected = pandoc_targets(dir.path().string());
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_GT(expect_our_targets(dir.path(), expected), 0u);
}

// The ODT files LibreOffice wrote from DOCX and HTML.
TEST(PandocReferenceTest, LinkTargetsOfLibreOfficeFiles) {
    TAVRINEL_REQUIRE_REFERENCE(reference::run("pandoc --version").status == 0, "pandoc");
    std::filesystem::path folder = std::filesystem::path(TAVRINEL_TEST_DATA) / "libreoffice";
    auto expected = pandoc_targets(folder.string());
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_GT(expect_our_targets(folder, expected), 0u);
}

}  // namespace
