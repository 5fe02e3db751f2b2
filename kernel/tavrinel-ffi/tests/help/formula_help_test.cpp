/*
 * Checks the function list and the formula hint of the C interface against the C++ help tables
 * behind them. A language code is first resolved to one of two locales, and that locale decides
 * the names, their order and the argument separator. An index is a position in the list sorted for
 * that code, so it has meaning only together with the code it came from. Ordering and field
 * cutting are checked by small python scripts that work out the answer independently. The
 * remaining tests use fixed tables of inputs and expected results.
 */
#include "tavrinel-ffi/help/formula_help.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support.h"
#include "tavrinel-calc/functions/help/help.h"
#include "tavrinel-ffi/tavrinel.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ffi_test;
namespace fh = tavrinel_ffi::formula_help;
namespace help = tavrinel_calc::functions::help;
using tavrinel_calc::locale::EN;
using tavrinel_calc::locale::RU;

TEST(FormulaHelpLocale, OnlyCodesBeginningWithRuAreRussian) {
    struct Case {
        const char* code;
        bool russian;
    };
    // A null code means Russian, but an empty one does not. The first two letters decide, in
    // either case, and what follows them is free, even a stray byte. They must be Latin letters:
    // "русский" starts with Cyrillic ones and gets English.
    const Case cases[] = {
        {nullptr, true}, {"ru", true},     {"RU", true},  {"rU", true},       {"RU-ru", true}, {"ru_RU", true},
        {"ruб", true},   {"ru\x80", true},  // the stray byte becomes U+FFFD, a character
        {"r", false},    {"", false},      {"en", false}, {"русский", false}, {"ur", false},   {" ru", false},
    };
    for (const Case& c : cases) {
        // Compares addresses, since locale() returns a reference to one of the shared locale
        // objects and not a copy.
        EXPECT_EQ(&fh::locale(c.code) == &RU, c.russian) << (c.code ? c.code : "NULL");
    }
}

// Walks the list as a C caller would, from index 0 up to the count, so the result keeps the
// interface's own order.
std::vector<std::string> names_through_interface(const char* code) {
    std::vector<std::string> out;
    int count = tavrinel_function_count(code);
    for (int i = 0; i < count; ++i) {
        TavrinelFunctionInfo info;
        EXPECT_EQ(tavrinel_function_info(code, i, &info), 0);
        out.emplace_back(info.name);
    }
    return out;
}

// Python's sort is stable, so names with equal keys keep the order of the input file. The key is
// the UTF-8 bytes of the upper-cased name, and [:-1] drops the empty piece after the last newline.
constexpr char SORT[] = R"(
import sys
names = open(sys.argv[1], encoding="utf-8").read().split("\n")[:-1]
for n in sorted(names, key=lambda s: s.upper().encode()):
    print(n)
)";

// The names are written in table order and sorted by the script, then compared with the
// interface's list. Table order matters as input, because it settles ties.
TEST(FunctionInfo, OrdersAgreeWithAStableSortOfUpperCasedNames) {
    TAVRINEL_REQUIRE_REFERENCE(have_python(), "python3");
    TempDir dir;
    int count = tavrinel_function_count(nullptr);
    EXPECT_EQ(count, static_cast<int>(help::all().size()));
    for (const char* code : {"ru", "RU-ru", "en"}) EXPECT_EQ(tavrinel_function_count(code), count) << code;

    for (const tavrinel_calc::locale::Locale* loc : {&RU, &EN}) {
        std::string table;
        for (const help::FunctionHelp& record : help::all()) table += std::string(record.local_name(*loc)) + "\n";
        write_file(dir / "names.txt", table);
        std::string expected = python(SORT, {(dir / "names.txt").string()}, dir);
        std::string ours;
        for (const std::string& name : names_through_interface(loc == &RU ? "ru" : "en")) ours += name + "\n";
        EXPECT_EQ(ours, expected) << loc->code;
    }
    EXPECT_EQ(names_through_interface(nullptr), names_through_interface("ru"));
    EXPECT_EQ(names_through_interface("RU-ru"), names_through_interface("ru"));
    EXPECT_EQ(names_through_interface("r"), names_through_interface("en"));
    EXPECT_EQ(names_through_interface("русский"), names_through_interface("en"));
    // Guards the comparisons above: if both codes gave the same list, they would hold without
    // proving anything about the choice of locale.
    EXPECT_NE(names_through_interface("ru"), names_through_interface("en"));
}

