// Copying a block into a clip and the clipboard text, and turning pasted
// texts into cell edits.
#include <gtest/gtest.h>

#include <random>

#include "app/app_support.h"
#include "oracle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::Clip;
using book::CellStyle;
using grid::Block;
using grid::Range;

// Checks the way from a block of cells to clipboard text and back into cell edits, stage by stage.
// Copying yields a Clip with its tab-separated text, parse_tsv reads such text into rows,
// matching_clip decides whether a pasted text is the window's own copy, and prepare_paste turns
// the clip or the bare text into edits. Some tests call these functions alone, others go through
// the App, where a paste depends on the clip left by the last copy. Two tests compare with a
// separate model: a clip built from single-cell reads, and a reference script for the text rules.
void set(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

// Sets anchor and cursor directly and drops extra areas, so a copy sees one rectangle whatever was
// selected before.
void select(App& a, Range r) {
    a.anchor = {r.first_row, r.first_col};
    a.cursor = {r.last_row, r.last_col};
    a.extra_areas.clear();
}

// A quote has a meaning only as the first character of a cell: a"b keeps its quote, while "ab"cd
// reads on after the closing quote to abcd. A final line feed closes the last row without opening
// another, yet an empty line in the middle is a row with one empty cell.
TEST(TsvParsing, ReadsCellsAsTheClipboardWritesThem) {
    struct Case {
        const char* what;
        std::string text;
        Block cells;
    } cases[] = {
        {"a tab b with a final line feed", "a\tb\n", {{"a", "b"}}},
        {"a tab b without one", "a\tb", {{"a", "b"}}},
        {"an empty text", "", {}},
        {"a quoted cell keeps its tab", "\"x\ty\"\tz", {{"x\ty", "z"}}},
        {"a quote inside a cell is a character", "a\"b\tc", {{"a\"b", "c"}}},
        {"doubled quotes in a quoted cell", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"a quoted line feed", "\"1\n2\"\t3\n4", {{"1\n2", "3"}, {"4"}}},
        {"CR LF ends a row", "a\r\nb\r\n", {{"a"}, {"b"}}},
        {"a lone CR is dropped", "a\rb", {{"ab"}}},
        {"an unclosed quote runs to the end", "\"a\tb\nc", {{"a\tb\nc"}}},
        {"a final tab leaves an empty cell", "a\t", {{"a", ""}}},
        {"an empty line is one empty cell", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"rows of different lengths", "a\tb\tc\nd", {{"a", "b", "c"}, {"d"}}},
        {"text after a closing quote", "\"ab\"cd", {{"abcd"}}},
    };
    for (const Case& c : cases) {
        auto got = app::parse_tsv(c.text, nullptr);
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(*got, c.cells) << c.what;
    }
}

TEST(TsvParsing, RefusesPastTwoHundredThousandCellsAndStopsWhenCancelled) {
    std::string fits, over;
    // Rows of 100 cells, 2,000 of them, make exactly 200,000. The text ends in a line feed, so the
    // 1 appended next starts a new row and is cell 200,001.
    for (int i = 0; i < 200'000; ++i) fits += i % 100 == 99 ? "1\n" : "1\t";
    over = fits + "1";
    EXPECT_TRUE(app::parse_tsv(fits, nullptr));
    auto refused = app::parse_tsv(over, nullptr);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), app::PASTE_TOO_LARGE_TEXT);
    app::Cancel cancel;
    // The request is made before parsing starts, and the text is one that fits, so cancelling is
    // the only reason left to stop.
    cancel.request();
    auto stopped = app::parse_tsv(fits, &cancel);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), app::CANCELLED_TEXT);
}

// LF, CR LF and a lone CR count as the same line end here, and a final one is ignored. This
// differs from parse_tsv, which drops a lone CR: there a CR b is the one cell ab, here it matches
// a and b on two rows.
TEST(ClipboardText, OwnCopyMatchesAfterTheSameLineEnds) {
    struct Case {
        const char* what;
        const char* copied;
        const char* pasted;
        bool own;
    } cases[] = {
        {"the same text", "a\tb\nc", "a\tb\nc", true},
        {"a final line feed", "a\tb", "a\tb\n", true},
        {"CR LF between rows", "a\nb", "a\r\nb\r\n", true},
        {"a lone CR between rows", "a\nb", "a\rb", true},
        {"another text", "a\tb", "a\tc", false},
        {"an inner line end missing", "a\nb", "ab", false},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        // Only the text is filled in, so the match has nothing else to go by.
        a.clip = app::shared_clip({.text = c.copied});
        EXPECT_EQ(a.matching_clip(c.pasted) != nullptr, c.own) << c.what;
    }
}

