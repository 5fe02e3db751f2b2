// Typed inputs and direct styles as openpyxl reads them from the saved file,
// and the macro project kept or left out by the saving flags.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "book_support.h"
#include "oracle.h"
#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// The script's lines for the file, the script taking the path as given.
std::vector<std::string> python_lines(const std::string& script, const fs::path& file) {
    // The quotes around the file path make the shell pass it as one argument.
    const std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) + "/ui/tavrinel-vizaza/tests/" +
                            script + " '" + file.string() + "'";
    std::vector<std::string> lines;
    FILE* p = ::popen(cmd.c_str(), "r");
    // No lines come back if the shell cannot be started; the tests then fail on a missing cell or
    // an unequal list.
    if (p == nullptr) return lines;
    std::string all;
    char buf[4096];
    // The whole output is gathered before it is split, so a line or a multi-byte letter that
    // straddles two reads stays in one piece.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
    ::pclose(p);
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Coordinate to the rest of its line.
std::map<std::string, std::vector<std::string>> by_cell(const std::vector<std::string>& lines) {
    // Splits each line at its tabs and uses the first field as the key. For a line "A1",
    // "num:1.5", "num:1.5" the entry A1 holds the two values, so index 0 is the stored form and
    // index 1 the cached one.
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& line : lines) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Two tabs in a row give an empty field, which keeps the positions of the later fields
        // fixed.
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        // The piece after the last tab is added even when it is empty, so there is at least one
        // field and front() below is valid.
        fields.push_back(line.substr(start));
        const std::string cell = fields.front();
        fields.erase(fields.begin());
        out[cell] = fields;
    }
    return out;
}

// Each input is checked in three views: what the file stores, the result cached beside it, and the
// value the adapter itself returns. Formulas typed with Russian names and semicolons must be
// stored with English names and commas.
TEST(BookSaved, TypedInputsReadTheSameInOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "python3-openpyxl");
    struct Case {
        const char* input;
        const char* stored;  // as openpyxl reads the cell
        const char* cached;  // as openpyxl reads it with data_only
    };
    // The order counts, since case n is typed into cell An and two formulas read the first rows.
    // With A1 = 1.5 and A2 = -0.25 the condition A1>1 holds and the average is 1.25 / 2 = 0.625.
    const Case cases[] = {
        {"1,5", "num:1.5", "num:1.5"},
        {"-0,25", "num:-0.25", "num:-0.25"},
        {"1 234,5", "num:1234.5", "num:1234.5"},
        // A typed date is stored as its serial; the kernel gives it no format.
        {"01.02.2024", "num:45323.0", "num:45323.0"},
        {"ИСТИНА", "bool:1", "bool:1"},
        {"ЛОЖЬ", "bool:0", "bool:0"},
        {"#ДЕЛ/0!", "str:#DIV/0!", "str:#DIV/0!"},
        {"#Н/Д", "str:#N/A", "str:#N/A"},
        {"'007", "str:007", "str:007"},
        {"'=1+1", "str:=1+1", "str:=1+1"},
        {"текст", "str:текст", "str:текст"},
        {"=СУММ(1;2;3,5)", "str:=SUM(1,2,3.5)", "num:6.5"},
        {"=ЕСЛИ(A1>1;\"да\";\"нет\")", "str:=IF(A1>1,\"да\",\"нет\")", "str:да"},
        {"=СРЗНАЧ(A1:A2)", "str:=AVERAGE(A1:A2)", "num:0.625"},
        {"=1/0", "str:=1/0", "str:#DIV/0!"},
        {"=ДЛСТР(\"ёж\")", "str:=LEN(\"ёж\")", "num:2.0"},
    };
    Book b = fresh();
    std::uint32_t row = 0;
    for (const auto& c : cases) ASSERT_TRUE(b.set_input(0, row++, 0, c.input)) << c.input;
    TempDir dir;
    const auto path = dir / "typed.xlsx";
    ASSERT_TRUE(b.save_xlsx(path.string()));
    const auto cells = by_cell(python_lines("bridge/saved_cells.py", path));
    row = 0;
    for (const auto& c : cases) {
        // The increment turns the zero-based row into the one-based number of the cell name; the
        // adapter calls below therefore use row - 1.
        const std::string name = "A" + std::to_string(++row);
        // Checked first because at() throws for a missing key, which would hide the input that
        // failed.
        ASSERT_TRUE(cells.contains(name)) << c.input;
        const auto& f = cells.at(name);
        EXPECT_EQ(f[0], c.stored) << c.input;
        EXPECT_EQ(f[1], c.cached) << c.input;
        // The adapter's own value agrees with the cached one.
        const CellValue v = b.value(0, row - 1, 0);
        // The prefix picks the type the adapter must return. Errors come back from openpyxl as
        // strings, so "str:#" has to be tested before the plain text branch, or "#DIV/0!" would be
        // expected to be a text.
        const std::string cached = c.cached;
        if (cached.starts_with("num:") || cached.starts_with("date:")) {
            ASSERT_TRUE(std::holds_alternative<double>(v)) << c.input;
            if (cached.starts_with("num:")) EXPECT_DOUBLE_EQ(std::get<double>(v), std::stod(cached.substr(4)));
        } else if (cached.starts_with("bool:")) {
            ASSERT_TRUE(std::holds_alternative<bool>(v)) << c.input;
            EXPECT_EQ(std::get<bool>(v), cached == "bool:1") << c.input;
        } else if (cached.starts_with("str:#")) {
            EXPECT_TRUE(std::holds_alternative<ErrorValue>(v)) << c.input;
        } else {
            ASSERT_TRUE(std::holds_alternative<TextValue>(v)) << c.input;
            EXPECT_EQ("str:" + b.text(0, row - 1, 0), cached) << c.input;
        }
    }
}

