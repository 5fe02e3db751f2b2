// The link targets of the odfpy fixtures as pandoc's ODT reader gives them.
#include <gtest/gtest.h>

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

TEST(PandocReferenceTest, LinkTargets) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "odfpy (python3-odf)");
    TAVRINEL_REQUIRE_REFERENCE(reference::run("pandoc --version").status == 0, "pandoc");
    reference::TempDir dir("pandoc");
    std::string folder = dir.path().string();
    auto made =
        reference::run("/usr/bin/python3 '" + reference::data_script("odfpy_fixtures.py") + "' '" + folder + "'");
    ASSERT_EQ(made.status, 0);
    // One shell run over the whole set; each file's targets follow its name.
    auto answer = reference::run(
        "cd '" + folder +
        "' && for f in *.odt; do echo \"== ${f%.odt}\"; pandoc -f odt -t json \"$f\" | /usr/bin/python3 '" +
        reference::data_script("pandoc_links.py") + "' || exit 1; done");
    ASSERT_EQ(answer.status, 0) << answer.out;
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
    ASSERT_EQ(expected.size(), 4u);
    std::size_t links = 0;
    for (const auto& [name, targets] : expected) {
        auto got = read_support::drive_file(dir.path() / (name + ".odt"));
        ASSERT_TRUE(got.has_value()) << name << ": " << got.error();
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
    EXPECT_GT(links, 0u);
}

}  // namespace
