// Setting and reading the autofilter over the C interface.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

std::array<uint32_t, 4> range_of(const Book& b) {
    uint8_t has = 9;
    std::array<uint32_t, 4> r{7, 7, 7, 7};
    EXPECT_EQ(tavrinel_book_autofilter(b, 0, &has, &r[0], &r[1], &r[2], &r[3]), 0) << last();
    if (!has) return {~0u, ~0u, ~0u, ~0u};
    return r;
}

TavrinelFilterCond cond(int32_t kind) {
    TavrinelFilterCond c;
    std::memset(&c, 0, sizeof c);
    c.kind = kind;
    return c;
}

TavrinelFilterCond read(const Book& b, uint32_t col) {
    TavrinelFilterCond c = cond(99);
    EXPECT_EQ(tavrinel_book_filter_cond(b, 0, col, &c), 0) << last();
    return c;
}

const TavrinelBook* cb(const Book& b) {
    return b.b;
}

TEST(BookAutofilter, RangeCornersInAnyOrderAndTheDatabaseName) {
    Book b;
    EXPECT_EQ(range_of(b)[0], ~0u);
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 10, 5, 2, 1), 0) << last();
    EXPECT_EQ(range_of(b), (std::array<uint32_t, 4>{2, 1, 10, 5}));
    const auto& names = b.b->workbook.names;
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].name, "_xlnm._FilterDatabase");
    EXPECT_TRUE(names[0].hidden);
    EXPECT_EQ(names[0].scope, std::optional<std::size_t>(0));

    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 1'048'575, 16'383), 0) << last();
    EXPECT_EQ(range_of(b), (std::array<uint32_t, 4>{0, 0, 1'048'575, 16'383}));
    EXPECT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 1'048'576, 3), -3);
    EXPECT_EQ(last(), "ячейка (1048576, 3) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 16'384, 0, 0), -3);
    EXPECT_EQ(last(), "ячейка (0, 16384) вне листа / cell out of the sheet");
    EXPECT_EQ(range_of(b), (std::array<uint32_t, 4>{0, 0, 1'048'575, 16'383}));

    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(range_of(b)[0], ~0u);
    EXPECT_TRUE(b.b->workbook.names.empty());
    EXPECT_EQ(tavrinel_book_set_autofilter(b, 0, 0, 0, 0, 0, 0), 0);  // nothing to remove
}

TEST(BookAutofilter, ColumnFiltersFollowTheRange) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 9, 5), 0);  // A:F
    const char* d[] = {"x"};
    ASSERT_EQ(tavrinel_book_set_filter_values(b, 0, 3, d, 1), 0) << last();  // D
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 1, 9, 5), 0);         // B:F
    EXPECT_EQ(tavrinel_book_filter_value_count(b, 0, 3), 1u);
    EXPECT_EQ(b.b->layouts[0].autofilter->values.begin()->first, 2u);
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 4, 9, 5), 0);  // E:F
    EXPECT_TRUE(b.b->layouts[0].autofilter->values.empty());
    EXPECT_EQ(tavrinel_book_filter_value_count(b, 0, 3), 0u);
}

TEST(BookAutofilter, ValuesDatesAndConditionsReplaceEachOther) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 9, 2), 0);
    auto top = cond(3);
    top.top = 1;
    top.amount = 3;
    ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 1, &top), 0) << last();
    EXPECT_EQ(read(b, 1).kind, 3);
    EXPECT_EQ(read(b, 1).amount, 3);
    ASSERT_EQ(tavrinel_book_set_filter_values(b, 0, 1, nullptr, 0), 0);
    EXPECT_EQ(read(b, 1).kind, 3);  // an empty list keeps the condition
    const char* vals[] = {"b", nullptr, " A "};
    ASSERT_EQ(tavrinel_book_set_filter_values(b, 0, 1, vals, 3), 0);
    EXPECT_EQ(read(b, 1).kind, 1);
    ASSERT_EQ(tavrinel_book_filter_value_count(b, 0, 1), 3u);
    const std::string want[] = {"b", "", " A "};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(read_text([&](char* d, uint64_t c, uint64_t* l) {
                      return tavrinel_book_filter_value(b, 0, 1, i, d, c, l);
                  }),
                  want[i]);
    EXPECT_EQ(tavrinel_book_filter_value(b, 0, 1, 3, nullptr, 0, nullptr), -3);
    EXPECT_EQ(last(), "нет значения 3 / no value 3");

    const uint32_t dates[] = {20240300, 20240000, 20240300, 20231231};
    ASSERT_EQ(tavrinel_book_set_filter_dates(b, 0, 1, dates, 4), 0) << last();
    EXPECT_EQ(tavrinel_book_filter_value_count(b, 0, 1), 3u);  // the values stay
    ASSERT_EQ(tavrinel_book_filter_date_count(b, 0, 1), 3u);
    EXPECT_EQ(tavrinel_book_filter_date(b, 0, 1, 0), 20231231u);
    EXPECT_EQ(tavrinel_book_filter_date(b, 0, 1, 1), 20240000u);
    EXPECT_EQ(tavrinel_book_filter_date(b, 0, 1, 2), 20240300u);
    EXPECT_EQ(tavrinel_book_filter_date(b, 0, 1, 3), 0u);
    ASSERT_EQ(tavrinel_book_set_filter_values(b, 0, 1, vals, 1), 0);
    EXPECT_EQ(tavrinel_book_filter_date_count(b, 0, 1), 0u);  // values again drop the dates

    ASSERT_EQ(tavrinel_book_set_filter_none_selected(b, 0, 2), 0);
    EXPECT_EQ(read(b, 2).kind, 1);
    EXPECT_EQ(tavrinel_book_filter_value_count(b, 0, 2), 0u);
    auto none = cond(0);
    ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 2, &none), 0);
    EXPECT_EQ(read(b, 2).kind, 0);
}

