/*
 * Checks how a number-format code is split into sections and items. Most cases go through parse,
 * then dump, which calls dump_item for the items and adds each section's tags, so one short string
 * per code shows the whole result and can be compared in a table. The later tests read flags,
 * literals and widths straight from the parsed sections, where the string would hide them or grow
 * too long.
 */
#include "tavrinel-calc/format/numfmt.h"

#include <gtest/gtest.h>

#include <charconv>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::numfmt {
namespace TAVRINEL_FILE_LOCAL {

// Literals are quoted and placeholders are bare, so the two can't be confused: "0\\." ends in a
// quoted '.', while the point of "0.00" prints as a plain one, and "?/10" shows its 1 as text but
// its 0 as a digit.
std::string dump_item(const Item& it) {
    using K = Item::Kind;
    switch (it.kind) {
        case K::Literal:
            return "'" + it.text + "'";
        case K::Digit:
            return std::string(1, char(it.ch));
        case K::Point:
            return ".";
        case K::Comma:
            return ",";
        case K::Percent:
            return "%";
        case K::Exponent:
            return it.plus ? "E+" : "E-";
        case K::Slash:
            return "/";
        case K::Text:
            return "@";
        case K::General:
            return "General";
        case K::DateCode:
            // The letter is repeated width times. Minutes carry a capital M and months a small m,
            // so "mm:ss" dumps as MM and "dd.mm.yyyy" as mm.
            return std::string(it.width, char(it.ch));
        case K::Elapsed:
            // The width is a number here, since the bracket may mix letters: "[hms]" keeps its
            // first letter and the count, [h3].
            return "[" + std::string(1, char(it.ch)) + std::to_string(it.width) + "]";
        case K::AmPm:
            return "ampm(" + it.text + ")";
    }
    return "?";
}

// Items separated by spaces, sections by " | "; a condition, a language and
// the date flag follow a section in braces.
std::string dump(const std::vector<Section>& sections) {
    std::string out;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const Section& s = sections[k];
        // Written before every section but the first, so empty sections stay visible: "0;;" gives
        // "0 |  | ".
        if (k) out += " | ";
        for (std::size_t i = 0; i < s.items.size(); ++i) out += (i ? " " : "") + dump_item(s.items[i]);
        std::string tags;
        if (s.condition) {
            char buf[32];
            // to_chars writes no terminating null, so the string is built up to r.ptr. The
            // threshold prints in its shortest form: "=-1.5e1" becomes "=-15".
            auto r = std::to_chars(buf, buf + sizeof buf, s.condition->threshold);
            tags += std::string(op_text(s.condition->op)) + std::string(buf, r.ptr);
        }
        // The space comes even when no condition precedes it, hence the blank after the brace in
        // "{ ru}".
        if (s.lang != Lang::None) tags += s.lang == Lang::English ? " en" : " ru";
        if (s.is_date) tags += " date";
        if (!tags.empty()) out += " {" + tags + "}";
    }
    return out;
}

