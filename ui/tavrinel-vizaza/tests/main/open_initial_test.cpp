// What a fresh App holds after the command line's paths, demo and template,
// through the real App and kernel.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_support.h"
#include "tavrinel-vizaza/main/demo.h"
#include "tavrinel-vizaza/main/open_initial.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace app_test;
using tavrinel_vizaza::open_initial;
using tavrinel_vizaza::Opts;

// A saved workbook whose A1 says which one it is.
fs::path workbook(const std::string& a1, const std::string& name = ".xlsx") {
    // The checks in this helper are EXPECT because gtest's ASSERT macros return without a value,
    // which a function returning a path cannot do.
    App a = blank_app();
    EXPECT_TRUE(a.book.set_input(0, 0, 0, a1));
    // The file stays on disk after the return, so removing it is left to the caller.
    const fs::path p = scratch(name);
    EXPECT_TRUE(a.book.save_xlsx(p.string()));
    return p;
}

TEST(OpenInitial, PathsOpenInOrderIntoOneStateAndTheLastIsHeld) {
    const fs::path first = workbook("first"), second = workbook("second");
    App a = blank_app();
    Opts opts;
    opts.paths = {first.string(), second.string()};
    opts.demo = true;  // only without paths
    ASSERT_TRUE(open_initial(a, opts, false));
    EXPECT_EQ(a.book.input(0, 0, 0), "second");
    // The path to save to follows the workbook held at the end, so it must be the second file and
    // not the first.
    EXPECT_EQ(a.saved_path, second.string());
    EXPECT_EQ(a.book.input(0, 0, 1), "");
    EXPECT_FALSE(a.dirty);
    fs::remove(first);
    fs::remove(second);
}

// The command line's open scans for cycles as the window's own open does.
TEST(OpenInitial, ACycleInTheFileIsListedAndWarned) {
    struct Case {
        const char* a1;
        const char* b1;
        std::size_t listed;
    };
    // In the first row A1 reads B1 and B1 reads A1, so both cells are listed. In the second A1
    // reads itself and B1 is a plain 5, so one is. In the third A1 reads B1 but nothing leads
    // back, so the list is empty and no warning is due.
    const Case cases[] = {{"=B1+1", "=A1", 2}, {"=A1+1", "5", 1}, {"=B1+1", "5", 0}};
    for (const Case& c : cases) {
        App made = blank_app();
        ASSERT_TRUE(made.book.set_input(0, 0, 0, c.a1));
        ASSERT_TRUE(made.book.set_input(0, 0, 1, c.b1));
        const fs::path p = scratch(".xlsx");
        ASSERT_TRUE(made.book.save_xlsx(p.string()));
        // The file is opened in a second App, so its list of cycles can only come from the opening
        // and not from the formulas typed into the first.
        App a = blank_app();
        Opts opts;
        opts.paths = {p.string()};
        ASSERT_TRUE(open_initial(a, opts, false));
        EXPECT_EQ(a.cycle_cells.size(), c.listed) << c.a1;
        EXPECT_EQ(a.new_cycle, c.listed > 0) << c.a1;
        EXPECT_EQ(a.circular_status().has_value(), c.listed > 0) << c.a1;
        fs::remove(p);
    }
}

// The last argument of open_initial chooses how failures are handled. With false the first one
// ends the work and is returned; with true each is printed to standard error, the next path is
// tried and the call succeeds.
TEST(OpenInitial, TheFirstFailureIsReturnedOrEveryFailurePrinted) {
    const fs::path good = workbook("good");
    const std::string missing = scratch("-missing.xlsx").string();
    Opts opts;
    opts.paths = {missing, good.string()};
    App a = blank_app();
    auto r = open_initial(a, opts, false);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with(missing + ": ")) << r.error();
    // The good file stands after the missing one, so an empty A1 shows that opening stopped at the
    // failure.
    EXPECT_EQ(a.book.input(0, 0, 0), "");

    App b = blank_app();
    // gtest allows one capture of the stream at a time, so it must be ended by GetCapturedStderr
    // before another begins.
    testing::internal::CaptureStderr();
    auto r2 = open_initial(b, opts, true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r2);
    EXPECT_TRUE(err.starts_with(missing + ": ")) << err;
    EXPECT_EQ(b.book.input(0, 0, 0), "good");
    fs::remove(good);
}

