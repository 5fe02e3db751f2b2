// Which files the window works with: export targets and bytes, where a plain
// save goes, one file named two ways, the find's scope, and opening files
// into the window.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/app_support.h"
#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tavrinel-core/temp_folder.h"
#include "tavrinel-vizaza/app/files/files.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace vz = tavrinel_vizaza::app;

// HOME for one test, put back afterwards.
class Home {
  public:
    // The old value is copied into a string before setenv runs, because the pointer getenv returns
    // may no longer be valid once the variable changes.
    explicit Home(const fs::path& home) {
        if (const char* h = std::getenv("HOME")) old_ = h;
        ::setenv("HOME", home.c_str(), 1);
    }
    // Puts back exactly what was there, including "not set at all". Nested objects unwind in
    // reverse: in DialogFolders the second Home saves the first one's folder, restores that, and
    // then the first restores the value from before the test.
    ~Home() {
        if (old_)
            ::setenv("HOME", old_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

  private:
    // Empty when HOME was not set, which is not the same as HOME set to an empty string.
    std::optional<std::string> old_;
};

// Binary mode keeps the byte order mark and \r\n as they are on disk. A file that can't be opened
// reads as an empty string, so comparing with known non-empty bytes also shows that the file is
// there.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are readable by other streams once this returns.
void write_file(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Collects what a shell command prints to its standard output. The exit status isn't looked at: a
// command that can't run gives empty or short text, and the caller notices by comparing it.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// EXPECT and not ASSERT, since a function that returns a value can't use gtest's ASSERT macros. On
// failure the empty string makes the expected paths built from it wrong, so the cases that use it
// fail too.
std::string private_folder() {
    auto f = tavrinel_core::temp_folder::private_folder();
    EXPECT_TRUE(f);
    return f ? *f : std::string();
}

// Walks through the order of choice for a CSV target. A saved path wins and only its extension
// changes: план.xlsx gives план.csv in the same folder. Without one the file goes to Documents
// under HOME, or to the private folder if Documents is absent or a link, and the sheet's name is
// added in brackets.
TEST(Files, ExportTargets) {
    Folder f;
    fs::create_directories(f.path / "home/Documents");
    fs::create_directories(f.path / "bare");
    fs::create_directories(f.path / "linked/real");
    // Documents is a link to a real, writable folder here, and the export is still expected in the
    // private folder, not behind the link.
    fs::create_symlink(f.path / "linked/real", f.path / "linked/Documents");
    fs::create_directories(f.path / "Отчёты");
    // saved, display and number are copied into the App's fields of that purpose. The number shows
    // in the file name only when both others are empty: 3 gives "Книга3 (Лист1).csv", while
    // "data.txt" with number 1 gives "data (Лист1).csv".
    struct Case {
        const char* shows;
        fs::path home;
        std::optional<std::string> saved;
        std::optional<std::string> display;
        std::uint32_t number;
        std::string want;
    } cases[] = {
        {"beside the workbook whatever the sheet",
         f.path / "home",
         (f.path / "Отчёты/план.xlsx").string(),
         {},
         1,
         (f.path / "Отчёты/план.csv").string()},
        {"a new workbook into Documents",
         f.path / "home",
         {},
         {},
         3,
         (f.path / "home/Documents/Книга3 (Лист1).csv").string()},
        {"no Documents", f.path / "bare", {}, {}, 3, private_folder() + "/Книга3 (Лист1).csv"},
        {"Documents a link", f.path / "linked", {}, {}, 3, private_folder() + "/Книга3 (Лист1).csv"},
        {"an imported text file",
         f.path / "home",
         {},
         "data.txt",
         1,
         (f.path / "home/Documents/data (Лист1).csv").string()},
        {"a name that is only a dot and letters",
         f.path / "home",
         {},
         ".hidden",
         1,
         (f.path / "home/Documents/.hidden (Лист1).csv").string()},
        {"a display name with two dots",
         f.path / "home",
         {},
         "a.b.txt",
         1,
         (f.path / "home/Documents/a.b (Лист1).csv").string()},
    };
    for (const auto& c : cases) {
        // Declared before the App, so HOME is already the case's folder while the App is built and
        // is put back only after the App is gone.
        Home home(c.home);
        App a = blank_app();
        a.saved_path = c.saved;
        a.display_name = c.display;
        a.untitled_number = c.number;
        ASSERT_TRUE(a.book.set_input(0, 0, 0, "x"));
        const auto written = a.export_csv();
        ASSERT_TRUE(written) << c.shows << ": " << written.error();
        EXPECT_EQ(*written, c.want) << c.shows;
        EXPECT_TRUE(fs::exists(c.want)) << c.shows;
        // Two cases expect the same file name in the private folder, so a file left by the first
        // could satisfy the second's existence check.
        fs::remove(c.want);
    }
}

// One App meets three failures in turn: a missing folder, a read-only file and a directory under
// the target's name. Every message must begin with the CSV path, not the workbook's, so the user
// sees which file could not be written.
TEST(Files, ExportOfAnUnwritablePlace) {
    Folder f;
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "новое"));

    a.saved_path = "/nonexistent-folder/Отчёты/план.xlsx";
    auto failed = a.export_csv();
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("/nonexistent-folder/Отчёты/план.csv: ")) << failed.error();

