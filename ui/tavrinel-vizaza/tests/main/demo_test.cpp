// The demonstration table as the user sees it and as another reader finds
// it in the saved file; the demo folder in the user's own temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "app/app_support.h"
#include "tavrinel-vizaza/main/demo.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace app_test;
using tavrinel_vizaza::demo::demo_folder;
using tavrinel_vizaza::demo::fill_demo;

// Checks the demonstration workbook inside the App and again in its saved file, then the demo
// folder on disk. `run` returns a command's standard output, or an empty string if it cannot be
// started, and `slurp` a file's bytes; together they compare a Python reader's dump with a stored
// one. The folder tests keep a `Runtime` alive while they work, because `demo_folder` finds its
// place through the environment variable that class replaces. Refusals are compared by their full
// text, path included.
std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a mismatch.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FillDemo, WritesTheTableAndLeavesNothingToSave) {
    App a = blank_app();
    // Set beforehand, so that the check below proves the fill clears it.
    a.dirty = true;
    ASSERT_TRUE(fill_demo(a));
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(a.book.input(0, 0, 0), "Статья");
    // Sheet, row and column count from zero: row 11, column 6 is cell G12, and the next column,
    // H12, is empty.
    EXPECT_EQ(a.book.input(0, 11, 6), "=G11/G2");
    EXPECT_EQ(a.book.input(0, 11, 7), "");
    EXPECT_TRUE(std::holds_alternative<book::EmptyValue>(a.book.value(0, 11, 7)));
    // Год of Выручка: 41.2 + 45.8 + 47.3 + 52.6 million.
    EXPECT_EQ(a.book.value(0, 1, 5), book::CellValue(186'900'000.0));
    EXPECT_EQ(a.book.format(0, 1, 1), "#,##0");
    EXPECT_EQ(a.book.format(0, 11, 1), "0.0%");
    // The position of a column is the sum of the widths before it: 150 for the first, then seven
    // of 96, which puts column 8 at 822.
    EXPECT_EQ(a.col_axes[0].pos(1), 150.0f);
    EXPECT_EQ(a.col_axes[0].pos(8), 150.0f + 7 * 96.0f);
}

// The widths are the workbook's: whatever reloads the sheet's layout
// (the filter's commands do) finds them there.
TEST(FillDemo, TheColumnWidthsOutliveAReloadOfTheLayout) {
    // One way to reload the layout; the name is printed with a failure to tell the rows apart.
    struct Row {
        const char* what;
        std::function<void(App&)> act;
    };
    const Row rows[] = {
        {"layout reloaded", [](App& a) { a.load_layout(0); }},
        {"filter on", [](App& a) { EXPECT_EQ(a.toggle_filter(), std::nullopt); }},
        {"filter on and off",
         [](App& a) {
             // An empty result is success; a message would mean the filter was not switched.
             EXPECT_EQ(a.toggle_filter(), std::nullopt);
             EXPECT_EQ(a.toggle_filter(), std::nullopt);
         }},
    };
    for (const Row& row : rows) {
        App a = blank_app();
        ASSERT_TRUE(fill_demo(a));
        row.act(a);
        // Half a pixel of slack, as the width now comes back from the workbook and not straight
        // from the fill.
        EXPECT_NEAR(a.col_axes[0].pos(1), 150.0f, 0.5f) << row.what;
        EXPECT_NEAR(a.col_axes[0].pos(8), 150.0f + 7 * 96.0f, 0.5f) << row.what;
    }
}

TEST(FillDemo, TheSavedFileHoldsTheTable) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    App a = blank_app();
    ASSERT_TRUE(fill_demo(a));
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    // Error output is joined in, so a Python failure appears in the comparison instead of as an
    // empty string.
    const std::string got = run("/usr/bin/python3 " + std::string(TAVRINEL_VIZAZA_TESTS_DIR) + "/main/demo_dump.py " +
                                file.string() + " 2>&1");
    fs::remove(file);
    // The file is already removed by now, so a mismatch leaves nothing in the temporary folder.
    EXPECT_EQ(got, slurp(std::string(TAVRINEL_TEST_DATA) + "/demo_dump.txt"));
}

// XDG_RUNTIME_DIR at a fixture folder for the test's length.
class Runtime {
  public:
    Runtime() {
        char t[] = "/tmp/vizaza-demo-XXXXXX";
        dir_ = ::mkdtemp(t);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    // The variable is restored before the folder goes, so it never names a removed folder; if it
    // was not set before, it is unset again.
    ~Runtime() {
        if (old_)
            ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir_);
    }
    // The demo's own folder, two levels below the runtime folder. Tests plant a link or a file at
    // this path before the first call.
    fs::path root() const { return dir_ / "quobrix" / "quobrix-demo"; }
    fs::path dir() const { return dir_; }

