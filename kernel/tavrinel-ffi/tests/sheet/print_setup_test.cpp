// Page setup, headers and footers, breaks and print ranges through the C interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

TavrinelPageSetup setup_of(const TavrinelBook* b, uint32_t sheet = 0) {
    TavrinelPageSetup r;
    // Every byte starts as 0xAB so that anything the read fails to write, padding included, shows
    // up later as a mismatch in same(). A zeroed buffer would hide a skipped field whose expected
    // value is 0.
    std::memset(&r, 0xAB, sizeof r);
    EXPECT_EQ(tavrinel_book_page_setup(b, sheet, &r), 0) << last();
    return r;
}

// The margins are whole fractions of an inch in millimetres: 0.7 × 25.4 = 17.78, 0.75 × 25.4 =
// 19.05 and 0.3 × 25.4 = 7.62. The memset clears the padding as well, which same() needs, and
// leaves scale, paper size, flags and area at 0.
TavrinelPageSetup defaults() {
    TavrinelPageSetup r;
    std::memset(&r, 0, sizeof r);
    r.fit_width = r.fit_height = 1;
    r.margin_left_mm = r.margin_right_mm = 17.78;
    r.margin_top_mm = r.margin_bottom_mm = 19.05;
    r.margin_header_mm = r.margin_footer_mm = 7.62;
    return r;
}