    const fs::path target = f.path / "план.csv";
    write_file(target, "старое");
    // Only the file loses its write bits; the folder stays writable. Putting a new file in its
    // place by renaming would therefore still be allowed, so the refusal has to come from the
    // permissions of the file itself.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    a.saved_path = (f.path / "план.xlsx").string();
    failed = a.export_csv();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), target.string() + ": Файл только для чтения / File is read-only");
    EXPECT_EQ(read_file(target), "старое");

    // A directory already holds the target's name, so no file can take its place. Only the start
    // of the message is checked, which leaves the wording of the reason open.
    fs::create_directory(f.path / "папка.csv");
    a.saved_path = (f.path / "папка.xlsx").string();
    failed = a.export_csv();
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with((f.path / "папка.csv").string() + ": ")) << failed.error();
    // Nothing half-written is left beside the targets.
    for (const auto& e : fs::directory_iterator(f.path))
        EXPECT_FALSE(e.path().filename().string().starts_with(".quobrix-save-")) << e.path();
}

// The export runs in a forked child because a file-size limit and a signal's handling belong to
// the whole process and would otherwise stay on for the tests that follow. The child reports
// through its exit code, and the parent then looks at what is left in the folder.
TEST(Files, AnExportThatRunsOutOfRoomChangesNothing) {
    Folder f;
    const fs::path target = f.path / "полный.csv";
    write_file(target, "старое");
    // A file-size limit stands in for a full disk: writes past it fail.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ has to be ignored before the limit bites: by default it ends the process, while
        // ignored it lets the write past 4096 bytes fail with an error that export_csv can return.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto made = App::make();
        // Codes 10 to 13 name the step that went wrong. _exit skips the destructors and exit
        // handlers inherited from the parent, so the child doesn't tear down things the parent
        // still uses, such as f.
        if (!made) ::_exit(10);
        // The text is 57 bytes in UTF-8, so 2000 rows with their line ends come to about 118,000
        // bytes, far past the limit of 4096.
        for (std::uint32_t r = 0; r < 2000; ++r)
            if (!made->book.set_input(0, r, 0, "строка, которой не хватит места")) ::_exit(11);
        made->saved_path = (f.path / "полный.xlsx").string();
        const auto written = made->export_csv();
        if (written) ::_exit(12);
        if (!written.error().starts_with(target.string() + ": ")) ::_exit(13);
        ::_exit(0);
    }
    // WIFEXITED is false if a signal ended the child, so a crash is told apart from a wrong
    // result. Exit code 12, for instance, means the export claimed success despite the limit.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(target), "старое");
    // The old file must be the only entry: a partly written temporary file would show up here.
    for (const auto& e : fs::directory_iterator(f.path)) EXPECT_EQ(e.path(), target);
}

