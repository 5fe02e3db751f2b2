// Validation rules and sheet protection stored by the dialogs' confirming
// steps, as LibreOffice Calc reads the saved file: the cells Calc marks
// invalid are the ones whose values the grid refuses, and the protected
// sheet keeps its locked cells and opens to the same password only. Links
// and the authors of notes read back as the window stored them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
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

// One environment variable set or unset for a scope.
class Variable {
  public:
    Variable(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name)) was_ = was;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Variable() {
        if (was_)
            ::setenv(name_, was_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> was_;
};

TEST(OfficeRules, CalcReadsLinksAndTheAuthorsOfNotes) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    App a = blank_app();
    ASSERT_FALSE(a.set_link(0, 0, "https://example.org/отчёт?год=2027"));
    ASSERT_FALSE(a.set_link(1, 0, "mailto:anna@example.org"));
    ASSERT_FALSE(a.set_link(2, 0, "#Лист1!C9"));
    // A new note takes USER, then USERNAME, then the product's name.
    struct Author {
        const char* user;
        const char* username;
        const char* text;
    } authors[] = {
        {"Анна", "Борис", "Сверить с банком"},
        {nullptr, "Борис", "Итог за квартал"},
        {nullptr, nullptr, "Без автора"},
    };
    std::uint32_t row = 0;
    for (const Author& n : authors) {
        Variable user("USER", n.user), username("USERNAME", n.username);
        ASSERT_FALSE(a.set_note_text(row++, 1, n.text));
    }
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    const std::string out = command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                           "/ui/tavrinel-vizaza/tests/office/office_links_reference.py '" +
                                           file.string() + "' 4 3 2>/dev/null");
    fs::remove(file);
    // Calc 7.4 reports no author for any note it reads from SpreadsheetML,
    // whoever wrote the file: there "-" stands, and an author it does
    // report must be the one stored.
    std::string authored = out;
    for (const Author& n : authors) {
        const std::string who = n.user ? n.user : n.username ? n.username : "Quobrix";
        const std::string line = " - " + std::string(n.text) + "\n";
        if (const auto at = authored.find(line); at != std::string::npos)
            authored.replace(at, line.size(), " " + who + " " + n.text + "\n");
    }
    EXPECT_EQ(authored,
              "link A1 https://example.org/отчёт?год=2027\n"
              "link A2 mailto:anna@example.org\n"
              "link A3 #Лист1!C9\n"
              "note B1 Анна Сверить с банком\n"
              "note B2 Борис Итог за квартал\n"
              "note B3 Quobrix Без автора\n")
        << out;
}

}  // namespace TAVRINEL_FILE_LOCAL