  private:
    fs::path dir_;
    std::optional<std::string> old_;
};

TEST(DemoFolder, IsMadeInTheUsersOwnFolderAndKeptOnASecondRun) {
    Runtime rt;
    auto docs = demo_folder();
    ASSERT_TRUE(docs) << docs.error();
    EXPECT_EQ(fs::path(*docs), rt.root() / "Документы");
    for (const char* name : {"Архив 2026", "Отчёты"}) EXPECT_TRUE(fs::is_directory(fs::path(*docs) / name)) << name;
    for (const char* name : {"Бюджет 2027.xlsx", "План продаж.xlsx", "Платежи сентябрь.csv", "Склад остатки.xlsx"}) {
        const fs::path p = fs::path(*docs) / name;
        ASSERT_TRUE(fs::is_regular_file(p)) << name;
        // The files are placeholders: they carry a name and no content.
        EXPECT_EQ(fs::file_size(p), 0u);
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        // Readable and writable by the owner alone; the folder above them is closed to others in
        // the same way.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    struct stat st {};
    ASSERT_EQ(::stat(rt.root().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Stands for a user's change. The second call must keep these bytes, and must leave the
    // untouched file next to it empty.
    std::ofstream(fs::path(*docs) / "План продаж.xlsx") << "written since";
    auto again = demo_folder();
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(slurp(fs::path(*docs) / "План продаж.xlsx"), "written since");
    EXPECT_EQ(fs::file_size(fs::path(*docs) / "Бюджет 2027.xlsx"), 0u);
}

TEST(DemoFolder, RefusesALinkAFileAndAnotherAccountsFolder) {
    const std::string refused = "временная папка небезопасна / temporary folder is not private: ";
    {
        Runtime rt;
        fs::create_directories(rt.dir() / "quobrix");
        // The parent is made private first, so the refusal below is about the link and not about
        // the folder that holds it.
        fs::permissions(rt.dir() / "quobrix", fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(rt.dir() / "elsewhere");
        fs::create_directory_symlink(rt.dir() / "elsewhere", rt.root());
        auto docs = demo_folder();
        ASSERT_FALSE(docs);
        EXPECT_EQ(docs.error(), refused + rt.root().string());
        // The link's target is still empty, so nothing was written through it before the refusal.
        EXPECT_TRUE(fs::is_empty(rt.dir() / "elsewhere"));
    }
    {
        Runtime rt;
        fs::create_directories(rt.dir() / "quobrix");
        fs::permissions(rt.dir() / "quobrix", fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(rt.root()) << "a file";
        auto docs = demo_folder();
        ASSERT_FALSE(docs);
        EXPECT_EQ(docs.error(), refused + rt.root().string());
        // The file in the way is neither replaced nor emptied.
        EXPECT_EQ(slurp(rt.root()), "a file");
    }
    // Giving a folder to another account takes root's rights, so this case does not run for
    // ordinary users.
    if (::geteuid() == 0) {
        Runtime rt;
        fs::create_directories(rt.root());
        fs::permissions(rt.dir() / "quobrix", fs::perms::owner_all, fs::perm_options::replace);
        ASSERT_EQ(::chown(rt.root().c_str(), 65534, 65534), 0);
        auto docs = demo_folder();
        ASSERT_FALSE(docs);
        EXPECT_EQ(docs.error(), refused + rt.root().string());
        EXPECT_TRUE(fs::is_empty(rt.root()));
    }
}

TEST(DemoFolder, AWriteReplacesTheFileWithoutFollowingALink) {
    Runtime rt;
    auto docs = demo_folder();
    ASSERT_TRUE(docs);
    const fs::path outside = rt.dir() / "outside.txt";
    std::ofstream(outside) << "keep";
    // The link sits at the very name to be written. Opening it for writing in the usual way would
    // overwrite the file outside.
    fs::create_symlink(outside, fs::path(*docs) / "Отчёт Q3.xlsm");
    auto written = tavrinel_vizaza::demo::write_file(*docs, "Отчёт Q3.xlsm", "new bytes");
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(slurp(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(fs::path(*docs) / "Отчёт Q3.xlsm"));
    EXPECT_EQ(slurp(fs::path(*docs) / "Отчёт Q3.xlsm"), "new bytes");
    // The first write met a link and this one meets an ordinary file; both are replaced whole.
    ASSERT_TRUE(tavrinel_vizaza::demo::write_file(*docs, "Отчёт Q3.xlsm", "second"));
    EXPECT_EQ(slurp(fs::path(*docs) / "Отчёт Q3.xlsm"), "second");
}

}  // namespace TAVRINEL_FILE_LOCAL
