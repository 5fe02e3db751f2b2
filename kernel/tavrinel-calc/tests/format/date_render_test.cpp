/*
 * Renders day serials through format_number_in under date, clock and elapsed-time codes and
 * compares the resulting text in full. The big table runs under the 1900 date system, once with
 * ENGLISH and once with a Russian locale, so a row also states what the locale must leave alone. A
 * smaller table covers the 1904 system, where day 0 and the sign of a plain time differ. The last
 * test feeds serials of extreme size and checks just that some text comes back.
 */
#include "tavrinel-calc/format/render.h"

#include <gtest/gtest.h>

namespace tavrinel_calc::numfmt {
namespace TAVRINEL_FILE_LOCAL {

using date::DateSystem;

// Decimal comma and no-break space. The comma does not reach the decimals of seconds: "ss.000"
// must still give "01.500" in Russian, so that row needs no Russian text of its own.
const NumberLocale RUSSIAN{U',', U'\u00A0', true};

struct Row {
    const char* code;
    double x;
    const char* english;
    const char* russian;  // null: as in English
};

// Russian month names change form: without a day, "mmmm" gives the capitalised nominative ("Январь
// 2024"); with a day on either side it gives the genitive ("1 января"). A "[$-409]" or "[$-419]"
// tag overrides the locale passed in, so those rows read the same in both runs.
TEST(DateRendering, Table) {
    // Rounding comes before the split into fields: 0.0416666 days is 3599.994 s, rounded to 3600,
    // so "[h]:mm" gives 1:00. Minutes are then cut, not rounded: 1234.5678 days is 29629 h 37.6
    // min and shows :37. A plain "h:mm" of a negative serial takes the fraction above its floor
    // instead: -1234.5678 leaves 0.4322, which is 10:22.
    const Row rows[] = {
        {"dd.mm.yyyy", 45292, "01.01.2024", nullptr},
        {"d mmmm yyyy", 45292, "1 January 2024", "1 января 2024"},
        {"mmmm yyyy", 45292, "January 2024", "Январь 2024"},
        {"d mmm", 45292, "1 Jan", "1 янв"},
        {"mmmmm", 45292, "J", "Я"},
        {"mmmmmm", 45323, "February", "Февраль"},
        {"dddd", 45292, "Monday", "понедельник"},
        {"ddd", 45292, "Mon", "Пн"},
        {"ddd", 1, "Sun", "Вс"},
        {"[$-409]mmmm", 45292, "January", "January"},
        {"[$-419]mmmm", 45292, "Январь", "Январь"},
        {"[$-419]dddd d mmmm", 45292, "понедельник 1 января", "понедельник 1 января"},
        {"h:mm AM/PM", 0.75, "6:00 PM", nullptr},
        {"h:mm AM/PM", 0, "12:00 AM", nullptr},
        {"hh:mm a/p", 0.5, "12:00 p", nullptr},
        {"h AM/PM", 0.5, "12 PM", nullptr},
        // Changed: "am/pm" in any case shows capitals, as the saving program's
        // cached texts do; "a/p" keeps the case of its first letter.
        {"h:mm am/pm", 0.25, "6:00 AM", nullptr},
        {"h:mm am/pm", 0.75, "6:00 PM", nullptr},
        {"h:mm Am/pM", 0.75, "6:00 PM", nullptr},
        {"h:mm a/p", 0.75, "6:00 p", nullptr},
        {"h:mm A/P", 0.25, "6:00 A", nullptr},
        {"h:mm A/p", 0.75, "6:00 P", nullptr},
        {"hh:mm:ss", 0.999999, "00:00:00", nullptr},
        {"yyyy-mm-dd hh:mm:ss", 45292.9999999, "2024-01-02 00:00:00", nullptr},
        {"ss.000", 1.5 / 86400, "01.500", nullptr},
        {"s.0", 0.25 / 86400, "0.3", nullptr},
        {"ss.0#", 1.25 / 86400, "01.3#", nullptr},
        {"mm:ss.00", 0.999999999, "00:00.00", nullptr},
        {"dd.mm.yyyy hh:mm:ss.000", 45292.5 + 1.5 / 86400, "01.01.2024 12:00:01.500", nullptr},
        {"ss.00000000", 1.25 / 86400, "01.25000000", nullptr},
        {"[h]:mm:ss", 1.5, "36:00:00", nullptr},
        {"[h]:mm:ss", 1.99999999, "48:00:00", nullptr},
        {"[h]:mm", 0.0416666, "1:00", nullptr},
        {"[mm]:ss", 1.0 / 24, "60:00", nullptr},
        {"[ss]", 0.5, "43200", nullptr},
        // Elapsed seconds keep their decimals.
        {"[s].000", 0.5 + 0.0625 / 86400, "43200.063", nullptr},
        {"[ss].00", 3.456 / 86400, "03.46", nullptr},
        {"[s].0", 1.0 + 0.25 / 86400, "86400.3", nullptr},
        {"[mm]:ss.000", 61.5 / 86400, "01:01.500", nullptr},
        {"[hhh]", 0.5, "012", nullptr},
        // Minutes after seconds; plain seconds beside elapsed ones show the total.
        {"s:m", 0.5 + 23.0 / 1440 + 53.0 / 86400, "53:23", nullptr},
        {"[s]:m", 1.5, "129600:0", nullptr},
        {"[s] ss", 1 + 10.0 / 86400, "86410 86410", nullptr},
        {"[ss]:s", 5.0 / 86400, "05:5", nullptr},
        // A negative elapsed time keeps its sign before the section.
        {"[s].00", -1.25 / 86400, "-1.25", nullptr},
        {"[h]", -1.5, "-36", nullptr},
        {"[h]:mm", -1234.5678, "-29629:37", nullptr},
        {"[mm]:ss", -1234.5678, "-1777777:38", nullptr},
        {"[h]:mm:ss", -1234.5678, "-29629:37:38", nullptr},
        {"\"Δ \"[h]:mm", -0.75, "-Δ 18:00", nullptr},
        {"h:mm", -1234.5678, "10:22", nullptr},
        // Past 2^62 units the time of day is still the serial's fraction.
        {"h:mm", 1e15, "0:00", nullptr},
        {"hh:mm:ss", 1e15 + 0.5, "12:00:00", nullptr},
        {"h:mm AM/PM", 1e15, "12:00 AM", nullptr},
        {"h:mm:ss.000", 1e14 + 0.75, "18:00:00.000", nullptr},
        {"h:mm", -1e15 - 0.25, "18:00", nullptr},
        {"[h]:mm", 1e15, "24000000000000000:00", nullptr},
        {"[h]", -1e15, "-24000000000000000", nullptr},
        {"[s]", 1e15, "86400000000000000000", nullptr},
        {"yyyy", 1, "1900", nullptr},
        {"yy", 1, "00", nullptr},
        {"y", 45292, "24", nullptr},
        {"yyy", 45292, "2024", nullptr},
        {"dd.mm.yyyy", 60, "29.02.1900", nullptr},
        {"dd.mm.yyyy", 0, "00.01.1900", nullptr},
        {"dd.mm.yyyy", -1, "30.12.1899", nullptr},
        {"dd.mm.yyyy hh:mm", 45292.25, "01.01.2024 06:00", nullptr},
        {"0 dd", 45292, "0 01", nullptr},
        {"d/m/yy,%", 45292, "1/1/24,%", nullptr},
        {"d-mmm-yy", 45292, "1-Jan-24", "1-янв-24"},
        {"mmm d \"at\" h", 45292.5, "Jan 1 at 12", "янв 1 at 12"},
        {"dddd, mmmm d, yyyy", 45292, "Monday, January 1, 2024", "понедельник, января 1, 2024"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(format_number_in(r.x, r.code, ENGLISH, DateSystem::Date1900), r.english) << r.code << " of " << r.x;
        // The result is a std::string, so this compares characters, not pointers.
        EXPECT_EQ(format_number_in(r.x, r.code, RUSSIAN, DateSystem::Date1900), r.russian ? r.russian : r.english)
            << r.code << " of " << r.x << " (Russian)";
    }
}

// Day 0 here is 1 January 1904, and serials run 1462 lower than in the 1900 system: 5 January 2024
// is 43834, not 45296. A negative plain time keeps its minus sign, where the 1900 table wraps it
// into the day before.
TEST(DateRendering, Date1904) {
    struct R {
        const char* code;
        double x;
        const char* want;
    } rows[] = {
        {"dd.mm.yyyy", 0, "01.01.1904"},     {"dddd", 0, "Friday"},
        {"dd.mm.yyyy", 43834, "05.01.2024"}, {"[h]", 1, "24"},
        {"[h]:mm", -1.25, "-30:00"},         {"h:mm:ss", -0.25, "-6:00:00"},
    };
    for (const R& r : rows) EXPECT_EQ(format_number_in(r.x, r.code, ENGLISH, DateSystem::Date1904), r.want) << r.code;
}

// Serials far outside the calendar still render, without overflow.
TEST(DateRendering, ExtremeSerials) {
    // 9.2e18 sits just under 2^63, so turning it into hours or seconds leaves the 64-bit range;
    // 5e-324 is the smallest positive double.
    for (double x : {1e300, -1e300, 9.2e18, -9.2e18, 2.9e6, 5e-324}) {
        std::string got = format_number_in(x, "dd.mm.yyyy hh:mm:ss.000 [h] AM/PM", ENGLISH, DateSystem::Date1904);
        EXPECT_FALSE(got.empty()) << x;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::numfmt
