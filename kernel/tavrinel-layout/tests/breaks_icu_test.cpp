// Kept opportunities against ICU's line BreakIterator, on random text of
// characters unchanged since Unicode 15 and outside the dictionary scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reference_pipe.h"
#include "tavrinel-layout/breaks.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout;
using breaks::BreakKind;
using layout_test::hex;

// Left out: U+2010 and U+2013, whose line-break class changed after 15.0, and
// the quotation marks, whose rules beside East Asian text changed in 15.1,
// and Hebrew, whose rule before a hyphen or break-after character changed.
const char* const POOL[] = {
    "a",
    "b",
    "Z",
    "7",
    "42",
    "word",
    "\u0436\u0438\u0437\u043D\u044C",
    "\u03B1\u03B2",
    "\u0627\u0644\u0639",
    "\u65E5",
    "\u672C",
    "\u3042",
    "\u30AB",
    "\uFF21",
    "\uFF0C",
    " ",
    " ",
    "  ",
    "\u00A0",
    "\u3000",
    "\u2009",
    "\t",
    "\n",
    "\u2028",
    "\u00AD",
    "-",
    "\u2014",
    "\u2011",
    ".",
    ",",
    ";",
    ":",
    "!",
    "?",
    "(",
    ")",
    "[",
    "]",
    "/",
    "%",
    "$",
    "+",
    "\U0001F600",
    "\U0001F44D",
    "\u2764",
    "\u200B",
    "\u3002",
    "\u300C",
    "\u300D",
    "#",
    "&",
    "*",
    "\u2026",
};

char32_t before(std::string_view text, std::size_t pos) {
    std::size_t p = pos - 1;
    while (p > 0 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
    return tavrinel_unicode::utf::next_utf8(text.substr(0, pos), p);
}

struct Reason {
    const char* name;
    std::function<bool(char32_t)> after;
};

// Why the classification leaves an ICU opportunity out: the character before
// it is none of white space, a breaking hyphen or dash, a line terminator or
// a soft hyphen, and neither side is of a script written without spaces.
const Reason REASONS[] = {
    {"after an emoji or pictograph", [](char32_t c) { return (c >= 0x2600 && c < 0x2800) || c >= 0x1F000; }},
    {"after a zero-width space", [](char32_t c) { return c == 0x200B; }},
    {"after closing or ending punctuation",
     [](char32_t c) { return std::u32string_view(U"!?)]};:,.\u2026").find(c) != std::u32string_view::npos; }},
    {"after a solidus", [](char32_t c) { return c == U'/'; }},
    {"after a letter, digit or symbol", [](char32_t c) { return c < 0x2000; }},
};

bool without_spaces(char32_t c) {
    return (c >= 0x2E80 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// The rule added in 15.1 that holds a hyphen at a word's start to the word.
bool word_initial_hyphen(std::string_view text, std::size_t pos) {
    if (pos == 0 || text[pos - 1] != '-') return false;
    if (pos == 1) return true;
    const char32_t c = before(text, pos - 1);
    return std::u32string_view(U" \u00A0\u2011\u202F\u2007\u200B\n\r\u000B\u000C\u0085\u2028\u2029").find(c) !=
           std::u32string_view::npos;
}

// An opportunity the classification keeps must not be missing from ours.
bool kept_kind(char32_t p, char32_t q) {
    return tavrinel_unicode::props::is_white_space(p) || p == 0xAD || p == U'-' || (p >= 0x2012 && p <= 0x2015) ||
           p == 0x2010 || without_spaces(p) || without_spaces(q);
}

TEST(BreakpointsAgainstIcu, KeptOpportunitiesAreIcuOpportunities) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import icu' 2>/dev/null") == 0, "python3-icu");
    std::mt19937 rng(1519);
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i) {
        std::string t;
        const int n = std::uniform_int_distribution<int>(1, 24)(rng);
        for (int k = 0; k < n; ++k) t += POOL[rng() % std::size(POOL)];
        texts.push_back(t);
    }
    const std::string input = testing::TempDir() + "icu_breaks_input";
    {
        std::ofstream f(input);
        for (const auto& t : texts) f << hex(t) << "\n";
    }
    const std::string command =
        "/usr/bin/python3 " TAVRINEL_SOURCE_DIR "/kernel/tavrinel-layout/tests/icu_breaks.py < " + input;
    const auto read = layout_test::read_command(command);
    ASSERT_TRUE(read.has_value()) << command;
    const std::string& out = *read;

    std::istringstream lines(out);
    std::map<std::string, std::size_t> dropped;
    std::size_t i = 0;
    for (std::string line; std::getline(lines, line) && i < texts.size(); ++i) {
        const std::string& text = texts[i];
        std::set<std::size_t> icu;
        std::istringstream nums(line);
        for (std::size_t p; nums >> p;) icu.insert(p);
        std::set<std::size_t> ours;
        for (const auto& b : breaks::breakpoints(text, nullptr)) {
            ours.insert(b.pos);
            if (b.kind == BreakKind::Normal || b.kind == BreakKind::Mandatory) {
                EXPECT_TRUE(icu.contains(b.pos)) << hex(text) << " at " << b.pos;
            }
        }
        for (std::size_t p : icu) {
            if (ours.contains(p)) continue;
            const char32_t c = before(text, p);
            std::size_t at = p;
            const char32_t q = p < text.size() ? tavrinel_unicode::utf::next_utf8(text, at) : 0;
            if (word_initial_hyphen(text, p)) {
                ++dropped["a word-initial hyphen, held since 15.1"];
                continue;
            }
            EXPECT_FALSE(kept_kind(c, q)) << hex(text) << " missing at " << p;
            const auto reason =
                std::find_if(std::begin(REASONS), std::end(REASONS), [&](const Reason& r) { return r.after(c); });
            if (reason == std::end(REASONS))
                ADD_FAILURE() << hex(text) << " at " << p << ": U+" << std::hex << std::uint32_t(c);
            else
                ++dropped[reason->name];
        }
    }
    EXPECT_EQ(i, texts.size());
    for (const auto& [name, n] : dropped) std::printf("left out %s: %zu\n", name.c_str(), n);
}

}  // namespace TAVRINEL_FILE_LOCAL
