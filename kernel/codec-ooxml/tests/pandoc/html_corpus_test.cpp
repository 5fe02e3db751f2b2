// A seeded corpus of HTML chunks (paragraphs and headings, pre, br, bold,
// italic and underline and their synonyms, nested lists, tables with th, td
// and border, entities, comments, script, style and title, a stray "<",
// unclosed tags): each block of ours holds the words pandoc gives for the
// matching paragraph, heading, list item or table cell. Differences the
// import prescribes, undone before comparing:
// | HTML                    | ours                                  | pandoc       |
// | a list item             | its marker ("•", "1.") written first  | no marker    |
// and one of pandoc's own: a paragraph that ends with an unclosed inline tag
// ("<p>a <b>b</body>") is one paragraph for us, as for a browser; pandoc
// makes the text after the tag a block of its own, joined again here.
#include "codec-ooxml/html/html.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
namespace fs = std::filesystem;
using offcrypto_test::quote;

std::string squeeze(const std::string& s) {
    std::istringstream in(s);
    std::string word, out;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

bool is_marker(const std::string& word) {
    if (word == "\xE2\x80\xA2") return true;
    if (word.size() < 2 || word.back() != '.') return false;
    return std::all_of(word.begin(), word.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> our_blocks(const std::vector<Block>& blocks) {
    std::vector<std::string> out;
    std::function<void(const std::vector<Block>&)> walk = [&](const std::vector<Block>& list) {
        for (const Block& b : list) {
            if (const Paragraph* p = b.paragraph()) {
                std::string text;
                for (const auto& in : p->inlines) {
                    if (const auto* t = in.as<Inline::Text>()) text += t->text;
                    if (in.as<Inline::Break>() || in.as<Inline::Tab>()) text += ' ';
                }
                // A list marker ends with a no-break space.
                if (const size_t nbsp = text.find("\xC2\xA0");
                    p->props.indent_left && nbsp != std::string::npos && is_marker(text.substr(0, nbsp)))
                    text = text.substr(nbsp + 2);
                text = squeeze(text);
                if (!text.empty()) out.push_back(text);
            } else if (const Table* t = b.table()) {
                for (const TableRow& row : t->rows)
                    for (const TableCell& cell : row.cells) walk(cell.blocks);
            }
        }
    };
    walk(blocks);
    return out;
}

TEST(HtmlCorpusPandoc, EachBlockHoldsTheWordsPandocReads) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("command -v pandoc >/dev/null"), "pandoc");
    const fs::path dir = offcrypto_test::scratch() / "html-corpus";
    fs::create_directories(dir);
    const fs::path report = dir / "report.txt";
    const std::string script = std::string(TAVRINEL_TEST_DATA) + "/html/html_corpus.py";
    ASSERT_TRUE(offcrypto_test::run("/usr/bin/python3 " + quote(script) + " " + quote(dir.string()) + " 80 > " +
                                    quote(report.string())));
    std::map<std::string, std::vector<std::string>> pandoc;
    std::ifstream in(report);
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("chunk "))
            current = line.substr(6), pandoc[current];
        else if (line.starts_with("block "))
            pandoc[current].push_back(line.substr(6));
    }
    ASSERT_FALSE(pandoc.empty());
    for (const auto& [name, blocks] : pandoc) {
        const auto bytes = offcrypto_test::read_file(dir / name);
        const auto ours = our_blocks(codec_ooxml::html::chunk_blocks(bytes, name));
        std::vector<std::string> theirs;
        for (size_t j = 0; j < blocks.size(); ++j) {
            const size_t i = theirs.size();
            if (j + 1 < blocks.size() && i < ours.size() && ours[i] != blocks[j] &&
                ours[i] == blocks[j] + " " + blocks[j + 1])
                theirs.push_back(blocks[j] + " " + blocks[j + 1]), ++j;
            else
                theirs.push_back(blocks[j]);
        }
        size_t k = 0;
        while (k < ours.size() && k < theirs.size() && ours[k] == theirs[k]) ++k;
        EXPECT_EQ(ours, theirs) << name << ": block " << k << " ours " << (k < ours.size() ? ours[k] : "(end)")
                                << " pandoc " << (k < theirs.size() ? theirs[k] : "(end)");
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
