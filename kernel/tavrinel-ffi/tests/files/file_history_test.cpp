/*
 * Checks that saving a document keeps its previous content as an entry in a history folder, and
 * that entries can be listed, restored as copies and refused when damaged. Saves go either through
 * a SavedFile, which must first be read from the document, or straight to the history step through
 * a helper; the folder is then listed, newest entry first. Other entries are written by hand,
 * which lets a test choose times and contents that a real save would not give. Tests that write
 * files use a temporary folder of their own, so they share no state.
 */
#include "tavrinel-ffi/files/file_history.h"

#include <gtest/gtest.h>
#include <time.h>

#include "codec-kzx/package/sealed.h"
#include "codec-kzx/package/write.h"
#include "codec-ooxml/offcrypto.h"
#include "support.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ffi_test;
namespace fh = tavrinel_ffi::file_history;
namespace sf = tavrinel_ffi::saved_file;
using sf::SavedFile;

// Wall-clock time, because entry times are compared with it. The nanoseconds are cut, not rounded:
// 5 s and 7,999,999 ns give 5007.
std::uint64_t now_ms() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000;
}

// Runs only the history step and does not write the document itself. Success is an empty string
// and failure the error text, so one comparison covers both. The new content matters as well as
// the previous one, since an encrypted one changes what may be kept.
std::string keep(const fs::path& doc, std::string_view previous, std::string_view next = "next") {
    auto r = fh::before_save(doc, bytes(previous), bytes(next));
    return r ? "" : r.error().text;
}

// For tests in which listing has to succeed. A failure is recorded and an empty list returned, so
// the caller goes on and its own size check may fail too.
std::vector<fh::Entry> listed(const fs::path& doc) {
    auto r = fh::list(doc);
    EXPECT_TRUE(r) << (r ? "" : r.error().text);
    return r ? *r : std::vector<fh::Entry>{};
}

// An entry placed by hand, as a save long ago would have left it.
fh::Entry plant(const fs::path& doc, std::uint64_t time, std::string_view content) {
    // No save has made the folder yet when the first entry is planted; for later ones the call
    // changes nothing.
    fs::create_directories(fh::directory(doc));
    // The digest is taken from the real content, so the entry passes the checksum when it is
    // restored. The middle part is the same for all planted entries, which therefore differ by
    // time.
    std::string name = fh::entry_name(time, std::string(32, '0'), fh::digest(bytes(content)));
    write_file(fh::directory(doc) / name, content);
    return fh::Entry{name, time, content.size()};
}

// A second opinion on the entry name, worked out without the code under test: 20 digits of time,
// 32 hex digits with the version 7 and variant marks of a UUID, and the SHA-256 of the old
// content. Converting the time to a number drops its leading zeros before it is printed.
constexpr char NAME_CHECK[] = R"(
import hashlib, re, sys
name, old = sys.argv[1], open(sys.argv[2], "rb").read()
t, u, d = name.split("-")
ok = (re.fullmatch(r"[0-9]{20}", t) is not None and re.fullmatch(r"[0-9a-f]{32}", u) is not None
      and u[12] == "7" and u[16] in "89ab" and d == hashlib.sha256(old).hexdigest())
print("ok" if ok else "bad", int(t))
)";

TEST(FileHistory, FirstChangedSaveKeepsTheOldContentAndAnUnchangedSaveNothing) {
    TAVRINEL_REQUIRE_REFERENCE(have_python(), "python3");
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    write_file(doc, "old content");
    auto file = SavedFile::read(doc);
    ASSERT_TRUE(file);
    // The two clock readings enclose the save, so the entry's time has to lie between them, both
    // ends included.
    std::uint64_t before = now_ms();
    ASSERT_TRUE(file->file.write_inner(doc, bytes("new content"), true));
    std::uint64_t after = now_ms();

    auto entries = listed(doc);
    ASSERT_EQ(entries.size(), 1u);
    write_file(dir / "old", "old content");
    std::string answer = python(NAME_CHECK, {entries[0].name, (dir / "old").string()}, dir);
    EXPECT_EQ(answer.substr(0, 3), "ok ") << entries[0].name;
    EXPECT_GE(entries[0].time, before);
    EXPECT_LE(entries[0].time, after);
    // The answer is "ok ", the number and a newline, so three characters go at the front and one
    // at the end: "ok 42\n" has six, and two from position 3 leave "42".
    EXPECT_EQ(std::to_string(entries[0].time), answer.substr(3, answer.size() - 4));
    EXPECT_EQ(entries[0].size, 11u);

    // The file already holds this content, so the second save must add no entry.
    ASSERT_TRUE(file->file.write_inner(doc, bytes("new content"), true));
    EXPECT_EQ(listed(doc).size(), 1u);
    // Folder owner-only (earlier versions may be private); entries owner-only files.
    EXPECT_EQ(mode_of(fh::directory(doc)), 0700u);
    EXPECT_EQ(mode_of(fh::directory(doc) / entries[0].name), 0600u);
    EXPECT_EQ(fh::read_entry(fh::directory(doc), entries[0]).value(),
              std::vector<std::uint8_t>(bytes("old content").begin(), bytes("old content").end()));
}