TEST(BookAutofilter, WholeYearAndMarchSelectEvery2024Date) {
    Book b;
    const char* cells[] = {"d", "2024-01-05", "2024-03-10", "2023-03-10", "2024-12-31"};
    for (uint32_t r = 0; r < 5; ++r) ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 0, cells[r]), 0);
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 4, 0), 0);
    const uint32_t dates[] = {20240300, 20240000};
    ASSERT_EQ(tavrinel_book_set_filter_dates(b, 0, 0, dates, 2), 0);
    EXPECT_EQ(tavrinel_book_filter_date(b, 0, 0, 0), 20240000u);
    EXPECT_EQ(tavrinel_book_filter_date(b, 0, 0, 1), 20240300u);
    const uint8_t want[] = {1, 1, 1, 0, 1};
    for (uint32_t r = 1; r < 5; ++r) EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, r), want[r]) << r;
    ASSERT_EQ(tavrinel_book_set_filter_none_selected(b, 0, 0), 0);
    for (uint32_t r = 1; r < 5; ++r) EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, r), 0) << r;
}

TEST(BookAutofilter, Refusals) {
    Book b;
    auto top = cond(3);
    EXPECT_EQ(tavrinel_book_set_filter_cond(b, 0, 0, &top), -3);
    EXPECT_EQ(last(), "на листе нет автофильтра / no autofilter on the sheet");
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 2, 9, 4), 0);
    EXPECT_EQ(tavrinel_book_set_filter_cond(b, 0, 1, &top), -3);
    EXPECT_EQ(last(), "столбец вне автофильтра / column outside the autofilter");
    EXPECT_EQ(tavrinel_book_set_filter_cond(b, 0, 5, &top), -3);
    EXPECT_EQ(last(), "столбец вне автофильтра / column outside the autofilter");

    struct Amount {
        double amount;
        uint8_t percent;
        bool ok;
    };
    const Amount amounts[] = {{0.5, 0, false}, {1, 0, true},     {500, 0, true},  {501, 0, false},
                              {100, 1, true},  {101, 1, false},  {NAN, 0, false}, {INFINITY, 0, false},
                              {2.5, 0, true},  {100.5, 1, false}};
    for (const auto& a : amounts) {
        top.amount = a.amount;
        top.percent = a.percent;
        EXPECT_EQ(tavrinel_book_set_filter_cond(b, 0, 2, &top), a.ok ? 0 : -3) << a.amount;
        if (!a.ok) EXPECT_EQ(last(), "N: 1–500 элементов или 1–100 % / 1–500 items or 1–100 %");
    }

    struct Case {
        TavrinelFilterCond c;
        const char* message;
    };
    auto custom = [](int32_t count, int32_t op1, int32_t op2, const char* t1, const char* t2) {
        auto c = cond(2);
        c.count = count;
        c.code1 = op1;
        c.code2 = op2;
        std::strcpy(c.text1, t1);
        std::strcpy(c.text2, t2);
        return c;
    };
    auto dynamic = cond(4);
    dynamic.code1 = 34;
    auto negative = cond(4);
    negative.code1 = -1;
    const Case cases[] = {
        {cond(1), "вид 0, 2–5 / kind 0, 2–5: 1"},
        {cond(6), "вид 0, 2–5 / kind 0, 2–5: 6"},
        {cond(-1), "вид 0, 2–5 / kind 0, 2–5: 4294967295"},
        {custom(1, 12, 0, "a", ""), "оператор 0–11 / operator 0–11: 12"},
        {custom(2, 0, -2, "a", "b"), "оператор 0–11 / operator 0–11: 4294967294"},
        {custom(1, 0, 99, "\xff", ""), "текст не UTF-8 / text is not UTF-8"},
        {custom(7, 0, 1, "a", "\xc3"), "текст не UTF-8 / text is not UTF-8"},
        {dynamic, "вид фильтра по дате 0–33 / dynamic kind 0–33: 34"},
        {negative, "вид фильтра по дате 0–33 / dynamic kind 0–33: 4294967295"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tavrinel_book_set_filter_cond(b, 0, 3, &c.c), -3) << c.message;
        EXPECT_EQ(last(), c.message);
        EXPECT_EQ(read(b, 3).kind, 0) << c.message;
    }
    // One criterion when the count is 0 or 1: a bad second operator is not read.
    auto one = custom(0, 10, 99, "ab", "\xff");
    ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 3, &one), 0) << last();
    const auto back = read(b, 3);
    EXPECT_EQ(back.kind, 2);
    EXPECT_EQ(back.count, 1);
    EXPECT_EQ(back.code1, 10);
    EXPECT_STREQ(back.text1, "ab");
    EXPECT_EQ(back.code2, 0);

    const uint32_t bad[][1] = {{20240005}, {18991231}, {20241301}, {100000000}, {20240132}};
    for (const auto& d : bad) {
        EXPECT_EQ(tavrinel_book_set_filter_dates(b, 0, 2, d, 1), -3);
        EXPECT_EQ(last(), "узел даты ГГГГММДД / date node YYYYMMDD: " + std::to_string(d[0]));
    }
    EXPECT_EQ(tavrinel_book_set_filter_dates(b, 0, 2, nullptr, 1), -3);
    EXPECT_EQ(last(), "packed NULL / null packed");
    EXPECT_EQ(tavrinel_book_set_filter_values(b, 0, 2, nullptr, 1), -3);
    EXPECT_EQ(last(), "values NULL / null values");
    const char* not_utf8[] = {"ok", "\xfe"};
    EXPECT_EQ(tavrinel_book_set_filter_values(b, 0, 2, not_utf8, 2), -3);
    EXPECT_EQ(last(), "значение / value не UTF-8 / значение / value is not UTF-8");
    EXPECT_EQ(tavrinel_book_set_filter_cond(b, 0, 2, nullptr), -3);
    EXPECT_EQ(last(), "cond NULL / null cond");
}

