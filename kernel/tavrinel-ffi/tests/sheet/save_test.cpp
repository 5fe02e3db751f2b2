// Saving in the four flavours, conflicts with the file on disk, notices.
#include <gtest/gtest.h>
#include <sys/file.h>

#include "book_support.h"
#include "support.h"
#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tavrinel-ffi/files/paths.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace fs = std::filesystem;

// A failed open is recorded without ending the test, and the caller gets whatever out holds, which
// is null if the call never wrote it. A test that goes on to use the handle has to check it
// itself, as the flavour test does with ASSERT_NE.
TavrinelBook* open_or_fail(const std::string& path) {
    TavrinelBook* out = nullptr;
    EXPECT_EQ(tavrinel_book_open(path.c_str(), "en", &out), 0) << last();
    return out;
}

// The bytes are copied into a string by range, not as a C string, so zero bytes inside the archive
// survive. The returned path lies inside dir and is good only while that directory exists.
std::string macro_book(const ffi_test::TempDir& dir) {
    const auto bytes = tavrinel_calc_xlsx::sample::demo_macro_book();
    const std::string path = (dir / "demo.xlsm").string();
    ffi_test::write_file(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

TEST(BookSave, BadFlagsNameTheirNumber) {
    Book b;
    struct Case {
        uint32_t flags;
        const char* message;
    };
    // The message prints the whole flags word in decimal, not the part that was refused: 0x104 is
    // 256 + 4 and reads as 260. The 0x100 bit alone is no error, since 0x101 is saved successfully
    // below.
    const Case cases[] = {{4, "вид книги 4 / bad flavour"},
                          {0x104, "вид книги 260 / bad flavour"},
                          {0x200, "вид книги 512 / bad flavour"}};
    for (const auto& c : cases) {
        EXPECT_EQ(tavrinel_book_save_as(b, "/tmp/never-written.xlsx", c.flags), -3);
        EXPECT_EQ(last(), c.message);
    }
    // With both arguments null the book is reported, so the handle is checked before the path.
    EXPECT_EQ(tavrinel_book_save_as(nullptr, nullptr, 0), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_save_as(b, nullptr, 0), -3);
    EXPECT_EQ(last(), "путь NULL / null path");
    // The byte 0xFF cannot occur in UTF-8, so the path is refused as text before any file matters.
    EXPECT_EQ(tavrinel_book_save_xlsx(b, "\xff.xlsx"), -3);
    EXPECT_EQ(last(), "путь не UTF-8 / path is not UTF-8");
}

TEST(BookSave, FourFlavoursAndTheMacroProject) {
    ffi_test::TempDir dir;
    Book b(open_or_fail(macro_book(dir)));
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(tavrinel_book_flavor(b), 1u);
    // Counted before the first save, as the baseline for the check after each one.
    const uint64_t modules = tavrinel_book_macro_count(b);
    EXPECT_GE(modules, 1u);
    struct Case {
        uint32_t flags;
        const char* name;
        const char* content_type;
        bool project;
    };
    // Values 0 to 3 choose the content type, and only 1 and 3 write the macro project. 0x101 is
    // flavour 1 with the 0x100 bit added: the type stays macro-enabled, but xl/vbaProject.bin is
    // left out.
    const Case cases[] = {
        {0, "f0.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", false},
        {1, "f1.xlsm", "application/vnd.ms-excel.sheet.macroEnabled.main+xml", true},
        {2, "f2.xltx", "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml", false},
        {3, "f3.xltm", "application/vnd.ms-excel.template.macroEnabled.main+xml", true},
        {0x101, "f5.xlsm", "application/vnd.ms-excel.sheet.macroEnabled.main+xml", false},
    };
    for (const auto& c : cases) {
        const std::string path = (dir / c.name).string();
        ASSERT_EQ(tavrinel_book_save_as(b, path.c_str(), c.flags), 0) << c.name << ": " << last();
        // The order of cases matters here: flavour 0 leaves the project out of its file, and
        // flavour 1 saved next from the same handle must still find it.
        EXPECT_EQ(tavrinel_book_macro_count(b), modules) << "the handle keeps its project";
        // Without Python only the return codes and the module count are checked.
        if (!ffi_test::have_python()) continue;
        const std::string out = ffi_test::python(R"(
import sys, zipfile, openpyxl
z = zipfile.ZipFile(sys.argv[1])
types = z.read('[Content_Types].xml').decode()
print(sys.argv[2] in types, 'xl/vbaProject.bin' in z.namelist())
openpyxl.load_workbook(sys.argv[1])
print('loaded')
)",
                                                 {path, c.content_type}, dir);
        // The first word says the content type was found, the second whether the project is in the
        // archive. If openpyxl cannot load the file, the script stops before printing loaded.
        EXPECT_EQ(out, std::string("True ") + (c.project ? "True" : "False") + "\nloaded\n") << c.name;
    }
    EXPECT_EQ(tavrinel_book_flavor(b), 1u) << "saving does not change the handle's flavour";
}

TEST(BookSave, ValuesTypedInEitherLocaleReadBackInOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(ffi_test::have_python(), "python3");
    ffi_test::TempDir dir;
    struct Case {
        const char* locale;
        const char* typed;
        const char* formula;  // openpyxl with data_only off
        const char* value;    // and on
    };
    // Input follows the locale while the file does not: "1,5" typed in Russian is stored as 1.5,
    // and =СУММ(1;2) as =SUM(1,2). A leading apostrophe forces text and is not stored, so '007
    // keeps its zeros.
    const Case cases[] = {
        {"ru", "1,5", "1.5", "1.5"},
        {"en", "2.25", "2.25", "2.25"},
        {"ru", "ИСТИНА", "True", "True"},
        {"en", "FALSE", "False", "False"},
        {"en", "#N/A", "#N/A", "#N/A"},
        {"en", "'007", "007", "007"},
        {"ru", "=СУММ(1;2)", "=SUM(1,2)", "3"},
        {"en", "=1/0", "=1/0", "#DIV/0!"},
    };
    int i = 0;
    for (const auto& c : cases) {
        Book b(c.locale);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, c.typed), 0) << last();
        // The counter gives each case a file of its own, so no book saves over another's.
        const std::string path = (dir / ("typed" + std::to_string(i++) + ".xlsx")).string();
        ASSERT_EQ(tavrinel_book_save_xlsx(b, path.c_str()), 0) << last();
        const std::string out = ffi_test::python(R"(
import sys, openpyxl
for flag in (False, True):
    print(openpyxl.load_workbook(sys.argv[1], data_only=flag).active['A1'].value)
)",
                                                 {path}, dir);
        // openpyxl does not calculate. The second line is therefore the result the save itself
        // stored beside the formula, such as 3 for =SUM(1,2).
        EXPECT_EQ(out, std::string(c.formula) + "\n" + c.value + "\n") << c.typed;
    }
}

