/*
 * Pins the texts of the document rows and the search behind them: short dates, date groups,
 * snippets around a match, and matching by name, folder or content. Dates and groups depend on the
 * local calendar, so those tests hold a Zone while they compare. The content tests follow a
 * snippet from the cut-out window, through its three parts, to the fit into a measured width.
 */
#include "tavrinel-hub/model/rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub {
namespace TAVRINEL_FILE_LOCAL {

using recents::Recent;

// Sets "TZ" for one test and puts the old value back.
class Zone {
  public:
    explicit Zone(const char* tz) {
        // Copied into a string before setenv runs, because the pointer from getenv may not outlive
        // a change to the environment.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Tells an unset variable from an empty one: without a saved value "TZ" is removed, not set to
    // "". tzset then makes the C library take up the old zone again.
    ~Zone() {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::optional<std::string> saved_;
};

// 2026-05-14 12:00:00 UTC, a Thursday.
constexpr std::uint64_t NOON = 1'778'760'000;
constexpr std::uint64_t HOUR = 3600, DAY = 86'400;

TEST(WhenShort, RelativeAndDatedFormsInUtc) {
    Zone z("UTC");
    struct Row {
        std::uint64_t time, now;
        const char* text;
    };
    // The number of midnights crossed decides, not the hours. All three 25-hour gaps are equally
    // long, but seen at 12:00 or 23:00 they read "вчера", while seen at 00:30 on the 14th the time
    // falls at 23:30 on the 12th and gets a date. No year is shown.
    const Row rows[] = {
        {NOON, NOON, "сегодня, 12:00"},
        {NOON + 5 * HOUR, NOON, "сегодня, 12:00"},  // the future reads as now
        {NOON - 11 * HOUR - 55 * 60, NOON, "сегодня, 00:05"},
        {NOON - 25 * HOUR, NOON, "вчера, 11:00"},
        // 25 hours back across two midnights: 23:00 two days before.
        {NOON + 11 * HOUR - 25 * HOUR, NOON + 11 * HOUR, "вчера, 22:00"},
        {NOON - 11 * HOUR - 30 * 60 - 25 * HOUR, NOON - 11 * HOUR - 30 * 60, "12 мая, 23:30"},
        {NOON - 3 * DAY, NOON, "11 мая, 12:00"},
        {NOON - 133 * DAY, NOON, "1 янв, 12:00"},
        {NOON - 104 * DAY, NOON, "30 янв, 12:00"},
        {NOON + 200 * DAY, NOON + 230 * DAY, "30 ноя, 12:00"},
    };
    for (const Row& r : rows) EXPECT_EQ(rows::when_short(r.time, r.now), r.text) << r.time << " " << r.now;
}

TEST(WhenShort, EveryMonthHasItsThreeLetterGenitive) {
    Zone z("UTC");
    const char* months[] = {"янв", "фев", "мар", "апр", "мая", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
    for (int m = 0; m < 12; ++m) {
        std::tm tm{};
        tm.tm_year = 2026 - 1900;
        tm.tm_mon = m;
        tm.tm_mday = 2;
        tm.tm_hour = 9;
        tm.tm_min = 7;
        // timegm reads the fields as UTC, which matches the zone held above.
        const auto t = static_cast<std::uint64_t>(::timegm(&tm));
        // Forty days later rules out the "today" and "yesterday" forms. For December the viewing
        // time falls in the next year, and the text is still the same. The day has no leading
        // zero, but the hour has.
        EXPECT_EQ(rows::when_short(t, t + 40 * DAY), std::string("2 ") + months[m] + ", 09:07") << m;
    }
}

TEST(WhenShort, LocalMidnightDecidesTodayAndYesterday) {
    // 2026-05-13 22:30 UTC is 01:30 on the 14th in Moscow.
    const std::uint64_t opened = NOON - 13 * HOUR - 30 * 60;
    const std::uint64_t seen = NOON - 11 * HOUR;  // 01:00 UTC, 04:00 in Moscow
    {
        // Each Zone lives in its own block, so the first is undone before the second takes effect.
        Zone z("UTC");
        EXPECT_EQ(rows::when_short(opened, seen), "вчера, 22:30");
    }
    {
        Zone z("Europe/Moscow");
        EXPECT_EQ(rows::when_short(opened, seen), "сегодня, 01:30");
    }
}

TEST(DateGroup, AgesPinnedAndFuture) {
    struct Row {
        std::uint64_t days_back;
        bool pinned, future;
        std::string_view group;
    };
    // The ages stand on the edges: 6 days is still the last week, 7 and 29 the last thirty, 30 is
    // older. Pinned outranks the age, and a future time counts as today.
    const Row rows[] = {
        {0, false, false, "Сегодня"},
        {1, false, false, "Вчера"},
        {6, false, false, "Последние 7 дней"},
        {7, false, false, "Последние 30 дней"},
        {29, false, false, "Последние 30 дней"},
        {30, false, false, "Ранее"},
        {400, true, false, "Закреплённые"},
        {0, false, true, "Сегодня"},
        {0, true, false, "Закреплённые"},
    };
    // At noon UTC it is 15:00 in Moscow, far enough from midnight that whole-day steps give the
    // same groups in both zones.
    for (const char* tz : {"UTC", "Europe/Moscow"}) {
        Zone z(tz);
        for (const Row& r : rows) {
            Recent e;
            e.pinned = r.pinned;
            e.opened = r.future ? NOON + 30 * DAY : NOON - r.days_back * DAY;
            EXPECT_EQ(rows::date_group(e, NOON), r.group) << tz << " " << r.days_back;
        }
    }
}

TEST(DateGroup, OpenedLateEveningSeenNextMorning) {
    Recent e;
    e.opened = NOON - 13 * HOUR - 30 * 60;        // 22:30 UTC
    // Only two and a half hours lie between the two times. In UTC midnight falls between them; in
    // Moscow they are 01:30 and 04:00 of one day.
    const std::uint64_t seen = NOON - 11 * HOUR;  // 01:00 UTC
    {
        Zone z("UTC");
        EXPECT_EQ(rows::date_group(e, seen), "Вчера");
    }
    {
        Zone z("Europe/Moscow");
        EXPECT_EQ(rows::date_group(e, seen), "Сегодня");
    }
}

// The letter depends on the absolute position, not on the start of the call. So letters(13, 47) is
// exactly what follows a three-character match at 10, and a window that is off by one shows up as
// wrong letters.
std::string letters(std::size_t from, std::size_t count) {
    std::string s;
    for (std::size_t i = from; i < from + count; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

TEST(Snippet, WindowAroundTheFirstMatch) {
    // 200 characters of filler with "ЖЖЖ" at a chosen place.
    const auto text_with_match = [](std::size_t at) {
        std::string s = letters(0, at) + "ЖЖЖ" + letters(at + 3, 200 - at - 3);
        return s;
    };
    const std::string at10 = text_with_match(10);
    const std::string at100 = text_with_match(100);
    struct Row {
        std::string text, query;
        std::optional<std::string> expected;
    };
    // The window is 60 characters, not bytes, and starts 20 before the match. For a match at 100
    // it runs from 80: 20 + 3 + 37 characters, with "…" on both cut sides. For a match at 10 it
    // starts at 0, so there is no leading "…". A blank query finds nothing, and runs of spaces in
    // the text shrink to one.
    const Row rows[] = {
        {at10, "жжж", letters(0, 10) + "ЖЖЖ" + letters(13, 47) + "…"},
        {at100, "ЖЖЖ", "…" + letters(80, 20) + "ЖЖЖ" + letters(103, 37) + "…"},
        {"коротко о плане", "план", std::string("коротко о плане")},
        {"коротко о плане", "бюджет", std::nullopt},
        {"коротко о плане", "   ", std::nullopt},
        {"", "x", std::nullopt},
        {"  много   пробелов  тут ", "пробел", std::string("много пробелов тут")},
    };
    for (const Row& r : rows) EXPECT_EQ(content::snippet(r.text, r.query, 60), r.expected) << r.text;
}

TEST(Snippet, PartsSplitAtTheMatch) {
    const std::string filler = "Early in the body of the document there is a word like ";
    struct Row {
        std::string text, query;
        content::SnippetParts parts;
    };
    // The match keeps the spelling of the text, not of the query: "ПЛАН" marks "план". In the
    // third row the match is at 55, so the window starts at 35, inside "there". After 20 + 8
    // characters 32 remain, the last of them a blank, which is dropped before the "…".
    const Row rows[] = {
        {"коротко о плане", "ПЛАН", {"коротко о ", "план", "е"}},
        {"  два   пробела внутри ", "пробела внутри", {"два ", "пробела внутри", ""}},
        {filler + "ZETAWORD and the rest of it goes on and on for a while longer",
         "zetaword",
         {"…here is a word like ", "ZETAWORD", " and the rest of it goes on and…"}},
        // A match longer than the width stays whole.
        {"ab " + std::string(80, 'z') + " cd", std::string(80, 'z'), {"ab ", std::string(80, 'z'), "…"}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(content::snippet_parts(r.text, r.query, 60), r.parts) << r.text;
        const auto joined = r.parts.before + r.parts.match + r.parts.after;
        // Joined parts equal the plain snippet only while the match is shorter than the width,
        // since the parts keep a longer match whole.
        if (r.parts.match.size() < 60) EXPECT_EQ(content::snippet(r.text, r.query, 60), joined) << r.text;
    }
}

// Widths in characters, the marked match twice as wide: the match is never
// cut, the sides are cut away from it, each with its "…".
TEST(Snippet, FitKeepsTheMatchWhole) {
    const auto measure = [](std::string_view t, bool marked) {
        float n = 0;
        for (std::size_t i = 0; i < t.size();) {
            // Moves i past one whole character, which is why the loop header has no increment.
            tavrinel_unicode::utf::next_utf8(t, i);
            ++n;
        }
        return marked ? 2 * n : n;
    };
    const content::SnippetParts parts{"…erly in the document body a ", "ZETAWORD", " stands alone in the…"};
    struct Row {
        float width;
        content::SnippetParts fitted;
    };
    // The marked match takes 16. At width 36 the other 20 are shared as 10 and 10, and each "…"
    // counts within its side; at 30 it is 7 and 7. With nothing left the sides vanish without a
    // "…", and at 10 the match alone is already wider than asked. That is why the bound below is
    // checked only from 16 on.
    const Row rows[] = {
        {100, parts},
        {36, {"…t body a ", "ZETAWORD", " stands a…"}},
        {30, {"…ody a ", "ZETAWORD", " stand…"}},
        {16, {"", "ZETAWORD", ""}},
        {10, {"", "ZETAWORD", ""}},
    };
    for (const Row& r : rows) {
        const auto got = content::fit_snippet(parts, r.width, measure);
        EXPECT_EQ(got, r.fitted) << r.width;
        EXPECT_EQ(got.match, "ZETAWORD");
        if (r.width >= 16)
            EXPECT_LE(measure(got.before, false) + measure(got.match, true) + measure(got.after, false), r.width);
    }
    // One side shorter than its half gives the rest to the other.
    const content::SnippetParts short_before{"a ", "ZETAWORD", " and then a long tail of words…"};
    EXPECT_EQ(content::fit_snippet(short_before, 30, measure),
              (content::SnippetParts{"a ", "ZETAWORD", " and then a…"}));
}

TEST(Snippet, EveryUnicodeSpaceBecomesOneSpace) {
    const char* spaces[] = {"\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00A0", "\u1680",
                            "\u2000", "\u2005", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    // Each space is doubled in the text to show that a run collapses, and it is put around the
    // query to show that the query is trimmed by the same set.
    for (const char* sp : spaces) {
        const std::string text = std::string("альфа") + sp + sp + "бета";
        EXPECT_EQ(content::snippet(text, "бета", 60), std::string("альфа бета")) << text;
        EXPECT_EQ(content::snippet(text, std::string(sp) + "бета" + sp, 60), std::string("альфа бета")) << text;
    }
    // A zero-width space is no white space: it stays.
    EXPECT_EQ(content::snippet("a\u200Bb", "b", 60), std::string("a\u200Bb"));
}

TEST(Snippet, LongerLowerCaseGivesAnEmptyText) {
    // U+0130 lowers to "i" and a combining dot: two characters for one.
    EXPECT_EQ(content::snippet("\u0130stanbul план", "план", 60), std::string());
    // The query is absent here, and the result is still an empty string, not nullopt. A caller
    // must therefore treat "no match" and "empty text" as two outcomes.
    EXPECT_EQ(content::snippet("İ", "zzz", 60), std::string());
}

TEST(Snippet, StaysBoundedOnALargeText) {
    std::string text(2 << 20, 'x');
    // Six bytes make way for two characters of two bytes each. The filler is ASCII, so the match
    // also stands at character 1'000'000.
    text.replace(1'000'000, 6, "ЁЖ");
    const auto s = content::snippet(text, "ёж", 60);
    ASSERT_TRUE(s);
    // 20 + 2 + 38 make the 60 characters of the window, far from both ends of the text.
    EXPECT_EQ(*s, "…" + std::string(20, 'x') + "ЁЖ" + std::string(38, 'x') + "…");
    EXPECT_EQ(content::snippet(text, std::string(100'000, 'y'), 60), std::nullopt);
}

TEST(SearchMatch, NameFolderAndContent) {
    Recent e;
    e.path = "/home/u/Бюджеты/отчёт за май.docx";
    const std::string content = "Итоги квартала: Выручка выросла";
    struct Row {
        std::string query;
        const std::string* content;
        bool match;
    };
    // The key is a trimmed, lower-cased query looked for inside the name, the folder's name and
    // the content; an empty key matches any row. A null content pointer means there is no content
    // to search, so "выручка" then fails although the other rows find it.
    const Row rows[] = {
        {"", nullptr, true},
        {"   ", nullptr, true},
        {" Отчёт ", nullptr, true},   // a capitalised word between spaces
        {"бюджет", nullptr, true},    // the folder
        {"выручка", &content, true},  // the content alone
        {"выручка", nullptr, false},  // no valid content entry
        {"home", nullptr, false},     // the rest of the path counts not
        {"отчёт за май.docx", nullptr, true},
        {"квартал", nullptr, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(rows::matches(e, rows::search_key(r.query), r.content), r.match) << r.query;
    }
}

TEST(SearchMatch, NonUtf8NamesAndPathWithoutFileName) {
    Recent odd;
    odd.path = std::string("/d/\xff\xfe-plan.docx");
    // Each of the two invalid bytes becomes its own U+FFFD, and the search still works on the
    // readable rest of the name.
    EXPECT_EQ(rows::file_name(odd), "\uFFFD\uFFFD-plan.docx");
    EXPECT_TRUE(rows::matches(odd, rows::search_key("PLAN"), nullptr));
    Recent root;
    root.path = "/";
    // "/" has no file name part, so the whole path is shown in place of an empty row.
    EXPECT_EQ(rows::file_name(root), "/");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_hub
