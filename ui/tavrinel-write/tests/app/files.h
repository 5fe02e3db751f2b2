// What the file tests share: the committed fixtures, a fresh folder per
// test, and the outside readers of saved files, run once for a set.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "window.h"

namespace write_test {

namespace fs = std::filesystem;

inline fs::path fixture(const std::string& name) {
    return fs::path(TAVRINEL_WRITE_TESTS_DIR) / "data" / "files" / name;
}

// A new empty folder named after the running test.
inline fs::path test_dir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const fs::path dir = fs::path(scratch_dir()) / "files" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Waits for every running compatibility scan of the window (with a deadline)
// and lets the window take the results, as its next frame would.
inline void settle_scans(App& app) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (auto& c : app.compat_docs)
        if (auto* p = std::get_if<tavrinel_write::app::compat::Pending>(&c.state))
            EXPECT_TRUE(p->job.wait_until(deadline)) << "the scan did not end";
    app.compat_collect(app.now);
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One python3 run over many files; each line of `script`'s output is kept.
inline std::vector<std::string> python_lines(const std::string& script, const std::vector<fs::path>& files,
                                             const fs::path& dir) {
    const fs::path code = dir / "read.py";
    const fs::path out = dir / "read.out";
    std::ofstream(code) << script;
    std::string cmd = "/usr/bin/python3 '" + code.string() + "'";
    for (const auto& f : files) cmd += " '" + f.string() + "'";
    cmd += " > '" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << read_file(out);
    std::vector<std::string> lines;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Paragraph texts as python-docx reads each file, joined by "|".
inline const char* DOCX_TEXTS = R"(import sys, docx
for path in sys.argv[1:]:
    print("|".join(p.text for p in docx.Document(path).paragraphs))
)";

inline std::string texts_of(App& app, std::size_t tab) {
    std::string all;
    const auto ps = paragraphs(app, tab);
    for (std::size_t i = 0; i < ps.size(); ++i) all += (i ? "|" : "") + ps[i];
    return all;
}

inline void type_into(App& app, const std::string& text) {
    app.apply([&](kernel::KernelDoc& d) { return d.insert_text(text); }, app.now);
}

}  // namespace write_test
