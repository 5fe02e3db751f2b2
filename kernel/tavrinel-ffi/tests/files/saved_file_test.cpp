/*
 * Exercises saving, exporting and locking of a document file, mostly through a SavedFile cell that
 * remembers which version was last read or written. A save takes the lock file beside the
 * document, compares the file on disk with the remembered version, checks again just before the
 * rename, and then moves the cell on to what it wrote. The tests disturb that path from outside
 * with shell commands, a Python lock holder and a commit hook that runs inside the save. The hook
 * is shared state, so a test that sets it also holds a HookReset. Refusals are compared by their
 * exact text and, where it matters, by the C status code.
 */
#include "tavrinel-ffi/files/saved_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "support.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-ffi/files/file_history.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-file-platform/io_error.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ffi_test;
namespace sf = tavrinel_ffi::saved_file;
using sf::SavedFile;

// Clears the hook on any way out of the scope, including a fatal assertion or an exception. The
// hooks here capture locals by reference, so one left in place would reach dead variables in a
// later save.
struct HookReset {
    ~HookReset() { sf::testing::set_commit_hook(nullptr); }
};

// Uses EXPECT because gtest's fatal assertions work only in functions returning void. After a
// failed read the test goes on with a default cell.
SavedFile opened(const fs::path& path) {
    auto result = SavedFile::read(path);
    EXPECT_TRUE(result) << (result ? "" : result.error().text);
    return result ? std::move(result->file) : SavedFile();
}

// Reduces a save to its error text, where an empty string means that it succeeded. History is off
// unless the caller asks for it.
std::string save_error(const SavedFile& file, const fs::path& path, std::string_view content, bool history = false) {
    auto r = file.write_inner(path, bytes(content), history);
    return r ? "" : r.error().text;
}

// Names other than the document's, the lock file excepted: a save leaves no
// temporary file behind.
std::vector<std::string> strays(const fs::path& folder, const std::string& document) {
    std::vector<std::string> out;
    for (const std::string& name : names_in(folder)) {
        if (name != document && !name.starts_with(sf::LOCK_PREFIX)) out.push_back(name);
    }
    return out;
}

TEST(SavedFile, TwoSavesInARowCompareWithWhatTheFirstWrote) {
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    write_file(doc, "one");
    SavedFile file = opened(doc);
    EXPECT_EQ(save_error(file, doc, "two"), "");
    // Passes only if the first save moved the cell on to "two". A cell still remembering "one"
    // would take its own earlier write for someone else's change.
    EXPECT_EQ(save_error(file, doc, "three"), "");
    EXPECT_EQ(read_file(doc), "three");
    auto v = file.version();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->digest, tavrinel_cipher::sha256::sha256(bytes("three")));
    EXPECT_EQ(strays(dir.path(), "report.kzx"), std::vector<std::string>{});
}

