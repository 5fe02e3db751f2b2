// The paragraph form's grammar: numbers, shown lengths, line spacing and tab
// stops, and a comparison with an independent reading over random texts.
#include <gtest/gtest.h>

#include <random>

#include "forms.h"
#include "tavrinel-write/app/form/format.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace format = tavrinel_write::app::format;
using kernel::TabInfo;

// A success becomes the empty string, so comparing the result with an expected message also fails
// when the call unexpectedly succeeded, with no separate check for an error.
template <class T>
std::string error_of(const std::expected<T, std::string>& e) {
    return e ? std::string() : e.error();
}

// A refusal is an empty optional, distinct from a parsed 0. The two ends of the exponent differ:
// 1e-999 underflows to 0 and is accepted, while 1e999 and 0.0001e500 overflow and are refused.
// Spaces may surround a number but not group its digits, and the typographic minus in "−5" is no
// sign, unlike the ASCII hyphen.
TEST(FormatNum, EitherDecimalSignAndNothingElse) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1,5", 1.5},    {"1.5", 1.5},        {"+1,50", 1.5}, {"15e-1", 1.5},     {"  2 ", 2.0},
        {"-50", -50.0},  {",5", 0.5},         {"3,", 3.0},    {"1 000", {}},      {"1.000,5", {}},
        {"", {}},        {"inf", {}},         {"nan", {}},    {"1e999", {}},      {"−5", {}},
        {"1e-999", 0.0}, {"0,001e-400", 0.0}, {"-1e400", {}}, {"0.0001e500", {}}, {"0x10", {}},
        {"1e", {}},      {"e5", {}},          {"--1", {}},    {"1,2,3", {}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(format::num(text), want) << text;
}

// The stored value is divided by its unit, rounded to two decimals and stripped of trailing zeros.
// 444420 EMU at 360000 per centimetre is 1.2345 and shows as "1,23"; 276 at 240 per line is
// "1,15". A small negative such as -1000 EMU rounds to "0" and must not keep its minus.
TEST(FormatShow, TwoDecimalsShortestWithComma) {
    const std::tuple<double, double, const char*> cases[] = {
        {450000, format::CM, "1,25"}, {720000, format::CM, "2"},   {15240, format::PT, "1,2"},
        {444420, format::CM, "1,23"}, {0, format::CM, "0"},        {-360000, format::CM, "-1"},
        {-1000, format::CM, "0"},     {276, format::LINE, "1,15"}, {3600, format::CM, "0,01"},
    };
    for (const auto& [value, unit, want] : cases) EXPECT_EQ(format::show(value, unit), want) << value;
}

