// Printing: the private print file, the job the next frame hands over, the
// status texts, the print page, and the hand-over to a stub "lp" that
// records what it was given (never a real printer).
#include "tavrinel-write/app/print/print.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "app/files.h"
#include "tavrinel-platform/spawn.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace pr = tavrinel_write::app::print;
namespace key = tavrinel_platform::key;

// A private folder of the test's own for the print files.
fs::path print_folder(const fs::path& dir) {
    // The mode is set by a separate chmod because the one from create_directories depends on the
    // umask, and a folder open to others makes the preparation fail.
    const fs::path folder = dir / "private";
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

// Gives full paths, so the result compares directly with a request's `pdf`. Directory order is
// unspecified, which does not matter to callers expecting one file or none.
std::vector<std::string> print_files_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(pr::FILE_PREFIX)) out.push_back(e.path().string());
    return out;
}

// The mask drops the file type bits and keeps the permissions with the setuid, setgid and sticky
// bits. A failed stat gives 0, so a missing file can't pass for one with mode 0600.
unsigned mode_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// PATH holding only this folder while the object lives.
struct OnlyPath {
    // The old value is copied before setenv runs, as the pointer from getenv may not outlive the
    // change. An unset PATH is kept as an empty string, since a std::string can't be built from
    // null.
    explicit OnlyPath(const fs::path& folder) : old(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", folder.c_str(), 1);
    }
    // PATH belongs to the whole process, so it is put back as soon as the scope ends; programs
    // started later, such as qpdf, are found through it.
    ~OnlyPath() { ::setenv("PATH", old.c_str(), 1); }
    std::string old;
};

TEST(Print, CtrlPWithoutADocumentHandsNothingOver) {
    Window w;
    w.frame();
    w.h.key('p', {.ctrl = true});
    w.frame();
    EXPECT_EQ(w.app.print_status, std::string(pr::NO_TAB_STATUS));
    EXPECT_FALSE(w.last.print);
    // A second frame shows that the refused request was not merely put off.
    w.frame();
    EXPECT_FALSE(w.last.print);
}

TEST(Print, APreparationLeavesAPrivateFileForTheNextFrame) {
    const fs::path dir = test_dir();
    Window w;
    w.app.print_folder = print_folder(dir);
    w.app.new_doc();
    type_into(w.app, "Печатный текст");
    w.frame();
    w.h.key('p', {.ctrl = true});
    w.frame();
    EXPECT_EQ(w.app.print_status, "«Документ 1» отправлен на печать");
    ASSERT_TRUE(w.last.print);
    const std::string path = w.last.print->pdf;
    EXPECT_EQ(w.last.print->text, "Документ 1");
    const std::string name = fs::path(path).filename().string();
    // The prefix, a 36-character identifier, the suffix.
    EXPECT_TRUE(name.starts_with(pr::FILE_PREFIX) && name.ends_with(pr::FILE_SUFFIX)) << name;
    EXPECT_EQ(name.size(), pr::FILE_PREFIX.size() + 36 + pr::FILE_SUFFIX.size());
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_TRUE(read_file(path).starts_with("%PDF-"));
    // Taken once.
    w.frame();
    EXPECT_FALSE(w.last.print);
    // No error means the hand-over worked: the file is deleted and the status stays as it was.
    // Until this call the file has to exist, because the printing program still reads it.
    w.app.print_handed(path, std::nullopt);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(w.app.print_status, "«Документ 1» отправлен на печать");
}

TEST(Print, TwoPreparationsInAFrameHandOverTheSecond) {
    const fs::path dir = test_dir();
    Window w;
    w.app.print_folder = print_folder(dir);
    w.app.new_doc();
    // No frame runs between the two calls, so the first request is still waiting when the second
    // replaces it.
    w.app.prepare_print();
    const std::string first = w.app.print_request->pdf;
    w.app.prepare_print();
    const std::string second = w.app.print_request->pdf;
    EXPECT_NE(first, second);
    // The first will never be handed over, so its file is gone already.
    EXPECT_EQ(print_files_in(w.app.print_folder), std::vector<std::string>{second});
    w.frame();
    ASSERT_TRUE(w.last.print);
    EXPECT_EQ(w.last.print->pdf, second);
}

TEST(Print, AFailedHandOverReplacesTheStatus) {
    const fs::path dir = test_dir();
    Window w;
    w.app.print_folder = print_folder(dir);
    w.app.new_doc();
    w.app.prepare_print();
    const std::string path = w.app.print_request->pdf;
    // The error text ends up behind the fixed "Печать не удалась: ", in place of the success
    // status, and the file is removed just as after a success.
    w.app.print_handed(path, "нет программы для печати PDF (код 2)");
    EXPECT_EQ(w.app.print_status, "Печать не удалась: нет программы для печати PDF (код 2)");
    EXPECT_FALSE(fs::exists(path));
}

TEST(Print, PreparationFailures) {
    const fs::path dir = test_dir();
    Window w;
    w.app.new_doc();
    // A folder open to others is refused before anything is written.
    const fs::path open = dir / "open";
    fs::create_directories(open);
    ::chmod(open.c_str(), 0755);
    w.app.print_folder = open;
    w.app.prepare_print();
    ASSERT_TRUE(w.app.print_status);
    EXPECT_TRUE(w.app.print_status->starts_with(std::string(pr::PREPARE_FAILED) + "временная папка небезопасна"))
        << *w.app.print_status;
    EXPECT_FALSE(w.app.print_request);
    EXPECT_TRUE(print_files_in(open).empty());
    // A poisoned lock: its text, and the new file is removed again.
    w.app.print_folder = print_folder(dir);
    {
        // The guard ends with this block, so prepare_print finds the lock free but poisoned
        // instead of waiting for it.
        auto guard = w.app.docs[0].document->lock();
        guard->poison();
    }
    w.app.prepare_print();
    EXPECT_EQ(w.app.print_status, std::string(pr::PREPARE_FAILED) + kernel::POISONED_TEXT);
    EXPECT_FALSE(w.app.print_request);
    EXPECT_TRUE(print_files_in(w.app.print_folder).empty());
}

