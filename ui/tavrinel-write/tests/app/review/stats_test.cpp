// Document statistics: what counts as a word, a character and a
// paragraph in the laid-out text, and the memo that spares recounting.
#include <gtest/gtest.h>

#include <functional>

#include "app/files.h"
#include "tavrinel-write/app/review/stats.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace stats = tavrinel_write::app::stats;
using kernel::LaidLine;
using kernel::PageParagraph;
using kernel::Story;

// Builds one piece of a page. Pieces with the same index belong to one paragraph even when they
// lie on different pages.
PageParagraph para(std::string text, std::uint32_t index, Story story = Story::Body, bool repeated = false) {
    PageParagraph p;
    p.text = std::move(text);
    p.paragraph = index;
    p.story = story;
    p.repeated = repeated;
    return p;
}

PageParagraph labelled(std::string text, std::uint32_t label) {
    PageParagraph p = para(std::move(text), 0);
    // The label is a length in UTF-8 bytes at the start of the text: a bullet takes three bytes
    // and its tab one, which makes 4, and "12." with its tab makes 4 as well.
    p.label = label;
    return p;
}

// Lines of one paragraph as the layout gives them, joined as the bridge joins them.
PageParagraph lines(std::vector<std::string> texts, std::uint32_t index = 0) {
    std::vector<LaidLine> laid;
    // The lines share one index, so join_lines makes a single paragraph of them and at(0) is that
    // paragraph. If it gave none, at would throw instead of reading past the end.
    for (auto& t : texts) laid.push_back(LaidLine{std::move(t), index, Story::Body, 0, 0, 0, 0, false});
    return kernel::join_lines(laid).at(0);
}