// Every style is checked twice, first as the adapter reads it back and then as openpyxl finds it
// in the file.
TEST(BookSaved, StylesReadTheSameInOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "python3-openpyxl");
    // Starts from a default style and lets the case change only the fields it is about, so the
    // expected strings also pin down the defaults, such as Calibri 11.
    const auto style = [](auto&& set) {
        CellStyle s;
        set(s);
        return s;
    };
    // The font is name, size, four flags for bold, italic, underline and strike, and colour;
    // alignment is horizontal, vertical, wrap and indent. A dash means not set.
    struct Case {
        CellStyle style;
        const char* font;
        const char* fill;
        const char* borders;
        const char* alignment;
    };
    const Case cases[] = {
        {style([](CellStyle& s) {
             s.font = "Arial";
             // Sizes are in hundredths of a point: 1400 is read as 14.0.
             s.size = 1400;
             s.bold = true;
         }),
         "Arial/14.0/1000/-", "-", "-:-,-:-,-:-,-:-", "-/-/0/0"},
        {style([](CellStyle& s) {
             s.italic = s.underline = s.strike = true;
             s.color = 0xC00000;
         }),
         "Calibri/11.0/0111/C00000", "-", "-:-,-:-,-:-,-:-", "-/-/0/0"},
        {style([](CellStyle& s) { s.fill = 0x92D050; }), "Calibri/11.0/0000/-", "92D050", "-:-,-:-,-:-,-:-", "-/-/0/0"},
        {style([](CellStyle& s) {
             // This case and the next three go through the line styles 1 to 13, with different
             // colours on the sides so that swapped borders would be noticed.
             s.borders = {Border{0x000000, 1}, Border{0xFF0000, 2}, Border{0x00FF00, 3}, Border{0x0000FF, 4}};
         }),
         "Calibri/11.0/0000/-", "-", "thin:000000,medium:FF0000,thick:00FF00,dashed:0000FF", "-/-/0/0"},
        {style([](CellStyle& s) {
             s.borders = {Border{0x111111, 5}, Border{0x222222, 6}, Border{0x333333, 7}, Border{0x444444, 8}};
         }),
         "Calibri/11.0/0000/-", "-", "dotted:111111,double:222222,hair:333333,mediumDashed:444444", "-/-/0/0"},
        {style([](CellStyle& s) {
             s.borders = {Border{0x555555, 9}, Border{0x666666, 10}, Border{0x777777, 11}, Border{0x888888, 12}};
         }),
         "Calibri/11.0/0000/-", "-", "dashDot:555555,mediumDashDot:666666,dashDotDot:777777,mediumDashDotDot:888888",
         "-/-/0/0"},
        {style([](CellStyle& s) {
             // Only the first side is set, so the other three must come out as unset.
             s.borders[0] = Border{0x999999, 13};
         }),
         "Calibri/11.0/0000/-", "-", "slantDashDot:999999,-:-,-:-,-:-", "-/-/0/0"},
        {style([](CellStyle& s) {
             s.h_align = 3;
             s.v_align = 1;
             s.wrap = true;
         }),
         "Calibri/11.0/0000/-", "-", "-:-,-:-,-:-,-:-", "right/top/1/0"},
        {style([](CellStyle& s) {
             s.h_align = 1;
             s.indent = 3;
             s.v_align = 2;
         }),
         "Calibri/11.0/0000/-", "-", "-:-,-:-,-:-,-:-", "left/center/0/3"},
        {style([](CellStyle& s) {
             s.h_align = 7;
             s.v_align = 4;
         }),
         "Calibri/11.0/0000/-", "-", "-:-,-:-,-:-,-:-", "distributed/distributed/0/0"},
        {style([](CellStyle& s) { s.h_align = 6; }), "Calibri/11.0/0000/-", "-", "-:-,-:-,-:-,-:-",
         "centerContinuous/-/0/0"},
    };
    Book b = fresh();
    std::uint32_t row = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(b.set_input(0, row, 2, "x"));
        // Both corners are inclusive, so the same row and column twice is a single cell; column 2
        // is C in the file.
        ASSERT_TRUE(b.set_style(0, row, 2, row, 2, c.style)) << row;
        ++row;
    }
    row = 0;
    for (const auto& c : cases) {
        const auto back = b.range_styles(0, row, 2, row, 2);
        // Stops the test before back[0] is read from an empty list.
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0], c.style) << row;
        ++row;
    }
    TempDir dir;
    const auto path = dir / "styles.xlsx";
    ASSERT_TRUE(b.save_xlsx(path.string()));
    const auto cells = by_cell(python_lines("bridge/saved_cells.py", path));
    row = 0;
    for (const auto& c : cases) {
        const std::string name = "C" + std::to_string(++row);
        ASSERT_TRUE(cells.contains(name)) << name;
        const auto& f = cells.at(name);
        // All six fields must be there before the indexes up to 5 are used; the first two are the
        // cell's values and are not compared here.
        ASSERT_EQ(f.size(), 6u) << name;
        EXPECT_EQ(f[2], c.font) << name;
        EXPECT_EQ(f[3], c.fill) << name;
        EXPECT_EQ(f[4], c.borders) << name;
        EXPECT_EQ(f[5], c.alignment) << name;
    }
}

TEST(BookSaved, MacroProjectKeptOrLeftOutAsTheFlagsSay) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "python3-openpyxl");
    TempDir dir;
    const auto bytes = tavrinel_calc_xlsx::sample::demo_macro_book();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is opened below. Binary mode keeps the bytes unchanged.
    std::ofstream(dir / "macro.xlsm", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto opened = Book::open((dir / "macro.xlsm").string());
    ASSERT_TRUE(opened) << opened.error();
    // Both files come from the same open book, and the one without macros is saved first. The
    // second save thus also shows that leaving the project out of a file does not remove it from
    // the book.
    ASSERT_TRUE(opened->save_as((dir / "plain.xlsx").string(), 0x100));
    ASSERT_TRUE(opened->save_as((dir / "kept.xlsm").string(), 1));
    const auto lines = python_lines("bridge/saved_macros.py", dir / "plain.xlsx");
    EXPECT_EQ(lines, (std::vector<std::string>{"vba 0", "loads"}));
    EXPECT_EQ(python_lines("bridge/saved_macros.py", dir / "kept.xlsm"), (std::vector<std::string>{"vba 1", "loads"}));
}

}  // namespace TAVRINEL_FILE_LOCAL
