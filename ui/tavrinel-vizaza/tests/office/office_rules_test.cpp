// Validation rules and sheet protection stored by the dialogs' confirming
// steps, as LibreOffice Calc reads the saved file: the cells Calc marks
// invalid are the ones whose values the grid refuses, and the protected
// sheet keeps its locked cells and opens to the same password only.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/app_support.h"
#include "oracle.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace validation = tavrinel_vizaza::app::validation;
namespace protect = tavrinel_vizaza::app::protect;

constexpr char PASSWORD[] = "Бюджет-2027";

std::string calc(const fs::path& file, const std::string& rest) {
    return command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                          "/ui/tavrinel-vizaza/tests/office/office_rules_reference.py '" + file.string() + "' " + rest +
                          " 2>/dev/null");
}

// One rule per row of column A through the dialog's record, over a value
// typed before the rule existed.
struct Row {
    const char* value;
    std::uint8_t kind, op;
    const char* first;
    const char* second;
};

TEST(OfficeRules, CalcMarksInvalidWhatTheGridRefuses) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    const Row rows[] = {
        {"5", 1, 0, "1", "10"},
        {"15", 1, 0, "1", "10"},
        {"2,5", 2, 4, "3", ""},
        {"3,5", 2, 4, "3", ""},
        {"Тверь", 3, 0, "Москва;Тверь", ""},
        {"Омск", 3, 0, "Москва;Тверь", ""},
        {"abcd", 6, 7, "3", ""},
        {"abc", 6, 7, "3", ""},
        {"7", 1, 1, "1", "10"},
        {"15.02.2027", 4, 5, "01.03.2027", ""},
        {"15.04.2027", 4, 5, "01.03.2027", ""},
        {"4", 1, 3, "4", ""},
    };
    App a = blank_app();
    std::uint32_t r = 0;
    for (const Row& row : rows) {
        ASSERT_TRUE(a.book.set_input(0, r, 0, row.value));
        validation::ValidationDialog d;
        d.target = {r, 0, r, 0};
        d.kind = row.kind;
        d.op = row.op;
        d.fields[0].text = row.first;
        d.fields[1].text = row.second;
        ASSERT_FALSE(a.confirm_validation(d)) << row.value;
        ++r;
    }
    std::set<std::string> refused;
    for (std::uint32_t i = 0; i < r; ++i)
        if (a.book.validate_input(0, i, 0, rows[i].value)) refused.insert("A" + std::to_string(i + 1));
    EXPECT_EQ(refused, (std::set<std::string>{"A2", "A3", "A6", "A7", "A9", "A11", "A12"}));
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    const std::string out = calc(file, "");
    fs::remove(file);
    std::set<std::string> marked;
    for (std::size_t at = 0; (at = out.find("invalid ", at)) != std::string::npos;) {
        const std::size_t end = out.find('\n', at);
        marked.insert(out.substr(at + 8, end - at - 8));
        at = end;
    }
    EXPECT_EQ(marked, refused) << out;
}

TEST(OfficeRules, CalcKeepsTheSheetsPasswordAndLockedCells) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "Итог"));
    ASSERT_TRUE(a.book.set_input(0, 1, 1, "5"));
    // B2 is left editable.
    ASSERT_TRUE(a.book.set_cell_protection(0, 1, 1, 1, 1, false, false));
    ASSERT_FALSE(a.open_protect_sheet());
    auto& d = *a.protect_dialog;
    d.password.text = PASSWORD;
    ASSERT_EQ(a.confirm_protect(d), protect::Outcome::Stays);
    d.confirm.text = PASSWORD;
    ASSERT_EQ(a.confirm_protect(d), protect::Outcome::Closed);
    a.protect_dialog.reset();
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    const std::string out = calc(file, std::string("'") + PASSWORD + "' A1 B2");
    fs::remove(file);
    EXPECT_EQ(out, "protected 1\nwrong refused\nlocked A1 1\nlocked B2 0\nunprotected 1\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