TEST(BookSave, ChangesOnDiskAndHeldLocksAreConflicts) {
    ffi_test::TempDir dir;
    const std::string path = (dir / "book.xlsx").string();
    Book b;
    ASSERT_EQ(tavrinel_book_save_xlsx(b, path.c_str()), 0) << last();
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
    // Saving again over the handle's own last save is no conflict, even after an edit.
    ASSERT_EQ(tavrinel_book_save_xlsx(b, path.c_str()), 0) << last();

    {
        // Someone else's save holds the lock.
        auto lock = tavrinel_ffi::saved_file::lock(*tavrinel_ffi::saved_file::target(path));
        // The lock lasts to the end of this block. The save after it is refused for a different
        // reason, the changed file.
        ASSERT_TRUE(lock);
        EXPECT_EQ(tavrinel_book_save_xlsx(b, path.c_str()), -7);
        // Both conflicts return -7, so only the message tells a caller whether to retry or to
        // choose another name.
        EXPECT_EQ(last(), "Файл сейчас сохраняется. Повторите попытку. / Save in progress; retry.");
    }

    // Either branch changes the file behind the handle's back: one appends a byte from another
    // process, the other replaces the contents.
    if (ffi_test::have_python()) {
        ffi_test::python("import sys\nopen(sys.argv[1], 'ab').write(b'x')\n", {path}, dir);
    } else {
        ffi_test::write_file(path, "changed");
    }
    EXPECT_EQ(tavrinel_book_save_xlsx(b, path.c_str()), -7);
    EXPECT_EQ(last(), "Файл изменён. Сохраните правки под другим именем. / File changed; use Save As.");
    // A recovery copy is no save of the file and stays allowed.
    const std::string copy = (dir / "copy.xlsx").string();
    EXPECT_EQ(tavrinel_book_save_recovery_xlsx(b, copy.c_str()), 0) << last();
}

TEST(BookSave, RecoveryCopyKeepsTheFlavourAndTheFile) {
    ffi_test::TempDir dir;
    const std::string source = macro_book(dir);
    Book b(open_or_fail(source));
    const std::string copy = (dir / "copy.xlsm").string();
    ASSERT_EQ(tavrinel_book_save_recovery_xlsx(b, copy.c_str()), 0) << last();
    Book back(open_or_fail(copy));
    EXPECT_EQ(tavrinel_book_flavor(back), 1u);
    // Writing the copy must not move the handle's tie to copy.xlsm, or this save over the source
    // could be taken for a conflict.
    EXPECT_EQ(tavrinel_book_save_xlsx(b, source.c_str()), 0) << "still tied to its source: " << last();
    Book plain(open_or_fail(source));
    // The plain save writes flavour 0 whatever the handle's flavour or the file's extension, so
    // demo.xlsm now opens as an ordinary book.
    EXPECT_EQ(tavrinel_book_flavor(plain), 0u);
}

TEST(BookSave, NoticesAreKeyTabMessage) {
    Book b;
    auto list = std::make_shared<std::vector<tavrinel_calc_xlsx::compat::Notice>>();
    list->push_back({"Макросы сохранены", "macros", true});
    // The list is put straight into the handle, so the test needs no file that would produce a
    // notice.
    b.b->notices = list;
    EXPECT_EQ(tavrinel_book_notice_count(b), 1u);
    int32_t kind = -1;
    uint64_t length = 0;
    // No room for the text gives -3, yet kind is still filled in.
    EXPECT_EQ(tavrinel_book_notice(b, 0, &kind, nullptr, 0, &length), -3);
    EXPECT_EQ(kind, 1);
    const std::string text =
        read_text([&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_notice(b, 0, nullptr, d, c, l); });
    // The stored notice has its message first and its key second; the interface returns them the
    // other way round.
    EXPECT_EQ(text, "macros\tМакросы сохранены");
    // Index 1 equals the count, the first value out of range.
    EXPECT_EQ(tavrinel_book_notice(b, 1, nullptr, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "нет записи 1 / notice out of range");
}

}  // namespace TAVRINEL_FILE_LOCAL