// Pins the format byte for byte: a UTF-8 byte order mark, semicolons between cells, \r\n after
// each row, and quotes only around texts that need them, with inner quotes doubled. The used range
// is written as a full rectangle: "a" at row 0, column 0 and "b" at row 1, column 2 make two rows
// of three cells, "a;;" and ";;b".
TEST(Files, ExportBytes) {
    Folder f;
    struct Case {
        const char* shows;
        std::vector<std::array<std::string, 3>> inputs;  // row, column, input
        // The byte order mark stands in a literal of its own where the next character is a hex
        // digit. Written together, "\xBFa" would be read as one longer escape and not as the
        // mark's last byte followed by "a".
        std::string want;
    } cases[] = {
        {"an empty sheet", {}, "\xEF\xBB\xBF\r\n"},
        {"one cell",
         {{"0", "0", "a"}},
         "\xEF\xBB\xBF"
         "a\r\n"},
        {"a gap inside the used range",
         {{"0", "0", "a"}, {"1", "2", "b"}},
         "\xEF\xBB\xBF"
         "a;;\r\n;;b\r\n"},
        {"separators and quotes",
         {{"0", "0", "a;b"}, {"0", "1", "say \"hi\""}},
         "\xEF\xBB\xBF\"a;b\";\"say \"\"hi\"\"\"\r\n"},
        {"displayed, not typed",
         {{"0", "0", "=1+1"}, {"0", "1", "1,5"}},
         "\xEF\xBB\xBF"
         "2;1,5\r\n"},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        for (const auto& [r, col, text] : c.inputs)
            ASSERT_TRUE(a.book.set_input(0, std::stoul(r), std::stoul(col), text)) << c.shows;
        // The cases share one target, so from the second on the export also has to replace an
        // existing file completely.
        a.saved_path = (f.path / "книга.xlsx").string();
        const auto written = a.export_csv();
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(read_file(*written), c.want) << c.shows;
    }
}

// Python's csv module acts as an independent reader. Both sides are flattened the same way, cells
// joined by "|" and rows ended by a newline, so the line break inside "строка\nвторая" appears in
// both and the texts can be compared whole.
TEST(Files, ExportReadsBackAsTheDisplayedTexts) {
    Folder f;
    App a = blank_app();
    const char* inputs[][3] = {{"Имя", "Сумма", "Заметка"},
                               {"Анна", "1234,5", "строка\nвторая"},
                               {"Борис", "=B2*2", "a;b \"c\""},
                               {"", "0,25", "  пробелы  "}};
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 3; ++c) ASSERT_TRUE(a.book.set_input(0, r, c, inputs[r][c]));
    // Formats make the displayed text differ from the typed one: 1234,5 gets two decimals and 0,25
    // becomes a percentage. An export of the raw input would fail the comparison.
    ASSERT_TRUE(a.book.set_format(0, 1, 1, "#,##0.00"));
    ASSERT_TRUE(a.book.set_format(0, 3, 1, "0%"));
    a.saved_path = (f.path / "отчёт.xlsx").string();
    const auto written = a.export_csv();
    ASSERT_TRUE(written) << written.error();
    std::string want;
    for (std::uint32_t r = 0; r < 4; ++r) {
        for (std::uint32_t c = 0; c < 3; ++c) want += (c ? "|" : "") + a.book.text(0, r, c);
        want += "\n";
    }
    // utf-8-sig drops the byte order mark, and newline="" leaves line breaks inside quoted cells
    // to the csv reader. The path is added to the shell command without quotes, so the folder and
    // file name must hold no spaces or shell characters.
    const std::string got =
        run("/usr/bin/python3 -c 'import csv,sys\n"
            "with open(sys.argv[1], encoding=\"utf-8-sig\", newline=\"\") as f:\n"
            "    for row in csv.reader(f, delimiter=\";\"): print(\"|\".join(row))' " +
            *written);
    EXPECT_EQ(got, want);
    EXPECT_NE(want.find("234,50"), std::string::npos) << want;  // the format, not the typed number
}