TEST(SavedFile, ChangeOrDeletionByAnotherProcessIsAConflictThatChangesNothing) {
    struct Case {
        const char* name;
        const char* command;  // run on the file after it was opened
    };
    // The command strings are printf formats that take the document's path. The last row uses the
    // POSIX positional form %1$s because it needs the same argument four times.
    const Case cases[] = {
        {"changed", "printf changed > '%s'"},
        {"deleted", "rm -f '%s'"},
        {"replaced by a link", "printf x > '%1$s.other' && rm -f '%1$s' && ln -s '%1$s.other' '%1$s'"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::path doc = dir / "report.kzx";
        write_file(doc, "original");
        SavedFile file = opened(doc);
        auto before = file.version();
        char command[512];
        std::snprintf(command, sizeof command, c.command, doc.c_str());
        ASSERT_EQ(std::system(command), 0);
        // Read after the command, so the comparison below is with what the other process left, not
        // with "original".
        std::string on_disk = read_file(doc);

        auto r = file.write_inner(doc, bytes("mine"), true);
        // status turns the result into the C return code and stores the text that
        // tavrinel_last_error then gives. A conflict is -7.
        EXPECT_EQ(sf::status(doc.string(), r), -7) << c.name;
        EXPECT_STREQ(tavrinel_last_error(), sf::FILE_CHANGED_TEXT) << c.name;
        EXPECT_EQ(read_file(doc), on_disk) << c.name;
        // The cell must keep the old version: had it taken over the state on disk, simply
        // repeating the save would overwrite the other process's work.
        EXPECT_EQ(file.version(), before) << c.name;
        // History was asked for, yet a refused save must not even create its folder.
        EXPECT_FALSE(fs::exists(tavrinel_ffi::file_history::directory(doc))) << c.name;
    }
}

TEST(SavedFile, SaveUnderANewNameOverAnUnrelatedFileKeepsItsPreviousVersion) {
    TempDir dir;
    write_file(dir / "a.kzx", "a");
    write_file(dir / "b.kzx", "unrelated");
    SavedFile file = opened(dir / "a.kzx");
    // The cell has only read a.kzx, so the content of b.kzx is no conflict for it. The save goes
    // through, and the history is what preserves "unrelated".
    EXPECT_EQ(save_error(file, dir / "b.kzx", "new", true), "");
    EXPECT_EQ(read_file(dir / "b.kzx"), "new");
    // Saving under a new name moves the cell there, so later saves are compared with b.kzx.
    EXPECT_EQ(file.version()->path, dir / "b.kzx");
    auto kept = tavrinel_ffi::file_history::list(dir / "b.kzx");
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    // The name of a history entry ends with the digest of the content it keeps, which identifies
    // the old version without opening the entry.
    EXPECT_TRUE((*kept)[0].name.ends_with(tavrinel_ffi::file_history::digest(bytes("unrelated"))));
}

// Holds an open-file-description lock on the given file until told to stop.
constexpr char LOCK_HOLDER[] = R"(
import fcntl, os, struct, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o666)
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_WRLCK, 0, 0, 0, 0))
print("locked", flush=True)
while not os.path.exists(sys.argv[2]):
    time.sleep(0.01)
)";

TEST(SaveLock, AnotherProcessHoldingTheLockMakesTheSaveFailAtOnce) {
    TAVRINEL_REQUIRE_REFERENCE(have_python(), "python3");
    TempDir dir;
    fs::path doc = dir / "Report.kzx";
    write_file(doc, "original");
    SavedFile file = opened(doc);
    write_file(dir / "holder.py", LOCK_HOLDER);
    // The lower-case twin's lock file is the same one.
    fs::path lock_file = sf::lock_path(dir.path() / "REPORT.kzx");
    std::string command = "/usr/bin/python3 '" + (dir / "holder.py").string() + "' '" + lock_file.string() + "' '" +
                          (dir / "release").string() + "'";
    FILE* holder = ::popen(command.c_str(), "r");
    ASSERT_NE(holder, nullptr);
    char line[16] = {};
    // Blocks until the holder has printed, which it does only after taking the lock. Without this
    // wait the save could run first and succeed.
    ASSERT_NE(std::fgets(line, sizeof line, holder), nullptr);
    EXPECT_STREQ(line, "locked\n");

    auto start = std::chrono::steady_clock::now();
    auto r = file.write_inner(doc, bytes("mine"), true);
    auto took = std::chrono::steady_clock::now() - start;
    // A held lock gives the same -7 as a changed file; only the text tells the two apart.
    EXPECT_EQ(sf::status(doc.string(), r), -7);
    EXPECT_STREQ(tavrinel_last_error(), sf::SAVE_IN_PROGRESS_TEXT);
    EXPECT_LT(took, std::chrono::seconds(2));  // never waited for
    EXPECT_EQ(read_file(doc), "original");

    // Ends the holder's polling loop. Closing the pipe then waits for the process to exit, which
    // drops its lock, so the last save finds the lock free.
    write_file(dir / "release", "");
    ::pclose(holder);
    EXPECT_EQ(save_error(file, doc, "mine"), "");
}

// Finds the line of /proc/locks for a file by inode, or returns an empty string if there is none.
// Lines there give the file as major:minor:inode, so the colon and the space pin the whole number:
// ":42 " matches neither ":142 " nor ":421 ".
std::string proc_locks_line(const fs::path& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    std::ifstream locks("/proc/locks");
    std::string line;
    std::string inode = ":" + std::to_string(st.st_ino) + " ";
    while (std::getline(locks, line)) {
        if (line.find(inode) != std::string::npos) return line;
    }
    return "";
}

