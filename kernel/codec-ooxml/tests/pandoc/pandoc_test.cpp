// Paragraph texts of our reading equal those of pandoc's DOCX reader with
// tracked changes kept, for the pandoc- and LibreOffice-written fixtures and
// those python-docx makes. Both sides drop empty paragraphs and join white
// space runs; note bodies, pictures and mathematics count on neither side.
// Where the reader differs by design, DIFFERENCES below says how.
#include "codec-ooxml/docx/docx.h"

#include "pandoc_view.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using offcrypto_test::quote;
using namespace tavrinel_text_model;

using pandoc_view::squeeze;

// Cells are walked recursively into the same `out`, so table text lands at the table's place in
// document order, row by row and cell by cell, nested tables included. The "p " put before each
// text is the form by_file gives pandoc's lines, so both lists compare directly.
void texts(const std::vector<Block>& blocks, std::vector<std::string>& out) {
    for (const Block& b : blocks) {
        if (const Paragraph* p = b.paragraph()) {
            if (const std::string s = pandoc_view::text(*p); !s.empty()) out.push_back("p " + s);
        } else {
            for (const TableRow& row : b.table()->rows)
                for (const TableCell& cell : row.cells) texts(cell.blocks, out);
        }
    }
}

// In `file`, pandoc's paragraph `peer` reads as `ours`.
struct Difference {
    std::string_view file, peer, ours, why;
};
// `file` is a bare file name, and `peer` and `ours` are matched as whole squeezed lines with the
// "p " in front. In the entry below, the two number fields add no text on our side, so "Page ", "
// of " and "." join to "Page  of .", which squeezes to "Page of .".
constexpr Difference DIFFERENCES[] = {
    {"body-fields.docx", "p Page 1 of 1.", "p Page of .",
     "page and page-count fields are one inline each, without their cached number"},
};

std::map<std::string, std::vector<std::string>> by_file(const std::string& text) {
    std::map<std::string, std::vector<std::string>> out;
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.starts_with("file ")) {
            current = line.substr(5);
            // The bare lookup creates an empty entry, so a file without paragraphs still counts as
            // visited by pandoc.
            out[current];
        } else if (line.size() > 2) {
            // Drops the two-character prefix, squeezes the rest as our side does and puts "p "
            // back: "p a  b" becomes "p a b".
            out[current].push_back("p " + squeeze(line.substr(2)));
        }
    }
    return out;
}

TEST(PandocReference, ParagraphTextsAgree) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("command -v pandoc >/dev/null") &&
                                   offcrypto_test::run("/usr/bin/python3 -c 'import docx' >/dev/null"),
                               "pandoc and python3-docx");
    const fs::path data = fs::path(TAVRINEL_TEST_DATA) / "docx";
    const fs::path dir = offcrypto_test::scratch() / "pandoc";
    fs::create_directories(dir);
    ASSERT_TRUE(offcrypto_test::run("/usr/bin/python3 " + quote((data / "make_python_docx.py").string()) + " " +
                                    quote(dir.string())));
    std::vector<fs::path> files;
    for (const fs::path& folder : {data, dir})
        for (const auto& f : fs::directory_iterator(folder))
            if (f.path().extension() == ".docx") files.push_back(f.path());
    // Directory iteration has no set order; sorting makes runs repeatable. Results are keyed by
    // bare file name, so the names must differ across both folders.
    std::sort(files.begin(), files.end());
    // Keeps the test from passing on an empty or half-filled fixture folder.
    ASSERT_GE(files.size(), 13u);
    std::string list;
    for (const auto& f : files) list += f.string() + "\n";
    const fs::path result = dir / "texts.txt";
    // pandoc itself converts the empty /dev/null. The Lua filter gets its work through the
    // environment: one path per line in DOCX_FILES, and in DOCX_TEXTS the file read back below.
    ASSERT_TRUE(offcrypto_test::run(
        "DOCX_FILES=" + quote(list) + " DOCX_TEXTS=" + quote(result.string()) +
        " pandoc -f markdown -t plain --lua-filter=" + quote((data / "pandoc_texts.lua").string()) + " /dev/null"));
    const auto bytes = offcrypto_test::read_file(result);
    const auto theirs = by_file(std::string(bytes.begin(), bytes.end()));
    std::vector<int> used(std::size(DIFFERENCES));
    for (const auto& f : files) {
        auto doc = codec_ooxml::docx::read_docx(offcrypto_test::read_file(f));
        ASSERT_TRUE(doc) << f << ": " << doc.error();
        std::vector<std::string> ours;
        for (const Section& s : doc->sections) texts(s.blocks, ours);
        const std::string name = f.filename().string();
        ASSERT_TRUE(theirs.contains(name)) << name;
        EXPECT_FALSE(ours.empty()) << name;
        // A copy, because matching lines are rewritten to our reading before the comparison.
        std::vector<std::string> expected = theirs.at(name);
        for (std::string& line : expected)
            for (size_t i = 0; i < std::size(DIFFERENCES); ++i)
                if (DIFFERENCES[i].file == name && line == DIFFERENCES[i].peer) {
                    line = DIFFERENCES[i].ours;
                    // Counted per table entry, so that the loop at the end can find an entry that
                    // matched nothing.
                    ++used[i];
                }
        EXPECT_EQ(ours, expected) << name;
    }
    // A difference that no longer shows is taken out of the table.
    for (size_t i = 0; i < std::size(DIFFERENCES); ++i)
        EXPECT_GT(used[i], 0) << DIFFERENCES[i].file << ": " << DIFFERENCES[i].peer;
}

}  // namespace TAVRINEL_FILE_LOCAL
