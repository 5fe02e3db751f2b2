// Links and notes the window stored, as LibreOffice Calc reads the saved
// file: each address and place, and each note's text and author.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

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

TEST(CalcLinksNotes, ReadBackAsTheWindowStoredThem) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    App a = blank_app();
    // Calc keeps a link as a field of the cell's text: each cell has one.
    for (std::uint32_t r = 0; r < 3; ++r) ASSERT_TRUE(a.book.set_input(0, r, 0, "ссылка " + std::to_string(r + 1)));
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