TEST(BookAutofilter, ReadsBackEveryKind) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 9, 5), 0);
    auto custom = cond(2);
    custom.mode = 1;
    custom.count = 2;
    custom.code1 = 6;
    custom.code2 = 11;
    std::strcpy(custom.text1, "Пр");
    std::strcpy(custom.text2, "x*y");
    custom.amount = 5;  // unused by the kind: read back as 0
    ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 0, &custom), 0);
    auto dyn = cond(4);
    dyn.code1 = 33;
    ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 1, &dyn), 0);
    auto color = cond(5);
    color.mode = 1;
    color.count = 1;
    color.code1 = static_cast<int32_t>(0xFFFF0000);
    ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 2, &color), 0);
    auto no_color = cond(5);
    no_color.code1 = 0x123;
    ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 3, &no_color), 0);

    auto c = read(b, 0);
    EXPECT_EQ(c.kind, 2);
    EXPECT_EQ(c.mode, 1);
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.code1, 6);
    EXPECT_EQ(c.code2, 11);
    EXPECT_STREQ(c.text1, "Пр");
    EXPECT_STREQ(c.text2, "x*y");
    EXPECT_EQ(c.amount, 0);
    EXPECT_EQ(read(b, 1).code1, 33);
    c = read(b, 2);
    EXPECT_EQ(c.kind, 5);
    EXPECT_EQ(c.mode, 1);
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.code1, 0xFF0000);
    c = read(b, 3);
    EXPECT_EQ(c.kind, 5);
    EXPECT_EQ(c.mode, 0);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.code1, 0);
    EXPECT_EQ(read(b, 9).kind, 0);  // outside the range
}