TEST(SaveLock, IsAnOpenFileDescriptionLockHeldDuringTheSave) {
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    write_file(doc, "original");
    SavedFile file = opened(doc);
    HookReset reset;
    std::string seen;
    // The lock exists only while the save runs, so it has to be looked up from inside, through the
    // hook. Should the hook run more than once, the last line seen is kept.
    sf::testing::set_commit_hook([&] { seen = proc_locks_line(sf::lock_path(doc)); });
    EXPECT_EQ(save_error(file, doc, "new"), "");
    EXPECT_NE(seen.find("OFDLCK"), std::string::npos) << seen;
    EXPECT_NE(seen.find("WRITE"), std::string::npos) << seen;
    EXPECT_EQ(proc_locks_line(sf::lock_path(doc)), "");  // released after the save
    // Stays on disk, not owner-only: others saving in a shared folder lock it too.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // The umask can be read only by setting it, hence the pair of calls above. With a mask of 022,
    // for example, the expected mode is 0644.
    EXPECT_EQ(mode_of(sf::lock_path(doc)), 0666 & ~mask);
}

constexpr char LOCK_NAME[] = R"(
import hashlib, sys, unicodedata
for name in sys.argv[1:]:
    key = unicodedata.normalize("NFC", name.lower())
    print(".quobrix-lock-" + hashlib.sha256(key.encode()).hexdigest())
)";

TEST(SaveLock, NamesAreTheKeyOfLowerCasingAndNfc) {
    TAVRINEL_REQUIRE_REFERENCE(have_python(), "python3");
    TempDir dir;
    // The names probe where lower-casing and normalisation could differ from Python: a combining
    // diaeresis that composes to "ё", a digraph capital, a sigma at the end of a word, and "ß",
    // which lower-casing leaves alone though case folding would not.
    const std::vector<std::string> names = {
        "report.kzx", "REPORT.KZX", "Отчёт.kzx", "ОТЧЁТ.KZX", "Отче\u0308т.kzx", "Ǆ ΣΑΣ Straße.kzx", "",
    };
    std::string expected = python(LOCK_NAME, names, dir);
    std::string ours;
    // Only the last component is hashed; the folder does not enter the name.
    for (const std::string& name : names) ours += sf::lock_path(fs::path("/folder") / name).filename().string() + "\n";
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(sf::lock_path("/f/report.kzx"), sf::lock_path("/f/REPORT.kzx"));
    EXPECT_EQ(sf::lock_path("/f/Отчёт.kzx"), sf::lock_path("/f/Отче\u0308т.KZX"));
}

TEST(SaveLock, ALinkOrAFolderInPlaceOfTheLockFileIsRefused) {
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    write_file(doc, "x");
    fs::path lock_file = sf::lock_path(doc);
    fs::create_directory(lock_file);
    // A fresh cell has no remembered version, so nothing but the lock file can cause the refusal.
    EXPECT_EQ(save_error(SavedFile(), doc, "y"), sf::INVALID_LOCK_TEXT);
    fs::remove(lock_file);
    write_file(dir / "elsewhere", "");
    // Opening through the link would lock "elsewhere" instead of the lock file itself, so the link
    // is refused even though it leads to a regular file.
    fs::create_symlink(dir / "elsewhere", lock_file);
    EXPECT_EQ(save_error(SavedFile(), doc, "y"), sf::INVALID_LOCK_TEXT);
    EXPECT_EQ(read_file(doc), "x");
}

