// Document statistics: what counts as a word, a character and a
// paragraph in the laid-out text, and the memo that spares recounting.
#include <gtest/gtest.h>

#include "files.h"
#include "tavrinel-write/app/stats.h"

namespace write_test {
namespace {

namespace stats = tavrinel_write::app::stats;
using kernel::LaidLine;
using kernel::PageParagraph;
using kernel::Story;

// Sets these four fields by hand and leaves the others at their defaults. The index is what ties
// pieces together: two pieces with index 7 on two pages count as one paragraph.
PageParagraph para(std::string text, std::uint32_t index, Story story = Story::Body, bool repeated = false) {
    PageParagraph p;
    p.text = std::move(text);
    p.paragraph = index;
    p.story = story;
    p.repeated = repeated;
    return p;
}

// Lines of one paragraph as the layout gives them, joined as the bridge joins them.
PageParagraph lines(std::vector<std::string> texts, std::uint32_t index = 0) {
    // Every line gets the same index and the body story, so the join yields one paragraph and the
    // first entry is the whole result. The texts are moved out of the by-value parameter, which
    // leaves the caller's strings alone.
    std::vector<LaidLine> laid;
    for (auto& t : texts) laid.push_back(LaidLine{std::move(t), index, Story::Body, 0, 0, 0, 0, false});
    return kernel::join_lines(laid).at(0);
}

TEST(Stats, Counts) {
    using Pages = std::vector<std::vector<PageParagraph>>;
    // A soft hyphen is no character and does not split a word: 4 + 3 letters give 7. A tab splits
    // words but is not counted, so "a\tb" has 2 characters. A line break joins as a space unless a
    // hyphen ends the line: 4 + 1 + 3 = 8 with spaces, 7 without. A paragraph of three spaces adds
    // 3 to the count with spaces and nothing to the paragraphs.
    const struct {
        const char* what;
        Pages pages;
        stats::Figures want;  // words, with spaces, without spaces, paragraphs, pages
    } cases[] = {
        {"empty", {{}}, {0, 0, 0, 0, 1}},
        {"a space b", {{para("a b", 0)}}, {2, 3, 2, 1, 1}},
        {"a tab b", {{para("a\tb", 0)}}, {2, 2, 2, 1, 1}},
        {"soft hyphen inside a word", {{para("пере\u00ADнос", 0)}}, {1, 7, 7, 1, 1}},
        {"no-break space", {{para("a\u00A0b", 0)}}, {2, 3, 2, 1, 1}},
        {"other white space", {{para("a\u2003b\u3000c", 0)}}, {3, 5, 3, 1, 1}},
        {"header, footer and notes left out",
         {{para("Шапка", 1, Story::Header), para("тело", 0), para("низ", 2, Story::Footer),
           para("сноска раз", 3, Story::Footnote), para("концевая", 4, Story::Endnote)}},
         {1, 4, 4, 1, 1}},
        {"a repeated header row counts once",
         {{para("Шапка", 0)}, {para("Шапка", 0, Story::Body, true)}},
         {1, 5, 5, 1, 2}},
        {"word split by a soft hyphen at a line end", {{lines({"пере\u00AD", "нос"})}}, {1, 7, 7, 1, 1}},
        {"word split by a hyphen-minus at a line end", {{lines({"северо-", "запад"})}}, {1, 12, 12, 1, 1}},
        {"two words on two lines", {{lines({"один", "два"})}}, {2, 8, 7, 1, 1}},
        {"a paragraph over a page", {{para("начало", 7)}, {para("конец", 7)}}, {2, 11, 11, 1, 2}},
        {"a paragraph of spaces", {{para("   ", 0), para("слово", 1)}}, {1, 8, 5, 1, 1}},
        {"broken UTF-8 counts as one character each", {{para(std::string("a\xff") + "b", 0)}}, {1, 3, 3, 1, 1}},
    };
    for (const auto& c : cases) {
        // The page count is handed over separately from the text, so one page without paragraphs
        // still gives 1 page beside four zeros.
        const auto pages = static_cast<std::uint32_t>(c.pages.size());
        EXPECT_EQ(stats::count(c.pages, pages), c.want) << c.what;
    }
}

TEST(Stats, DialogRows) {
    // Figures go in as words, with spaces, without spaces, paragraphs, pages, and come out in
    // another order with pages first. Five different values make a swapped pair visible.
    const auto rows = stats::rows({12345, 70000, 60000, 321, 40});
    const std::vector<std::pair<std::string, std::string>> want = {{"Страниц", "40"},
                                                                   {"Слов", "12345"},
                                                                   {"Знаков (без пробелов)", "60000"},
                                                                   {"Знаков (с пробелами)", "70000"},
                                                                   {"Абзацев", "321"}};
    EXPECT_EQ(rows, want);
}

TEST(Stats, MemoFollowsRevisionAndTab) {
    Window w;
    // With no tab open there is nothing to count, so the result is empty rather than a row of
    // zeros.
    EXPECT_FALSE(w.app.stats());
    w.app.new_doc();
    EXPECT_EQ(w.app.stats()->words, 0u);
    type_into(w.app, "раз два");
    EXPECT_EQ(w.app.stats()->words, 2u);
    // The memo answers while the key holds, without reading the text again.
    w.app.docs[0].page_paragraphs[0][0].text = "не читается";
    EXPECT_EQ(w.app.stats()->words, 2u);
    type_into(w.app, " три");
    EXPECT_EQ(w.app.stats()->words, 3u);
    w.app.new_doc();
    EXPECT_EQ(w.app.stats()->words, 0u);
    // Going back to the first tab must give its own 3 words, not the 0 of the tab shown just
    // before.
    w.app.active = 0;
    EXPECT_EQ(w.app.stats()->words, 3u);
    // Two tabs exist here, so index 7 lies past the end and must give an empty result.
    w.app.active = 7;
    EXPECT_FALSE(w.app.stats());
}

TEST(Stats, CommandWithoutDocumentDoesNothing) {
    Window w;
    w.app.open_stats();
    EXPECT_TRUE(w.app.notices.empty());
}

}  // namespace
}  // namespace write_test