TEST(BookAutofilter, MisuseInTheChecksOrder) {
    Book b;
    uint8_t has;
    uint32_t r;
    EXPECT_EQ(tavrinel_book_autofilter(nullptr, 0, &has, &r, &r, &r, nullptr), -3);
    EXPECT_EQ(last(), "указатель NULL / null pointer");
    EXPECT_EQ(tavrinel_book_autofilter(nullptr, 0, &has, &r, &r, &r, &r), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_autofilter(b, 1, &has, &r, &r, &r, &r), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_filter_cond(nullptr, 0, 0, nullptr), -3);
    EXPECT_EQ(last(), "out NULL / null out");
    // Own argument checks come before the handle's.
    EXPECT_EQ(tavrinel_book_set_filter_values(nullptr, 0, 0, nullptr, 2), -3);
    EXPECT_EQ(last(), "values NULL / null values");
    EXPECT_EQ(tavrinel_book_set_filter_none_selected(nullptr, 0, 0), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_set_filter_none_selected(b, 4, 0), -3);
    EXPECT_EQ(last(), "нет листа 4 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_filter_value_count(nullptr, 0, 0), 0u);
    EXPECT_EQ(tavrinel_book_filter_date(b, 7, 0, 0), 0u);

    // Protected: the range needs an unprotected sheet, the column filters the autoFilter permission.
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 5, 1), 0);
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0x800), 0) << last();
    EXPECT_NE(tavrinel_book_set_autofilter(b, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(range_of(b)[3], 1u);
    ASSERT_EQ(tavrinel_book_set_filter_none_selected(b, 0, 0), 0) << last();
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 0, nullptr, 0), 0);
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0);
    EXPECT_NE(tavrinel_book_set_filter_cond(b, 0, 0, nullptr), 0);
    EXPECT_NE(last(), "cond NULL / null cond");  // the guard first
}

TEST(BookAutofilter, FilterChangesReachSubtotalAtOnce) {
    Book b;
    const char* column[] = {"n", "1", "2", "3"};
    for (uint32_t r = 0; r < 4; ++r) ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 0, column[r]), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 2, "=SUBTOTAL(109,A2:A4)"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 2, "=SUBTOTAL(9,A2:A4)"), 0);
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 3, 0), 0);
    const char* keep[] = {"1", "3"};
    ASSERT_EQ(tavrinel_book_set_filter_values(b, 0, 0, keep, 2), 0);
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 2, 2, 1), 0) << last();  // the caller hides the row that fails
    EXPECT_EQ(text(b, 0, 0, 2), "4");
    EXPECT_EQ(text(b, 0, 1, 2), "4");
    ASSERT_EQ(tavrinel_book_set_filter_values(b, 0, 0, nullptr, 0), 0);  // the row is now hidden by hand
    EXPECT_EQ(text(b, 0, 0, 2), "4");
    EXPECT_EQ(text(b, 0, 1, 2), "6");
}

// The local date `days` from today as typed input, and its weekday (Sunday 0).
std::pair<std::string, int> local_day(int days) {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    t.tm_mday += days;
    t.tm_hour = 12;
    std::mktime(&t);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &t);
    return {text, t.tm_wday};
}

TEST(BookAutofilter, FilterWeeksRunFromMondayAndPeriodWeeksFromSunday) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "day"), 0);
    for (int d = -8; d <= 8; ++d)
        ASSERT_EQ(tavrinel_book_set_input(b, 0, uint32_t(d + 9), 0, local_day(d).first.c_str()), 0) << last();
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 17, 0), 0);
    auto week = cond(4);
    week.code1 = 3;  // thisWeek
    ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 0, &week), 0) << last();
    TavrinelCondRule period;
    std::memset(&period, 0, sizeof period);
    period.kind = 10;
    period.param = 4;  // thisWeek
    period.range_count = 1;
    period.ranges[0][0] = 1;
    period.ranges[0][2] = 17;
    ASSERT_EQ(tavrinel_book_cond_add(b, 0, &period), 0) << last();
    const int today = local_day(0).second;
    const int monday = -((today + 6) % 7), sunday = -today;
    bool told_apart = false;
    for (int d = -8; d <= 8; ++d) {
        const uint32_t row = uint32_t(d + 9);
        const bool in_monday_week = d >= monday && d <= monday + 6;
        const bool in_sunday_week = d >= sunday && d <= sunday + 6;
        told_apart = told_apart || in_monday_week != in_sunday_week;
        EXPECT_EQ(tavrinel_book_filter_row_visible(b, 0, row), in_monday_week ? 1 : 0) << d;
        EXPECT_EQ(tavrinel_book_cond_formula_hit(b, 0, 0, row, 0), in_sunday_week ? 1 : 0) << d;
    }
    EXPECT_TRUE(told_apart);
}

}  // namespace TAVRINEL_FILE_LOCAL
