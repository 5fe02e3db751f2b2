// Number formats against the table LibreOffice and Gnumeric agree on
// (tests/data/number-formats.tsv, made by number_formats.py beside it).
// Rows where either program refuses the code or the two differ are not
// compared.
#include "tavrinel-calc/format/render.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tavrinel_calc::numfmt {
namespace TAVRINEL_FILE_LOCAL {

struct PeerRow {
    double value;
    std::string code;
    std::string text;
};

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line)
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    return out;
}

std::vector<PeerRow> agreed_rows() {
    std::ifstream in(TAVRINEL_TEST_DATA "/number-formats.tsv");
    std::vector<PeerRow> rows;
    for (std::string line; std::getline(in, line);) {
        auto f = fields(line);
        if (f.size() != 5 || f[4] == "-") continue;
        rows.push_back({std::strtod(f[0].c_str(), nullptr), f[1], f[4]});
    }
    return rows;
}

TEST(NumberRendering, AsBothPeersShowIt) {
    const auto rows = agreed_rows();
    ASSERT_FALSE(rows.empty());
    for (const PeerRow& r : rows) {
        EXPECT_EQ(format_number_in(r.value, r.code, ENGLISH, date::DateSystem::Date1900), r.text)
            << r.code << " of " << r.value;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::numfmt