// Without a saved path the target is built from "Книга", the window's number and an extension
// chosen by whether the book has macros, and the number goes up while that exact name is taken.
// With Книга1.xlsm and Книга2.xlsm present, a macro book numbered 1 gets Книга3.xlsm, but a plain
// one keeps Книга1.xlsx.
TEST(Files, SaveTargets) {
    Folder f;
    fs::create_directories(f.path / "home/Documents");
    const fs::path docs = f.path / "home/Documents";
    Home home(f.path / "home");
    struct Case {
        const char* shows;
        bool macros;
        // Names put into Documents beforehand; a trailing "/" asks for a folder and not a file.
        std::vector<std::string> present;
        std::uint32_t number;
        std::string want;
    } cases[] = {
        {"macros beside two", true, {"Книга1.xlsm", "Книга2.xlsm"}, 1, "Книга3.xlsm"},
        {"no macros, the xlsm do not count", false, {"Книга1.xlsm", "Книга2.xlsm"}, 1, "Книга1.xlsx"},
        {"a folder counts as taken", false, {"Книга4.xlsx/"}, 4, "Книга5.xlsx"},
        {"from the window's number", false, {}, 7, "Книга7.xlsx"},
    };
    for (const auto& c : cases) {
        for (const std::string& p : c.present) {
            if (p.ends_with("/"))
                fs::create_directory(docs / p.substr(0, p.size() - 1));
            else
                write_file(docs / p, "x");
        }
        App a = blank_app();
        if (c.macros) {
            // The macro sample is written out and opened from disk, then moved into the App, so
            // the book arrives with its macros the way an opened file would.
            const auto bytes = tavrinel_calc_xlsx::sample::demo_macro_book();
            write_file(f.path / "m.xlsm", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            auto opened = book::Book::open((f.path / "m.xlsm").string());
            ASSERT_TRUE(opened) << opened.error();
            a.book = std::move(*opened);
        }
        a.untitled_number = c.number;
        EXPECT_EQ(a.save_target(), (docs / c.want).string()) << c.shows;
        // Asking for the target must not use up a number: the window stays Книга1 even when the
        // proposed file is Книга3.
        EXPECT_EQ(a.untitled_number, c.number);
        // The cases share one Documents folder, so names left from one would count as taken in the
        // next. remove_all also handles the case that made a folder.
        for (const auto& e : fs::directory_iterator(docs)) fs::remove_all(e.path());
    }
    // A saved path comes back unchanged, with no search for a free name.
    App saved = blank_app();
    saved.saved_path = "/x/y.xlsx";
    EXPECT_EQ(saved.save_target(), "/x/y.xlsx");
}

TEST(Files, OneFileNamedTwoWays) {
    Folder f;
    fs::create_directories(f.path / "a/b");
    write_file(f.path / "a/b/книга.xlsx", "x");
    write_file(f.path / "a/other.xlsx", "y");
    fs::create_symlink(f.path / "a/b/книга.xlsx", f.path / "link.xlsx");
    // The working directory belongs to the whole process, so it is kept and put back at the end.
    // The checks in between are EXPECTs, which carry on after a mismatch and still reach that
    // line.
    const fs::path old_cwd = fs::current_path();
    fs::current_path(f.path / "a");
    App a = blank_app();
    // A window without a saved path holds no file, so even an existing one isn't open here.
    EXPECT_FALSE(a.is_open_here((f.path / "a/b/книга.xlsx").string())) << "no path";
    a.saved_path = (f.path / "a/b/книга.xlsx").string();
    // The relative paths resolve against f.path / "a". "./b/../b//книга.xlsx" and the link lead to
    // the saved file; a path to nothing counts as a different file and not as an error.
    struct Case {
        std::string path;
        bool same;
    } cases[] = {
        {"b/книга.xlsx", true}, {"./b/../b//книга.xlsx", true}, {(f.path / "link.xlsx").string(), true},
        {"other.xlsx", false},  {"b/missing.xlsx", false},
    };
    for (const auto& c : cases) EXPECT_EQ(a.is_open_here(c.path), c.same) << c.path;
    fs::current_path(old_cwd);
}

// The starting folder is the saved path's parent, taken as written and not checked for existence:
// /data/Отчёты is returned as it stands. Without a saved path it is Documents under HOME, or
// nothing if that folder is missing.
TEST(Files, DialogFolders) {
    Folder f;
    fs::create_directories(f.path / "home/Documents");
    Home home(f.path / "home");
    App a = blank_app();
    EXPECT_EQ(a.dialog_dir(), (f.path / "home/Documents").string());
    a.saved_path = "/data/Отчёты/план.xlsx";
    EXPECT_EQ(a.dialog_dir(), "/data/Отчёты");
    a.saved_path = "Отчёты/план.xlsx";
    EXPECT_EQ(a.dialog_dir(), "Отчёты");
    // A bare name, as a shell passes it: the folder the program runs in, where the file is.
    a.saved_path = "план.xlsx";
    EXPECT_EQ(a.dialog_dir(), fs::current_path().string());
    // f.path has no Documents directly inside it, only home/Documents, so this HOME leaves the
    // dialog without a starting folder.
    Home bare(f.path);
    a.saved_path.reset();
    EXPECT_EQ(a.dialog_dir(), std::nullopt);

    // The dialog still has to open when dialog_dir has no folder to offer.
    a.open_dialog();
    ASSERT_TRUE(a.file_dialog);
    EXPECT_EQ(a.file_dialog->options.title, "Открыть книгу");
    EXPECT_FALSE(a.file_dialog->options.save);
    // "a.XLSM" checks that the filter ignores case. Templates and text tables are accepted as
    // well, but not .txt.
    for (const char* name : {"a.xlsx", "a.XLSM", "a.xltx", "a.xltm", "a.csv", "a.tsv"})
        EXPECT_TRUE(a.file_dialog->options.filter.accepts(name)) << name;
    EXPECT_FALSE(a.file_dialog->options.filter.accepts("a.txt"));

    // Only the last extension is dropped from the proposed name: "отчёт.март.csv" becomes
    // "отчёт.март".
    a.display_name = "отчёт.март.csv";
    a.recent_files = {{"/r/1.xlsx", false}};
    a.file_view = true;
    a.save_as_dialog();
    ASSERT_TRUE(a.file_dialog);
    EXPECT_TRUE(a.file_dialog->options.save);
    EXPECT_EQ(a.file_dialog->options.title, "Сохранить книгу как");
    EXPECT_EQ(a.file_dialog->name, "отчёт.март");
    EXPECT_EQ(a.file_dialog->recent, (std::vector<fs::path>{"/r/1.xlsx"}));
    // Opening the save dialog closes the file view that was set above.
    EXPECT_FALSE(a.file_view);
}

// The parent of a bare name is an empty path, which can't be listed. The dialogs must fall back to
// the working directory, shown by their finding the other file there and having no message.
TEST(Files, ABareNameOpensDialogsOnItsFolder) {
    Folder f;
    write_file(f.path / "текущая.xlsx", "x");
    write_file(f.path / "прежняя.xlsx", "y");
    const fs::path old_cwd = fs::current_path();
    fs::current_path(f.path);
    App a = blank_app();
    a.saved_path = "текущая.xlsx";
    // The dialogs that pick a second file: the comparison's, the import's, the open dialog.
    for (auto open : {&App::open_compare_pick, &App::import_text_dialog, &App::open_dialog}) {
        (a.*open)();
        ASSERT_TRUE(a.file_dialog);
        EXPECT_EQ(a.file_dialog->message, std::nullopt);
        std::vector<std::string> names;
        for (const auto& e : a.file_dialog->entries) names.push_back(e.name);
        EXPECT_NE(std::ranges::find(names, "прежняя.xlsx"), names.end());
        // Cleared so that the next round's check can't be met by the dialog this one opened.
        a.file_dialog.reset();
    }
    fs::current_path(old_cwd);
}

TEST(Files, TheFindScope) {
    App a = blank_app();
    ASSERT_TRUE(a.book.add_sheet("Скрыт"));
    ASSERT_TRUE(a.book.add_sheet("Третий"));
    ASSERT_TRUE(book::set_sheet_hidden(a.book, 1, true));
    // Every sheet gets the same two cells, so the results differ only by which sheets are
    // searched. "котёнок" contains "кот" and sits in an earlier row, which makes both partial
    // matching and row order visible.
    for (std::uint32_t s = 0; s < 3; ++s) {
        ASSERT_TRUE(a.book.set_input(s, 4, 1, "кот"));
        ASSERT_TRUE(a.book.set_input(s, 0, 2, "котёнок"));
    }
    a.reset_view();
    a.active_sheet = 2;
    // The triples are sheet, row and column, from 0. By default only the active sheet is searched.
    EXPECT_EQ(a.find_scope("кот", {}), (std::vector<vz::SheetCell>{{2, 0, 2}, {2, 4, 1}}));
    a.find_in_book = true;
    // The whole book is searched in sheet order, but the hidden sheet 1 is left out although it
    // holds the same texts.
    EXPECT_EQ(a.find_scope("кот", {}), (std::vector<vz::SheetCell>{{0, 0, 2}, {0, 4, 1}, {2, 0, 2}, {2, 4, 1}}));
    EXPECT_EQ(a.find_scope("кот", {.whole_cell = true}), (std::vector<vz::SheetCell>{{0, 4, 1}, {2, 4, 1}}));
    EXPECT_TRUE(a.find_scope("пёс", {}).empty());

    // By format: the text's matches that are bold; or, blank, every bold cell.
    book::CellStyle bold;
    bold.bold = true;
    ASSERT_TRUE(a.book.set_style(0, 4, 1, 4, 1, bold));
    // This cell is bold but has no text, so only a search by format alone can find it.
    ASSERT_TRUE(a.book.set_style(0, 7, 7, 7, 7, bold));
    a.find_format = bold;
    EXPECT_EQ(a.find_scope("кот", {}), (std::vector<vz::SheetCell>{{0, 4, 1}}));
    // A text of nothing but a space counts as blank here: the format decides alone, and the empty
    // bold cell is included.
    EXPECT_EQ(a.find_scope(" ", {}), (std::vector<vz::SheetCell>{{0, 4, 1}, {0, 7, 7}}));
}

// A single text in the far corner stretches the used range to its full size without filling it.
// Cells are counted row by row: row 199, column 999 is number 199 * 1000 + 999 + 1 = 200,000 and
// is still looked at, while row 200, column 0 is one past the limit.
TEST(Files, AFormatFindLooksAtTheFirst200000Cells) {
    App a = blank_app();
    // 300 rows of 1000 columns: 300,000 used cells.
    ASSERT_TRUE(a.book.set_input(0, 299, 999, "край"));
    book::CellStyle fill;
    fill.fill = 0x00FF00;
    ASSERT_TRUE(a.book.set_style(0, 199, 999, 199, 999, fill));  // the 200,000th cell
    ASSERT_TRUE(a.book.set_style(0, 200, 0, 200, 0, fill));      // the 200,001st
    a.reset_view();
    a.find_format = fill;
    EXPECT_EQ(a.find_all_on(0, "", {}), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{199, 999}}));
}

