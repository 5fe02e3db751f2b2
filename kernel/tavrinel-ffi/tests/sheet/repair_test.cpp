// Repaired copies of a workbook whose formulas failed to import.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "support.h"
#include "tavrinel-ffi/files/paths.h"
#include "tavrinel-ffi/sheet/sheet_repair.h"

namespace TAVRINEL_FILE_LOCAL {

namespace repair = tavrinel_ffi::sheet_repair;
namespace fs = std::filesystem;

// The shared fixture is only read, as the source of copies and as the bytes to compare with. Tests
// that alter or remove a workbook do so on a copy from copy_fixture.
fs::path fixture() {
    return fs::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-calc-xlsx/tests/data/books/repair-decimal.xlsx";
}

// One formula per planned change, in the plan's order, as save_copy is given them. A change
// without a suggestion gets "0", so the list is always as long as the plan.
std::vector<std::string> choices(const repair::Session& s) {
    std::vector<std::string> out;
    for (const auto& change : s.plan.changes) out.push_back(change.suggestion.value_or("0"));
    return out;
}

// Looks at the names directly in the folder, so a temporary file left behind by a save, finished
// or refused, is found by its prefix.
bool no_temporary(const fs::path& folder) {
    for (const auto& name : ffi_test::names_in(folder))
        if (name.starts_with(repair::TEMP_PREFIX)) return false;
    return true;
}

// fs::copy_file without options throws if the target exists, so the name must be new in the
// folder.
fs::path copy_fixture(const ffi_test::TempDir& dir, const std::string& name) {
    const fs::path source = dir / name;
    fs::copy_file(fixture(), source);
    return source;
}

TEST(BookRepair, CopiesAreNumberedAndReadable) {
    ffi_test::TempDir dir;
    const fs::path source = copy_fixture(dir, "Отчёт.xlsm");
    auto session = repair::Session::open(source);
    ASSERT_TRUE(session) << session.error();
    // With an empty plan choices() would be empty too, and the saves below would show nothing
    // about repairing.
    ASSERT_FALSE(session->plan.changes.empty());
    const auto picked = choices(*session);
    // Both saves use the same session and choices, so only the number in the name can differ. The
    // copies end in .xlsx although the source is an .xlsm.
    auto first = session->save_copy(picked);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->filename().string(), "Отчёт (исправлено 1).xlsx");
    auto second = session->save_copy(picked);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->filename().string(), "Отчёт (исправлено 2).xlsx");
    EXPECT_TRUE(no_temporary(dir.path()));
    EXPECT_EQ(ffi_test::read_file(source), ffi_test::read_file(fixture())) << "the source is never written";
    // The check with another reader runs only where Python is present. If openpyxl cannot load the
    // copy, the script raises before it prints "ok".
    if (ffi_test::have_python()) {
        const std::string out = ffi_test::python(
            "import sys, openpyxl\nopenpyxl.load_workbook(sys.argv[1])\nprint('ok')\n", {first->string()}, dir);
        EXPECT_EQ(out, "ok\n");
    }
}

TEST(BookRepair, RenameStandsInWhereLinksAreRefused) {
    ffi_test::TempDir dir;
    const fs::path source = copy_fixture(dir, "book.xlsx");
    auto session = repair::Session::open(source);
    ASSERT_TRUE(session) << session.error();
    // The first number is taken after the session was opened, so the free name has to be found
    // when saving. The file's content is compared later to show that the rename did not replace
    // it.
    ffi_test::write_file(dir / "book (исправлено 1).xlsx", "taken");
    // The hook answers EPERM in place of making a link, which sends save_copy down its other way
    // of putting the file in place.
    repair::testing::set_link_hook([](const char*, const char*) { return EPERM; });
    auto copy = session->save_copy(choices(*session));
    // The hook is global, so it is removed before the first ASSERT; a failure there returns at
    // once and would leave it set for later tests.
    repair::testing::set_link_hook(nullptr);
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ(copy->filename().string(), "book (исправлено 2).xlsx");
    EXPECT_EQ(ffi_test::read_file(dir / "book (исправлено 1).xlsx"), "taken");
    EXPECT_TRUE(no_temporary(dir.path()));
}

