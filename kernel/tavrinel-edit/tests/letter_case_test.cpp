// Letter case: the five modes character by character (checked against an
// independent case mapping), and the command over words, runs and
// paragraphs.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "marker_docs.h"
#include "tavrinel-edit/editor.h"
#include "tavrinel-unicode/utf.h"
#include "testing/reference.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using letter_case::CaseKind;
using path::PrintTo;
using I = tm::Inline;
namespace utf = tavrinel_unicode::utf;

// Path to the body of section 0, outside any table cell. Tests build positions from it by chaining
// para(i) and at(offset).
path::ContainerPath body() {
    return path::ContainerPath{path::Body{0}, {}};
}

// Decodes to one char32_t per character, the form change_case works on. The loop has no step of
// its own: next_utf8 moves pos past what it read.
std::u32string u32(std::string_view s) {
    std::u32string out;
    for (std::size_t pos = 0; pos < s.size();) out.push_back(utf::next_utf8(s, pos));
    return out;
}
std::string u8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) utf::append_utf8(out, c);
    return out;
}

// The paragraphs arrive by value so that they can be moved into the document. They all go into
// section 0, the one body() points to, so paragraph i of the list is block i there.
Editor editor(std::vector<tm::Paragraph> paras) {
    tm::Document doc;
    doc.sections.resize(1);
    for (auto& p : paras) doc.sections[0].blocks.emplace_back(std::move(p));
    return Editor(std::move(doc));
}
tm::Paragraph plain(const char* text) {
    tm::Paragraph p;
    p.inlines.push_back(I::Text{text, {}});
    return p;
}
// Block i has to be a paragraph, because the result of paragraph() is dereferenced without a
// check.
std::string text_of(const Editor& ed, std::uint64_t i) {
    return ed.doc.sections[0].blocks[i].paragraph()->text();
}

TEST(LetterCase, ModesCharacterByCharacter) {
    struct Case {
        const char* in;
        CaseKind kind;
        // Tells change_case whether the text begins a sentence. With true "hello. WORLD" becomes
        // "Hello. World"; with false the first letter is left small and only the word after the
        // full stop gets its capital.
        bool sentence;
        const char* want;
    };
    // A character whose mapping would be several characters stays as it is, so ß survives upper
    // case. In sentence case a digit uses up the sentence start, so "1st" gets no capital, while
    // the ellipsis ends a sentence and "ok" becomes "Ok". In title case a hyphen, slash, quote or
    // bracket lets a new word begin, but an apostrophe does not: "o'neil" gives "O'neil".
    const Case cases[] = {
        {"straße", CaseKind::UpperCase, true, "STRAßE"},
        {"İ", CaseKind::LowerCase, true, "İ"},
        {"ΣΑΣ", CaseKind::LowerCase, true, "σασ"},  // no final-sigma form
        {"hello. WORLD", CaseKind::SentenceCase, true, "Hello. World"},
        {"hello. WORLD", CaseKind::SentenceCase, false, "hello. World"},
        {"«1st» thing… ok", CaseKind::SentenceCase, true, "«1st» thing… Ok"},
        {"jean-luc o'neil (paris)", CaseKind::TitleCase, true, "Jean-Luc O'neil (Paris)"},
        {"a/b «c» \"d —e", CaseKind::TitleCase, false, "A/B «C» \"D —E"},
        {"Hello World", CaseKind::ToggleCase, true, "hELLO wORLD"},
        {"Ⅻ ⓐ", CaseKind::ToggleCase, true, "ⅻ Ⓐ"},  // Uppercase beyond the Lu letters
        {"ǅ", CaseKind::UpperCase, true, "Ǆ"},
    };
    // Results are compared as UTF-8 so that a failure prints readable text instead of code point
    // numbers.
    for (const auto& c : cases) EXPECT_EQ(u8(letter_case::change_case(u32(c.in), c.kind, c.sentence)), c.want) << c.in;
}

// Every code point python3 knows, with its one-character upper and lower
// forms (the character itself where the mapping is several characters).
std::vector<std::array<char32_t, 3>> python_mappings() {
    // The script may hold double quotes but no single quote, because the shell command wraps it in
    // single quotes and the first one inside would end the argument.
    const char* script =
        "import sys, unicodedata\n"
        "for c in range(0x110000):\n"
        "    if 0xD800 <= c <= 0xDFFF or unicodedata.category(chr(c)) == \"Cn\": continue\n"
        "    u = chr(c).upper(); l = chr(c).lower()\n"
        "    print(c, ord(u) if len(u) == 1 else c, ord(l) if len(l) == 1 else c)\n";
    // With stderr discarded, a missing interpreter just yields no rows, and the caller sees an
    // empty table.
    std::string cmd = "/usr/bin/python3 -c '" + std::string(script) + "' 2>/dev/null";
    std::vector<std::array<char32_t, 3>> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    // The variables are unsigned long to match %lu. The values stop at 0x10FFFF, so the later
    // conversion to char32_t loses nothing.
    unsigned long c, u, l;
    while (std::fscanf(p, "%lu %lu %lu", &c, &u, &l) == 3) out.push_back({char32_t(c), char32_t(u), char32_t(l)});
    pclose(p);
    return out;
}