// Compares raw bytes, so both records need identical padding and bit-identical doubles. A margin
// of -0.0 would differ from 0.0 here although == calls them equal.
bool same(const TavrinelPageSetup& a, const TavrinelPageSetup& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Always reads sheet 0; which is 0 for the header and 1 for the footer. The lambda fixes the book,
// sheet and slot and leaves buffer, capacity and length to read_text.
std::string header(const TavrinelBook* b, uint32_t which) {
    return read_text(
        [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_header_footer(b, 0, which, d, c, l); });
}

// Kind 0 reads the print area and kind 1 the repeated titles, both as reference text.
std::string range_text(const TavrinelBook* b, uint32_t kind, uint32_t sheet = 0) {
    return read_text(
        [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_print_ranges(b, sheet, kind, d, c, l); });
}

// Reads in two calls: a null buffer with capacity 0 yields just the count, then a vector of that
// size is filled. With no breaks the second call passes capacity 0 too, so whatever pointer an
// empty vector returns must be accepted.
std::vector<uint32_t> breaks(const TavrinelBook* b, bool rows) {
    uint64_t n = 0;
    EXPECT_EQ(tavrinel_book_page_breaks(b, 0, rows, nullptr, 0, &n), 0) << last();
    std::vector<uint32_t> out(n);
    EXPECT_EQ(tavrinel_book_page_breaks(b, 0, rows, out.data(), out.size(), &n), 0) << last();
    return out;
}

// Looks behind the C interface at the setup held in the handle, for facts the millimetre record
// cannot show, such as whether margins are stored at all. The reference points into the book, so
// it must not outlive it.
const tavrinel_calc_xlsx::print::PageSetup& stored(const TavrinelBook* b) {
    return b->layouts.at(0).page_setup;
}

TEST(BookPageSetup, ANewSheetReportsTheDefaults) {
    for (const char* locale : {"ru", "en"}) {
        Book b(locale);
        EXPECT_TRUE(same(setup_of(b), defaults())) << locale;
    }
}

TEST(BookPageSetup, RecordsAreCheckedAndStored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Both functions edit a copy of defaults(): write makes the input, expect makes the record
    // that should be read back. They differ where the library normalizes. A refused case leaves
    // expect empty, which is fine only because the loop moves on before calling it.
    struct Case {
        const char* what;
        std::function<void(TavrinelPageSetup&)> write;
        const char* refusal;  // nullptr: accepted
        std::function<void(TavrinelPageSetup&)> expect;
    };
    // The limits are tried on both sides: scale 9 and 401 fail while 10, 400 and the special 0
    // pass, and a margin of exactly 500 passes. Area indexes are zero-based, so 1,048,575 and
    // 16,383 are the last row and column. Values without their flag are dropped rather than
    // refused: a first row of 4,000,000 reads back as 0, and fit counts 3 and 4 read back as 1 and
    // 1.
    const Case cases[] = {
        {"scale 0", [](auto& r) { r.scale = 0; }, nullptr, [](auto&) {}},
        {"scale 10", [](auto& r) { r.scale = 10; }, nullptr, [](auto& r) { r.scale = 10; }},
        {"scale 400", [](auto& r) { r.scale = 400; }, nullptr, [](auto& r) { r.scale = 400; }},
        {"scale 9", [](auto& r) { r.scale = 9; }, "scale 10–400 или 0 / scale 10–400 or 0", nullptr},
        {"scale 401", [](auto& r) { r.scale = 401; }, "scale 10–400 или 0 / scale 10–400 or 0", nullptr},
        {"margin 500", [](auto& r) { r.margin_top_mm = 500; }, nullptr, [](auto& r) { r.margin_top_mm = 500; }},
        {"margin 500.01", [](auto& r) { r.margin_bottom_mm = 500.01; }, "поля 0–500 мм / margins 0–500 mm", nullptr},
        {"margin NaN", [&](auto& r) { r.margin_footer_mm = nan; }, "поля 0–500 мм / margins 0–500 mm", nullptr},
        {"margin infinite", [&](auto& r) { r.margin_header_mm = inf; }, "поля 0–500 мм / margins 0–500 mm", nullptr},
        {"margin below zero", [](auto& r) { r.margin_left_mm = -0.01; }, "поля 0–500 мм / margins 0–500 mm", nullptr},
        {"minus zero", [](auto& r) { r.margin_right_mm = -0.0; }, nullptr, [](auto& r) { r.margin_right_mm = 0; }},
        {"17.8 on the left", [](auto& r) { r.margin_left_mm = 17.8; }, nullptr,
         // Four decimals of an inch: 0.7008 in = 17.8 mm.
         [](auto& r) { r.margin_left_mm = 17.8; }},
        {"a reversed area",
         [](auto& r) {
             // Both corners are swapped here. Rows and columns are each put in ascending order, so
             // (10,5)–(2,1) is read back as (2,1)–(10,5).
             r.has_print_area = 1, r.area_first_row = 10, r.area_first_col = 5, r.area_last_row = 2,
             r.area_last_col = 1;
         },
         nullptr,
         [](auto& r) {
             r.has_print_area = 1, r.area_first_row = 2, r.area_first_col = 1, r.area_last_row = 10,
             r.area_last_col = 5;
         }},
        {"the last cell", [](auto& r) { r.has_print_area = 1, r.area_last_row = 1'048'575, r.area_last_col = 16'383; },
         nullptr, [](auto& r) { r.has_print_area = 1, r.area_last_row = 1'048'575, r.area_last_col = 16'383; }},
        {"an area past the rows", [](auto& r) { r.has_print_area = 1, r.area_first_row = 1'048'576; },
         "область печати вне листа / print area out of the sheet", nullptr},
        {"an area past the columns", [](auto& r) { r.has_print_area = 1, r.area_last_col = 16'384; },
         "область печати вне листа / print area out of the sheet", nullptr},
        {"area fields without the flag", [](auto& r) { r.area_first_row = 4'000'000; }, nullptr, [](auto&) {}},
        {"flags and paper",
         [](auto& r) {
             r.landscape = r.grid_lines = r.headings = r.center_horizontally = r.center_vertically = 1,
             r.paper_size = 9;
         },
         nullptr,
         [](auto& r) {
             r.landscape = r.grid_lines = r.headings = r.center_horizontally = r.center_vertically = 1,
             r.paper_size = 9;
         }},
        {"fit 2 × 0", [](auto& r) { r.fit_to_page = 1, r.fit_width = 2, r.fit_height = 0; }, nullptr,
         [](auto& r) { r.fit_to_page = 1, r.fit_width = 2, r.fit_height = 0; }},
        {"fit counts without fitting", [](auto& r) { r.fit_width = 3, r.fit_height = 4; }, nullptr, [](auto&) {}},
    };
    for (const Case& c : cases) {
        // A fresh book for each case keeps an accepted setup from leaking into the next one, and
        // lets a refusal be checked against plain defaults.
        Book b;
        TavrinelPageSetup r = defaults();
        c.write(r);
        const int rc = tavrinel_book_set_page_setup(b, 0, &r);
        if (c.refusal) {
            EXPECT_EQ(rc, -3) << c.what;
            EXPECT_EQ(last(), c.refusal) << c.what;
            // A refused record must leave no trace, not even in the fields that were valid.
            EXPECT_TRUE(same(setup_of(b), defaults())) << c.what;
            continue;
        }
        // A failed ASSERT leaves the whole test, so the remaining cases do not run; the EXPECT
        // checks let the loop go on.
        ASSERT_EQ(rc, 0) << c.what << ": " << last();
        TavrinelPageSetup want = defaults();
        c.expect(want);
        const TavrinelPageSetup got = setup_of(b);
        // The byte comparison says only yes or no, so the message prints the fields most likely to
        // have been normalized.
        EXPECT_TRUE(same(got, want)) << c.what << ": margins " << got.margin_left_mm << " " << got.margin_right_mm
                                     << " area " << got.area_first_row << "," << got.area_first_col << " "
                                     << got.area_last_row << "," << got.area_last_col << " fit " << got.fit_width << "×"
                                     << got.fit_height;
    }
}

TEST(BookPageSetup, MarginsEqualToTheDefaultsAreStoredAsNone) {
    Book b;
    TavrinelPageSetup r = defaults();
    ASSERT_EQ(tavrinel_book_set_page_setup(b, 0, &r), 0) << last();
    // Default margins are kept as an absent value, not as six numbers. Only the stored record
    // shows this, since the C interface reports the same millimetres either way.
    EXPECT_FALSE(stored(b).margins.has_value());
    // Within half a ten-thousandth of an inch of the defaults still counts as them.
    r.margin_left_mm = 17.7813;
    ASSERT_EQ(tavrinel_book_set_page_setup(b, 0, &r), 0) << last();
    EXPECT_FALSE(stored(b).margins.has_value());
    r.margin_left_mm = 17.8;
    ASSERT_EQ(tavrinel_book_set_page_setup(b, 0, &r), 0) << last();
    // This has to be an ASSERT, because the optional is dereferenced below and reading an empty
    // one is undefined.
    ASSERT_TRUE(stored(b).margins.has_value());
    // The stored unit is the inch with four decimals: 17.8 / 25.4 = 0.70079 becomes 0.7008. Once
    // one margin differs, all six are stored, the other five with their default values.
    const tavrinel_calc_xlsx::print::Margins want = {0.7008, 0.7, 0.75, 0.75, 0.3, 0.3};
    EXPECT_EQ(*stored(b).margins, want);
}

// Writing a setup replaces the setup's own area but not the defined name behind the print ranges.
// With has_print_area at 0 the record then reports no area while the range text is still there, so
// the two can differ after this call.
TEST(BookPageSetup, ASetupKeepsTheHeadersAndFootersAndTheAreaName) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_header_footer(b, 0, 0, "&CВерх"), 0) << last();
    ASSERT_EQ(tavrinel_book_set_header_footer(b, 0, 1, "&P/&N"), 0) << last();
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "A1:C3", ""), 0) << last();
    TavrinelPageSetup r = defaults();
    r.landscape = 1;
    ASSERT_EQ(tavrinel_book_set_page_setup(b, 0, &r), 0) << last();
    EXPECT_EQ(header(b, 0), "&CВерх");
    EXPECT_EQ(header(b, 1), "&P/&N");
    EXPECT_EQ(setup_of(b).has_print_area, 0);
    EXPECT_NE(range_text(b, 0), "");
}

// Several arguments are wrong at once, and the message tells which check ran first: the record
// pointer, then the book, then the sheet, and last the field values.
TEST(BookPageSetup, ArgumentsAreCheckedInOrder) {
    Book b;
    TavrinelPageSetup r = defaults();
    EXPECT_EQ(tavrinel_book_page_setup(nullptr, 0, nullptr), -3);
    EXPECT_EQ(last(), "out NULL / null out");
    EXPECT_EQ(tavrinel_book_page_setup(nullptr, 0, &r), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_page_setup(b, 1, &r), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_set_page_setup(nullptr, 0, nullptr), -3);
    EXPECT_EQ(last(), "setup NULL / null setup");
    EXPECT_EQ(tavrinel_book_set_page_setup(nullptr, 0, &r), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    // Scale 5 would be refused by itself, so getting the sheet message proves that the sheet is
    // checked before the contents.
    r.scale = 5;
    EXPECT_EQ(tavrinel_book_set_page_setup(b, 2, &r), -3);
    EXPECT_EQ(last(), "нет листа 2 из 1 / sheet out of range");
}

TEST(BookHeaderFooter, TextsAreCheckedAndKeptAsGiven) {
    // Each of these letters takes two bytes in UTF-8, so 255 of them are 510 bytes. Accepting that
    // string shows that the limit counts characters, not bytes. The table keeps c_str() pointers
    // into both strings, so they must stay alive and unchanged while it is used.
    std::string cyr255, cyr256;
    for (int i = 0; i < 255; ++i) cyr255 += "Щ";
    cyr256 = cyr255 + "Щ";
    struct Case {
        const char* what;
        uint32_t which;
        const char* text;
        const char* refusal;
        std::string stored;
    };
    // Formatting codes come back exactly as written, with no expansion of page numbers or dates.
    // In the invalid text, 0xC3 announces a two-byte character but 0x28 is not a continuation
    // byte.
    const Case cases[] = {
        {"codes stay unexpanded", 0, "&L&D&C&\"Arial,Bold\"&14Итог&R&P из &N", nullptr,
         "&L&D&C&\"Arial,Bold\"&14Итог&R&P из &N"},
        {"a footer", 1, "&A", nullptr, "&A"},
        {"255 Cyrillic letters", 0, cyr255.c_str(), nullptr, cyr255},
        {"256 Cyrillic letters", 0, cyr256.c_str(), "до 255 знаков, как в Excel / up to 255 chars", ""},
        {"NULL is empty", 0, nullptr, nullptr, ""},
        {"not UTF-8", 1, "\xC3\x28", "путь не UTF-8 / path is not UTF-8", ""},
        {"which 2", 2, "x", "which 0 или 1 / which 0 or 1", ""},
    };
    for (const Case& c : cases) {
        Book b;
        const int rc = tavrinel_book_set_header_footer(b, 0, c.which, c.text);
        if (c.refusal) {
            EXPECT_EQ(rc, -3) << c.what;
            EXPECT_EQ(last(), c.refusal) << c.what;
        } else {
            EXPECT_EQ(rc, 0) << c.what << ": " << last();
        }
        // Slot 2 does not exist, so that case reads slot 0 here and slot 1 on the next line,
        // showing that neither was touched. For the valid slots the second read proves that header
        // and footer are independent.
        EXPECT_EQ(header(b, c.which > 1 ? 0 : c.which), c.stored) << c.what;
        EXPECT_EQ(header(b, c.which == 1 ? 0 : 1), "") << c.what;
    }
}

TEST(BookHeaderFooter, ReadingChecksHandleSheetWhichThenBuffer) {
    Book b;
    uint64_t n = 99;
    char small[2];
    ASSERT_EQ(tavrinel_book_set_header_footer(b, 0, 0, "Шапка"), 0) << last();
    EXPECT_EQ(tavrinel_book_header_footer(nullptr, 0, 0, nullptr, 0, &n), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_header_footer(b, 3, 0, nullptr, 0, &n), -3);
    EXPECT_EQ(last(), "нет листа 3 из 1 / sheet out of range");
    // The buffer is null as well, yet the message is about which, so the slot is checked before
    // the buffer.
    EXPECT_EQ(tavrinel_book_header_footer(b, 0, 7, nullptr, 0, &n), -3);
    EXPECT_EQ(last(), "which 0 или 1 / which 0 or 1");
    // The text is five two-byte letters, 10 bytes, and cannot fit in 2. The call fails but still
    // writes the needed length, so a caller can allocate and try again.
    EXPECT_EQ(tavrinel_book_header_footer(b, 0, 0, small, sizeof small, &n), -3);
    EXPECT_EQ(n, std::string("Шапка").size());
    // Text checks come before the handle.
    EXPECT_EQ(tavrinel_book_set_header_footer(nullptr, 0, 0, "\xFF"), -3);
    EXPECT_EQ(last(), "путь не UTF-8 / path is not UTF-8");
    EXPECT_EQ(tavrinel_book_set_header_footer(nullptr, 0, 0, "x"), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_set_header_footer(b, 1, 0, "x"), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
}

TEST(BookPageBreaks, ListsAreCheckedSortedAndDeduplicated) {
    // The list many holds 1 to 1027, one over the limit. The list most also has 1027 entries, 1 to
    // 1026 plus a second 1, and passes because the limit applies to distinct values.
    std::vector<uint32_t> many(1027);
    for (uint32_t i = 0; i < many.size(); ++i) many[i] = i + 1;
    std::vector<uint32_t> most(many.begin(), many.end() - 1);
    most.push_back(1);  // a repeat does not count
    struct Case {
        const char* what;
        bool rows;
        std::vector<uint32_t> list;
        const char* refusal;
        std::vector<uint32_t> stored;
    };
    // A break index starts at 1, and the largest accepted ones are 1,048,575 for rows and 16,383
    // for columns. One bad entry refuses the whole list: {7, 1'048'576} does not store the 7.
    const Case cases[] = {
        {"repeats and order", true, {5, 5, 3}, nullptr, {3, 5}},
        {"columns", false, {16'383, 2}, nullptr, {2, 16'383}},
        {"row 0", true, {0}, "разрыв 0 вне 1..1048576 / break out of range", {}},
        {"the row limit", true, {7, 1'048'576}, "разрыв 1048576 вне 1..1048576 / break out of range", {}},
        {"the last row", true, {1'048'575}, nullptr, {1'048'575}},
        {"the column limit", false, {16'384}, "разрыв 16384 вне 1..16384 / break out of range", {}},
        {"1,027 breaks", true, many, "не больше 1026 разрывов, как в Excel / at most 1026 breaks", {}},
        {"1,026 distinct of 1,027", true, most, nullptr, std::vector<uint32_t>(many.begin(), many.end() - 1)},
        {"none", true, {}, nullptr, {}},
    };
    for (const Case& c : cases) {
        Book b;
        const uint32_t other = 40;
        // A break at 40 is first put on the other axis, so the last check can show that neither a
        // successful nor a refused write disturbs it.
        ASSERT_EQ(tavrinel_book_set_page_breaks(b, 0, !c.rows, &other, 1), 0) << last();
        const int rc = tavrinel_book_set_page_breaks(b, 0, c.rows, c.list.data(), c.list.size());
        if (c.refusal) {
            EXPECT_EQ(rc, -3) << c.what;
            EXPECT_EQ(last(), c.refusal) << c.what;
        } else {
            EXPECT_EQ(rc, 0) << c.what << ": " << last();
        }
        EXPECT_EQ(breaks(b, c.rows), c.stored) << c.what;
        EXPECT_EQ(breaks(b, !c.rows), std::vector<uint32_t>{other}) << c.what;
    }
}

TEST(BookPageBreaks, ReadingTakesTheCountAloneAndCutsAtTheCapacity) {
    Book b;
    uint64_t n = 99;
    // A null buffer is allowed when the capacity is 0; with capacity 2 further down the same null
    // is refused.
    EXPECT_EQ(tavrinel_book_page_breaks(b, 0, 1, nullptr, 0, &n), 0) << last();
    EXPECT_EQ(n, 0u);
    const uint32_t list[] = {9, 4, 7};
    ASSERT_EQ(tavrinel_book_set_page_breaks(b, 0, 1, list, 3), 0) << last();
    uint32_t two[2] = {0, 0};
    // A short buffer is not an error here, unlike in the text readers. The stored order is 4, 7,
    // 9, so two slots receive 4 and 7 while n still reports the full 3.
    EXPECT_EQ(tavrinel_book_page_breaks(b, 0, 1, two, 2, &n), 0) << last();
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(two[0], 4u);
    EXPECT_EQ(two[1], 7u);
    EXPECT_EQ(tavrinel_book_page_breaks(b, 0, 1, nullptr, 2, &n), -3);
    EXPECT_EQ(last(), "указатель NULL / null pointer");
    EXPECT_EQ(tavrinel_book_page_breaks(b, 0, 1, two, 2, nullptr), -3);
    EXPECT_EQ(last(), "указатель NULL / null pointer");
    EXPECT_EQ(tavrinel_book_page_breaks(b, 1, 1, two, 2, &n), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_set_page_breaks(b, 0, 1, nullptr, 1), -3);
    EXPECT_EQ(last(), "breaks NULL / null breaks");
    EXPECT_EQ(tavrinel_book_set_page_breaks(nullptr, 0, 1, list, 3), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    // A null list with count 0 is the way to clear the breaks; null with count 1 was refused
    // above.
    EXPECT_EQ(tavrinel_book_set_page_breaks(b, 0, 1, nullptr, 0), 0) << last();
    EXPECT_EQ(breaks(b, true), std::vector<uint32_t>{});
}

TEST(BookPrintRanges, NamesAndTheSetupAreaMoveTogether) {
    Book b;
    EXPECT_EQ(range_text(b, 0), "");
    EXPECT_EQ(range_text(b, 1), "");
    // The blanks around both texts are accepted, and the relative references come back in absolute
    // form.
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "  B2:D9,F1:G3 ", " $1:$2 "), 0) << last();
    const std::string area = range_text(b, 0), titles = range_text(b, 1);
    EXPECT_NE(area.find("$B$2:$D$9"), std::string::npos) << area;
    EXPECT_NE(area.find("$F$1:$G$3"), std::string::npos) << area;
    EXPECT_NE(titles.find("$1:$2"), std::string::npos) << titles;
    // The record has room for one rectangle and takes the first range. B2:D9 gives rows 1 to 8 and
    // columns 1 to 3, zero-based; a box around both ranges would have started at row 0 and ended
    // at column 6.
    TavrinelPageSetup r = setup_of(b);
    EXPECT_EQ(r.has_print_area, 1);
    EXPECT_EQ(r.area_first_row, 1u);
    EXPECT_EQ(r.area_first_col, 1u);
    EXPECT_EQ(r.area_last_row, 8u);
    EXPECT_EQ(r.area_last_col, 3u);
    // Both empty remove both names and the setup's area.
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "", "\t"), 0) << last();
    EXPECT_EQ(range_text(b, 0), "");
    EXPECT_EQ(range_text(b, 1), "");
    EXPECT_EQ(setup_of(b).has_print_area, 0);
}

TEST(BookPrintRanges, RefusalsChangeNothing) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "A1:B2", ""), 0) << last();
    const std::string before = range_text(b, 0);
    struct Case {
        const char* what;
        const char* area;
        const char* titles;
        const char* refusal;
    };
    // Where the area is empty and only the titles are bad, applying the area first would have
    // erased A1:B2. Its survival shows that both texts are checked before either takes effect.
    const Case cases[] = {
        {"area NULL", nullptr, "", "путь NULL / null path"},
        {"titles NULL", "", nullptr, "путь NULL / null path"},
        {"area not UTF-8", "\xFF", "", "путь не UTF-8 / path is not UTF-8"},
        {"titles not UTF-8", "", "\xC0", "путь не UTF-8 / path is not UTF-8"},
        {"titles not whole rows", "", "A1:B2",
         "Повторяемые заголовки должны быть целыми строками или столбцами / titles must be whole rows or columns"},
        {"another sheet", "Другой!A1:B2", "",
         "Печать требует явных диапазонов этого листа; исправьте имя с #REF!, внешней ссылкой или формулой / "
         "explicit local print references required"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tavrinel_book_set_print_ranges(b, 0, c.area, c.titles), -3) << c.what;
        EXPECT_EQ(last(), c.refusal) << c.what;
        EXPECT_EQ(range_text(b, 0), before) << c.what;
        // Column B is index 1, so the setup's area must survive the refusal along with the name.
        EXPECT_EQ(setup_of(b).area_last_col, 1u) << c.what;
    }
    uint64_t n = 0;
    EXPECT_EQ(tavrinel_book_print_ranges(b, 0, 2, nullptr, 0, &n), -3);
    EXPECT_EQ(last(), "invalid print range kind");
    EXPECT_EQ(tavrinel_book_print_ranges(b, 1, 0, nullptr, 0, &n), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_set_print_ranges(nullptr, 0, "A1", ""), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
}

