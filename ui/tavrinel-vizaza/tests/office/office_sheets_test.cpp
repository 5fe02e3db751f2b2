// The window's sheet operations and its CSV export as openpyxl and
// LibreOffice Calc read the saved files: sheet lists, states, formulas
// following renamed and moved sheets, recalculated values, and Calc's own
// CSV of the same workbook.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "app/app_support.h"
#include "oracle.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// Collects the command's stdout until fread returns 0. The exit status is dropped, so callers
// judge the text or the file the command leaves.
std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// The name is relative to the tests directory, as in "office/office_sheets_reference.py". The
// caller adds the arguments with their own leading space and quotes.
std::string script(const char* name) {
    return "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) + "/ui/tavrinel-vizaza/tests/" + name;
}

// A CSV file's cells as python's csv reads them: one line a row, "|" between.
std::string csv_cells(const fs::path& file) {
    // Empty cells at the end of a row are popped, so two exports that differ only in trailing
    // separators compare equal. utf-8-sig accepts a file with or without a byte order mark.
    return run(
        "/usr/bin/python3 -c 'import csv,sys\n"
        "with open(sys.argv[1], encoding=\"utf-8-sig\", newline=\"\") as f:\n"
        "    for row in csv.reader(f, delimiter=\";\"):\n"
        "        while row and row[-1] == \"\": row.pop()\n"
        "        print(\"|\".join(row))' '" +
        file.string() + "'");
}

TEST(OfficeSheets, TheExportEqualsCalcsCsv) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    App a = blank_app();
    // The ";" in one note is the delimiter and the quotes in another are the quote character, so
    // both cells need quoting in the file. B3 is 12*3 = 36 and B4 is 12+36 = 48.
    const char* inputs[][3] = {{"Имя", "Сумма", "Заметка"},
                               {"Анна", "12", "a;b"},
                               {"Борис", "=B2*3", "say \"hi\""},
                               {"", "=СУММ(B2:B3)", "ёжик"},
                               {"конец", "-7", ""}};
    for (std::uint32_t r = 0; r < 5; ++r)
        for (std::uint32_t c = 0; c < 3; ++c)
            if (*inputs[r][c]) ASSERT_TRUE(a.book.set_input(0, r, c, inputs[r][c]));
    const fs::path dir = scratch("-office-csv");
    fs::create_directories(dir);
    a.saved_path = (dir / "книга.xlsx").string();
    ASSERT_TRUE(a.book.save_xlsx(*a.saved_path));
    const auto ours = a.export_csv();
    ASSERT_TRUE(ours) << ours.error();
    const fs::path theirs = dir / "calc.csv";
    // The script's output is dropped here; its result is the file named by the second argument,
    // which the next line looks for.
    run(script("office/office_sheets_reference.py") + " '" + *a.saved_path + "' '" + theirs.string() + "'");
    ASSERT_TRUE(fs::exists(theirs)) << "Calc wrote no CSV";
    const std::string got = csv_cells(*ours);
    // Two exports with the same mistake would still be equal, so one row is checked against a
    // fixed text: the value 36 in place of its formula, and the quotes read back as typed.
    EXPECT_NE(got.find("Борис|36|say \"hi\""), std::string::npos) << got;
    EXPECT_EQ(got, csv_cells(theirs));
    fs::remove_all(dir);
}

