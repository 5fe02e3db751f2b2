// The program rows of saving, autocorrect and autosave, through the whole
// window without a display: keys typed, Ctrl+S, the guard's answer, and the
// files as openpyxl reads them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/app_support.h"
#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tavrinel-core/recovery.h"
#include "tavrinel-vizaza/main/headless.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace headless = tavrinel_vizaza::headless;
using tavrinel_vizaza::headless::Headless;

// Drives a whole window without a display through real key input, then checks the file on disk
// rather than the App alone. Each test saves or writes a workbook into its own Folder, opens it so
// that Ctrl+S has a path to write to, draws a frame and only then types. window() sets the font
// folder only where the environment has none, and saved() turns the written file into text through
// a Python script.
std::unique_ptr<Headless> window() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto made = Headless::create(800, 500, 1);
    EXPECT_TRUE(made) << made.error();
    return std::move(*made);
}

std::string saved(const fs::path& file) {
    return script_output("app/files/saved_book.py", file);
}

// ENTER commits the text and moves the selection down, so calls in a row fill A1, A2 and A3.
void type_cell(Headless& h, const std::string& text) {
    h.type_text(text);
    h.key(headless::key::ENTER);
}

TEST(SavingRows, TypedTextIsCorrectedLinkedAndSavedByCtrlS) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    Folder f;
    // The same keys run with autocorrect on and off; off, the text stays as typed and no link is
    // made.
    for (const bool on : {true, false}) {
        const fs::path file = f / (on ? "on.xlsx" : "off.xlsx");
        auto h = window();
        ASSERT_TRUE(h->app().book.save_xlsx(file.string()));
        // A false result is the success here: the App's open_path gives a value back only when it
        // has something to report.
        ASSERT_FALSE(h->app().open_path(file.string()));
        h->app().settings.autocorrect = on;
        h->frame();
        type_cell(*h, "(c) 2024...");
        type_cell(*h, "https://example.org/x");
        type_cell(*h, "ДВа");
        h->command(U's');
        EXPECT_FALSE(h->app().save_guard);
        EXPECT_FALSE(h->app().dirty);
        if (on)
            EXPECT_EQ(saved(file),
                      "vba 0\ntype sheet\nЛист1!A1=© 2024…\nЛист1!A2=https://example.org/x\n"
                      "link Лист1!A2 https://example.org/x\nЛист1!A3=Два\n");
        else
            EXPECT_EQ(saved(file),
                      "vba 0\ntype sheet\nЛист1!A1=(c) 2024...\nЛист1!A2=https://example.org/x\nЛист1!A3=ДВа\n");
    }
}

TEST(SavingRows, CtrlSOnAMacroWorkbookAsksAndTheGuardTakesTheKeys) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    Folder f;
    const fs::path file = f / "Отчёт Q3.xlsm";
    const auto bytes = tavrinel_calc_xlsx::sample::demo_macro_book();
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before open_path reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto h = window();
    ASSERT_FALSE(h->app().open_path(file.string()));
    h->frame();
    type_cell(*h, "проверка");
    h->command(U's');
    ASSERT_TRUE(h->app().save_guard);
    EXPECT_EQ(h->app().save_guard->options.size(), 3u);
    // The save waits for the answer, so the workbook still counts as changed.
    EXPECT_TRUE(h->app().dirty);
    // Keys typed at the pending question reach no cell.
    const std::string before = h->app().book.input(0, 1, 0);
    h->type_text("x");
    h->key(headless::key::DOWN);
    EXPECT_EQ(h->app().book.input(0, 1, 0), before);
    // Counted from 0, this is the second of the three options; the file it writes still holds its
    // macros, as the vba 1 line shows.
    h->app().save_guard->selected = 1;
    h->app().confirm_save_guard();
    h->frame();
    EXPECT_FALSE(h->app().dirty);
    const std::string out = saved(file);
    EXPECT_TRUE(out.starts_with("vba 1\ntype macroEnabled\n")) << out;
    EXPECT_NE(out.find("=проверка"), std::string::npos) << out;
}

TEST(SavingRows, AutosaveOnTheVirtualClockAndTheCopyGoneAfterASave) {
    // Declared before the window, so the folder outlives it.
    Folder f;
    auto h = window();
    const fs::path file = f / "book.xlsx";
    ASSERT_TRUE(h->app().book.save_xlsx(file.string()));
    ASSERT_FALSE(h->app().open_path(file.string()));
    h->app().enable_recovery((f / "recovery").string(), false);
    h->frame();
    type_cell(*h, "42");
    const std::string copy = h->app().recovery.lease->copy_path(tavrinel_core::recovery::CopyKind::Vizaza, 0);
    h->advance(4000);
    EXPECT_FALSE(fs::exists(copy));
    h->advance(1100);
    // The job needs real time, which the virtual clock cannot give. The loop sleeps at most 400
    // times 5 ms, about 2 s, so a stuck job cannot hang the test.
    for (int i = 0; i < 400 && h->app().recovery.job; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        h->advance(50);
    }
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(tavrinel_core::recovery::sidecar_path(copy)));
    h->command(U's');
    h->frame();
    EXPECT_FALSE(fs::exists(copy));
    h->app().recovery_cleanup();
}

}  // namespace TAVRINEL_FILE_LOCAL
