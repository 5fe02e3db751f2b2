// The complex-script shapers against hb-shape and harfbuzzjs, on Noto
// fonts subset to the texts (data/make_scripts.py). The cases are the rows
// of data/scripts/cases.tsv: font, script, language, text, what the row shows, and
// which reference it is compared with when only one fits (with the reason).
#include <gtest/gtest.h>

#include "support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace shape_test;

// One row, with the fields in column order. A row takes part only if against is "both" or the name
// of the reference being run.
struct Case {
    std::string font, script, language, text, shows, against, why;
};

fs::path scripts_dir() {
    return fs::path(TAVRINEL_TEST_DATA) / "scripts";
}

std::vector<Case> cases() {
    std::vector<Case> out;
    std::ifstream in(scripts_dir() / "cases.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        std::istringstream row(line);
        for (std::string col; std::getline(row, col, '\t');) cols.push_back(col);
        // A row may leave out its last columns; padding to seven makes the indexing below valid.
        cols.resize(7);
        out.push_back({cols[0], cols[1], cols[2], cols[3], cols[4], cols[5], cols[6]});
    }
    return out;
}

// Keeps each case beside its run so that a failure can say what the row shows. The direction is
// left unset, so ours derives it from the script and the references get none.
std::vector<std::pair<Case, Run>> runs(const std::string& reference) {
    std::vector<std::pair<Case, Run>> out;
    for (const Case& c : cases())
        if (c.against == "both" || c.against == reference)
            out.push_back({c, {scripts_dir() / (c.font + ".ttf"), c.text, "", c.language, c.script, {}}});
    return out;
}

void compare(const std::vector<std::pair<Case, Run>>& cs, const std::vector<std::string>& reference, const char* name) {
    // Without this a cases file that can't be read would give no rows and the test would pass
    // having compared nothing.
    ASSERT_FALSE(cs.empty());
    // Results are matched by position, so a count that differs would pair runs with the wrong
    // answers.
    ASSERT_EQ(reference.size(), cs.size());
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const Run& r = cs[i].second;
        std::string mine = ours(r);
        if (mine == reference[i]) continue;
        // Reports and goes on, so one run lists all the rows that differ.
        ADD_FAILURE() << cs[i].first.shows << ": " << r.font.filename() << " \"" << r.text << "\"\n"
                      << first_difference(mine, reference[i], name);
    }
}

// Keeps the order, which compare relies on to match the answers to cs.
std::vector<Run> only_runs(const std::vector<std::pair<Case, Run>>& cs) {
    std::vector<Run> out;
    for (const auto& c : cs) out.push_back(c.second);
    return out;
}

TEST(ScriptShapers, ShapeAsHbShape) {
    TAVRINEL_REQUIRE_REFERENCE(have_hb_shape(), "hb-shape (libharfbuzz-bin)");
    auto cs = runs("hb-shape");
    compare(cs, hb_shape(only_runs(cs)), "hb-shape");
}

TEST(ScriptShapers, ShapeAsHarfbuzzjs) {
    TAVRINEL_REQUIRE_REFERENCE(have_harfbuzzjs(), "harfbuzzjs (npm) and node");
    auto cs = runs("harfbuzzjs");
    compare(cs, harfbuzzjs(only_runs(cs)), "harfbuzzjs");
}

}  // namespace TAVRINEL_FILE_LOCAL