// The keyword picks both the rule and the unit of the value: rule 0 counts 240ths of a line, so
// 1,15 gives 276, while rules 1 and 2 hold EMU, so 12,5 points give 12.5 * 12700 = 158750. Letter
// case and the space after the keyword do not matter, and a doubled keyword or unit reads like a
// single one.
TEST(FormatLine, RulesKeywordsAndRanges) {
    // The message follows the keyword that was recognised: a bare "не меньше" reports the point
    // range, whereas text without a keyword, even "12 пт", gets the general message about
    // multiples.
    const std::string least = "Междустрочный «не меньше»: от 1 до 1584 пт";
    const std::string exact = "Междустрочный «точно»: от 1 до 1584 пт";
    const std::string multiple = "Междустрочный: множитель от 0,1 до 10, «не меньше 12» или «точно 14»";
    using LS = format::LineSpacing;
    const std::pair<const char*, std::expected<LS, std::string>> cases[] = {
        {"не меньше 12 пт", LS{1, 152400}},
        {"не меньше12", LS{1, 152400}},
        {"НЕ МЕНЬШЕ 12,5пт", LS{1, 158750}},
        {"не меньшене меньше 12 птпт", LS{1, 152400}},
        {"точно 1", LS{2, 12700}},
        {"не меньше 1584", LS{1, 1584 * 12700}},
        {"не меньше 1585", std::unexpected(least)},
        {"не меньше", std::unexpected(least)},
        {"точно 0,5", std::unexpected(exact)},
        {"точно 0", std::unexpected(exact)},
        {"1,15", LS{0, 276}},
        {"1", LS{0, 240}},
        {"0,1", LS{0, 24}},
        {"10", LS{0, 2400}},
        {"0,05", std::unexpected(multiple)},
        {"11", std::unexpected(multiple)},
        {"", std::unexpected(multiple)},
        {"12 пт", std::unexpected(multiple)},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(format::parse_spacing(text), want) << text;
}

// The inverse of parse_spacing. Point values are written without a unit, 177800 / 12700 becoming
// "точно 14", which the parser accepts because "пт" is optional.
TEST(FormatLine, ShownTextsReadBack) {
    const std::tuple<std::uint32_t, std::int64_t, const char*> cases[] = {
        {0, 276, "1,15"}, {0, 240, "1"}, {0, 0, "0"}, {1, 152400, "не меньше 12"}, {2, 177800, "точно 14"},
    };
    for (const auto& [rule, value, want] : cases) EXPECT_EQ(format::line_text(rule, value), want);
}

// Each stop is position, alignment and leader, with the position in millimetres at 36000 EMU each,
// so 12,5 gives 450000. Stops keep the order typed, and duplicates stay. Blank parts between
// semicolons are skipped, and both ends of the range, 0 and 600, are accepted. Words match by
// their beginnings, which is why "справочно" counts as right alignment.
TEST(FormatTabs, PartsWordsAndOrder) {
    // The common tail of the refusals. The opening quote and the offending stop go in front,
    // trimmed at both ends but in the letter case typed. "справа 30" is refused because the number
    // has to come first.
    const std::string position = "»: позиция — число миллиметров от 0 до 600";
    using Tabs = std::vector<TabInfo>;
    const std::pair<const char*, std::expected<Tabs, std::string>> cases[] = {
        {"120 справа точки; 20", Tabs{{4320000, 2, 1}, {720000, 0, 0}}},
        {"20; 120", Tabs{{720000, 0, 0}, {4320000, 0, 0}}},
        {"20;;  ; 40 ПО ЦЕНТРУ", Tabs{{720000, 0, 0}, {1440000, 1, 0}}},
        {"10 справочно", Tabs{{360000, 2, 0}}},
        {"10 центр справа", Tabs{{360000, 2, 0}}},
        {"10 разделитель дефисы; 5 подчёркивание", Tabs{{360000, 3, 2}, {180000, 0, 3}}},
        {"600; 0", Tabs{{21600000, 0, 0}, {0, 0, 0}}},
        {"12,5", Tabs{{450000, 0, 0}}},
        {"20; 20", Tabs{{720000, 0, 0}, {720000, 0, 0}}},
        {"", Tabs{}},
        {" ; ", Tabs{}},
        {"20; справа 30", std::unexpected("«справа 30" + position)},
        {"20; 600,5", std::unexpected("«600,5" + position)},
        {"  -1 ПО ЦЕНТРУ ", std::unexpected("«-1 ПО ЦЕНТРУ" + position)},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(format::parse_tabs(text), want) << text;
}

// Alignment 0 and leader 0 are the defaults and get no words, so {720000, 0, 0} is just "20". The
// stops are written in the order given, without sorting.
TEST(FormatTabs, TextOfStops) {
    EXPECT_EQ(format::tabs_text({}), "");
    EXPECT_EQ(format::tabs_text({{4320000, 2, 1}, {720000, 0, 0}, {450000, 1, 2}, {36000, 3, 3}}),
              "120 справа точки; 20; 12,5 по центру дефисы; 1 по разделителю подчёркивание");
}

TEST(FormatFields, RangesAndShortNames) {
    const kernel::ParaProps zero;
    // A valid baseline in the form's order: left, right and first-line indents, space before,
    // space after, line spacing, tab stops. Spacing starts at "1" because "0" would be refused
    // before the other fields are looked at.
    std::vector<std::string> fields = {"0", "0", "0", "0", "0", "1", ""};
    // Works on a copy, so each case has one altered field and its error can come from no other.
    const auto with = [&](std::size_t i, const char* text) {
        auto f = fields;
        f[i] = text;
        return format::para_change(f, zero, {});
    };
    // Left indent accepts both of its limits, -50 and 1000, but spacing before a paragraph may not
    // be negative. An empty length is an error rather than zero, and each message starts with the
    // field's own label.
    const std::tuple<std::size_t, const char*, std::optional<std::string>> cases[] = {
        {0, "-50", {}},
        {0, "-50,5", "Отступ слева: введите число"},
        {0, "1000", {}},
        {0, "1000,01", "Отступ слева: введите число"},
        {1, "абв", "Отступ справа: введите число"},
        {2, "−1", "Первая строка: введите число"},
        {3, "-1", "Интервал перед: введите число"},
        {4, "1000,5", "Интервал после: введите число"},
        {4, "", "Интервал после: введите число"},
    };
    for (const auto& [i, text, error] : cases) {
        const auto got = with(i, text);
        if (error)
            EXPECT_EQ(error_of(got), *error) << i << " " << text;
        else
            EXPECT_TRUE(got.has_value()) << i << " " << text;
    }
    // The line spacing is checked first, the stops last.
    auto f = fields;
    // Three fields are wrong at once, so the message returned reveals the order of the checks.
    // Once the spacing is repaired, the left indent must win over the stops, which are still
    // wrong.
    f[5] = "0";
    f[0] = "x";
    f[6] = "x";
    EXPECT_EQ(error_of(format::para_change(f, zero, {})),
              "Междустрочный: множитель от 0,1 до 10, «не меньше 12» или «точно 14»");
    f[5] = "1";
    EXPECT_EQ(error_of(format::para_change(f, zero, {})), "Отступ слева: введите число");
}

// An unchanged field still loses precision when shown, so para_change compares with a tolerance
// and sets mask bits just for fields that differ. Bit 0 stands for the left indent, the one
// property re-applied here, and 1,23 cm turns into 1.23 * 360000 = 442800 EMU.
TEST(FormatFields, ChangesPastTheRoundingOnly) {
    kernel::ParaProps current;
    current.indent_left = 444420;  // 1,2345 cm
    current.space_before = 12700 * 6;
    current.line_rule = 0;
    current.line_value = 276;
    const std::vector<TabInfo> stops = {{720000, 0, 0}};
    const auto shown = format::para_fields(current, stops);
    EXPECT_EQ(shown, (std::vector<std::string>{"1,23", "0", "0", "6", "0", "1,15", "20"}));
    // 1,23 cm is 1620 EMU from 1,2345 cm: re-applied; everything else stays.
    const auto again = format::para_change(shown, current, stops);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->props.mask, 1u);
    EXPECT_EQ(again->props.indent_left, 442800);
    // An absent list means the stops are left alone. It differs from a present but empty list,
    // which removes them.
    EXPECT_FALSE(again->tabs);
    // 400 EMU off is within the rounding, 401 is not.
    current.indent_left = 442800 + 400;
    EXPECT_EQ(format::para_change(shown, current, stops)->props.mask, 0u);
    current.indent_left = 442800 + 401;
    EXPECT_EQ(format::para_change(shown, current, stops)->props.mask, 1u);
    // An empty stop field clears the stops a paragraph had.
    auto cleared = shown;
    cleared[6] = "";
    EXPECT_EQ(format::para_change(cleared, current, stops)->tabs, std::vector<TabInfo>{});
}

// Encodes each byte as two digits so that spaces, tabs and Cyrillic survive in a line split at
// spaces: "пт" becomes xd0bfd182. The unsigned loop variable matters, since a negative char from
// UTF-8 would index before the digit table.
std::string hex(std::string_view s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return "x" + out;  // never empty
}

// Random texts of the words, numbers and separators the grammar knows,
// against the reading in format_model.py.
TEST(FormatModel, RandomTextsAgreeWithTheModel) {
    static const char* tokens[] = {"0",     "1",         "12",        "600",    "601",    "1584",   "1585",
                                   "0,1",   "0.05",      ",",         ".",      "-",      "+",      "e",
                                   "E3",    " ",         "  ",        "\t",     ";",      ";",      "пт",
                                   "ПТ",    "не меньше", "НЕ МЕНЬШЕ", "точно",  "Точно",  "справа", "Справочно",
                                   "центр", "ПО ЦЕНТРУ", "раздел",    "точки",  "дефисы", "подч",   "x",
                                   "10,",   "12,5",      "1e2",       "\u00a0", "ё",      "—"};
    // A fixed seed with plain remainders yields the same texts on every run and standard library;
    // the standard distributions do not promise that.
    std::mt19937 rng(113);
    const auto path = std::filesystem::path(scratch_dir()) / "format-model.txt";
    {
        // The inner block closes and flushes the stream before the script opens the file.
        std::ofstream out(path);
        for (int i = 0; i < 10000; ++i) {
            std::string text;
            // Zero to six tokens are joined without separators, so empty texts and run-together
            // words occur too.
            const int n = static_cast<int>(rng() % 7);
            for (int k = 0; k < n; ++k) text += tokens[rng() % std::size(tokens)];
            const bool tabs = i % 2 == 0;
            std::string answer;
            if (tabs) {
                const auto got = format::parse_tabs(text);
                if (!got) {
                    answer = "err:" + got.error();
                } else {
                    answer = "ok:";
                    // Stops are joined as position:alignment:leader with commas, and an empty list
                    // leaves a bare "ok:".
                    for (std::size_t s = 0; s < got->size(); ++s)
                        answer += (s ? "," : "") + std::to_string((*got)[s].position) + ":" +
                                  std::to_string((*got)[s].alignment) + ":" + std::to_string((*got)[s].leader);
                }
            } else {
                const auto got = format::parse_spacing(text);
                answer =
                    got ? "ok:" + std::to_string(got->rule) + ":" + std::to_string(got->value) : "err:" + got.error();
            }
            out << (tabs ? "tabs " : "line ") << hex(text) << " " << hex(answer) << "\n";
        }
    }
    // Error output is merged into the report, so a script that crashes fails the exact comparison
    // below just as a mismatch does.
    const std::string report = run_command("/usr/bin/python3 " + std::string(TAVRINEL_WRITE_TESTS_DIR) +
                                           "/app/form/format_model.py '" + path.string() + "' 2>&1");
    EXPECT_EQ(report, "0 differ\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
