// The function help list and the formula editor's hints.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tavrinel-calc/format/locale.h"
#include "tavrinel-calc/functions/help/help.h"
#include "tavrinel-calc/functions/registry.h"

namespace help = tavrinel_calc::functions::help;
namespace functions = tavrinel_calc::functions;
using tavrinel_calc::locale::EN;
using tavrinel_calc::locale::RU;

namespace TAVRINEL_FILE_LOCAL {

TEST(FunctionHelp, OneEntryPerFunctionInTheGroupOrder) {
    auto all = help::all();
    // Checked first, because front and back need a non-empty list.
    ASSERT_EQ(all.size(), functions::FUNCTION_COUNT);
    EXPECT_EQ(all.front().name, "SUM");
    EXPECT_EQ(all.back().name, "CONVERT");
    std::set<std::string_view> names;
    // Known names, no duplicates and an equal count together prove that the help list covers the
    // registry exactly once.
    for (const auto& e : all) {
        EXPECT_TRUE(functions::id_of(e.name)) << e.name << " is no function";
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " twice";
    }
    // Categories come in blocks, in this order, with these sizes.
    const std::pair<std::string_view, std::size_t> blocks[] = {
        {"math", 82},   {"stat", 149}, {"logic", 20}, {"text", 46}, {"info", 21},
        {"lookup", 33}, {"date", 25},  {"fin", 55},   {"db", 12},   {"eng", 54},
    };
    // Runs on across the blocks, so an entry in the wrong place fails at its own position and is
    // named in the message.
    std::size_t at = 0;
    for (auto [code, count] : blocks) {
        for (std::size_t i = 0; i < count; ++i, ++at)
            ASSERT_EQ(help::CATEGORIES[all[at].category], code) << all[at].name;
    }
    std::map<std::string_view, std::string_view> by_name;
    for (const auto& e : all) by_name[e.name] = help::CATEGORIES[e.category];
    for (auto [name, code] : {std::pair{"ROW", "lookup"},
                              {"CELL", "info"},
                              {"ISOMITTED", "logic"},
                              {"MMULT", "math"},
                              {"CHOOSE", "lookup"},
                              {"REGEXTEST", "text"},
                              {"SHEETS", "info"}})
        EXPECT_EQ(by_name[name], code) << name;
}

TEST(FunctionHelp, TextLayout) {
    std::string_view text = help::text();
    const char* lines[] = {
        "# Справка по функциям: ИМЯ|категория|аргументы через «; »|описание (свои тексты) / function help (our own "
        "texts)\n",
        "\nSUM|math|число1; [число2]; …|Сумма чисел, ячеек и диапазонов\n",
        "\nIF|logic|лог_выражение; [значение_если_истина]; [значение_если_ложь]|Выбор значения по условию\n",
        "\nLET|logic|имя1; значение1; [имя2; значение2]; …; вычисление|Имена для промежуточных значений внутри "
        "формулы\n",
        "\nTYPE|info|значение|Тип значения: 1 число, 2 текст, 4 логическое, 16 ошибка, 64 массив\n",
        "\nPI|math||Число пи\n",
    };
    EXPECT_EQ(text.find(lines[0]), 0u);
    // The samples begin and end with a newline, so an entry has to fill a whole line; for PI this
    // also pins the empty argument field.
    for (const char* l : lines) EXPECT_NE(text.find(l), std::string_view::npos) << l;
    std::size_t comments = 0;
    // Steps from one line start to the next, so a # counts just when it opens a line.
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) comments += text[at] == '#';
    EXPECT_EQ(comments, 12u);
}

// The argument list agrees with the argument counts the function accepts:
// the names outside brackets are required, "…" makes the list open-ended.
TEST(FunctionHelp, ArgumentListsMatchArgumentCounts) {
    // For IF the list has one name outside brackets and two inside, so required is 1 and total 3,
    // to match min and max in the registry. An empty list, as for PI, skips the loop and leaves
    // both at 0.
    for (const auto& e : help::all()) {
        int depth = 0, required = 0, total = 0;
        bool open = false;
        std::string_view rest = e.args;
        while (!rest.empty()) {
            std::size_t sep = rest.find("; ");
            std::string_view item = rest.substr(0, sep);
            rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 2);
            // The ellipsis is no argument itself and must not raise either count.
            if (item == "…") {
                open = true;
                continue;
            }
            // A bracket may open on one item and close on a later one, as in "[имя2; значение2]".
            // The depth therefore carries over between items: it rises before the item is judged
            // and falls after it, so both names count as optional. LET gets three required names
            // this way, the last one standing after the ellipsis.
            bool opens = item.front() == '[', closes = item.back() == ']';
            depth += opens;
            required += depth == 0;
            ++total;
            depth -= closes;
        }
        const functions::Def& d = functions::def(*functions::id_of(e.name));
        EXPECT_EQ(required, d.min) << e.name << ": " << e.args;
        // 255 is the registry's maximum for an open-ended list.
        EXPECT_EQ(open ? 255 : total, d.max) << e.name << ": " << e.args;
        EXPECT_FALSE(e.description.empty()) << e.name;
    }
}