TEST(SavedFile, RefusesReservedNamesAndHistoryFolders) {
    TempDir dir;
    fs::create_directory(dir / ".quobrix-history-abc");
    fs::create_directory(dir / ".Quobrix-History-abc");
    struct Case {
        fs::path path;
        std::string expected;
    };
    // The reserved prefix counts in any letter case, includes its final hyphen and must start the
    // name, so ".quobrix-lock" and "x.quobrix-lock-" are still allowed. For the history, it is the
    // containing folder's name that decides.
    const Case cases[] = {
        {dir / ".quobrix-lock-", sf::RESERVED_NAME_TEXT},
        {dir / ".quobrix-lock-0123", sf::RESERVED_NAME_TEXT},
        {dir / ".QUOBRIX-LOCK-x.kzx", sf::RESERVED_NAME_TEXT},
        {dir / ".Quobrix-Lock-x", sf::RESERVED_NAME_TEXT},
        {dir / ".quobrix-lock", ""},
        {dir / "x.quobrix-lock-", ""},
        {dir / ".quobrix-history-abc" / "entry", sf::IN_HISTORY_TEXT},
        {dir / ".Quobrix-History-abc" / "entry", ""},  // compared exactly, letter case included
    };
    for (const Case& c : cases) {
        // A new cell for each row keeps the version saved by one row from affecting the next.
        EXPECT_EQ(save_error(SavedFile(), c.path, "x"), c.expected) << c.path;
        if (!c.expected.empty()) EXPECT_FALSE(fs::exists(c.path)) << c.path;
    }
}

TEST(SavedFile, AProtectedSourceIsRefusedUnderEverySpellingAndStaysProtected) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    fs::path source = dir / "source.docx";
    write_file(source, "imported");
    fs::create_symlink(source, dir / "link.docx");
    SavedFile file = opened(source);
    ASSERT_TRUE(file.protect_source());
    // Five ways to reach one file. The double slash is built as a string because joining with the
    // path operator would not produce it.
    const fs::path spellings[] = {
        source,
        dir / "." / "source.docx",
        fs::path(dir.path().string() + "//source.docx"),
        dir / "sub" / ".." / "source.docx",
        dir / "link.docx",
    };
    for (const fs::path& p : spellings) EXPECT_EQ(save_error(file, p, "x"), sf::IMPORT_REFUSED_TEXT) << p;
    EXPECT_EQ(read_file(source), "imported");

    EXPECT_EQ(save_error(file, dir / "copy.kzx", "saved"), "");
    // The save to copy.kzx moved the cell to another file, so the protection has to be remembered
    // apart from the path last saved. Otherwise the imported source could be overwritten from here
    // on.
    for (const fs::path& p : spellings) EXPECT_EQ(save_error(file, p, "x"), sf::IMPORT_REFUSED_TEXT) << p;
    EXPECT_EQ(save_error(file, dir / "copy.kzx", "again"), "");
    EXPECT_EQ(read_file(source), "imported");
    EXPECT_EQ(read_file(dir / "copy.kzx"), "again");
}

TEST(SavedFile, ExportRefusesTheDocumentsOwnFileAndLeavesTheCellAlone) {
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    write_file(doc, "doc");
    fs::create_symlink(doc, dir / "link.kzx");
    SavedFile file = opened(doc);
    auto before = file.version();
    for (const fs::path& p : {doc, dir / "link.kzx", dir / "." / "report.kzx"}) {
        auto r = file.write_export(p, bytes("pdf"));
        ASSERT_FALSE(r) << p;
        EXPECT_EQ(r.error().text, sf::EXPORT_REFUSED_TEXT);
        // A refused export is an ordinary failure: -1 with the path put before the text, unlike a
        // conflict, which gives -7 and the bare text.
        EXPECT_EQ(sf::status(p.string(), r), -1);
        EXPECT_EQ(std::string(tavrinel_last_error()), p.string() + ": " + sf::EXPORT_REFUSED_TEXT);
    }
    ASSERT_TRUE(file.write_export(dir / "report.pdf", bytes("pdf")));
    EXPECT_EQ(read_file(dir / "report.pdf"), "pdf");
    // An export must not become the cell's version, or the next save would be compared with the
    // PDF instead of the document.
    EXPECT_EQ(file.version(), before);
    EXPECT_EQ(read_file(doc), "doc");
    // The document still saves to its own file afterwards.
    EXPECT_EQ(save_error(file, doc, "doc 2"), "");
}