// The folder name holds a digest of the file name's bytes, so two names that differ only in case
// have separate histories.
TEST(FileHistory, FolderIsNamedAfterTheExactNameBytes) {
    EXPECT_NE(fh::directory("/f/Report.kzx"), fh::directory("/f/report.kzx"));
    EXPECT_EQ(fh::directory("/f/report.kzx").filename().string(),
              ".quobrix-history-" + fh::digest(bytes("report.kzx")));
}

TEST(FileHistory, TimesAlwaysIncreaseEvenWithinOneMillisecond) {
    TempDir dir;
    fs::path doc = dir / "r.kzx";
    // An entry from later than now: the next one still comes after it.
    std::uint64_t future = now_ms() + 3'600'000;
    plant(doc, future, "v1");
    EXPECT_EQ(keep(doc, "v2"), "");
    EXPECT_EQ(keep(doc, "v3"), "");
    auto entries = listed(doc);
    ASSERT_EQ(entries.size(), 3u);
    // Each new time is one more than the newest entry when the clock is behind it: v2 gets future
    // + 1 and v3 future + 2. This keeps the order of saves even if the clock is set back.
    EXPECT_EQ(entries[0].time, future + 2);
    EXPECT_EQ(entries[1].time, future + 1);
    EXPECT_EQ(entries[2].time, future);
}

TEST(FileHistory, TheTwentyFirstVersionDropsTheOldest) {
    TempDir dir;
    fs::path doc = dir / "r.kzx";
    // Twenty entries, timed 1000 to 1019, fill the folder exactly. The next one has to push out
    // 1000, which leaves 1001 as the oldest.
    for (int i = 0; i < 20; ++i) plant(doc, 1000 + i, "version " + std::to_string(i));
    EXPECT_EQ(keep(doc, "version 20"), "");
    auto entries = listed(doc);
    ASSERT_EQ(entries.size(), 20u);
    EXPECT_EQ(entries.back().time, 1001u);
    EXPECT_TRUE(entries.front().name.ends_with(fh::digest(bytes("version 20"))));
    // The same version as the newest is not kept twice.
    EXPECT_EQ(keep(doc, "version 20"), "");
    EXPECT_EQ(listed(doc).size(), 20u);
}

TEST(FileHistory, APreviousVersionOfExactlyTheLimitIsKeptAlone) {
    TempDir dir;
    fs::path doc = dir / "r.kzx";
    plant(doc, 1, "a");
    plant(doc, 2, "b");
    // The limit covers the folder as a whole: content of exactly this size leaves no room for even
    // the one-byte entries, so both are dropped.
    std::string big(fh::MAX_BYTES, 'x');
    EXPECT_EQ(keep(doc, big), "");
    auto entries = listed(doc);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size, fh::MAX_BYTES);
    // With the folder empty, the refusal below can only come from the size of the content, which
    // is one byte over the limit.
    fs::remove(fh::directory(doc) / entries[0].name);
    big.push_back('x');
    EXPECT_EQ(keep(doc, big), fh::NO_QUOTA_TEXT);
}

// An encrypted package made from an empty document. If writing fails, the failure is recorded and
// an empty vector returned.
std::vector<std::uint8_t> sealed_package() {
    tavrinel_text_model::Document document;
    auto sealed = codec_kzx::write_kzx_session(document, {}, "пароль");
    EXPECT_TRUE(sealed);
    return sealed.value_or(std::vector<std::uint8_t>{});
}

std::string as_string(const std::vector<std::uint8_t>& b) {
    // Built from the range and not from a C string, because binary content may contain zero bytes,
    // which would cut it short.
    return std::string(b.begin(), b.end());
}