TEST(FunctionHelp, LocalNamesAndSignatures) {
    // An unknown name yields an empty entry, so the comparison fails instead of the lookup.
    auto find = [](std::string_view name) {
        for (const auto& e : help::all())
            if (e.name == name) return e;
        return help::FunctionHelp{};
    };
    // The locale changes the function name and the separator, comma or semicolon, while the
    // argument names stay as they are. LAMBDA keeps its name in both locales.
    EXPECT_EQ(find("IF").signature(EN), "IF(лог_выражение, [значение_если_истина], [значение_если_ложь])");
    EXPECT_EQ(find("IF").signature(RU), "ЕСЛИ(лог_выражение; [значение_если_истина]; [значение_если_ложь])");
    EXPECT_EQ(find("SUM").signature(EN), "SUM(число1, [число2], …)");
    EXPECT_EQ(find("PI").signature(RU), "ПИ()");
    EXPECT_EQ(find("LAMBDA").local_name(RU), "LAMBDA");
    for (const auto& e : help::all()) EXPECT_EQ(e.local_name(EN), e.name);
}

TEST(FormulaHint, Table) {
    // One editor state and the hint expected: the name being typed, the innermost open function
    // and the zero-based argument at the caret.
    struct Case {
        const char* text;
        std::size_t caret;  // npos: the end
        bool russian;
        const char* prefix;
        const char* function;  // nullptr: none
        std::uint32_t argument;
    };
    const std::size_t end = std::string::npos;
    // Separators count by locale, so in "=SUM(A1;B" the semicolon moves to argument 1 in Russian
    // but not in English. Those inside braces, strings or an inner parenthesis do not count for
    // the outer function. A closed call hands over to the one around it: after ROUND(2,3) and a
    // comma the hint is MAX, argument 2. No prefix is offered after a sheet name, a dollar sign or
    // a range colon. The caret is a byte offset: 15 falls in the middle of the two-byte "ж", and
    // 100 lies past the end.
    const Case cases[] = {
        {"=SUM(A1;B", end, true, "B", "SUM", 1},
        {"=SUM(A1;B", end, false, "B", "SUM", 0},
        {"=ЕСЛИ(A1>0;", end, true, "", "IF", 1},
        {"=если(A1>0;", end, true, "", "IF", 1},
        {"=if(", end, true, "", "IF", 0},
        {"=if(", end, false, "", "IF", 0},
        {"=SUM(1;{1;2;3}", end, true, "", "SUM", 1},
        {"=SUM(1,{1,2,3},", end, false, "", "SUM", 2},
        {"=SUM((A1;B1", end, true, "B1", "SUM", 0},
        {"=SUM (A1", end, true, "A1", nullptr, 0},
        {"=\"SUM(x", end, false, "", nullptr, 0},
        {"=\"a\"\"b(", end, false, "", nullptr, 0},
        {"=IF(\"a,b\",", end, false, "", "IF", 1},
        {"='My (Sheet'!A", end, false, "", nullptr, 0},
        {"=Sheet1!A", end, false, "", nullptr, 0},
        {"=$A", end, false, "", nullptr, 0},
        {"=A1:B", end, false, "", nullptr, 0},
        {"=A1+B", end, false, "B", nullptr, 0},
        {"=1A", end, false, "", nullptr, 0},
        {"=MAX(ABS(1),ROUND(2,", end, false, "", "ROUND", 1},
        {"=MAX(ABS(1),ROUND(2,3),", end, false, "", "MAX", 2},
        {"=SUM(A1)", end, false, "", nullptr, 0},
        {"=SUM(A1,B2)", 7, false, "A1", "SUM", 0},
        {"=SUM(A1,B2)", 100, false, "", nullptr, 0},
        {"=SUM(", 0, false, "", nullptr, 0},
        {"=ДЛСТР(ёж", 15, true, "ё", "LEN", 0},  // the caret inside "ж" reads up to its start
        {"=ПРЕДСКАЗ.ETS(", end, true, "", "FORECAST.ETS", 0},
        {"=my_fn(1;", end, true, "", "MY_FN", 1},
        {"=ÉTÉ(", end, false, "", "ÉTÉ", 0},
    };
    for (const Case& c : cases) {
        std::string_view text = c.text;
        auto h = help::formula_hint(text, c.caret == end ? text.size() : c.caret, c.russian ? RU : EN);
        EXPECT_EQ(h.prefix, c.prefix) << c.text;
        // Both sides map a missing function to the same marker, so absence compares like a name
        // and a null pointer never reaches the string comparison.
        EXPECT_EQ(h.function.value_or("<none>"), c.function ? c.function : "<none>") << c.text;
        EXPECT_EQ(h.argument, c.argument) << c.text;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