TEST(OpenInitial, APathWithLatin1BytesOpens) {
    const fs::path utf8 = workbook("latin");
    // The byte E9 is é in Latin-1 and is not valid UTF-8 by itself. The workbook is saved under an
    // ordinary name and renamed, so only the opening has to deal with that byte.
    const fs::path p = utf8.string() + "-caf\xe9.xlsx";
    fs::rename(utf8, p);
    Opts opts;
    opts.paths = {p.string()};
    App a = blank_app();
    ASSERT_TRUE(open_initial(a, opts, false));
    EXPECT_EQ(a.book.input(0, 0, 0), "latin");
    fs::remove(p);
}

TEST(OpenInitial, ATemplateNameOpensTheFileWhenOneIsThere) {
    const fs::path dir = scratch("-cwd");
    fs::create_directories(dir);
    // The name budget is relative, so what it finds depends on the current directory. That setting
    // belongs to the whole process, so the old one is kept here and put back before the directory
    // is removed.
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    Opts opts;
    opts.paths = {"budget"};
    {
        // No file of that name: the built-in template.
        App a = blank_app();
        ASSERT_TRUE(open_initial(a, opts, false));
        EXPECT_EQ(a.book.input(0, 0, 0), "Статья");
        EXPECT_EQ(a.display_name, std::optional<std::string>("Бюджет семьи"));
        // A template has a name to show but no file behind it, so there is no path to save to.
        EXPECT_FALSE(a.saved_path);
    }
    {
        // A name that only looks like an id is a path that fails to open.
        Opts other;
        // Template ids are matched by case: budget is one, Budget is not and is tried as a file.
        other.paths = {"Budget"};
        App a = blank_app();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(open_initial(a, other, true));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Budget: "), std::string::npos);
        EXPECT_EQ(a.book.input(0, 0, 0), "");
    }
    // The same options as in the first block now find a file called budget, and the file wins over
    // the template.
    fs::copy_file(workbook("a file named budget"), dir / "budget");
    App c = blank_app();
    ASSERT_TRUE(open_initial(c, opts, false));
    EXPECT_EQ(c.book.input(0, 0, 0), "a file named budget");
    fs::current_path(here);
    fs::remove_all(dir);
}

TEST(OpenInitial, DemoThemeAndScope) {
    Opts opts;
    opts.demo = true;
    opts.theme = 1;
    opts.pdf_workbook = true;
    App a = blank_app();
    ASSERT_TRUE(open_initial(a, opts, false));
    EXPECT_EQ(a.book.input(0, 1, 0), "Выручка");
    EXPECT_EQ(a.theme, 1);
    EXPECT_TRUE(a.pdf_workbook);
    EXPECT_FALSE(a.dirty);
    Opts plain;
    App b = blank_app();
    // The theme is set to 2 beforehand to show that options without a theme reset it to 255 and do
    // not keep what the App had.
    b.theme = 2;
    ASSERT_TRUE(open_initial(b, plain, false));
    EXPECT_EQ(b.theme, 255);
    EXPECT_EQ(b.book.input(0, 1, 0), "");
}

TEST(OpenInitial, ATemplateIsAppliedAfterThePaths) {
    const fs::path p = workbook("opened first");
    Opts opts;
    opts.paths = {p.string()};
    opts.template_text = "invoice";
    App a = blank_app();
    ASSERT_TRUE(open_initial(a, opts, false));
    // The path was opened first, then replaced by the template (below, a
    // failing template leaves the opened path).
    EXPECT_EQ(a.book.input(0, 0, 0), "Счёт на оплату № 1");
    EXPECT_FALSE(a.saved_path);
    // The path is still in opts, so both runs below open the workbook before the template fails.
    opts.template_text = "nope";
    App b = blank_app();
    auto r = open_initial(b, opts, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "нет шаблона «nope» / no such template");
    App c = blank_app();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(open_initial(c, opts, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "шаблон / template: нет шаблона «nope» / no such template\n");
    // When failures are printed, a bad template name leaves the workbook opened before it in
    // place.
    EXPECT_EQ(c.book.input(0, 0, 0), "opened first");
    fs::remove(p);
}

}  // namespace TAVRINEL_FILE_LOCAL