// Runs every character of the table through both modes and compares with python's answer, after
// replacing the expected value for the pairs listed below.
TEST(LetterCase, OneCharacterMappingsAgreeWithPython) {
    auto table = python_mappings();
    TAVRINEL_REQUIRE_REFERENCE(!table.empty(), "python3 (/usr/bin/python3)");
    // Case pairs Unicode gave these after python's Unicode 14 data.
    const std::map<char32_t, char32_t> newer_upper{
        {0x019B, 0xA7DC}, {0x0264, 0xA7CB}, {0xA7D3, 0xA7D2}, {0xA7D5, 0xA7D4}};
    const std::map<char32_t, char32_t> newer_lower{{0xA7DC, 0x019B}, {0xA7CB, 0x0264}};
    // One string holds the whole table, so ups[i] and downs[i] belong to table[i] only as long as
    // change_case returns exactly one character for each it is given.
    std::u32string all;
    for (const auto& row : table) all.push_back(row[0]);
    // Neither mode depends on the characters around.
    auto ups = letter_case::change_case(all, CaseKind::UpperCase, false);
    auto downs = letter_case::change_case(all, CaseKind::LowerCase, false);
    std::vector<std::string> differ;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The binding is a copy of the row, so correcting upper and lower here leaves the table
        // itself alone.
        auto [c, upper, lower] = table[i];
        if (auto it = newer_upper.find(c); it != newer_upper.end()) upper = it->second;
        if (auto it = newer_lower.find(c); it != newer_lower.end()) lower = it->second;
        if (ups[i] != upper || downs[i] != lower) {
            std::ostringstream line;
            line << std::hex << "U+" << std::uint32_t(c) << " upper " << std::uint32_t(ups[i]) << " want "
                 << std::uint32_t(upper) << ", lower " << std::uint32_t(downs[i]) << " want " << std::uint32_t(lower);
            differ.push_back(line.str());
        }
    }
    for (const auto& line : differ) ADD_FAILURE() << line;
}

TEST(LetterCase, CaretTakesTheWordAndOneUndoRestoresIt) {
    Editor ed = editor({plain("say hello there")});
    // Offset 6 lies inside "hello", which starts at 4. The word taken runs to 10, so it includes
    // the space after it.
    ed.selection = Selection::caret(body().para(0).at(6));
    ASSERT_EQ(ed.set_case(CaseKind::UpperCase), true);
    EXPECT_EQ(text_of(ed, 0), "say HELLO there");
    const Selection word{body().para(0).at(4), body().para(0).at(10)};
    EXPECT_EQ(ed.selection, word);
    // A case change is recorded as a character format step. Undoing it brings back the text but
    // leaves the word selected, not the caret at 6 where the command began.
    EXPECT_EQ(ed.history.undo.back().kind, history::StepKind::CharFormat);
    ASSERT_TRUE(ed.undo());
    EXPECT_EQ(text_of(ed, 0), "say hello there");
    EXPECT_EQ(ed.selection, word);
}

TEST(LetterCase, SentenceStartDependsOnWhatComesBefore) {
    Editor ed = editor({plain("x hello. WORLD"), plain("NEXT one")});
    // The range starts at the "h" of "hello". The "x" before it lies outside the range but still
    // counts, so "hello" is in mid-sentence and stays small, while "WORLD" follows a full stop and
    // becomes "World".
    ed.selection = Selection{body().para(0).at(2), body().para(1).at(8)};
    ASSERT_EQ(ed.set_case(CaseKind::SentenceCase), true);
    EXPECT_EQ(text_of(ed, 0), "x hello. World");
    EXPECT_EQ(text_of(ed, 1), "Next one") << "a new paragraph begins a sentence";
}

TEST(LetterCase, RunsKeepTheirFormatAndLengthAcrossMarkers) {
    tm::Paragraph p;
    tm::CharProps bold;
    bold.bold = true;
    // Each marker takes up one offset: "wOr" is 0 to 3, the bookmark start 3 to 4, "LD x" 4 to 8
    // and the bookmark end 8 to 9, so the selection up to 9 covers everything. The marker does not
    // break the word: "wOr" and "LD" are one word, and the "l" gets no capital.
    p.inlines = {I::Text{"wOr", bold}, I::BookmarkStart{1, "b"}, I::Text{"LD x", {}}, I::BookmarkEnd{1}};
    Editor ed = editor({p});
    ed.selection = Selection{body().para(0).at(0), body().para(0).at(9)};
    ASSERT_EQ(ed.set_case(CaseKind::TitleCase), true);
    const auto& now = ed.doc.sections[0].blocks[0].paragraph()->inlines;
    // Still four inlines: the runs are rewritten in place, neither joined nor split.
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(*now[0].as<I::Text>(), (I::Text{"Wor", bold}));
    EXPECT_TRUE(now[1].as<I::BookmarkStart>());
    EXPECT_EQ(*now[2].as<I::Text>(), (I::Text{"ld X", {}}));
}

TEST(LetterCase, NothingToChangeRecordsNothing) {
    struct Case {
        const char* text;
        path::Pos anchor, focus;
    };
    // Three ways to have nothing to do: no letters in the range, a caret between two spaces
    // (offset 3 of "ab  cd") with no word to take, and letters that are already upper case. Each
    // gives false and adds no undo step.
    const Case cases[] = {
        {"123 456", body().para(0).at(0), body().para(0).at(7)},
        {"ab  cd", body().para(0).at(3), body().para(0).at(3)},  // caret in white space
        {"ABC", body().para(0).at(0), body().para(0).at(3)},
    };
    for (const auto& c : cases) {
        Editor ed = editor({plain(c.text)});
        ed.selection = Selection{c.anchor, c.focus};
        EXPECT_EQ(ed.set_case(CaseKind::UpperCase), false) << c.text;
        EXPECT_TRUE(ed.history.undo.empty());
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