TEST(FunctionInfo, IndicesOutsideTheListAreRefusedWithoutWriting) {
    int count = tavrinel_function_count("en");
    struct Case {
        int index;
        std::string expected;
    };
    // The first index past the end is count itself. Negative indices appear in the message as
    // unsigned 32-bit numbers, so -1 reads 4294967295 and INT32_MIN reads 2147483648.
    const Case cases[] = {
        {count, "нет функции " + std::to_string(count) + " / no function " + std::to_string(count)},
        {-1, "нет функции 4294967295 / no function 4294967295"},
        {INT32_MIN, "нет функции 2147483648 / no function 2147483648"},
    };
    for (const Case& c : cases) {
        TavrinelFunctionInfo info;
        // Filled with a known letter so that a write by the refused call would show.
        std::memset(&info, 'z', sizeof info);
        EXPECT_EQ(tavrinel_function_info("en", c.index, &info), -3);
        EXPECT_EQ(std::string(tavrinel_last_error()), c.expected);
        EXPECT_EQ(info.name[0], 'z');
    }
    // Index 0 is valid, so the null pointer is the only reason left to refuse.
    EXPECT_EQ(tavrinel_function_info("en", 0, nullptr), -3);
    EXPECT_STREQ(tavrinel_last_error(), "out NULL / null out");
}

// Every field of every record, as the interface wrote it and in full.
constexpr char FIELDS_CHECK[] = R"(
import sys
data = open(sys.argv[1], "rb").read().split(b"\n\x00\n")[:-1]
bad = 0
for item in data:
    kept, full, size = item.split(b"\n\x01\n")
    size = int(size)
    kept.decode("utf-8")  # raises on a split character
    whole = full.decode("utf-8")
    if len(kept) > size - 1 or not full.startswith(kept):
        bad += 1
    # The longest prefix that fits: the next character would not.
    elif len(kept) < len(full):
        nxt = whole[len(kept.decode("utf-8"))].encode("utf-8")
        if len(kept) + len(nxt) <= size - 1:
            bad += 1
print(len(data), bad)
)";

TEST(FunctionInfo, FieldsAreUtf8CutBeforeASplitCharacter) {
    TAVRINEL_REQUIRE_REFERENCE(have_python(), "python3");
    TempDir dir;
    std::string dump;
    std::size_t fields = 0;
    // Appends one record: the field as written, its full text and the size of its buffer, set
    // apart by \x01 lines. The size counts the terminating zero, which is why the script allows
    // size - 1 bytes of text.
    auto add = [&](const char* kept, std::string_view full, std::size_t size) {
        dump += std::string(kept) + "\n\x01\n" + std::string(full) + "\n\x01\n" + std::to_string(size) + "\n";
        // The length is given because a zero byte would otherwise end the literal. After the
        // insert a record ends in the size, two newlines, a zero byte and a newline; splitting
        // leaves one newline after the size, which python's int() ignores.
        dump += std::string("\0\n", 2);
        dump.insert(dump.size() - 2, "\n");
        ++fields;
    };
    for (const char* code : {"ru", "en"}) {
        const fh::Locale& loc = fh::locale(code);
        auto list = fh::sorted(loc);
        // The same index is used on both sides: list[i] holds the uncut text of what the interface
        // returns for i under this code.
        for (std::size_t i = 0; i < list.size(); ++i) {
            TavrinelFunctionInfo info;
            ASSERT_EQ(tavrinel_function_info(code, static_cast<int>(i), &info), 0);
            add(info.name, list[i]->local_name(loc), sizeof info.name);
            add(info.signature, list[i]->signature(loc), sizeof info.signature);
            add(info.category, fh::category_name(list[i]->category, loc), sizeof info.category);
            add(info.description, list[i]->description, sizeof info.description);
            EXPECT_NE(info.category[0], '\0');
        }
    }
    write_file(dir / "fields.bin", dump);
    // The first number shows that no record was lost in the split, the second that none was cut
    // wrongly.
    EXPECT_EQ(python(FIELDS_CHECK, {(dir / "fields.bin").string()}, dir), std::to_string(fields) + " 0\n");
}

// The limit counts bytes of text, with no room set aside for a terminator: "abc" fits in 3. "a😀"
// is 1 + 4 bytes, so a limit of 4 keeps only "a" and a limit of 5 keeps it all.
TEST(FunctionInfo, CutsAtTheLastWholeCharacter) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 3, "abc"}, {"abcd", 3, "abc"}, {"аб", 3, "а"},  // two-byte letters: the second would be split
        {"аб", 4, "аб"},   {"a€", 3, "a"},                      // a three-byte character
        {"a😀", 4, "a"},    {"a😀", 5, "a😀"},    {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fh::cut(c.text, c.max), c.expected) << c.text << " " << c.max;
}