// Workbooks to open, each with its own first cell.
std::vector<std::string> books(const fs::path& folder, int count) {
    std::vector<std::string> out;
    // The files are b0.xlsx, b1.xlsx and so on, and the first cell of each carries its index, so a
    // test can tell which workbook is open.
    for (int i = 0; i < count; ++i) {
        App a = blank_app();
        EXPECT_TRUE(a.book.set_input(0, 0, 0, "книга " + std::to_string(i)));
        const fs::path p = folder / ("b" + std::to_string(i) + ".xlsx");
        EXPECT_TRUE(a.book.save_xlsx(p.string()));
        out.push_back(p.string());
    }
    return out;
}

// The paths alone, in the order the App keeps them, for comparing with a plain list.
std::vector<std::string> recent(const App& a) {
    std::vector<std::string> out;
    for (const auto& r : a.recent_files) out.push_back(r.path);
    return out;
}

// The list holds ten paths, newest first. Opening one already listed, under the same or another
// spelling, neither moves nor repeats it; a new one goes to the front and pushes the oldest out.
TEST(Files, OpeningKeepsTheRecentList) {
    Folder f;
    const auto paths = books(f.path, 11);
    App a = blank_app();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(a.open_path(paths[i]), std::nullopt);
    // paths has eleven entries and the last isn't open yet, so rbegin() + 1 skips it and the list
    // runs from b9 down to b0.
    std::vector<std::string> want(paths.rbegin() + 1, paths.rend());
    EXPECT_EQ(recent(a), want);
    // Again, and through another spelling: the order stays.
    ASSERT_EQ(a.open_path(paths[3]), std::nullopt);
    ASSERT_EQ(a.open_path((f.path / "." / "b5.xlsx").string()), std::nullopt);
    EXPECT_EQ(recent(a), want);
    ASSERT_EQ(a.open_path(paths[10]), std::nullopt);
    want.insert(want.begin(), paths[10]);
    want.pop_back();
    EXPECT_EQ(recent(a), want);
    // The queue grows with every successful open, also those that leave the list alone: 10 first
    // opens, 2 repeats and 1 new file make 13.
    EXPECT_EQ(a.recent_queue.size(), 13u);
    EXPECT_EQ(a.book.text(0, 0, 0), "книга 10");
    EXPECT_EQ(a.saved_path, paths[10]);
}