TEST(Copying, TheClipHoldsTheBlockByValue) {
    App a = blank_app();
    set(a, 0, 0, "1,5");
    set(a, 0, 1, "'=x");
    set(a, 1, 0, "ИСТИНА");
    set(a, 1, 1, "=A1*2");
    CellStyle bold;
    bold.bold = true;
    ASSERT_TRUE(a.book.set_style(0, 0, 0, 0, 0, bold));
    select(a, {0, 0, 1, 1});
    const std::string text = a.copy_selection();
    ASSERT_TRUE(a.clip);
    const Clip c = *a.clip;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(c.inputs[1][1], "=A1*2");
    // The values hold the number with a point although it was typed with a comma; the shown texts
    // are kept apart from them.
    EXPECT_EQ(c.values[0][0], "1.5");
    EXPECT_EQ(c.values[0][1], "'=x");  // a text showing =x
    EXPECT_EQ(c.values[1][0], "ИСТИНА");
    // The formula's result, 1.5 times 2, while the inputs keep the formula itself.
    EXPECT_EQ(c.values[1][1], "3");
    EXPECT_TRUE(c.styles[0][0].bold);
    EXPECT_FALSE(c.styles[1][1].bold);
    // One width for each copied column, not for each cell.
    EXPECT_EQ(c.widths.size(), 2u);
    EXPECT_GT(c.widths[0], 0.0f);
    // A later edit of the sheet leaves the clip and its panel entry alone.
    set(a, 1, 1, "changed");
    EXPECT_EQ(a.clip->inputs[1][1], "=A1*2");
    ASSERT_EQ(a.clips.size(), 1u);
    EXPECT_EQ(a.clips[0]->inputs[1][1], "=A1*2");
    // The clipboard text reads back to the shown texts.
    auto back = app::parse_tsv(text, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.texts);
}

TEST(Copying, QuotesCellsThatHoldTabsLineEndsOrQuotes) {
    App a = blank_app();
    set(a, 0, 0, "a\tb");
    set(a, 0, 1, "say \"hi\"");
    set(a, 1, 0, "1\n2");
    set(a, 1, 1, "plain");
    select(a, {0, 0, 1, 1});
    const std::string text = a.copy_selection();
    // Three cells are wrapped in quotes, with the quotes inside them doubled. The plain cell stays
    // bare, and no line feed follows the last row.
    EXPECT_EQ(text, "\"a\tb\"\t\"say \"\"hi\"\"\"\n\"1\n2\"\tplain");
    auto back = app::parse_tsv(text, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (Block{{"a\tb", "say \"hi\""}, {"1\n2", "plain"}}));
}

// A3 as the last used cell gives 3 rows of the whole column. A cell in column index 1200 means
// 1,201 used columns, cut to 1,001. A cell at row index 400 and column index 999 spans 401 by
// 1,000 cells, and the limit of 100,000 leaves 100 rows at full width.
TEST(Copying, ExtentIsCutToTheUsedCellsAndTheCopyLimits) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> filled;
        Range selected;
        std::size_t rows, cols;
    } cases[] = {
        {"a whole column copies the used rows", {{2, 0}}, {0, 0, app::LAST_ROW, 0}, 3, 1},
        {"an empty sheet copies the first cell", {}, {0, 0, app::LAST_ROW, app::LAST_COL}, 1, 1},
        {"at most 1,001 columns", {{0, 1200}}, {0, 0, 0, app::LAST_COL}, 1, 1001},
        {"at most 100,000 cells", {{400, 999}}, {0, 0, app::LAST_ROW, app::LAST_COL}, 100, 1000},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        for (auto [r, col] : c.filled) set(a, r, col, "x");
        select(a, c.selected);
        a.copy_selection();
        ASSERT_TRUE(a.clip) << c.what;
        EXPECT_EQ(a.clip->inputs.size(), c.rows) << c.what;
        // Reading the first row is sound because even an empty sheet gives a clip of one cell.
        EXPECT_EQ(a.clip->inputs[0].size(), c.cols) << c.what;
        EXPECT_EQ(a.clip->widths.size(), c.cols) << c.what;
    }
}