TEST(FunctionInfo, CategoryNamesFollowTheLocale) {
    EXPECT_EQ(fh::category_name(0, EN), "Math & Trig");
    EXPECT_EQ(fh::category_name(4, RU), "Проверка свойств и значений");
    EXPECT_EQ(fh::category_name(9, EN), "Database");
    EXPECT_EQ(fh::category_name(9, RU), "Работа с базой данных");
}

// The caret is a byte offset, not a count of characters, and the argument index starts at zero.
// The prefix is the unfinished name just before the caret.
struct HintCase {
    const char* code;
    std::string formula;
    std::size_t caret;
    std::string function;
    bool in_table;
    std::int32_t argument;
    std::string prefix;
};

TEST(FormulaHint, NamesTheCallAroundTheCaret) {
    // In "=СУММ(1;2;" the Cyrillic letters take two bytes each, so the end is at 1 + 8 + 5 = 14,
    // and two separators give argument 2. The separator follows the locale: under "en" the
    // semicolon in "=NOSUCHFN(1;" leaves the argument at 0, while a comma moves it to 1.
    const HintCase cases[] = {
        {"en", "=SUM(1,2", 8, "SUM", true, 1, ""},
        {"en", "=SUM(1,2", 5, "SUM", true, 0, ""},  // only the text before the caret counts
        {"en", "=SUM(A1,IF(", 11, "IF", true, 0, ""},
        {"en", "=SUM(1,2)+MA", 12, "", false, 0, "MA"},  // outside any call: the fragment only
        {"en", "=NOSUCHFN(1;", 12, "NOSUCHFN", false, 0, ""},
        {"en", "=NOSUCHFN(1,", 12, "NOSUCHFN", false, 1, ""},
        {"ru", "=СУММ(1;2;", 14, "СУММ", true, 2, ""},
        {"ru", "=ЕСЛИ(СУ", 14, "ЕСЛИ", true, 0, "СУ"},
        {"en", "", 0, "", false, 0, ""},
    };
    for (const HintCase& c : cases) {
        TavrinelFormulaHint hint;
        // Filled with a non-zero letter first, so that the zero checks at the end of the loop can
        // fail.
        std::memset(&hint, 'z', sizeof hint);
        ASSERT_EQ(tavrinel_formula_hint(c.code, c.formula.data(), c.formula.size(), c.caret, &hint), 0) << c.formula;
        EXPECT_EQ(std::string(hint.function), c.function) << c.formula;
        EXPECT_EQ(hint.argument_index, c.argument) << c.formula;
        EXPECT_EQ(std::string(hint.prefix), c.prefix) << c.formula;
        if (c.in_table) {
            // Must stop here on a negative index, which would make the lookup below meaningless.
            // The index has to lead back to the same name under the same code.
            ASSERT_GE(hint.function_index, 0) << c.formula;
            TavrinelFunctionInfo info;
            ASSERT_EQ(tavrinel_function_info(c.code, hint.function_index, &info), 0);
            EXPECT_STREQ(info.name, hint.function);
        } else {
            EXPECT_EQ(hint.function_index, -1) << c.formula;
        }
        // The rest of each field is zero.
        EXPECT_EQ(hint.function[sizeof hint.function - 1], '\0');
        EXPECT_EQ(hint.prefix[sizeof hint.prefix - 1], '\0');
    }
}

// A null text is an empty formula when its length is 0 and an error when the length is larger. The
// last case passes two bytes, the second of which, 0xFF, can never occur in UTF-8.
TEST(FormulaHint, NullPointersAndBadText) {
    TavrinelFormulaHint hint;
    EXPECT_EQ(tavrinel_formula_hint("en", nullptr, 0, 0, &hint), 0);
    EXPECT_EQ(hint.function_index, -1);
    EXPECT_EQ(tavrinel_formula_hint("en", nullptr, 3, 0, &hint), -3);
    EXPECT_STREQ(tavrinel_last_error(), fh::NULL_POINTER_TEXT);
    EXPECT_EQ(tavrinel_formula_hint("en", "=A", 2, 2, nullptr), -3);
    EXPECT_STREQ(tavrinel_last_error(), fh::NULL_POINTER_TEXT);
    EXPECT_EQ(tavrinel_formula_hint("en", "=\xff", 2, 2, &hint), -3);
    EXPECT_STREQ(tavrinel_last_error(), fh::NOT_UTF8_TEXT);
}

}  // namespace TAVRINEL_FILE_LOCAL