TEST(Files, TextFilesGoToTheImport) {
    // The decision rests on the spelling of the path alone; these files don't exist. The ending
    // must be the last thing in the path, in any case, so "a.tsv.xlsx" and "dir.csv/" are refused,
    // while ".csv" counts although it has nothing before the dot.
    struct Case {
        const char* path;
        bool text;
    } cases[] = {
        {"a.csv", true},      {"A.CSV", true},       {"/x/y.Tsv", true}, {"a.csvx", false},
        {"a.cs", false},      {"a.xlsx", false},     {"csv", false},     {"..", false},
        {"/x.csv/..", false}, {"a.tsv.xlsx", false}, {".csv", true},     {"dir.csv/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(vz::files::is_text_file(c.path), c.text) << c.path;

    Folder f;
    // One byte below the threshold and exactly on it: 32 * 1024 = 32,768.
    write_file(f.path / "small.csv", std::string(32'767, 'a'));
    write_file(f.path / "large.csv", std::string(32'768, 'a'));
    App a = blank_app();
    // Below 32 KiB at once, from there as the job "Импорт CSV".
    EXPECT_FALSE(a.open_path_interactive((f.path / "small.csv").string()));
    EXPECT_FALSE(a.bulk_job);
    EXPECT_EQ(a.doc_name(), "small.csv");
    // With jobs held, the import is still in bulk_job after the call returns, so its name can be
    // checked.
    a.hold_jobs = true;
    EXPECT_FALSE(a.open_path_interactive((f.path / "large.csv").string()));
    ASSERT_TRUE(a.bulk_job);
    EXPECT_EQ(a.bulk_job->name, "Импорт CSV");
    // A job still in place would turn the next open away with the "finish the job" text, as the
    // end of this test shows, and the missing file's own error would not appear.
    a.bulk_job.reset();
    const auto missing = a.open_path_interactive((f.path / "missing.csv").string());
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->starts_with((f.path / "missing.csv").string() + ": ")) << *missing;

    a.bulk_job.emplace();
    EXPECT_EQ(a.open_path_interactive((f.path / "small.csv").string()), std::string(vz::FINISH_JOB_TEXT));
}

// A failed open must leave the book, its saved path and its undo history alone, and also record
// the failure in import_failure with the same text it returns.
TEST(Files, AFailedOpenKeepsTheWorkbook) {
    Folder f;
    // The file begins with a zip signature, so a look at its first bytes alone would take it for a
    // workbook.
    write_file(f.path / "broken.xlsx", "PK\x03\x04 not really");
    fs::create_directory(f.path / "x.xlsx");
    fs::create_symlink(f.path / "nowhere.xlsx", f.path / "dangling.xlsx");
    for (const fs::path& bad :
         {f.path / "broken.xlsx", f.path / "x.xlsx", f.path / "dangling.xlsx", f.path / "missing.xlsx"}) {
        App a = fixture_app();
        a.saved_path = "/kept/path.xlsx";
        // One real edit gives the window something to lose: an undo step and a changed first cell.
        // Without it, a failed open that reset the book could pass unnoticed.
        ASSERT_EQ(a.apply({vz::Edit{.input = "изменено"}}), std::nullopt);
        // The id shows whether the book was replaced, and the generation whether the window was
        // told of a new one.
        const auto id = a.book.id();
        const auto generation = a.book_generation;
        const auto failed = a.open_path(bad.string());
        ASSERT_TRUE(failed) << bad;
        EXPECT_FALSE(failed->empty()) << bad;
        EXPECT_EQ(a.book.id(), id) << bad;
        EXPECT_EQ(a.book_generation, generation) << bad;
        EXPECT_EQ(a.saved_path, "/kept/path.xlsx") << bad;
        EXPECT_EQ(a.undo.size(), 1u) << bad;
        EXPECT_EQ(a.book.input(0, 0, 0), "изменено") << bad;
        ASSERT_TRUE(a.import_failure) << bad;
        EXPECT_EQ(a.import_failure->file_name, bad.filename().string());
        EXPECT_EQ(a.import_failure->path, bad.string());
        EXPECT_EQ(a.import_failure->error, *failed);
    }
}

// Whether a given damaged file opens is left free; the test checks that both outcomes are
// complete. A failure keeps the edited book and sets no path, and a success takes over the path,
// the column axes and an empty undo history.
TEST(Files, DamagedWorkbooksOpenOrLeaveTheWindowAsItWas) {
    Folder f;
    const std::string root = TAVRINEL_SOURCE_DIR;
    std::vector<fs::path> files;
    for (const char* dir :
         {"/kernel/tavrinel-calc-xlsx/tests/data/books", "/kernel/tavrinel-calc-xlsx/fuzz/corpus/open-book"})
        for (const auto& e : fs::directory_iterator(root + dir))
            if (e.path().extension() == ".xlsx") files.push_back(e.path());
    // The committed workbook cut short at a few places, and noise.
    const std::string whole = read_file(std::string(TAVRINEL_TEST_DATA) + "/window.xlsx");
    // The cut sizes are part of the file names, so the shortened copies stay separate and a
    // failure message tells which one it was.
    for (std::size_t cut : {std::size_t{30}, whole.size() / 2, whole.size() - 1}) {
        files.push_back(f.path / ("cut" + std::to_string(cut) + ".xlsx"));
        write_file(files.back(), whole.substr(0, cut));
    }
    files.push_back(f.path / "noise.xlsx");
    write_file(files.back(), std::string(4096, '\x9c'));
    for (const fs::path& file : files) {
        App a = fixture_app();
        ASSERT_EQ(a.apply({vz::Edit{.input = "моё"}}), std::nullopt);
        const auto id = a.book.id();
        // open_path returns a text only on failure, so this branch is the failed open.
        if (const auto failed = a.open_path(file.string())) {
            EXPECT_FALSE(failed->empty()) << file;
            EXPECT_EQ(a.book.id(), id) << file;
            EXPECT_EQ(a.book.input(0, 0, 0), "моё") << file;
            EXPECT_FALSE(a.saved_path) << file;
        } else {
            EXPECT_EQ(a.saved_path, file.string());
            EXPECT_EQ(a.col_axes.size(), a.book.sheet_count()) << file;
            EXPECT_TRUE(a.undo.empty()) << file;
        }
    }
}

// A file replaces the window's content only if the window is untouched or already shows that file;
// otherwise the call asks for a new window. The result is true for here, false for a new window,
// and an error if the file can't be opened.
TEST(Files, HereOrInANewWindow) {
    Folder f;
    const auto paths = books(f.path, 2);
    struct Case {
        const char* shows;
        // Brings the blank window into the case's state. An ASSERT inside the lambda leaves only
        // the lambda, not the test.
        std::function<void(App&)> before;
        bool here;
    } cases[] = {
        {"a blank window", [](App&) {}, true},
        {"unsaved changes", [](App& a) { a.dirty = true; }, false},
        {"data in a cell", [](App& a) { ASSERT_TRUE(a.book.set_input(0, 3, 3, "x")); }, false},
        {"a saved path", [&](App& a) { a.saved_path = paths[1]; }, false},
        {"more sheets than a new workbook", [](App& a) { ASSERT_TRUE(a.book.add_sheet(std::nullopt)); }, false},
        {"the file itself", [&](App& a) { a.saved_path = paths[0]; }, true},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        c.before(a);
        const auto id = a.book.id();
        vz::Requests req;
        const auto opened = a.open_here_or_new(paths[0], req);
        ASSERT_TRUE(opened) << c.shows << opened.error();
        EXPECT_EQ(*opened, c.here) << c.shows;
        EXPECT_EQ(req.new_window.has_value(), !c.here) << c.shows;
        if (!c.here) {
            // The request carries the path for the new window, and the unchanged book id shows
            // that this window didn't load the file as well.
            EXPECT_EQ(req.new_window->path, paths[0]);
            EXPECT_EQ(a.book.id(), id) << c.shows;
        }
    }
    // Even a blank window, which would open the file itself, must report a missing one as an
    // error.
    App a = blank_app();
    vz::Requests req;
    EXPECT_FALSE(a.open_here_or_new((f.path / "missing.xlsx").string(), req));
}

// The command has no result of its own, so both outcomes are read from the notice: success names
// the written file, and failure shows export_csv's message with the error flag set.
TEST(Files, TheCsvCommand) {
    Folder f;
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "1"));
    a.saved_path = (f.path / "к.xlsx").string();
    vz::Requests req;
    a.run(vz::cmd::SaveCsv{}, req);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, "Лист сохранён в CSV: " + (f.path / "к.csv").string());
    EXPECT_FALSE(a.notice->error);
    // The expiry is counted from the App's own clock value, so the check doesn't depend on how
    // long the test takes.
    EXPECT_EQ(a.notice->expires, a.now + 4000);
    // The same App runs the command again, so the failure must replace the success notice that is
    // still there.
    a.saved_path = "/nonexistent-folder/к.xlsx";
    a.run(vz::cmd::SaveCsv{}, req);
    EXPECT_TRUE(a.notice->error);
    EXPECT_TRUE(a.notice->text.starts_with("/nonexistent-folder/к.csv: ")) << a.notice->text;
}

}  // namespace TAVRINEL_FILE_LOCAL