TEST(Copying, TheSameBlockTwiceIsOnePanelEntryAtTheFront) {
    App a = blank_app();
    set(a, 0, 0, "1");
    set(a, 5, 5, "2");
    select(a, {0, 0, 0, 0});
    a.copy_selection();
    select(a, {5, 5, 5, 5});
    a.copy_selection();
    select(a, {0, 0, 0, 0});
    a.copy_selection();
    // The second copy of A1 moves its entry to the front instead of adding a third.
    ASSERT_EQ(a.clips.size(), 2u);
    EXPECT_EQ(a.clips[0]->text, "1");
    EXPECT_EQ(a.clips[1]->text, "2");
    // Thirty more copies overflow the panel, which drops the oldest entries: 29 down to 6 are the
    // 24 that remain.
    for (std::uint32_t i = 0; i < 30; ++i) {
        set(a, i, 10, std::to_string(i));
        select(a, {i, 10, i, 10});
        a.copy_selection();
    }
    ASSERT_EQ(a.clips.size(), app::PANEL_CLIPS);
    EXPECT_EQ(a.clips.front()->text, "29");
    EXPECT_EQ(a.clips.back()->text, "6");
}

// The clip as the single-cell reads give it, cell by cell.
Clip clip_of_single_reads(const book::Book& book, std::uint32_t sheet, const Range& r) {
    Block texts, inputs, formats, values;
    for (std::uint32_t row = r.first_row; row <= r.last_row; ++row) {
        texts.emplace_back(), inputs.emplace_back(), formats.emplace_back(), values.emplace_back();
        for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) {
            const std::string format = book.format(sheet, row, col);
            // A cell with neither value nor format gives empty strings throughout. An empty cell
            // that has a format still goes through the ordinary reads.
            const bool blank = std::holds_alternative<book::EmptyValue>(book.value(sheet, row, col)) && format.empty();
            texts.back().push_back(blank ? "" : book.text(sheet, row, col));
            inputs.back().push_back(blank ? "" : book.input(sheet, row, col));
            formats.back().push_back(blank ? "" : format);
            values.back().push_back(blank ? "" : app::value_text(book, sheet, row, col));
        }
    }
    // Only the members compared later are filled; styles and widths keep their defaults.
    Clip c;
    c.texts = texts;
    c.inputs = inputs;
    c.formats = formats;
    c.values = values;
    c.text = grid::to_tsv(texts);
    return c;
}