// Words are split at white space. A tab splits words but is left out of both character figures, so
// "a\tb" gives 2 and 2, while a no-break space counts among the characters with spaces, giving 3
// and 2. A soft hyphen counts nowhere and splits nothing. A paragraph without visible text adds
// its spaces but no paragraph: "   " and "слово" give 3 + 5 = 8 characters and one paragraph.
TEST(Stats, Counts) {
    using Pages = std::vector<std::vector<PageParagraph>>;
    // The joining of lines shows in the figures: "один" and "два" gain a space, so 4 + 1 + 3 = 8
    // with spaces and 7 without, while "северо-" and "запад" join directly as 7 + 5 = 12
    // characters in one word. "начало" and "конец" share index 7 across two pages and count as one
    // paragraph.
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
        {"a bullet and its tab are no words", {{labelled("\u2022\tone two three", 4)}}, {3, 13, 11, 1, 1}},
        {"a number and its tab are no words", {{labelled("12.\tone", 4)}}, {1, 3, 3, 1, 1}},
        {"a label alone leaves no paragraph", {{labelled("\u2022\t", 4)}}, {0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        // The number of pages is handed over apart from their text, which is why a single page
        // without pieces still reports 1.
        const auto pages = static_cast<std::uint32_t>(c.pages.size());
        EXPECT_EQ(stats::count(c.pages, pages), c.want) << c.what;
    }
}

// The shares kept from one count serve the next only where a page is as it
// was: every step's figures equal a count from nothing.
TEST(Stats, KeptSharesCountAsAFreshCount) {
    using Pages = std::vector<std::vector<PageParagraph>>;
    // Paragraph 1 ends the first page and starts the second, so adding up the shares of both pages
    // must not count it twice.
    Pages pages = {{para("один два", 0), para("три", 1)}, {para("три", 1), para("четыре пять", 2)}, {para("шесть", 3)}};
    // The steps build on one another: each changes the pages the previous one left. A new step
    // therefore has to use indexes that still exist at its place in the list.
    const struct {
        const char* what;
        std::function<void(Pages&)> step;
    } steps[] = {
        {"as it was", [](Pages&) {}},
        {"a letter typed", [](Pages& p) { p[1][1].text += "ж"; }},
        {"a paragraph split, the later ones renumbered",
         [](Pages& p) {
             // The new piece takes number 3, so the paragraph on the last page has to move to 4;
             // with equal numbers the two would count as one paragraph.
             p[1].push_back(para("семь", 3));
             p[2][0].paragraph = 4;
         }},
        {"same text, another paragraph number", [](Pages& p) { p[2][0].paragraph = 9; }},
        {"a word turned into spaces", [](Pages& p) { p[0][0].text = "    "; }},
        {"a label grown over the text", [](Pages& p) { p[0][1].label = 6; }},
        {"a body piece now a header", [](Pages& p) { p[2][0].story = Story::Header; }},
        {"a repeated row", [](Pages& p) { p[1][0].repeated = true; }},
        {"a page more", [](Pages& p) { p.push_back({para("восемь девять", 10)}); }},
        {"two pages fewer", [](Pages& p) { p.resize(2); }},
        {"no pages", [](Pages& p) { p.clear(); }},
    };
    // Lives outside the loop, so a step starts from the shares the step before left. It is empty
    // at first, which makes the first step a full count, and it must also cope with pages being
    // added and taken away.
    std::vector<stats::PageShare> shares;
    for (const auto& s : steps) {
        s.step(pages);
        const auto n = static_cast<std::uint32_t>(pages.size());
        // The call with shares may reuse them; the call without counts from nothing and serves as
        // the reference.
        EXPECT_EQ(stats::count(pages, n, shares), stats::count(pages, n)) << s.what;
    }
}

TEST(Stats, DialogRows) {
    // The arguments are words, characters with spaces, characters without, paragraphs and pages.
    // The dialog lists them in another order, pages first and characters without spaces before
    // those with, and the five different values make a swap visible.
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
    EXPECT_FALSE(w.app.stats());
    w.app.new_doc();
    EXPECT_EQ(w.app.stats()->words, 0u);
    type_into(w.app, "раз два");
    EXPECT_EQ(w.app.stats()->words, 2u);
    // The memo answers while the key holds, without reading the text again.
    w.app.docs[0].page_paragraphs[0][0].text = "не читается";
    EXPECT_EQ(w.app.stats()->words, 2u);
    // Typing changes the document's revision, so the next call counts again and finds three words.
    type_into(w.app, " три");
    EXPECT_EQ(w.app.stats()->words, 3u);
    w.app.new_doc();
    EXPECT_EQ(w.app.stats()->words, 0u);
    // Going back to the first tab must give its own 3 words, not the 0 just worked out for the
    // second.
    w.app.active = 0;
    EXPECT_EQ(w.app.stats()->words, 3u);
    // An index past the end of docs gives no figures, the same answer as having no document.
    w.app.active = 7;
    EXPECT_FALSE(w.app.stats());
}

// The command stays silent without a document: it does not even leave a notice.
TEST(Stats, CommandWithoutDocumentDoesNothing) {
    Window w;
    w.app.open_stats();
    EXPECT_TRUE(w.app.notices.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

// A bulleted and a numbered item, as typed: the page draws their labels, the
// counts leave them out.
TEST(Stats, ListLabelsAreNoWords) {
    // Both kinds must give the same figures. The words have 3 + 3 + 5 = 11 letters and two spaces
    // make 13; a counted bullet or number would raise these.
    for (const std::uint32_t kind : {1u, 2u}) {
        Window w;
        w.app.new_doc();
        type_into(w.app, "one two three");
        w.app.apply([kind](kernel::KernelDoc& d) { return d.set_list(kind); }, 1);
        const auto f = w.app.stats();
        ASSERT_TRUE(f) << kind;
        EXPECT_EQ(f->words, 3u) << kind;
        EXPECT_EQ(f->chars_without_spaces, 11u) << kind;
        EXPECT_EQ(f->chars_with_spaces, 13u) << kind;
    }
}

// The figures of typed documents against an outside count of the words and
// the non-space characters pdftotext reads from the PDF we write of them.
TEST(Stats, AgreeWithTheExportedText) {
    // The fixtures cover the places where the two counts could part: no-break spaces, soft
    // hyphens, tabs, a paragraph of spaces, mixed scripts, and a text repeated 400 times so that
    // it runs over pages.
    const std::vector<std::vector<std::string>> fixtures = {
        {"Один абзац из нескольких слов."},
        {"Первый абзац.", "Второй абзац, чуть длиннее первого.", "Третий."},
        {"Слова\u00A0через неразрывный\u00A0пробел и обычный."},
        {"Мягкий пере\u00ADнос внутри слова не делит его."},
        {"Mixed Latin and кириллица, digits 12345 and punctuation: «ёлки»!"},
        {"   ", "После пустого абзаца из пробелов."},
        {[] {
            std::string s;
            for (int i = 0; i < 400; ++i) s += "длинный абзац переходит на следующую страницу ";
            return s;
        }()},
        {"Табуляция\tмежду\tсловами."},
    };
    const fs::path dir = test_dir();
    std::vector<fs::path> pdfs;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ours;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        Window w;
        w.app.new_doc();
        for (std::size_t k = 0; k < fixtures[i].size(); ++k) {
            // The key press falls between entries, so a fixture with one entry is typed without
            // it.
            if (k > 0) w.app.apply([](kernel::KernelDoc& d) { return d.key(3, 0); }, 1);
            type_into(w.app, fixtures[i][k]);
        }
        const auto f = w.app.stats();
        ASSERT_TRUE(f);
        // Stored in the order in which the script prints its two numbers, words first.
        ours.emplace_back(f->words, f->chars_without_spaces);
        // The file is named by the fixture's index and pushed in the same order, which lets output
        // line i be compared with fixture i.
        const fs::path pdf = dir / (std::to_string(i) + ".pdf");
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE((*guard)->export_pdf(pdf));
        pdfs.push_back(pdf);
    }
    // White space as the figures define it; a soft hyphen is no character.
    const auto lines = python_lines(R"(import sys, subprocess, re
WS = '\t\n\v\f\r \x85\xa0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000'
for f in sys.argv[1:]:
    text = subprocess.run(['pdftotext', '-enc', 'UTF-8', f, '-'], capture_output=True, check=True).stdout.decode()
    # Lines join as the layout's lines do: nothing between them after a hyphen.
    text = re.sub('([\u00ad-])\n', r'\1', text.replace('\x0c', '\n')).replace('\u00ad', '')
    words = len([w for w in re.split('[' + WS + ']+', text) if w])
    chars = sum(1 for c in text if c not in WS)
    print(words, chars)
)",
                                    pdfs, dir);
    // Checked before the lines are indexed: a script that stopped early would return fewer lines
    // than there are fixtures.
    ASSERT_EQ(lines.size(), fixtures.size());
    for (std::size_t i = 0; i < fixtures.size(); ++i)
        EXPECT_EQ(lines[i], std::to_string(ours[i].first) + " " + std::to_string(ours[i].second)) << i;
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