TEST(OfficeSheets, RenamedMovedHiddenAndCopiedSheetsAsSavedAndRecalculated) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    App a = blank_app();
    ASSERT_TRUE(a.book.rename_sheet(0, "Данные"));
    ASSERT_TRUE(a.book.add_sheet("Свод"));
    ASSERT_TRUE(a.book.add_sheet("Архив"));
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "5"));
    ASSERT_TRUE(a.book.set_input(0, 1, 0, "7"));
    ASSERT_TRUE(a.book.set_input(1, 0, 1, "=Данные!A1*2"));
    // This formula reads two other sheets, one that is renamed and one that is moved and hidden:
    // 5+7+100 = 112.
    ASSERT_TRUE(a.book.set_input(1, 1, 1, "=СУММ(Данные!A1:A2)+Архив!C3"));
    ASSERT_TRUE(a.book.set_input(2, 2, 2, "100"));
    a.reset_view();

    a.active_sheet = 0;
    ASSERT_EQ(a.rename_sheet(0, "Итоги 2024"), std::nullopt);
    ASSERT_EQ(a.copy_sheet(), std::nullopt);  // "Итоги 2024 (2)" after it, active
    // The copy took index 1 and pushed Свод to 2 and Архив to 3. The move puts Архив before Свод
    // and the hiding then applies to it, which leaves the order Итоги 2024, its copy, Архив, Свод.
    a.active_sheet = 3;                       // Архив
    ASSERT_EQ(a.move_sheet(false), std::nullopt);
    ASSERT_EQ(a.hide_sheet(), std::nullopt);
    ASSERT_EQ(a.book.sheet_count(), 4u);

    const fs::path dir = scratch("-office-sheets");
    fs::create_directories(dir);
    const fs::path file = dir / "листы.xlsx";
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    if (have_openpyxl()) {
        const std::string list =
            run("/usr/bin/python3 -c 'import openpyxl,sys\n"
                "wb = openpyxl.load_workbook(sys.argv[1])\n"
                "for ws in wb.worksheets: print(ws.title, ws.sheet_state)\n"
                "print(wb[\"Свод\"][\"B1\"].value)\n"
                "print(wb[\"Свод\"][\"B2\"].value)' '" +
                file.string() + "'");
        // The file holds the function's English name, SUM for the typed СУММ, and the new sheet
        // name is quoted because it has a space.
        EXPECT_EQ(list,
                  "Итоги 2024 visible\nИтоги 2024 (2) visible\nАрхив hidden\nСвод visible\n"
                  "='Итоги 2024'!A1*2\n=SUM('Итоги 2024'!A1:A2)+Архив!C3\n");
    }

    // Calc's values for every sheet equal the window's.
    std::istringstream in(run(script("office/office_sheets_reference.py") + " '" + file.string() + "'"));
    std::uint32_t sheet = 0;
    // Starts at -1 so that the first "sheet" line makes it 0. Cell lines carry no sheet of their
    // own and belong to the last "sheet" line read.
    int sheets = -1;
    std::size_t cells = 0;
    for (std::string kind; in >> kind;) {
        if (kind == "sheet") {
            std::string line;
            std::getline(in >> std::ws, line);
            ++sheets;
            sheet = static_cast<std::uint32_t>(sheets);
            const bool visible = line.back() == '1';
            // A name can hold spaces, as in "Итоги 2024 (2) 1", so the space and the flag are cut
            // from the end and the line is not split into words.
            EXPECT_EQ(line.substr(0, line.size() - 2), a.book.sheet_name(sheet));
            EXPECT_EQ(visible, !book::sheet_hidden(a.book, sheet)) << line;
            continue;
        }
        std::uint32_t r = 0, c = 0;
        std::string value;
        in >> r >> c;
        std::getline(in >> std::ws, value);
        ++cells;
        const auto v = a.book.value(sheet, r, c);
        if (std::holds_alternative<double>(v)) {
            ASSERT_TRUE(value.starts_with("num:")) << value;
            EXPECT_DOUBLE_EQ(std::get<double>(v), std::stod(value.substr(4))) << sheet << " " << r << " " << c;
        } else {
            EXPECT_EQ(value, "text:" + a.book.text(sheet, r, c)) << sheet << " " << r << " " << c;
        }
    }
    EXPECT_EQ(sheets, 3);
    // Two cells each on Итоги 2024, its copy and Свод, and one on Архив. Without the count, a
    // script that printed no cells would leave the loop nothing to compare.
    EXPECT_EQ(cells, 7u);
    // Свод is at index 3 after the move, and its B2 is held to a fixed number as well as to
    // Calc's.
    EXPECT_DOUBLE_EQ(std::get<double>(a.book.value(3, 1, 1)), 112);
    fs::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL
