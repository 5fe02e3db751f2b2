// The function catalogue and the hint around the caret.
#include <cstring>
#include <set>

#include "book_support.h"
#include "tavrinel-vizaza/bridge/functions.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// The category set is the complete list allowed, so a function filed under a category missing from
// it fails here. Names go into a set, which lets the lookups below ignore catalogue order.
TEST(BookFunctions, RussianCatalogue) {
    const auto catalogue = function_catalog(LOCALE);
    ASSERT_GT(catalogue.size(), 100u);
    const std::set<std::string> categories = {
        "Математические",   "Статистические", "Логические", "Текстовые",  "Проверка свойств и значений",
        "Ссылки и массивы", "Дата и время",   "Финансовые", "Инженерные", "Работа с базой данных"};
    std::set<std::string> names;
    for (const auto& f : catalogue) {
        EXPECT_TRUE(categories.contains(f.category)) << f.name << ": " << f.category;
        names.insert(f.name);
    }
    EXPECT_TRUE(names.contains("СУММ"));
    EXPECT_TRUE(names.contains("ЕСЛИ"));
    const auto english = function_catalog("en-US");
    ASSERT_EQ(english.size(), catalogue.size());
    // The explicit length 5 keeps the embedded NUL in the locale; built from the bare literal, the
    // string would end at "ru". Such a locale has to give an empty catalogue instead of being cut
    // short to a valid prefix.
    EXPECT_TRUE(function_catalog(std::string("ru\0RU", 5)).empty());
}

// Every name in the catalogue, typed as a call into a cell, parses.
TEST(BookFunctions, EveryNameParsesAsACall) {
    Book b = fresh();
    std::uint32_t row = 0;
    for (const auto& f : function_catalog(LOCALE)) {
        // Calls without arguments may well evaluate to an error value, so the check looks for the
        // formula-error text alone. A separate row per name keeps the calls from overwriting one
        // another.
        ASSERT_TRUE(b.set_input(0, row, 0, "=" + f.name + "()")) << f.name;
        EXPECT_EQ(b.text(0, row, 0).find("Ошибка в формуле"), std::string::npos) << f.name;
        ++row;
    }
}

// A plain function pointer cannot carry captured state, so the watcher leaves the caret it
// received in this variable.
std::size_t passed_caret = 0;
int caret_watch(const char* locale, const char* text, size_t length, size_t caret, TavrinelFormulaHint* out) noexcept {
    passed_caret = caret;
    // Forwards to the library function by name and not through kernel(), whose entry points back
    // to this watcher during the test.
    return tavrinel_formula_hint(locale, text, length, caret, out);
}

TEST(BookFunctions, HintCaretCountsCharacters) {
    KernelGuard guard;
    kernel().formula_hint = &caret_watch;
    const std::string formula = "=СУММ(А1;";  // five two-byte letters
    struct Case {
        std::size_t caret;
        // The caret goes in as a count of characters and must reach the kernel as a byte offset.
        // Caret 3 stands after "=СУ", which is 1 + 2 + 2 = 5 bytes; caret 7 stands after the
        // Cyrillic А, 12 bytes in. The text has 9 characters in 14 bytes, so 500 is clamped to 14.
        std::size_t bytes;
    } cases[] = {{0, 0}, {1, 1}, {3, 5}, {6, 10}, {7, 12}, {9, formula.size()}, {500, formula.size()}};
    for (const auto& c : cases) {
        formula_hint(LOCALE, formula, c.caret);
        EXPECT_EQ(passed_caret, c.bytes) << c.caret;
    }
    // The byte size, 14, is passed here as a character count. It exceeds the 9 characters, so both
    // calls clamp to the end of the text and must agree.
    const auto at_end = formula_hint(LOCALE, formula, formula.size());
    const auto past_end = formula_hint(LOCALE, formula, 500);
    ASSERT_TRUE(at_end && past_end);
    EXPECT_EQ(at_end->name, past_end->name);
    EXPECT_EQ(at_end->arg, past_end->arg);
}

TEST(BookFunctions, HintNamesTheCallAndTheArgument) {
    const auto hint = formula_hint(LOCALE, "=ЕСЛИ(A1>0;", 11);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->name, "ЕСЛИ");
    // Arguments count from zero: caret 11 is just behind the semicolon, hence in the second
    // argument.
    EXPECT_EQ(hint->arg, 1u);
    ASSERT_TRUE(hint->function);
    // The hint refers to its function by index into the catalogue of the same locale, so the two
    // must keep the same order.
    EXPECT_EQ(function_catalog(LOCALE).at(*hint->function).name, "ЕСЛИ");
    EXPECT_FALSE(formula_hint(std::string("ru\0", 3), "=СУММ(", 6));
}

}  // namespace TAVRINEL_FILE_LOCAL