// An m next to hours or seconds is minutes, but "h yy mm" keeps the month because the year stands
// between. A condition that can't be read is dropped with its brackets, and a later one replaces
// an earlier.
TEST(NumberFormatCode, Parse) {
    struct Row {
        const char* code;
        const char* items;
    } rows[] = {
        {"", ""},
        {";", " | "},
        {"0;;", "0 |  | "},
        {"General", "General"},
        {"GENERAL", "General"},
        {"Generalx", "General 'x'"},
        {"0.00E+00", "0 . 0 0 E+ 0 0"},
        {"0E", "0 'E'"},
        {"0e-0", "0 E- 0"},
        {"#,##0.00 ₽", "# , # # 0 . 0 0 ' ₽'"},
        {"0 \"шт\"", "0 ' шт'"},
        {"\\$0\\.", "'$' 0 '.'"},
        {"[Red][<=100]0;[Blue][>100]0", "0 {<=100} | 0 {>100}"},
        {"[>1,5]0", "0"},
        {"[<abc]0;[<]0", "0 | 0"},
        {"[=-1.5e1]0", "0 {=-15}"},
        {"[<0]0[>5]", "0 {>5}"},
        {"[$€-419]#,##0", "'€' # , # # 0 { ru}"},
        {"[$-409]h:mm AM/PM", "h ':' MM ' ' ampm(AM/PM) { en date}"},
        {"[$-FC19]0", "0 { ru}"},
        {"[$USD]0", "'USD' 0"},
        {"[$-xyz]0", "0"},
        {"[$-100000409]0", "0"},
        {"[h]:mm:ss", "[h1] ':' MM ':' ss { date}"},
        {"[hms]", "[h3] { date}"},
        {"[MM]:ss", "[m2] ':' ss { date}"},
        {"h:mm AM/PM", "h ':' MM ' ' ampm(AM/PM) { date}"},
        {"a/p", "ampm(a/p) { date}"},
        {"d-mmm-yy", "d '-' mmm '-' yy { date}"},
        {"m", "m { date}"},
        // Changed: minutes after seconds, as the saving program reads them
        // (was a month).
        {"s m", "s ' ' M { date}"},
        {"[s]:m", "[s1] ':' M { date}"},
        {"h yy mm", "h ' ' yy ' ' mm { date}"},
        {"mm:ss", "MM ':' ss { date}"},
        {"yyyy-mm-dd hh:mm", "yyyy '-' mm '-' dd ' ' hh ':' MM { date}"},
        {"dd.mm.yyyy", "dd . mm . yyyy { date}"},
        {"Dd", "dd { date}"},
        {"0[Red", "0"},
        {"0[h", "0 [h1] { date}"},
        {"0\\", "0"},
        {"0*", "0"},
        {"0_)", "0 ' '"},
        {"0*-x", "0 'x'"},
        {"?/10", "? / '1' 0"},
        {"\"abc", "'abc'"},
        {"@ шт", "@ ' шт'"},
        {"0]^`{", "0 ']^`{'"},
        {"B2", "'B2'"},
    };
    for (const Row& r : rows) EXPECT_EQ(dump(parse(r.code)), r.items) << r.code;
}

// The first row separates the two questions: its first section is a plain number, so is_date is
// false, yet the calendar is found in the second. Times alone are dates without a calendar.
TEST(NumberFormatCode, DateTests) {
    struct Row {
        const char* code;
        bool is_date;
        bool calendar;
    } rows[] = {
        {"0;dd.mm.yyyy", false, true}, {"[h]:mm:ss", true, false}, {"hh:mm:ss", true, false},
        {"General", false, false},     {"mmm", true, true},        {"yy", true, true},
        {"AM/PM", true, false},        {"[ss]", true, false},      {"0.00", false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(is_date_format(r.code), r.is_date) << r.code;
        EXPECT_EQ(has_calendar(r.code), r.calendar) << r.code;
    }
}

TEST(NumberFormatCode, SectionFlags) {
    auto s = parse("@ шт;General;0");
    EXPECT_TRUE(s[0].has_text);
    EXPECT_TRUE(s[0].text_only());
    EXPECT_TRUE(s[1].has_general);
    EXPECT_FALSE(s[2].text_only());
    EXPECT_FALSE(parse("0 @")[0].text_only());
}

// Ill-formed bytes become U+FFFD, so every literal is well-formed text.
TEST(NumberFormatCode, BadBytesBecomeReplacementCharacters) {
    // Neither byte can occur in UTF-8. Each gives its own U+FFFD, and the two join into one
    // literal after the digit.
    auto s = parse("0\xff\xfe");
    ASSERT_EQ(s[0].items.size(), 2u);
    EXPECT_EQ(s[0].items[1].text, "\uFFFD\uFFFD");
}

TEST(NumberFormatCode, WidthsAreClamped) {
    // 70000 is more than 16 bits can count, so a width stored that way without a clamp would wrap
    // to 4464.
    std::string code = "[" + std::string(70000, 'h') + "]" + std::string(70000, 's');
    auto s = parse(code);
    ASSERT_EQ(s[0].items.size(), 2u);
    EXPECT_EQ(s[0].items[0].width, MAX_WIDTH);
    EXPECT_EQ(s[0].items[1].width, MAX_WIDTH);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::numfmt