TEST(SavedFile, APreviousVersionOverTheHistoryLimitIsRefusedWithHistoryOn) {
    TempDir dir;
    fs::path doc = dir / "big.kzx";
    {
        int fd = ::open(doc.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // Extending the empty file gives it a size one byte over the limit without writing that
        // much data.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(sf::MAX_PREVIOUS_BYTES + 1)), 0);  // sparse
        ::close(fd);
    }
    SavedFile file = opened(doc);
    // With history on, the old content would have to be kept, and it is too large for that, so the
    // save is refused instead of dropping it. The limit does not apply to reading, nor to the save
    // without history below.
    EXPECT_EQ(save_error(file, doc, "small", true), sf::PREVIOUS_TOO_LARGE_TEXT);
    EXPECT_EQ(fs::file_size(doc), sf::MAX_PREVIOUS_BYTES + 1);
    EXPECT_EQ(save_error(file, doc, "small", false), "");
}

TEST(SavedFile, AChangeBetweenTheLockAndTheRenameIsCaught) {
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    write_file(doc, "original");
    SavedFile file = opened(doc);
    auto before = file.version();
    HookReset reset;
    int calls = 0;
    // The second run of the check is the one just before the rename.
    sf::testing::set_commit_hook([&] {
        // The first run sees "original" and lets the save go on. The foreign write then lands
        // before the second run, which has to notice it.
        if (++calls == 2) write_file(doc, "someone else");
    });
    EXPECT_EQ(save_error(file, doc, "mine", true), sf::FILE_CHANGED_TEXT);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(read_file(doc), "someone else");
    EXPECT_EQ(file.version(), before);
    // The history joins only a save that replaces the file: nothing is left.
    EXPECT_EQ(strays(dir.path(), "report.kzx"), std::vector<std::string>{});
}

TEST(SavedFile, AFifoIsNotARegularFileAndCannotHangTheSave) {
    TempDir dir;
    fs::path fifo = dir / "pipe.kzx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A plain open of a FIFO waits for the other end, so a save, a read or a fingerprint that
    // opened it that way would hang here instead of failing.
    EXPECT_EQ(save_error(SavedFile(), fifo, "x"), sf::NOT_REGULAR_TEXT);
    auto r = SavedFile::read(fifo);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, sf::NOT_REGULAR_TEXT);
    auto f = sf::fingerprint(fifo);
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error().text, sf::NOT_REGULAR_TEXT);
}

TEST(SavedFile, EmptyPathsAndMissingFolders) {
    TempDir dir;
    // Saving, exporting, reading and listing the history are separate ways in, and each must
    // refuse an empty path with the same text.
    EXPECT_EQ(save_error(SavedFile(), "", "x"), sf::EMPTY_PATH_TEXT);
    EXPECT_EQ(SavedFile().write_export("", bytes("x")).error().text, sf::EMPTY_PATH_TEXT);
    EXPECT_EQ(SavedFile::read("").error().text, sf::EMPTY_PATH_TEXT);
    EXPECT_EQ(tavrinel_ffi::file_history::list("").error().text, sf::EMPTY_PATH_TEXT);
    // Platform errors keep the platform's text.
    auto r = SavedFile().write_inner(dir / "missing" / "x.kzx", bytes("x"), false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, sf::Error::Kind::Io);
    EXPECT_NE(r.error().text.find("No such file or directory"), std::string::npos) << r.error().text;
}

// The system's failures reach the user in both languages, the system's own
// text kept after them; the layer's own texts stay as they are.
TEST(SavedFile, SystemFailuresAreBilingualWithTheSystemsText) {
    namespace fp = tavrinel_file_platform;
    struct Case {
        fp::IoError error;
        std::string text;
    };
    // Known error numbers get a wording of their own, and ENOTSOCK shows the general one used for
    // the rest. The last row is not a system error, so its text passes through without a prefix.
    // The numbers in the texts are those of Linux.
    const Case cases[] = {
        {fp::os_error(ENOSPC), "На диске нет места / The disk is full: No space left on device (os error 28)"},
        {fp::os_error(EROFS),
         "Диск доступен только для чтения / The disk is read-only: Read-only file system (os error 30)"},
        {fp::os_error(EACCES),
         "Нет доступа к файлу или папке / No access to the file or folder: Permission denied (os error 13)"},
        {fp::os_error(EDQUOT),
         "Превышена дисковая квота / The disk quota is used up: Disk quota exceeded (os error 122)"},
        {fp::os_error(ENOTSOCK), "Системная ошибка / System error: Socket operation on non-socket (os error 88)"},
        {fp::io_error(fp::IoKind::Other, "свой текст / our own text"), "свой текст / our own text"},
    };
    for (const Case& c : cases) EXPECT_EQ(sf::Error::from(c.error).text, c.text);
    // Through a save: a file where a folder should be.
    TempDir dir;
    write_file(dir / "plain", "a file");
    EXPECT_EQ(save_error(SavedFile(), dir / "plain" / "x.kzx", "x"),
              "Часть пути не является папкой / A part of the path is not a folder: Not a directory (os error 20)");
}

