// Grapheme moves checked against node's Intl.Segmenter, an independent
// implementation of the full Unicode rules, on random text drawn from the
// pieces where the editor's compact rules and the full ones coincide.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "tavrinel-edit/editor.h"
#include "testing/reference.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

// Each piece starts with a base character, so no extending character ever
// follows a regional-indicator pair, and a joiner stands only between two
// pictographs: left out are controls, prepended marks, Hangul jamo and
// conjunct linkers, where the compact rules differ.
const std::u32string PIECES[] = {
    U"a",
    U"b",
    U"\u0451",
    U"\u4E2D",
    U" ",
    U"1",
    U".",
    U"e\u0301",
    U"a\u0308\u0301",
    U"\U0001F600",
    U"\U0001F600\U0001F3FB",
    U"\u261D\uFE0F",
    U"\U0001F468\u200D\U0001F469",
    U"\U0001F1E6\U0001F1E7",
    U"\u0915\u093F",
    U"\u05D0\u05B8",
    U"\U0001F3F4\U000E0067\U000E007F",
};

// Collects the offsets the caret visits when it crosses the text by single moves, in ascending
// order for both directions. Offsets count code points, so they compare directly with the size of
// the u32string.
std::vector<std::uint64_t> stops_by_moving(const std::u32string& text, bool rightwards) {
    tm::Document doc;
    doc.sections.resize(1);
    tm::Paragraph p;
    std::string utf8;
    // Text takes UTF-8, so each code point is encoded here by its size: U+0451 is below 0x800 and
    // gives the two bytes D1 91.
    for (char32_t c : text) {
        if (c < 0x80)
            utf8 += static_cast<char>(c);
        else if (c < 0x800)
            utf8 += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            utf8 += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
        else
            utf8 += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                     static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    p.inlines.push_back(tm::Inline::Text{utf8, {}});
    doc.sections[0].blocks = {p};
    Editor ed(std::move(doc));
    const auto para = ed.selection.focus.para;
    std::vector<std::uint64_t> stops;
    if (rightwards) {
        stops.push_back(0);
        // Offset 0 is recorded before the first move. The loop ends when a move reaches the end of
        // the text, so it depends on every move going forward.
        while (ed.selection.focus.offset < text.size()) {
            ed.move_right(false);
            stops.push_back(ed.selection.focus.offset);
        }
    } else {
        ed.selection = history::Selection::caret(para.at(text.size()));
        stops.push_back(text.size());
        while (ed.selection.focus.offset > 0) {
            ed.move_left(false);
            // Inserting at the front turns the descending visits into the ascending order that the
            // rightward walk gives.
            stops.insert(stops.begin(), ed.selection.focus.offset);
        }
    }
    return stops;
}

// The exit status is 0 only if node starts and the constructor works, so a node without
// Intl.Segmenter counts as absent.
bool have_node() {
    return std::system("node -e 'new Intl.Segmenter()' > /dev/null 2>&1") == 0;
}

TEST(CaretSegmenter, GraphemeMovesAgreeWithIntlSegmenter) {
    TAVRINEL_REQUIRE_REFERENCE(have_node(), "node with Intl.Segmenter (nodejs)");
    // The fixed seed and plain remainders, without a library distribution, give the same 400 texts
    // on each run, so a failing text number can be found again.
    std::mt19937 rng(1217);
    std::vector<std::u32string> texts;
    for (int i = 0; i < 400; ++i) {
        std::u32string t;
        for (int n = 1 + static_cast<int>(rng() % 10); n > 0; --n) t += PIECES[rng() % std::size(PIECES)];
        texts.push_back(t);
    }
    std::string input = ::testing::TempDir() + "caret_segmenter.txt";
    {
        // The inner scope closes the file, and so flushes it, before node opens it. Each line is
        // one text as hexadecimal code points.
        std::ofstream f(input);
        for (const auto& t : texts) {
            for (char32_t c : t) f << std::hex << static_cast<std::uint32_t>(c) << ' ';
            f << '\n';
        }
    }
    std::string cmd = "node '" + std::string(TAVRINEL_TEST_DATA) + "/graphemes.js' '" + input + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::vector<std::vector<std::uint64_t>> theirs;
    char line[8192];
    // Each output line is one text's stops in decimal; parsing a line ends at the first thing that
    // is not a number.
    while (fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::vector<std::uint64_t> stops;
        for (std::uint64_t v; in >> v;) stops.push_back(v);
        theirs.push_back(std::move(stops));
    }
    ASSERT_EQ(pclose(pipe), 0);
    // Results are paired with texts by index, so a missing or extra line would shift or overrun
    // the comparison.
    ASSERT_EQ(theirs.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(stops_by_moving(texts[i], true), theirs[i]) << "text #" << i << " moving right";
        EXPECT_EQ(stops_by_moving(texts[i], false), theirs[i]) << "text #" << i << " moving left";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