TEST(BookRepair, SourceSizeLimit) {
    ffi_test::TempDir dir;
    struct Case {
        std::uint64_t size;
        bool accepted;
    };
    // The two sizes on either side of the limit: exactly MAX_SOURCE_BYTES is read whole, one byte
    // more is refused.
    for (const Case c : {Case{repair::MAX_SOURCE_BYTES, true}, Case{repair::MAX_SOURCE_BYTES + 1, false}}) {
        const fs::path path = dir / "sparse.bin";
        fs::remove(path);
        { std::ofstream(path.string()).close(); }
        // resize_file needs an existing file, hence the empty one made first. It sets the length
        // without the test having to write that many bytes.
        fs::resize_file(path, c.size);
        auto bytes = repair::read(path);
        EXPECT_EQ(bool(bytes), c.accepted) << c.size;
        if (bytes) EXPECT_EQ(bytes->size(), c.size);
        if (!bytes) EXPECT_EQ(bytes.error(), repair::NOT_REGULAR_TEXT);
    }
    // A directory is refused with the same text as a file that is too large.
    EXPECT_EQ(repair::read(dir.path()).error(), repair::NOT_REGULAR_TEXT);
}

TEST(BookRepair, ChangedSourcesAndHeldLocksAreRefused) {
    ffi_test::TempDir dir;
    const fs::path source = copy_fixture(dir, "book.xlsx");
    auto session = repair::Session::open(source);
    ASSERT_TRUE(session) << session.error();
    const auto picked = choices(*session);
    {
        // The lock is held only inside this block. Were it still held below, the later save would
        // be refused for the lock and not for the changed bytes.
        auto lock = tavrinel_ffi::saved_file::lock(*tavrinel_ffi::saved_file::target(source));
        ASSERT_TRUE(lock);
        auto copy = session->save_copy(picked);
        ASSERT_FALSE(copy);
        EXPECT_EQ(copy.error(), "Файл сейчас сохраняется. Повторите попытку. / Save in progress; retry.");
    }
    std::string bytes = ffi_test::read_file(source);
    // One bit in the middle is flipped, so the length stays the same and only the content tells
    // the files apart.
    bytes[bytes.size() / 2] ^= 1;
    ffi_test::write_file(source, bytes);
    auto changed = session->save_copy(picked);
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error(), repair::CHANGED_TEXT);

    // The same bytes behind a link are another source.
    ffi_test::write_file(source, ffi_test::read_file(fixture()));
    // With the original bytes back the session accepts its source again, although the file was
    // written twice in between. This also shows that the refusal below comes from the link alone.
    ASSERT_TRUE(session->fresh());
    const fs::path elsewhere = dir / "elsewhere.xlsx";
    fs::copy_file(fixture(), elsewhere);
    fs::remove(source);
    fs::create_symlink(elsewhere, source);
    auto linked = session->fresh();
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error(), repair::CHANGED_TEXT);
    EXPECT_TRUE(no_temporary(dir.path()));
    // No refused save may leave a numbered copy behind either.
    for (const auto& name : ffi_test::names_in(dir.path())) EXPECT_EQ(name.find("исправлено"), std::string::npos);
}

TEST(BookRepair, ASourceWithoutFailedFormulasHasNoPlan) {
    ffi_test::TempDir dir;
    const fs::path source = dir / "plain.xlsx";
    // Plain text under an .xlsx name: open fails and gives no session. An empty path fails with a
    // text of its own.
    ffi_test::write_file(source, "not a package");
    EXPECT_FALSE(repair::Session::open(source));
    EXPECT_EQ(repair::Session::open("").error(), repair::EMPTY_PATH_TEXT);
}

}  // namespace TAVRINEL_FILE_LOCAL