// Once a document is saved encrypted, its plain versions must not remain next to it. Entries that
// are themselves encrypted stay, so the history is thinned and not emptied.
TEST(FileHistory, AnEncryptedSaveLeavesNoReadableVersionBehind) {
    std::string sealed_kzx = as_string(sealed_package());
    ASSERT_TRUE(codec_kzx::is_encrypted(bytes(sealed_kzx)));
    // The space after \x04 ends the hex escape; without it the "a" would be read as one more hex
    // digit.
    auto ours = codec_ooxml::offcrypto::encrypt(bytes("PK\x03\x04 a package"), "пароль");
    ASSERT_TRUE(ours);
    std::string our_ooxml(ours->begin(), ours->end());
    std::string their_ooxml =
        read_file(fs::path(TAVRINEL_SOURCE_DIR) / "kernel/codec-ooxml/tests/data/docx/encrypted/agile.docx");
    // Makes sure that the sample is recognised as encrypted, because the case further down has no
    // meaning otherwise.
    ASSERT_TRUE(codec_ooxml::offcrypto::is_encrypted(bytes(their_ooxml)));

    struct Case {
        const char* name;
        std::string next;
    };
    const Case cases[] = {
        {"sealed package", sealed_kzx}, {"our OOXML", our_ooxml}, {"officecrypto-tool OOXML", their_ooxml}};
    for (const Case& c : cases) {
        TempDir dir;
        fs::path doc = dir / "r.kzx";
        plant(doc, 1, "plain one");
        // The encrypted entry lies between two plain ones in time, so neither being the oldest nor
        // being the newest explains why it survives.
        fh::Entry kept = plant(doc, 2, as_string(sealed_package()));
        plant(doc, 3, "plain two");
        write_file(doc, "plain current");
        auto file = SavedFile::read(doc);
        ASSERT_TRUE(file);
        auto r = file->file.write_inner(doc, bytes(c.next), true);
        ASSERT_TRUE(r) << c.name << ": " << r.error().text;
        auto entries = listed(doc);
        // One entry left means that both planted plain ones are gone and that "plain current", the
        // content just replaced, was not kept either.
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0], kept) << c.name;
        // An encrypted previous version is kept.
        auto again = file->file.write_inner(doc, bytes(sealed_kzx == c.next ? our_ooxml : sealed_kzx), true);
        ASSERT_TRUE(again) << again.error().text;
        EXPECT_EQ(listed(doc).size(), 2u) << c.name;
    }
}

// The first copy has no number, the second has 2, and the numbers go up to 1000. Restoring leaves
// the entry in place, so the same one serves every time.
TEST(FileHistory, RestoredCopiesTakeTheFirstFreeName) {
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    write_file(doc, "now");
    fh::Entry entry = plant(doc, 5, "then");
    auto first = fh::restore_copy(doc, entry);
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_EQ(first->filename(), "report (восстановлено).kzx");
    EXPECT_EQ(read_file(*first), "then");
    auto second = fh::restore_copy(doc, entry);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->filename(), "report (восстановлено 2).kzx");
    // Takes the names 3 to 999, which leaves 1000 as the last free one; after that, restoring has
    // to fail with its own text instead of overwriting a file.
    for (int n = 3; n <= 999; ++n) write_file(dir / ("report (восстановлено " + std::to_string(n) + ").kzx"), "");
    auto last = fh::restore_copy(doc, entry);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->filename(), "report (восстановлено 1000).kzx");
    EXPECT_EQ(read_file(*last), "then");
    auto none = fh::restore_copy(doc, entry);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text, fh::NO_RESTORE_NAME_TEXT);
}