TEST(Copying, TheBlockReadEqualsTheSingleCellReadsOnSeededSheets) {
    // Numbers, texts of one- to four-byte characters (and ones a quote or
    // tab must guard), formulas and their errors, logicals, spills, codes,
    // merged cells and empty ones.
    const std::vector<std::string> inputs = {
        "1,5",
        "-0,000123",
        "123456789012345",
        "1E+300",
        "ж",
        "Съешь ещё этих булок",
        "日本語",
        "😀 и 🙂",
        "é",
        "'=x",
        "a\tb",
        "say \"hi\"",
        "1\n2",
        "=A1*2",
        "=1/0",
        "=A1&\"ё\"",
        "=НД()",
        "ИСТИНА",
        "ЛОЖЬ",
        "=ПОСЛЕДОВ(3)",
        "15.03.2024",
        "12%",
        "=B2+C3",
        "'0012",
        "",
        "",
        "",
        "",
        "",
        "",
    };
    const std::vector<std::string> codes = {"0.00", "0%", "DD.MM.YYYY", "@", "# ##0,0 \"₽\"", "General"};
    // The generator is seeded with the number shown on failure and used without library
    // distributions, so a failing sheet can be built again from its seed.
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        std::mt19937 rng(seed);
        App a = blank_app();
        // Sheets of 4 to 13 rows and 2 to 8 columns.
        const std::uint32_t rows = 4 + rng() % 10, cols = 2 + rng() % 7;
        {
            // The inner scope ends the batch before cells are merged and read.
            auto batch = a.book.batch();
            for (std::uint32_t r = 0; r < rows; ++r)
                for (std::uint32_t c = 0; c < cols; ++c) {
                    const std::string& input = inputs[rng() % inputs.size()];
                    // A refused input or format may be ignored: both reads see the same sheet,
                    // whatever it ended up holding.
                    if (!input.empty()) (void)a.book.set_input(0, r, c, input);
                    if (rng() % 5 == 0) (void)a.book.set_format(0, r, c, codes[rng() % codes.size()]);
                }
        }
        // The far corner is held inside the filled area. The second merge may run into the first,
        // so the results are dropped.
        for (int m = 0; m < 2; ++m) {
            const std::uint32_t r = rng() % rows, c = rng() % cols;
            const auto down = static_cast<std::uint32_t>(1 + rng() % 2);
            (void)book::merge(a.book, 0, r, c, std::min(r + down, rows - 1), std::min(c + 1, cols - 1));
        }
        const std::uint32_t r1 = rng() % rows, c1 = rng() % cols;
        // The range may end up to two rows past the filled ones, so cells outside them are read
        // too. With 4 rows and r1 = 3 the last row is 3, 4 or 5. Columns work the same way.
        const auto r2 = static_cast<std::uint32_t>(r1 + rng() % (rows - r1 + 2));
        const auto c2 = static_cast<std::uint32_t>(c1 + rng() % (cols - c1 + 2));
        const Range r{r1, c1, r2, c2};
        const Clip got = app::read_clip(a.book, 0, r);
        const Clip want = clip_of_single_reads(a.book, 0, r);
        EXPECT_EQ(got.texts.block(), want.texts.block()) << "seed " << seed;
        EXPECT_EQ(got.inputs.block(), want.inputs.block()) << "seed " << seed;
        EXPECT_EQ(got.formats.block(), want.formats.block()) << "seed " << seed;
        EXPECT_EQ(got.values.block(), want.values.block()) << "seed " << seed;
        EXPECT_EQ(got.text, want.text) << "seed " << seed;
        // The model has no styles, so only the number of rows is compared.
        EXPECT_EQ(got.styles.size(), want.texts.size()) << "seed " << seed;
    }
}

// The target is the selection at the time of pasting and pasted is the range really written, which
// may be larger or smaller.
struct PasteCase {
    const char* what;
    Range target;
    std::size_t edits;
    Range pasted;
};

// The clip is 2 by 2. D1:G4 is 4 by 4, so it takes four repetitions of 4 edits, 16 together. D1:F4
// has 3 columns, no multiple of 2, so the clip goes in once at the top left, as it does for a
// single cell.
TEST(Pasting, TheClipRepeatsOverAWholeMultipleOfIt) {
    const PasteCase cases[] = {
        {"D1:G4 repeats 2 × 2", {0, 3, 3, 6}, 16, {0, 3, 3, 6}},
        {"D1:F4 pastes once", {0, 3, 3, 5}, 4, {0, 3, 1, 4}},
        {"one cell pastes once", {3, 3, 3, 3}, 4, {3, 3, 4, 4}},
        {"a target the same size pastes once", {3, 3, 4, 4}, 4, {3, 3, 4, 4}},
        {"D1:E3 is no multiple of the rows", {0, 3, 2, 4}, 4, {0, 3, 1, 4}},
    };
    App a = blank_app();
    set(a, 0, 0, "1");
    set(a, 0, 1, "2");
    set(a, 1, 0, "3");
    set(a, 1, 1, "=A1+B1");
    select(a, {0, 0, 1, 1});
    a.copy_selection();
    for (const PasteCase& c : cases) {
        auto got = app::prepare_paste(a.clip->text, &*a.clip, 0, c.target, nullptr);
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->edits.size(), c.edits) << c.what;
        EXPECT_EQ(got->range, c.pasted) << c.what;
        EXPECT_EQ(got->left_out, 0u) << c.what;
    }
    // The formula of each repetition follows its own place.
    auto tiled = app::prepare_paste(a.clip->text, &*a.clip, 0, {0, 3, 3, 6}, nullptr);
    ASSERT_TRUE(tiled);
    // The last edit is G4, filled from B2, two rows up and five columns left. Its =A1+B1 therefore
    // becomes =F3+G3.
    const app::Edit& last = tiled->edits.back();
    EXPECT_EQ(last.row, 3u);
    EXPECT_EQ(last.col, 6u);
    EXPECT_EQ(last.input, "=F3+G3");
}