TEST(Print, AProtectedDocumentsFileIsTheUsersAloneAndGoesAtExit) {
    std::string path, folder;
    {
        // The window lives in an inner scope so that its destructor runs before the last check;
        // `path` is declared outside to outlive it. No print folder is set here, so the checks
        // apply to the one the app picks itself.
        Window w;
        w.app.new_doc();
        w.app.docs[0].password = "секрет";
        type_into(w.app, "тайна");
        w.app.prepare_print();
        ASSERT_TRUE(w.app.print_request) << w.app.print_status.value_or("");
        path = w.app.print_request->pdf;
        folder = fs::path(path).parent_path().string();
        EXPECT_EQ(mode_of(path), 0600u);
        EXPECT_EQ(mode_of(folder), 0700u);
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_NE(folder, "/tmp");
    }
    // Never handed over: the window's end removes it.
    EXPECT_FALSE(fs::exists(path));
}

// The stub records its arguments and keeps a copy of the file it got.
TEST(Print, TheStubGetsOnePdfAndNoPrintFileStays) {
    const fs::path dir = test_dir();
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    {
        // The stream is closed at the end of the block, which writes the script out in full before
        // it is made executable and run.
        std::ofstream stub(bin / "lp");
        // The stub writes the argument count, then each argument on its own line, so a single path
        // gives "1", a newline and the path. cp is called by its full path because PATH holds only
        // the stub's folder at that time.
        stub << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << (dir / "args").string() << "'\n/bin/cp \"$1\" '"
             << (dir / "copy.pdf").string() << "'\n";
    }
    ::chmod((bin / "lp").c_str(), 0755);
    Window w;
    w.app.print_folder = print_folder(dir);
    w.app.new_doc();
    type_into(w.app, "На печать");
    w.app.prepare_print();
    w.frame();
    ASSERT_TRUE(w.last.print);
    std::expected<void, std::string> printed;
    {
        // Only print_pdf runs under the narrowed PATH; the qpdf check further down needs the usual
        // one.
        const OnlyPath only(bin);
        printed = tavrinel_platform::print_pdf(w.last.print->pdf);
    }
    ASSERT_TRUE(printed.has_value()) << printed.error();
    w.app.print_handed(w.last.print->pdf, std::nullopt);
    // A count of 1 proves that the path came alone, with no options or second file.
    EXPECT_EQ(read_file(dir / "args"), "1\n" + w.last.print->pdf + "\n");
    EXPECT_TRUE(print_files_in(w.app.print_folder).empty());
    // Checks the stub's copy, because the print file itself is already deleted by now.
    EXPECT_EQ(std::system(("qpdf --check '" + (dir / "copy.pdf").string() + "' >/dev/null").c_str()), 0);
    EXPECT_EQ(w.app.print_status, "«Документ 1» отправлен на печать");
}

TEST(Print, WithoutLpTheStatusSaysSo) {
    const fs::path dir = test_dir();
    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    Window w;
    w.app.print_folder = print_folder(dir);
    w.app.new_doc();
    w.app.prepare_print();
    w.frame();
    ASSERT_TRUE(w.last.print);
    std::expected<void, std::string> printed;
    {
        // With an empty folder as PATH no lp can be found, even on a machine that has one
        // installed.
        const OnlyPath only(empty);
        printed = tavrinel_platform::print_pdf(w.last.print->pdf);
    }
    ASSERT_FALSE(printed.has_value());
    // The error of print_pdf is passed on unchanged, so this covers the real text from the
    // platform down to the status. The comparison stops before the code number.
    w.app.print_handed(w.last.print->pdf, printed.error());
    ASSERT_TRUE(w.app.print_status);
    EXPECT_TRUE(w.app.print_status->starts_with("Печать не удалась: нет программы для печати PDF (код "))
        << *w.app.print_status;
    EXPECT_TRUE(print_files_in(w.app.print_folder).empty());
}

TEST(Print, ThePageTexts) {
    const fs::path dir = test_dir();
    Window w;
    w.app.print_folder = print_folder(dir);
    // Draws the print page alone, without the window's usual frame, which would take a waiting
    // request away.
    const auto page = [&] { w.h.frame([&](tavrinel_ui::widgets::Ui& ui) { w.app.backstage_print(ui, 600, 100); }); };
    page();
    // The two texts differ only in the full stop: with it, the page's own line; without it, the
    // status, which appears only after prepare_print was tried with no document.
    EXPECT_TRUE(w.has_node("Нет открытого документа."));
    EXPECT_FALSE(w.has_node("Нет открытого документа"));
    w.app.prepare_print();
    page();
    EXPECT_TRUE(w.has_node("Нет открытого документа"));
    w.app.new_doc();
    page();
    EXPECT_TRUE(w.has_node("«Документ 1» — страниц: 1. Печать идёт через системный диалог ОС."));
    const auto button = w.node("Печать…");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->x, 256);
    EXPECT_EQ(button->y, 136);
    // The click takes effect in the next page() call. The request is then still in the app, as no
    // window frame has handed it over.
    w.h.click(button->x + 5, button->y + 5);
    page();
    EXPECT_TRUE(w.app.print_request);
    EXPECT_TRUE(w.has_node("«Документ 1» отправлен на печать"));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