TEST(SavedFile, TargetsResolveLinksAndMissingNames) {
    TempDir dir;
    // Targets come back with links resolved, so the expected paths must start from the resolved
    // folder too, in case the temporary folder is itself reached through a link.
    fs::path real = fs::canonical(dir.path());
    write_file(dir / "a.kzx", "");
    fs::create_symlink(dir / "a.kzx", dir / "link.kzx");
    fs::create_directory(dir / "sub");
    struct Case {
        fs::path path;
        fs::path expected;
    };
    const Case cases[] = {
        {dir / "a.kzx", real / "a.kzx"},
        {dir / "link.kzx", real / "a.kzx"},
        {dir / "sub" / ".." / "new.kzx", real / "new.kzx"},
        {dir / "new.kzx", real / "new.kzx"},
    };
    // A last component that does not exist is still resolved through its folder. A failed lookup
    // turns into the path "error" and shows up as a mismatch.
    for (const Case& c : cases) EXPECT_EQ(sf::target(c.path).value_or("error"), c.expected) << c.path;
    EXPECT_EQ(sf::target(dir / "missing" / "x").error().kind, sf::Error::Kind::Io);
    // A path ending in a separator has an empty last component, which is reported before the
    // missing folder is.
    EXPECT_EQ(sf::target(dir / "nothing" / "").error().text, sf::NO_FILE_NAME_TEXT);
}

TEST(SamePath, ComparesComponentsOrKeys) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // These paths need not exist, as only their text is compared. Repeated slashes vanish when a
    // path is split into components, and letter case and composed accents vanish in the key, but a
    // "." component stays and makes the paths differ.
    const Case cases[] = {
        {"/a/b.kzx", "/a/b.kzx", true},    {"/a//b.kzx", "/a/b.kzx", true},
        {"/a/B.KZX", "/a/b.kzx", true},    {"/a/е\u0308.kzx", "/a/ё.kzx", true},
        {"/a/./b.kzx", "/a/b.kzx", false}, {"/a\\b.kzx", "/a/b.kzx", false},  // no separator here
        {"/a/b.kzx", "/a/c.kzx", false},
    };
    for (const Case& c : cases) EXPECT_EQ(sf::same_path(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(SavedFile, AnExceptionWhileTheCellIsHeldMakesItUnusable) {
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    write_file(doc, "original");
    SavedFile file = opened(doc);
    // A copy shares the cell with its original, so the fault raised through one must show through
    // the other.
    SavedFile shared = file;
    {
        // The inner scope removes the throwing hook before the later calls, so their refusals come
        // from the cell's own state.
        HookReset reset;
        sf::testing::set_commit_hook([] { throw std::runtime_error("fault"); });
        EXPECT_THROW((void)file.write_inner(doc, bytes("x"), false), std::runtime_error);
    }
    EXPECT_TRUE(shared.unusable());
    EXPECT_EQ(save_error(shared, doc, "x"), sf::UNUSABLE_TEXT);
    EXPECT_EQ(shared.write_export(dir / "e.pdf", bytes("x")).error().text, sf::UNUSABLE_TEXT);
    EXPECT_EQ(shared.protect_source().error().text, sf::UNUSABLE_TEXT);
    EXPECT_EQ(shared.session("").error().text, sf::UNUSABLE_TEXT);
    EXPECT_EQ(read_file(doc), "original");
}

}  // namespace TAVRINEL_FILE_LOCAL