TEST(BookPrintRanges, AWorkbookNameServesASheetWithoutItsOwn) {
    Book b;
    // The nullopt scope defines the name for the whole workbook instead of one sheet. Sheet 0 has
    // no titles of its own yet, so reading falls back to this one; its own name, set next, takes
    // precedence.
    ASSERT_EQ(b.b->workbook.define_name("_xlnm.Print_Titles", std::nullopt, "Sheet1!$3:$3").has_value(), true);
    EXPECT_NE(range_text(b, 1).find("$3:$3"), std::string::npos);
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "", "$1:$1"), 0) << last();
    EXPECT_NE(range_text(b, 1).find("$1:$1"), std::string::npos);
}

TEST(BookPrintRanges, ReplacingTheAreaSetsTheNameAndOnlyTheArea) {
    Book b;
    TavrinelPageSetup r = defaults();
    r.landscape = 1, r.scale = 50;
    ASSERT_EQ(tavrinel_book_set_page_setup(b, 0, &r), 0) << last();
    // The order is first row, first column, last row, last column, zero-based. The corners are
    // reversed on purpose: rows 1 to 9 and columns 0 to 4 become $A$2:$E$10.
    const uint32_t area[4] = {9, 4, 1, 0};
    ASSERT_EQ(tavrinel_book_replace_print_area(b, 0, area), 0) << last();
    EXPECT_EQ(range_text(b, 0), "Sheet1!$A$2:$E$10");
    TavrinelPageSetup got = setup_of(b);
    EXPECT_EQ(got.landscape, 1);
    EXPECT_EQ(got.scale, 50u);
    EXPECT_EQ(got.has_print_area, 1);
    EXPECT_EQ(got.area_first_row, 1u);
    EXPECT_EQ(got.area_last_col, 4u);
    const uint32_t outside[4] = {0, 0, 1'048'576, 0};
    EXPECT_EQ(tavrinel_book_replace_print_area(b, 0, outside), -3);
    EXPECT_EQ(last(), "область печати вне листа / print area out of the sheet");
    EXPECT_EQ(range_text(b, 0), "Sheet1!$A$2:$E$10");
    // A null area removes both the name and the setup's area, while the scale of 50 stays.
    ASSERT_EQ(tavrinel_book_replace_print_area(b, 0, nullptr), 0) << last();
    EXPECT_EQ(range_text(b, 0), "");
    EXPECT_EQ(setup_of(b).has_print_area, 0);
    EXPECT_EQ(setup_of(b).scale, 50u);
    // A stored setup out of the accepted ranges cannot take a new area.
    b.b->layouts[0].page_setup.scale = 5;
    EXPECT_EQ(tavrinel_book_replace_print_area(b, 0, area), -3);
    EXPECT_EQ(last(), "scale 10–400 или 0 / scale 10–400 or 0");
    EXPECT_EQ(tavrinel_book_replace_print_area(b, 1, area), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
}

// The formula in F6 is entered before the name exists, so the right result depends on each area
// change triggering a recalculation. A1:A2 gives 4 + 6 = 10, then A1 alone gives 4. F6 lies
// outside both areas, so the sum never includes itself.
TEST(BookPrintRanges, AFormulaOverTheAreaNameIsRecalculated) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "4"), 0) << last();
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 0, "6"), 0) << last();
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 5, 5, "=SUM(_xlnm.Print_Area)"), 0) << last();
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "A1:A2", ""), 0) << last();
    EXPECT_EQ(text(b, 0, 5, 5), "10");
    const uint32_t one[4] = {0, 0, 0, 0};
    ASSERT_EQ(tavrinel_book_replace_print_area(b, 0, one), 0) << last();
    EXPECT_EQ(text(b, 0, 5, 5), "4");
}

TEST(BookPrintTexts, NullBuffersAndLengths) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_header_footer(b, 0, 1, "&P"), 0) << last();
    ASSERT_EQ(tavrinel_book_set_print_ranges(b, 0, "A1:B2", ""), 0) << last();
    using Reader = std::function<int(char*, uint64_t, uint64_t*)>;
    const std::pair<const char*, Reader> readers[] = {
        {"footer", [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_header_footer(b, 0, 1, d, c, l); }},
        {"area", [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_print_ranges(b, 0, 0, d, c, l); }},
    };
    for (const auto& [name, read] : readers) {
        // The length pointer is required even when no buffer is given, as there would be nowhere
        // to report the size.
        EXPECT_EQ(read(nullptr, 0, nullptr), -3) << name;
        EXPECT_EQ(last(), "указатель NULL / null pointer") << name;
        uint64_t length = 0;
        char one[1];
        // One byte is too small for either text. The length written on failure must match the
        // number quoted in the message.
        EXPECT_EQ(read(one, 1, &length), -3) << name;
        EXPECT_GT(length, 1u) << name;
        EXPECT_EQ(last(), "буфер 1 байт, нужно " + std::to_string(length) + " / buffer too small") << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
