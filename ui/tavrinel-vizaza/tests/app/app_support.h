// A window over the committed workbook, and what its saved file holds as
// the python dump prints it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/kernel.h"

namespace app_test {

namespace fs = std::filesystem;
using namespace tavrinel_vizaza;
using tavrinel_vizaza::app::App;

class KernelGuard {
  public:
    KernelGuard() = default;
    ~KernelGuard() { book::kernel() = book::Kernel{}; }
};

inline fs::path scratch(const std::string& name) {
    static int n = 0;
    return fs::temp_directory_path() / ("vizaza-app-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + name);
}

inline App blank_app(app::Settings settings = {}) {
    auto a = App::make(settings);
    EXPECT_TRUE(a) << a.error();
    return std::move(*a);
}

// The window after opening the committed workbook.
inline App fixture_app() {
    App a = blank_app();
    auto opened = book::Book::open(std::string(TAVRINEL_TEST_DATA) + "/window.xlsx");
    EXPECT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    a.reset_view();
    return a;
}

inline bool have_openpyxl() {
    return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0;
}

// Saves a copy of the window's workbook and prints what openpyxl reads.
inline std::string dump(App& a) {
    const fs::path file = scratch(".xlsx");
    auto saved = a.book.save_xlsx(file.string());
    EXPECT_TRUE(saved) << saved.error();
    const std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                            "/ui/tavrinel-vizaza/tests/app/dump_book.py " + file.string() + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    fs::remove(file);
    return out;
}

// What openpyxl reads of the saved file's sizes and frozen panes.
inline std::string read_layout(App& a) {
    const fs::path file = scratch(".xlsx");
    auto saved = a.book.save_xlsx(file.string());
    EXPECT_TRUE(saved) << saved.error();
    const std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                            "/ui/tavrinel-vizaza/tests/app/read_layout.py " + file.string() + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    fs::remove(file);
    return out;
}

inline void select(App& a, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    a.anchor = {r1, c1};
    a.cursor = {r2, c2};
    a.extra_areas.clear();
}

}  // namespace app_test