TEST(Pasting, FormulasShiftWithTheClipAndStayTextWithout) {
    App a = blank_app();
    set(a, 0, 0, "7");
    set(a, 0, 1, "=A1");
    select(a, {0, 1, 0, 1});
    const std::string text = a.copy_selection();
    select(a, {2, 1, 2, 1});
    // The text is the one just copied, so the clip supplies the formula: B1 to B3 is two rows
    // down, and A1 becomes A3.
    ASSERT_FALSE(a.paste_text(text));
    EXPECT_EQ(a.book.input(0, 2, 1), "=A3");
    // Another text on the clipboard: the shown values go in as typed.
    select(a, {4, 1, 4, 1});
    ASSERT_FALSE(a.paste_text("7\tx"));
    EXPECT_EQ(a.book.input(0, 4, 1), "7");
    EXPECT_EQ(a.book.input(0, 4, 2), "x");
}

TEST(Pasting, TextCellsGoInAsTypedWithoutFormatsOrStyles) {
    // No clip is given, so the cells come from the text alone; the sheet number 2 has to reach the
    // edits.
    auto got = app::prepare_paste("a\tb\n\"c\td\"", nullptr, 2, {3, 3, 3, 3}, nullptr);
    ASSERT_TRUE(got);
    // The second row has one cell only, and the missing one gets no edit. The range still spans
    // the widest row, D4:E5.
    ASSERT_EQ(got->edits.size(), 3u);
    EXPECT_EQ(got->edits[0].input, "a");
    EXPECT_EQ(got->edits[1].input, "b");
    EXPECT_EQ(got->edits[2].input, "c\td");
    EXPECT_EQ(got->edits[2].row, 4u);
    EXPECT_EQ(got->edits[2].sheet, 2u);
    EXPECT_FALSE(got->edits[0].format);
    EXPECT_FALSE(got->edits[0].style);
    EXPECT_EQ(got->range, (Range{3, 3, 4, 4}));
    // An empty text is a success with nothing to do, not an error.
    auto empty = app::prepare_paste("", nullptr, 0, {3, 3, 3, 3}, nullptr);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->edits.empty());
}

// Cells past the edge are dropped and counted, and the rest still goes in. In the last case 16,384
// tabs separate 16,385 cells, one more than the sheet has columns.
TEST(Pasting, CellsPastTheSheetsEdgeAreCountedAndTold) {
    struct Case {
        const char* what;
        std::string text;
        Range target;
        std::size_t edits;
        std::uint64_t left_out;
    } cases[] = {
        {"three cells at the next to last column", "a\tb\tc", {0, app::LAST_COL - 1, 0, app::LAST_COL - 1}, 2, 1},
        {"two rows at the last row", "a\nb", {app::LAST_ROW, 0, app::LAST_ROW, 0}, 1, 1},
        {"16,385 columns from A1", std::string(16'384, '\t'), {0, 0, 0, 0}, 16'384, 1},
    };
    for (const Case& c : cases) {
        auto got = app::prepare_paste(c.text, nullptr, 0, c.target, nullptr);
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->edits.size(), c.edits) << c.what;
        EXPECT_EQ(got->left_out, c.left_out) << c.what;
        EXPECT_LE(got->range.last_col, app::LAST_COL) << c.what;
        EXPECT_LE(got->range.last_row, app::LAST_ROW) << c.what;
    }
    App a = blank_app();
    select(a, {0, app::LAST_COL - 1, 0, app::LAST_COL - 1});
    ASSERT_FALSE(a.paste_text("a\tb\tc"));
    EXPECT_EQ(a.book.input(0, 0, app::LAST_COL), "b");
    ASSERT_TRUE(a.notice);
    // Leaving cells out is told as a plain notice, with the number of them in its text.
    EXPECT_FALSE(a.notice->error);
    EXPECT_NE(a.notice->text.find(": 1"), std::string::npos) << a.notice->text;
}

// In the malformed case the first quote opens the cell, the doubled one gives a quote character
// and the next closes it; b and its quote then follow as plain characters, so A1 holds a"b". The
// NUL text needs its explicit length, as a bare literal would end at the NUL. 200,000 tabs make
// one cell too many.
TEST(Pasting, HostileTextsEndWholeOrNotAtAll) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string_view> error;
        std::string a1;  // what A1 holds after
    } cases[] = {
        {"a NUL byte", std::string("a\0b", 3), app::PASTE_NUL_TEXT, ""},
        {"200,001 cells", std::string(200'000, '\t'), app::PASTE_TOO_LARGE_TEXT, ""},
        {"invalid UTF-8 becomes U+FFFD", "a\xff", std::nullopt, "a\xEF\xBF\xBD"},
        {"malformed quoting", "\"a\"\"\"b\"\t\"", std::nullopt, "a\"b\""},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        const auto error = a.paste_text(c.text);
        EXPECT_EQ(error.has_value(), c.error.has_value()) << c.what;
        if (error && c.error) EXPECT_EQ(*error, *c.error) << c.what;
        // A refused paste leaves no undo step and an empty A1; an accepted one is a single step.
        EXPECT_EQ(a.undo.size(), c.error ? 0u : 1u) << c.what;
        EXPECT_EQ(a.book.input(0, 0, 0), c.a1) << c.what;
    }
}

// Hex keeps tabs, line ends and quotes in the data from breaking the tab-separated lines sent to
// the script. The bytes are taken as unsigned, since a negative one would index outside the
// digits.
std::string hex(std::string_view s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : s) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Joins rows and cells with control characters that none of the random pieces contain, so a tab or
// line feed inside a cell can't be taken for a border.
std::string serial(const Block& rows) {
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r) out += '\x1e';
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c) out += '\x1f';
            out += rows[r][c];
        }
    }
    return out;
}

// 10,000 random clipboard texts parse as a model written from the rules
// does, and copied blocks read back through python's csv module.
TEST(TsvParsing, AgreesWithAModelOfTheRulesAndWithCsvReaders) {
    std::mt19937 rng(2024);
    const char* pieces[] = {"a", "\"", "\t", "\n", "\r", "\r\n", "\"\"", "Ж", " ", "1"};
    std::string input;
    for (int i = 0; i < 10'000; ++i) {
        std::string text;
        // From 0 to 11 pieces, so empty texts come up as well.
        const int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k) text += pieces[rng() % std::size(pieces)];
        auto ours = app::parse_tsv(text, nullptr);
        ASSERT_TRUE(ours);
        // A P line carries a text and what parse_tsv made of it, for the script to compare with
        // its own reading.
        input += "P\t" + hex(text) + "\t" + hex(serial(*ours)) + "\n";
    }
    for (int i = 0; i < 300; ++i) {
        // One to three rows of equal width; the width is at least 1, so every row has a last cell
        // to extend below.
        Block cells(1 + rng() % 3);
        const std::size_t width = 1 + rng() % 4;
        for (auto& row : cells) {
            row.resize(width);
            for (auto& cell : row) {
                const int n = static_cast<int>(rng() % 4);
                // One draw in four is a plain a, which thins out the quotes and line ends.
                for (int k = 0; k < n; ++k) cell += pieces[rng() % 4 == 0 ? 0 : rng() % std::size(pieces)];
                // csv reads a lone CR as a line end where the cell is not quoted; ours are.
            }
            row.back() += "z";  // csv gives an empty last line no row
        }
        // A C line tests the writer instead: the text from to_tsv must read back to the cells it
        // was made from.
        input += "C\t" + hex(grid::to_tsv(cells)) + "\t" + hex(serial(cells)) + "\n";
    }
    const auto lines = vizaza_test::run_reference("tsv_reference.py", input);
    ASSERT_FALSE(lines.empty());
    // The total of 10,000 texts and 300 blocks proves that the script got through the whole input.
    EXPECT_EQ(lines.back(), "compared 10300");
    // Lines before the closing count are reported as failures, at most 20 of them to keep the
    // output readable.
    for (std::size_t i = 0; i + 1 < lines.size() && i < 20; ++i) ADD_FAILURE() << lines[i];
}

}  // namespace TAVRINEL_FILE_LOCAL
