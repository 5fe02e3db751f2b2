// What the window's protection, rules, links and notes leave in a saved
// file, read back by openpyxl with every password hash recomputed by
// python's hashlib.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace protect = tavrinel_vizaza::app::protect;

constexpr char PASSWORD[] = "Бюджет-2027";

TEST(SavedRules, OpenpyxlReadsWhatTheDialogsStored) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    const char* was = std::getenv("USER");
    // Copied before setenv, which may invalidate the pointer from getenv; after that `was` only
    // tells whether the variable was set at all.
    const std::string user = was ? was : "";
    ::setenv("USER", "Анна", 1);
    App a = blank_app();
    // The area is first row, first column, last row, last column from 0, so this is B2:B5.
    ASSERT_FALSE(a.set_validation({1, 1, 4, 1}, 1, "1", "10", "От 1 до 10"));
    // The items are typed with a semicolon but come back from the file joined by a comma.
    ASSERT_FALSE(a.set_validation({1, 2, 4, 2}, 3, "да;нет", "", ""));
    ASSERT_FALSE(a.set_link(0, 0, "https://example.org/"));
    // The leading # makes a link inside the book: the file stores it as a location without the #,
    // and no address.
    ASSERT_FALSE(a.set_link(0, 1, "#Лист1!C9"));
    // The note is given no author here; the file is expected to name the USER set above.
    ASSERT_FALSE(a.set_note_text(0, 2, "Проверить итог"));
    // A dialog filled by hand is enough, since add_listed_range works on the one it is given. It
    // runs before the sheet is protected, after which additions are refused.
    protect::RangesDialog ranges;
    ranges.name.text = "Факт";
    ranges.cells.text = "D2:D5";
    ranges.password.text = PASSWORD;
    a.add_listed_range(ranges);
    ASSERT_FALSE(ranges.error) << *ranges.error;

    ASSERT_FALSE(a.open_protect_workbook());
    a.protect_dialog->password.text = PASSWORD;
    ASSERT_EQ(a.confirm_protect(*a.protect_dialog), protect::Outcome::Stays);
    a.protect_dialog->confirm.text = PASSWORD;
    ASSERT_EQ(a.confirm_protect(*a.protect_dialog), protect::Outcome::Closed);
    // Closed does not remove the dialog, so the test does it before opening the next one.
    a.protect_dialog.reset();

    ASSERT_FALSE(a.open_protect_sheet());
    auto& d = *a.protect_dialog;
    // Bits count from 0 in the order the actions are listed in the output below: bit 2 is
    // formatCells and bit 10 is sort. They are added to the bits the dialog opened with, not put
    // in their place.
    d.permissions |= 1u << 2 | 1u << 10;  // format cells and sort, beside both selections
    d.password.text = PASSWORD;
    ASSERT_EQ(a.confirm_protect(d), protect::Outcome::Stays);
    d.confirm.text = PASSWORD;
    ASSERT_EQ(a.confirm_protect(d), protect::Outcome::Closed);
    a.protect_dialog.reset();

    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    const std::string out =
        command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                       "/ui/tavrinel-vizaza/tests/app/read_rules.py '" + file.string() + "' '" + PASSWORD + "' 2>&1");
    fs::remove(file);
    // An unset variable is not the same as an empty one, so it is removed again instead of being
    // set to "".
    if (was)
        ::setenv("USER", user.c_str(), 1);
    else
        ::unsetenv("USER");
    // An attribute of 1 locks its action: only the four permitted read 0.
    EXPECT_EQ(out,
              "sheet 1 selectLockedCells=0 selectUnlockedCells=0 formatCells=0 formatColumns=1 formatRows=1 "
              "insertColumns=1 insertRows=1 insertHyperlinks=1 deleteColumns=1 deleteRows=1 sort=0 autoFilter=1 "
              "pivotTables=1 objects=1 scenarios=1\n"
              "sheet-hash salt16 spins100000 match\n"
              "book 1\n"
              "book-hash salt16 spins100000 match\n"
              "range Факт D2:D5 salt16 spins100000 match\n"
              "rule B2:B5 whole None 1 10 1 1 None None None От 1 до 10 None\n"
              "rule C2:C5 list None \"да,нет\" None 1 1 None None None None None\n"
              "link A1 https://example.org/ None\n"
              "link B1 None Лист1!C9\n"
              "note C1 Проверить итог Анна\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
