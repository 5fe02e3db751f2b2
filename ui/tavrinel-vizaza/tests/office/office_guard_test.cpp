// The files the save guard writes for a macro workbook, opened by
// LibreOffice Calc: the copy beside it, the workbook kept with its macros
// and the one written without them each hold the edited value, and the
// source of the copy still holds its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/app_support.h"
#include "oracle.h"
#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tavrinel-vizaza/app/files/save_guard.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace sg = tavrinel_vizaza::app::save_guard;

// Calc's first cell of the first sheet of `file`, as office_sheets_reference.py prints it.
std::string calc_a1(const fs::path& file) {
    const std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                            "/ui/tavrinel-vizaza/tests/office/office_sheets_reference.py '" + file.string() + "'";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    const std::string mark = "\ncell 0 0 ";
    const auto at = out.find(mark);
    if (at == std::string::npos) return "(no A1: " + out.substr(0, 200) + ")";
    return out.substr(at + mark.size(), out.find('\n', at + 1) - at - mark.size());
}

App macro_app(const fs::path& file, const std::string& input) {
    const auto bytes = tavrinel_calc_xlsx::sample::demo_macro_book();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    App a = blank_app();
    EXPECT_FALSE(a.open_path(file.string()));
    EXPECT_TRUE(a.book.set_input(0, 0, 0, input));
    a.dirty = true;
    return a;
}

TEST(OfficeSaveGuard, EachWayOfAMacroWorkbookOpensInCalcWithTheEditedValue) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    const fs::path dir = scratch("-office-guard");
    fs::create_directories(dir);
    const std::string before = calc_a1([&] {
        const fs::path p = dir / "исходная.xlsm";
        macro_app(p, "x");
        return p;
    }());
    struct Case {
        const char* name;
        std::size_t option;
        const char* written;  // the file the choice writes
    } cases[] = {{"copy", 0, "Книга.xlsx"}, {"keep", 1, "Книга.xlsm"}, {"strip", 2, "Книга.xlsm"}};
    for (const Case& c : cases) {
        const fs::path source = dir / c.name / "Книга.xlsm";
        fs::create_directories(source.parent_path());
        App a = macro_app(source, std::string("правка ") + c.name);
        ASSERT_EQ(a.request_save_at(source.string(), false).kind, sg::SaveResult::Asked) << c.name;
        sg::SaveGuard guard = *a.save_guard;
        guard.selected = c.option;
        guard.acknowledged = true;
        const auto answered = a.answer_save_guard(guard);
        ASSERT_TRUE(answered) << c.name << ": " << answered.error();
        EXPECT_EQ(calc_a1(source.parent_path() / c.written), std::string("text:правка ") + c.name) << c.name;
        // The copy leaves its source as it was.
        if (c.option == 0) EXPECT_EQ(calc_a1(source), before);
    }
    fs::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL
