// What a save to a chosen path asks first, and what each answer writes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/app_support.h"
#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tavrinel-vizaza/app/files/save_guard.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace sg = tavrinel_vizaza::app::save_guard;

// The temporary stream closes at the end of the statement, so the file is on disk when the
// function returns.
void touch(const fs::path& p) {
    std::ofstream(p) << "x";
}

// What openpyxl and zipfile read of a saved file.
std::string saved(const fs::path& file) {
    // Other programs' readers judge the file, so a mistake shared by our writer and our reader
    // cannot hide. The output has a line for the macros, one for the type and one per cell, as in
    // "Лист1!A1=42".
    return script_output("app/files/saved_book.py", file);
}

// The demo workbook with its macro project, opened from `file`.
App macro_app(const fs::path& file) {
    // The bytes go through a temporary stream that closes with its statement; the file is complete
    // before open_path reads it.
    const auto bytes = tavrinel_calc_xlsx::sample::demo_macro_book();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    App a = blank_app();
    // open_path gives back something only on failure, hence the EXPECT_FALSE.
    EXPECT_FALSE(a.open_path(file.string()));
    return a;
}

TEST(SaveGuard, FlavourByTheExtensionInAnyCase) {
    // Only the last extension counts, in any case, so "a.b.xlsm" is 1 and "a.xlsx.bak" has no
    // flavour. A name that is all extension, such as ".xlsx", has none either, and the same holds
    // for a path that ends in a slash.
    struct Case {
        const char* path;
        std::optional<std::uint8_t> flavour;
    } cases[] = {
        {"/d/a.xlsx", 0},
        {"/d/Book.XLSM", 1},
        {"x.xltx", 2},
        {"x.XlTm", 3},
        {"a.b.xlsm", 1},
        {"data.csv", std::nullopt},
        {"data.ods", std::nullopt},
        {"/d/.xlsx", std::nullopt},
        {"a.", std::nullopt},
        {"..", std::nullopt},
        {"noext", std::nullopt},
        {"/d/", std::nullopt},
        {"a.xlsx.bak", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(sg::flavor_of(c.path), c.flavour) << c.path;
}

TEST(SaveGuard, CopyNamesAreFreeNamesBesideTheFile) {
    Folder f;
    struct Case {
        // `skip` passes over the plain name even when it is free, so "data.xlsx" goes straight to
        // "data (копия).xlsx". The numbers start at 2, as the first copy carries none. An empty
        // name becomes "Книга".
        const char* path;
        bool skip;
        std::vector<const char*> existing;
        const char* proposed;
    } cases[] = {
        {"Отчёт.xlsm", false, {}, "Отчёт.xlsx"},
        {"Отчёт.XLSM", false, {}, "Отчёт.xlsx"},
        {"Отчёт.xlsm", false, {"Отчёт.xlsx"}, "Отчёт (копия).xlsx"},
        {"data.xlsx", true, {}, "data (копия).xlsx"},
        {"data.xlsx", true, {"data (копия).xlsx"}, "data (копия 2).xlsx"},
        {"data.xlsx", true, {"data (копия).xlsx", "data (копия 2).xlsx"}, "data (копия 3).xlsx"},
        {"data.ods", false, {}, "data.xlsx"},
        {"Без расширения", false, {}, "Без расширения.xlsx"},
        {"", false, {}, "Книга.xlsx"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that files touched for one do not take names from the
        // next.
        Folder own;
        for (const char* e : c.existing) touch(own / e);
        const fs::path got = sg::copy_path(own / c.path, c.skip);
        EXPECT_EQ(got, own / c.proposed) << c.path;
    }
    // A folder of that name is as taken as a file.
    fs::create_directory(f / "Книга.xlsx");
    // Joining an empty name gives a path that ends in a slash and has no file name, hence the name
    // "Книга".
    EXPECT_EQ(sg::copy_path(f / "", false), f / "Книга (копия).xlsx");
}

TEST(SaveGuard, CopyNamesPastTheLastNumberStillNameNoExistingFile) {
    Folder f;
    touch(f / "a (копия).xlsx");
    // With the unnumbered copy this takes 999 names, and the answer must be the next free one,
    // never a name in use.
    for (int n = 2; n <= 999; ++n) touch(f / ("a (копия " + std::to_string(n) + ").xlsx"));
    const fs::path got = sg::copy_path(f / "a.xlsx", true);
    EXPECT_FALSE(fs::exists(got)) << got;
    EXPECT_EQ(got, f / "a (копия 1000).xlsx");
}

TEST(SaveGuard, VbaPhraseDeclinesTheWord) {
    // The word follows the Russian rule for numerals. A last digit of 1 takes "модуль" and 2 to 4
    // take "модуля", except that 11 to 14 take "модулей" with all the rest. The last two digits
    // decide, so 101 goes with 1 but 111 goes with 11.
    struct Case {
        std::uint64_t n;
        const char* text;
    } cases[] = {{1, "1 модуль VBA"},     {2, "2 модуля VBA"},    {3, "3 модуля VBA"},      {4, "4 модуля VBA"},
                 {5, "5 модулей VBA"},    {11, "11 модулей VBA"}, {12, "12 модулей VBA"},   {14, "14 модулей VBA"},
                 {21, "21 модуль VBA"},   {22, "22 модуля VBA"},  {111, "111 модулей VBA"}, {112, "112 модулей VBA"},
                 {101, "101 модуль VBA"}, {0, "0 модулей VBA"}};
    for (const auto& c : cases) EXPECT_EQ(sg::vba_phrase(c.n), c.text) << c.n;
}

TEST(SaveGuard, PlansByFlavourNoticesMacrosAndAcceptedLosses) {
    Folder f;
    const std::vector<sg::GuardNotice> none;
    const std::vector<sg::GuardNotice> lossy = {{"charts", "Диаграммы", false}, {"cond", "Условия", true}};
    const std::vector<sg::GuardNotice> only_macros = {{"macros", "Макросы VBA", false}};
    const std::vector<sg::GuardNotice> kept = {{"cond", "Условия", true}};
    // Actions are listed in the order shown to the user: 0 saves a copy, 1 writes the chosen
    // format as it is, 2 replaces the file without its macros, and 3 stands in place of 1 for an
    // .xlsx that would lose something. Notices of kept things never raise a guard, nor does the
    // macros notice alone for an .xlsm. Accepting the losses silences the question for lossy
    // notices but not for macros or templates.
    struct Case {
        const char* name;
        const std::vector<sg::GuardNotice>* notices;
        std::uint64_t macros;
        bool accepted;
        std::vector<std::uint32_t> actions;  // empty: no guard
    } cases[] = {
        {"book.xlsx", &none, 0, false, {}},
        {"book.xlsx", &kept, 0, false, {}},
        {"book.xlsx", &lossy, 0, false, {0, 3}},
        {"book.xlsx", &only_macros, 2, false, {0, 3}},
        {"book.xlsx", &lossy, 0, true, {}},
        {"book.xlsm", &none, 0, false, {}},
        {"book.xlsm", &only_macros, 0, false, {}},
        {"book.xlsm", &lossy, 0, false, {0, 1}},
        {"book.xlsm", &lossy, 0, true, {}},
        {"Book.XLSM", &none, 2, false, {0, 1, 2}},
        {"Book.XLSM", &none, 2, true, {0, 1, 2}},
        {"x.xltm", &none, 1, false, {0, 1, 2}},
        {"x.xltx", &none, 0, false, {0, 1}},
        {"x.xltx", &none, 0, true, {0, 1}},
        {"x.xltm", &none, 0, true, {0, 1}},
        // The macros of a workbook saved as a template without them: no third choice.
        {"x.xltx", &none, 3, false, {0, 1}},
        {"data.ods", &none, 0, false, {0}},
        {"data", &none, 0, false, {0}},
    };
    for (const auto& c : cases) {
        // No file of this name exists in the folder, so the plan rests on the name, the notices
        // and the macro count.
        const auto guard = sg::plan(f / c.name, *c.notices, c.macros, c.accepted, false);
        std::vector<std::uint32_t> actions;
        // No guard leaves the list empty, which is how the table writes "saved without asking".
        if (guard)
            for (const auto& o : guard->options) actions.push_back(o.action);
        EXPECT_EQ(actions, c.actions) << c.name << " accepted " << c.accepted;
        if (!guard) continue;
        // Every guard in the table starts with action 0, so confirming without a choice saves a
        // copy. Only the option that drops the macros asks for the tick.
        EXPECT_EQ(guard->selected, 0u);
        EXPECT_FALSE(guard->acknowledged);
        for (const auto& o : guard->options) EXPECT_EQ(o.needs_acknowledgement, o.action == 2) << c.name;
    }
}

TEST(SaveGuard, TextsOfTheMacroCaseAndOfAnUnwritableFormat) {
    Folder f;
    // The last argument says that the window is closing; it comes back as close_after_save.
    const auto macro = sg::plan(f / "Book.XLSM", {}, 2, false, true);
    ASSERT_TRUE(macro);
    EXPECT_EQ(macro->title, "Сохранение «Book.XLSM»");
    EXPECT_EQ(macro->intro, sg::INTRO_TEXT);
    EXPECT_TRUE(macro->close_after_save);
    ASSERT_EQ(macro->options.size(), 3u);
    EXPECT_EQ(macro->options[0].label, "Сохранить копию «Book.xlsx»");
    // The outcome names the copy, the file left alone and the number of modules, all filled in
    // from the path and the count given to plan().
    EXPECT_EQ(macro->options[0].outcome,
              "Рядом появится «Book.xlsx». «Book.XLSM» с 2 модуля VBA не изменится; дальше вы работаете с копией.");
    EXPECT_EQ(macro->options[1].label, "Сохранить «Book.XLSM» с макросами");
    EXPECT_EQ(macro->options[1].flavour, sg::XLSM);
    EXPECT_EQ(macro->options[2].label, "Заменить «Book.XLSM» без макросов");
    EXPECT_EQ(macro->options[2].outcome,
              "⚠ 2 модуля VBA будут удалены безвозвратно. Кнопки макросов на листе перестанут работать. Отменить "
              "это после закрытия книги нельзя.");
    const auto ods = sg::plan(f / "data.ods", {}, 0, false, false);
    ASSERT_TRUE(ods);
    EXPECT_EQ(
        ods->intro,
        "Quobrix Vizaza 0.9 не умеет записывать формат .ods — книга сохранится копией в XLSX. Что не сохранится:");
    // The copy changes only the extension, as no "data.xlsx" is in the folder yet.
    EXPECT_EQ(ods->options[0].path, (f / "data.xlsx").string());
    const auto bare = sg::plan(f / "data", {}, 0, false, false);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->intro,
              "Quobrix Vizaza 0.9 не умеет записывать формат . — книга сохранится копией в XLSX. Что не сохранится:");
    touch(f / "data.xlsx");
    touch(f / "data (копия).xlsx");
    // The target is an .xlsx itself, so its own name is passed over; the first copy's name is
    // taken by the file just made, and the label offers number 2.
    const auto second = sg::plan(f / "data.xlsx", {{"charts", "Диаграммы", false}}, 0, false, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->options[0].label, "Сохранить копию «data (копия 2).xlsx»");
}

TEST(SaveGuard, ABookWithoutNoticesIsWrittenAtOnce) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    Folder f;
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "42"));
    a.dirty = true;
    const auto result = a.request_save_at((f / "book.xlsx").string(), false);
    EXPECT_EQ(result.kind, sg::SaveResult::Saved);
    EXPECT_FALSE(a.save_guard);
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(a.saved_path, (f / "book.xlsx").string());
    // Every successful save is added here, even to a path already listed, while the recent files
    // change their order only when the path is new to the window.
    EXPECT_EQ(a.saved_paths, std::vector<std::string>{(f / "book.xlsx").string()});
    ASSERT_FALSE(a.recent_files.empty());
    EXPECT_EQ(a.recent_files.front().path, (f / "book.xlsx").string());
    EXPECT_EQ(saved(f / "book.xlsx"), "vba 0\ntype sheet\nЛист1!A1=42\n");
    // The same path again: reported again, the recent list left in its order.
    a.recent_files.insert(a.recent_files.begin(), {"/elsewhere.xlsx", false});
    // The entry put in front by hand would lose its place if this save moved the book up again.
    EXPECT_EQ(a.request_save_at((f / "book.xlsx").string(), false).kind, sg::SaveResult::Saved);
    EXPECT_EQ(a.saved_paths.size(), 2u);
    EXPECT_EQ(a.recent_files.front().path, "/elsewhere.xlsx");
}

TEST(SaveGuard, AMacroWorkbookOffersThreeWaysAndRefusesTheThirdUntilTicked) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    Folder f;
    App a = macro_app(f / "Book.XLSM");
    // The bytes as opened, to prove later that a refused answer wrote nothing.
    const std::string source = read_all(f / "Book.XLSM");
    ASSERT_GT(book::macro_count(a.book), 0u);
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "новое"));
    a.dirty = true;
    EXPECT_EQ(a.request_save_at((f / "Book.XLSM").string(), false).kind, sg::SaveResult::Asked);
    ASSERT_TRUE(a.save_guard);
    ASSERT_EQ(a.save_guard->options.size(), 3u);
    // answer_save_guard takes the guard as an argument, so this one copy can be answered again and
    // again with different choices, whatever becomes of the guard held by the app.
    sg::SaveGuard guard = *a.save_guard;
    guard.selected = 2;
    // The third option without the tick is refused with the text the user will see, and the file
    // still has its old bytes.
    const auto refused = a.answer_save_guard(guard);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), sg::ACKNOWLEDGE_TEXT);
    EXPECT_EQ(read_all(f / "Book.XLSM"), source);
    // An index past the three options gets an error of its own and does not reach for an option
    // that is not there.
    guard.selected = 7;
    EXPECT_EQ(a.answer_save_guard(guard).error(), sg::NO_OPTION_TEXT);

    guard.selected = 1;
    // The second option needs no tick: it writes over the file with the macro project kept, and
    // the new cell text is in it. The answer also marks the losses as accepted for later saves.
    ASSERT_TRUE(a.answer_save_guard(guard));
    std::string kept = saved(f / "Book.XLSM");
    EXPECT_TRUE(kept.starts_with("vba 1\n")) << kept;
    EXPECT_NE(kept.find("=новое"), std::string::npos) << kept;
    EXPECT_TRUE(a.losses_accepted);

    // Asked after the answer that keeps the macros, on the same file: the reader's "vba 1" turning
    // into "vba 0" shows that this answer took the project out, while the cell text stayed.
    guard.selected = 2;
    guard.acknowledged = true;
    ASSERT_TRUE(a.answer_save_guard(guard));
    const std::string stripped = saved(f / "Book.XLSM");
    EXPECT_TRUE(stripped.starts_with("vba 0\n")) << stripped;
    EXPECT_NE(stripped.find("=новое"), std::string::npos) << stripped;
}

TEST(SaveGuard, TheCopyLeavesTheSourceAndTheWindowWorksOnTheCopy) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    Folder f;
    App a = macro_app(f / "Отчёт.xlsm");
    const std::string source = read_all(f / "Отчёт.xlsm");
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "копия"));
    a.dirty = true;
    tavrinel_vizaza::app::Requests requests;
    // Goes through the Save command, which is given no path: the guard comes up for the file the
    // book was opened from.
    a.run(tavrinel_vizaza::app::cmd::Save{}, requests);
    ASSERT_TRUE(a.save_guard);
    // Nothing was selected, so this takes the first option, the copy.
    a.confirm_save_guard();
    EXPECT_FALSE(a.save_guard);
    // From here on the window belongs to the copy: its path is the new one, and the next save
    // would go there. The source keeps its bytes, macros included.
    EXPECT_EQ(a.saved_path, (f / "Отчёт.xlsx").string());
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(read_all(f / "Отчёт.xlsm"), source);
    const std::string copy = saved(f / "Отчёт.xlsx");
    EXPECT_TRUE(copy.starts_with("vba 0\n")) << copy;
    EXPECT_NE(copy.find("=копия"), std::string::npos) << copy;
}

TEST(SaveGuard, TemplatesAlwaysAskAndOtherFormatsSaveACopy) {
    Folder f;
    App a = blank_app();
    // Set beforehand to show that accepted losses do not silence the question for a template.
    a.losses_accepted = true;
    EXPECT_EQ(a.request_save_at((f / "x.xltx").string(), false).kind, sg::SaveResult::Asked);
    ASSERT_TRUE(a.save_guard);
    // The second option writes the template itself instead of a copy in .xlsx.
    a.save_guard->selected = 1;
    a.confirm_save_guard();
    EXPECT_FALSE(a.save_guard);
    // Only this check needs openpyxl; the rest of the test runs without it.
    if (have_openpyxl()) EXPECT_NE(saved(f / "x.xltx").find("\ntype template\n"), std::string::npos);

    EXPECT_EQ(a.request_save_at((f / "data.ods").string(), false).kind, sg::SaveResult::Asked);
    // A format that cannot be written leaves the copy as the only choice, and nothing may appear
    // under the .ods name.
    ASSERT_EQ(a.save_guard->options.size(), 1u);
    a.confirm_save_guard();
    EXPECT_FALSE(fs::exists(f / "data.ods"));
    EXPECT_TRUE(fs::exists(f / "data.xlsx"));
    EXPECT_EQ(a.saved_path, (f / "data.xlsx").string());
}

TEST(SaveGuard, SavingFromTheClosePromptTakesTheGuardAndThenCloses) {
    Folder f;
    App a = macro_app(f / "Book.xlsm");
    a.dirty = true;
    a.close_warning = true;
    a.save_from_close_prompt();
    // The guard takes the place of the prompt and carries the wish to close with it. The close
    // itself is not asked for until an answer has been written.
    EXPECT_FALSE(a.close_warning);
    ASSERT_TRUE(a.save_guard);
    EXPECT_TRUE(a.save_guard->close_after_save);
    EXPECT_FALSE(a.close_request);
    a.save_guard->selected = 2;
    a.confirm_save_guard();
    // Refused without the tick: still asking, not closing.
    EXPECT_TRUE(a.save_guard);
    EXPECT_FALSE(a.close_request);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, sg::ACKNOWLEDGE_TEXT);
    // An answer that succeeds drops the guard and only then asks for the close.
    a.save_guard->selected = 1;
    a.confirm_save_guard();
    EXPECT_FALSE(a.save_guard);
    EXPECT_TRUE(a.close_request);
    // A plain workbook with nothing at stake closes after the save at once.
    App plain = blank_app();
    // A path set by hand lets the save go ahead without asking where to, though no file is there
    // yet.
    plain.saved_path = (f / "plain.xlsx").string();
    plain.dirty = true;
    plain.save_from_close_prompt();
    EXPECT_FALSE(plain.save_guard);
    EXPECT_TRUE(plain.close_request);
    EXPECT_TRUE(fs::exists(f / "plain.xlsx"));
}

TEST(SaveGuard, AFullDiskKeepsTheOldFileAndLeavesNoTemporary) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    Folder f;
    const fs::path disk = f / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs here";
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "old"));
    // The first save has to fit on the disk of 1 MiB, as its bytes are the ones that must survive.
    ASSERT_EQ(a.request_save_at((disk / "book.xlsx").string(), false).kind, sg::SaveResult::Saved);
    const std::string before = read_all(disk / "book.xlsx");
    {
        // Fill the rest of the disk.
        std::ofstream fill(disk / "filler", std::ios::binary);
        const std::string block(4096, 'z');
        // The stream fails once the disk is full, which ends the loop; leaving the block closes
        // the file.
        while (fill.write(block.data(), block.size())) {}
    }
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "new"));
    a.dirty = true;
    // The target exists and may be replaced only by a file written in full. With no room for that,
    // the save fails, passes on the system's text and leaves the book dirty.
    const auto result = a.request_save_at((disk / "book.xlsx").string(), false);
    EXPECT_EQ(result.kind, sg::SaveResult::Failed);
    EXPECT_NE(result.text.find("No space left on device"), std::string::npos) << result.text;
    EXPECT_TRUE(a.dirty);
    EXPECT_EQ(read_all(disk / "book.xlsx"), before);
    // A failed save must also clear away the partial file it was writing, known by this prefix;
    // otherwise it would go on taking up space on a full disk.
    for (const auto& e : fs::directory_iterator(disk))
        EXPECT_FALSE(e.path().filename().string().starts_with(".quobrix-save-")) << e.path();
    ::umount(disk.c_str());
}

}  // namespace TAVRINEL_FILE_LOCAL