// The mark goes before the last dot: "archive.tar.gz" gives "archive.tar", the mark, then ".gz".
// The dot is written even when nothing follows it, so "README" ends in one. A single dot at the
// start does not split the name, but in "..x" the second dot does, with "." in front and "x"
// behind.
TEST(FileHistory, RestoredNamesSplitAtTheLastDot) {
    struct Case {
        const char* document;
        const char* restored;
    };
    const Case cases[] = {
        {"report.kzx", "report (восстановлено).kzx"},
        {"archive.tar.gz", "archive.tar (восстановлено).gz"},
        {"README", "README (восстановлено)."},
        {".profile", ".profile (восстановлено)."},
        {"..x", ". (восстановлено).x"},
        {"dot.", "dot (восстановлено)."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::path doc = dir / c.document;
        write_file(doc, "now");
        auto restored = fh::restore_copy(doc, plant(doc, 1, "then"));
        ASSERT_TRUE(restored) << c.document;
        EXPECT_EQ(restored->filename(), c.restored);
    }
}

// Listing does not look at contents, so a grown or altered entry shows up only when it is
// restored. Too many entries, by contrast, already stop the listing.
TEST(FileHistory, DamagedEntriesGiveTheirTexts) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder, const fh::Entry& entry)> damage;
        std::string list_error;     // of listing
        std::string restore_error;  // of restoring the entry
    };
    // "then" has four bytes. The longer text fails on size, while "than" also has four and can
    // only be caught by the checksum. The last case adds 20 entries to the planted one, one more
    // than the folder may hold.
    const Case cases[] = {
        {"entry grown", [](auto& f, auto& e) { write_file(f / e.name, "then and more"); }, "", fh::ENTRY_CHANGED_TEXT},
        {"entry altered, same size", [](auto& f, auto& e) { write_file(f / e.name, "than"); }, "", fh::CHECKSUM_TEXT},
        {"21 entries",
         [](auto& f, auto&) {
             for (int i = 0; i < 20; ++i)
                 write_file(f / fh::entry_name(100 + i, std::string(32, 'a'), std::string(64, 'c')), "");
         },
         fh::OVER_LIMIT_TEXT, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::path doc = dir / "r.kzx";
        write_file(doc, "now");
        fh::Entry entry = plant(doc, 7, "then");
        c.damage(fh::directory(doc), entry);
        auto l = fh::list(doc);
        EXPECT_EQ(l ? "" : l.error().text, c.list_error) << c.name;
        // An empty text means that restoring is not tried for this case, not that it is expected
        // to succeed.
        if (!c.restore_error.empty()) {
            auto r = fh::restore_copy(doc, entry);
            EXPECT_EQ(r ? "" : r.error().text, c.restore_error) << c.name;
            EXPECT_EQ(names_in(dir.path()).size(), 3u) << c.name;  // no restored copy written
        }
        // Saving with history is blocked the same way, the file untouched.
        if (!c.list_error.empty()) {
            // The save has to fail before it replaces anything: the history error is returned and
            // the document still reads "now".
            auto file = SavedFile::read(doc);
            ASSERT_TRUE(file);
            auto s = file->file.write_inner(doc, bytes("new"), true);
            EXPECT_EQ(s ? "" : s.error().text, c.list_error) << c.name;
            EXPECT_EQ(read_file(doc), "now") << c.name;
        }
    }
}

// Whatever else lies in the folder is no entry: it is not listed, never
// stops a save and is left where it is.
TEST(FileHistory, ForeignFilesInTheFolderAreSkipped) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> place;
        std::string left;  // the foreign item's name
    };
    // Two cases look like entries and fail only on the time: one has a letter in place of its
    // first digit, the other is twenty nines, above the largest 64-bit value,
    // 18446744073709551615.
    const Case cases[] = {
        {"stray file", [](auto& f) { write_file(f / "Thumbs.db", ""); }, "Thumbs.db"},
        {"subfolder", [](auto& f) { fs::create_directory(f / "sub"); }, "sub"},
        {"link", [](auto& f) { fs::create_symlink("/etc/passwd", f / "l"); }, "l"},
        {"a fresh temporary file of the writer",
         [](auto& f) { write_file(f / (".quobrix-save-1-" + std::string(36, '0') + ".tmp"), "half"); },
         ".quobrix-save-1-" + std::string(36, '0') + ".tmp"},
        {"entry-shaped, bad time",
         [](auto& f) {
             write_file(f / fh::entry_name(0, std::string(32, 'a'), std::string(64, 'b')).replace(0, 1, "x"), "");
         },
         fh::entry_name(0, std::string(32, 'a'), std::string(64, 'b')).replace(0, 1, "x")},
        {"entry-shaped, time beyond 64 bits",
         [](auto& f) {
             write_file(f / ("99999999999999999999-" + std::string(32, 'a') + "-" + std::string(64, 'b')), "");
         },
         "99999999999999999999-" + std::string(32, 'a') + "-" + std::string(64, 'b')},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::path doc = dir / "r.kzx";
        write_file(doc, "now");
        fh::Entry entry = plant(doc, 7, "then");
        c.place(fh::directory(doc));
        auto l = fh::list(doc);
        ASSERT_TRUE(l) << c.name << ": " << l.error().text;
        EXPECT_EQ(*l, std::vector<fh::Entry>{entry}) << c.name;
        auto file = SavedFile::read(doc);
        ASSERT_TRUE(file);
        auto s = file->file.write_inner(doc, bytes("new"), true);
        EXPECT_TRUE(s) << c.name << ": " << s.error().text;
        EXPECT_EQ(read_file(doc), "new") << c.name;
        auto after = fh::list(doc);
        ASSERT_TRUE(after) << c.name;
        // The planted entry and the "now" that this save replaced; the foreign item is not
        // counted.
        EXPECT_EQ(after->size(), 2u) << c.name;
        std::error_code ec;
        // Asks about the item itself and does not follow it, so in the link case the link must
        // still be there, whatever it points to.
        EXPECT_TRUE(fs::exists(fs::symlink_status(fh::directory(doc) / c.left, ec))) << c.name;
    }
}

TEST(FileHistory, AFileInPlaceOfTheFolderIsRefused) {
    TempDir dir;
    fs::path doc = dir / "r.kzx";
    write_file(fh::directory(doc), "");
    EXPECT_EQ(fh::list(doc).error().text, fh::NOT_DIRECTORY_TEXT);
    fs::remove(fh::directory(doc));
    fs::create_directory(dir / "real");
    // A link to a real directory is refused just like a plain file, so the folder has to be a
    // directory itself and not merely lead to one.
    fs::create_directory_symlink(dir / "real", fh::directory(doc));
    EXPECT_EQ(fh::list(doc).error().text, fh::NOT_DIRECTORY_TEXT);
}

TEST(FileHistory, AFileWithoutHistoryListsNothing) {
    TempDir dir;
    write_file(dir / "r.kzx", "x");
    EXPECT_EQ(listed(dir / "r.kzx"), std::vector<fh::Entry>{});
    EXPECT_EQ(listed(dir / "never-saved.kzx"), std::vector<fh::Entry>{});
    // Listing must not create the folder as a side effect.
    EXPECT_FALSE(fs::exists(fh::directory(dir / "r.kzx")));
}

TEST(HistoryName, ParsesOnlyTheWritersShape) {
    // The digest is in capital letters, so the accepted cases also show that upper-case hex is
    // read.
    std::string id(32, 'a'), digest(64, 'F');
    struct Case {
        std::string name;
        std::optional<std::uint64_t> time;  // none: refused
        const char* error;
    };
    // The shape is checked before the number. The time part must have 20 characters, so 19 digits
    // give the name error, while 20 with an "x" among them give the time error. A leading "+"
    // counts as one of the 20 and is accepted. A leading "-" is taken as a separator and spoils
    // the split into three parts. The largest 64-bit value passes and the next one up does not.
    const Case cases[] = {
        {"00000000000000000042-" + id + "-" + digest, 42, ""},
        {"+0000000000000000042-" + id + "-" + digest, 42, ""},
        {"18446744073709551615-" + id + "-" + digest, UINT64_MAX, ""},
        {"18446744073709551616-" + id + "-" + digest, std::nullopt, fh::BAD_TIME_TEXT},
        {"0000000000000000004x-" + id + "-" + digest, std::nullopt, fh::BAD_TIME_TEXT},
        {"-000000000000000004-" + id + "-" + digest, std::nullopt, fh::BAD_NAME_TEXT},
        {"0000000000000000042-" + id + "-" + digest, std::nullopt, fh::BAD_NAME_TEXT},
        {"00000000000000000042-" + id + "-" + digest + "-", std::nullopt, fh::BAD_NAME_TEXT},
        {"00000000000000000042-" + id + digest, std::nullopt, fh::BAD_NAME_TEXT},
        {"00000000000000000042-" + std::string(31, 'a') + "g-" + digest, std::nullopt, fh::BAD_NAME_TEXT},
        {"00000000000000000042-" + id + "-" + std::string(63, '0') + " ", std::nullopt, fh::BAD_NAME_TEXT},
        {"", std::nullopt, fh::BAD_NAME_TEXT},
    };
    for (const Case& c : cases) {
        // The size is not part of the name; the 9 is handed in and must come back unchanged in the
        // entry.
        auto e = fh::parse(c.name, 9);
        if (c.time) {
            ASSERT_TRUE(e) << c.name;
            EXPECT_EQ(e->time, *c.time);
            EXPECT_EQ(e->size, 9u);
        } else {
            ASSERT_FALSE(e) << c.name;
            EXPECT_EQ(e.error().text, c.error) << c.name;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
