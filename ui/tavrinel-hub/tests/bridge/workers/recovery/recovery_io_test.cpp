/*
 * Checks what scan reports for a recovery store and what version reports for a single file. Most
 * tests build a store in a temporary folder out of orphan copies, sidecars and decoys, then
 * compare the paths, titles, sources and order of the records. A bad sidecar marks just its own
 * record as Unreadable, while a broken limit or an impossible time fails the whole listing with
 * one fixed error. The limits are tried on both sides where the boundary matters.
 */
#include "tavrinel-hub/bridge/workers/recovery/recovery_io.h"

#include <gtest/gtest.h>

#include "recovery_store.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::recovery_io;
using hub_test::orphan;
using hub_test::write_file;
namespace fs = std::filesystem;
using Tag = Description::Tag;

// For stores that must list. A failed scan is noted as a test failure and becomes an empty list,
// so callers check the size before they index. The error text is read only when the expectation
// fails, which is when an error exists.
std::vector<Record> listed(const fs::path& store) {
    auto got = scan(store);
    EXPECT_TRUE(got.has_value()) << got.error().text;
    return got.value_or(std::vector<Record>{});
}

// True only for the one error that stands for a bad store, matched by kind and text; a scan that
// succeeds or fails in another way gives false.
bool fails_invalid(const fs::path& store) {
    auto got = scan(store);
    return !got && got.error().kind == tavrinel_hub::ErrorKind::InvalidData && got.error().text == TEXT_INVALID;
}

TEST(RecoveryListing, StoreFolders) {
    tavrinel_testing::TempDir dir;
    // A store folder that does not exist yet is an empty store, not an error.
    EXPECT_TRUE(listed(dir.path() / "recovery").empty());
    write_file(dir.path() / "file", "x");
    EXPECT_TRUE(fails_invalid(dir.path() / "file"));
    fs::create_directory(dir.path() / "real");
    orphan(dir.path() / "real", ".kzx", nullptr);
    // The target is a valid store with one copy, as the last line of the test shows, so the
    // refusal comes from the link alone.
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    EXPECT_TRUE(fails_invalid(dir.path() / "link"));
    EXPECT_EQ(listed(dir.path() / "real").size(), 1u);
}

// Two real orphans lie among entries that each miss one condition: a fitting name, an owner that
// has ended, or being a regular file.
TEST(RecoveryListing, OnlyCopiesNoWindowOwns) {
    tavrinel_testing::TempDir dir;
    const fs::path s = dir.path();
    fs::path text = orphan(s, ".kzx", nullptr);
    fs::path sheets = orphan(s, "-2-vizaza.xlsx", nullptr);
    write_file(s / tavrinel_core::recovery::STORE_LOCK_NAME, "");
    write_file(s / ".lease-0190a3d2-0000-7000-8000-000000000000", "");
    write_file(s / "123.txt", "a sidecar alone");
    write_file(s / "abc.kzx", "stem is no process");
    write_file(s / (std::to_string(hub_test::ended_pid()) + "-vizaza.xlsx.bak"), "further extension");
    // The number in the name is that of this test's own process, which is alive, so the copy still
    // has an owner.
    write_file(s / (std::to_string(::getpid()) + ".kzx"), "this process runs");
    fs::create_directory(s / (std::to_string(hub_test::ended_pid()) + ".kzx"));
    // The link points to a copy that is itself listed; following it would show that copy twice.
    // The pipe made next must be told by its type, since opening a pipe to read can block until a
    // writer comes.
    fs::create_symlink(text, s / (std::to_string(hub_test::ended_pid()) + "-3.kzx"));
    ::mkfifo((s / (std::to_string(hub_test::ended_pid()) + "-4.kzx")).c_str(), 0600);
    auto got = listed(s);
    // A set, because the order of the records is not under test here.
    std::set<fs::path> paths;
    for (const auto& r : got) paths.insert(r.copy.path);
    EXPECT_EQ(paths, (std::set<fs::path>{text, sheets}));
}

TEST(RecoveryListing, ALiveOwnersCopyAppearsWhenItDies) {
    tavrinel_testing::TempDir dir;
    // The sidecar's first line is the title and its second the path of the source document, both
    // checked once the owner is dead.
    hub_test::LeaseOwner owner(dir.path(), "Отчёт\n/home/u/Отчёт.kzx\n");
    ASSERT_TRUE(fs::exists(owner.copy));
    EXPECT_TRUE(listed(dir.path()).empty());
    owner.kill();
    auto got = listed(dir.path());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].copy.path, owner.copy);
    EXPECT_EQ(got[0].copy.title, "Отчёт");
    EXPECT_EQ(got[0].copy.source, fs::path("/home/u/Отчёт.kzx"));
}

TEST(RecoveryListing, TitlesFromSidecars) {
    // One byte more than 64 KiB.
    const std::string big(65'537, 'a');
    struct Case {
        const char* name;
        std::string tail;
        // None writes no sidecar and gives Missing; an empty string writes an empty file and gives
        // Present.
        std::optional<std::string> sidecar;
        std::string title;
        std::optional<fs::path> source;
        Tag tag;
    };
    // When the sidecar yields no title, the copy's extension picks one: "Документ" for .kzx and
    // "Книга" for .xlsx. An empty first line does not lose the second: "\n/d/b.xlsx\n" gives the
    // title "Книга" and the source /d/b.xlsx. In "T\n\nmore\n" the second line is empty, so there
    // is no source, and "more" is not taken in its place.
    const Case cases[] = {
        {"text copy without sidecar", ".kzx", std::nullopt, "Документ", std::nullopt, Tag::Missing},
        {"sheets copy without sidecar", "-vizaza.xlsx", std::nullopt, "Книга", std::nullopt, Tag::Missing},
        {"bare line feeds", ".kzx", "План\n/d/План.kzx\n", "План", fs::path("/d/План.kzx"), Tag::Present},
        {"carriage returns", ".kzx", "План\r\n/d/План.kzx\r\n", "План", fs::path("/d/План.kzx"), Tag::Present},
        {"no final line feed", ".kzx", "План\n/d/a.kzx", "План", fs::path("/d/a.kzx"), Tag::Present},
        {"empty first line", "-vizaza.xlsx", "\n/d/b.xlsx\n", "Книга", fs::path("/d/b.xlsx"), Tag::Present},
        {"further lines ignored", ".kzx", "T\n\nmore\n", "T", std::nullopt, Tag::Present},
        {"empty sidecar", ".kzx", "", "Документ", std::nullopt, Tag::Present},
        {"65,537 bytes", ".kzx", big, "Документ", std::nullopt, Tag::Unreadable},
        {"1 MiB", ".kzx", std::string(1 << 20, 'a'), "Документ", std::nullopt, Tag::Unreadable},
        {"not UTF-8", "-vizaza.xlsx", "T\xff\n", "Книга", std::nullopt, Tag::Unreadable},
    };
    for (const auto& c : cases) {
        tavrinel_testing::TempDir dir;
        orphan(dir.path(), c.tail, c.sidecar ? c.sidecar->c_str() : nullptr);
        auto got = listed(dir.path());
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].copy.title, c.title) << c.name;
        EXPECT_EQ(got[0].copy.source, c.source) << c.name;
        EXPECT_EQ(got[0].description.tag, c.tag) << c.name;
        // The description keeps the sidecar's bytes as they were, carriage returns included; only
        // the title and source are trimmed.
        if (c.tag == Tag::Present) EXPECT_EQ(got[0].description.text, *c.sidecar) << c.name;
    }
}

// A link, a pipe and a folder in the sidecar's place each leave the copy listed with its default
// title. If the link were followed, the title "Чужой" would show up.
TEST(RecoveryListing, SidecarsThatAreNoFile) {
    tavrinel_testing::TempDir dir;
    fs::path a = orphan(dir.path(), "-1.kzx", nullptr);
    fs::path b = orphan(dir.path(), "-2.kzx", nullptr);
    fs::path c = orphan(dir.path(), "-3.kzx", nullptr);
    write_file(dir.path() / "target.txt", "Чужой\n");
    fs::create_symlink(dir.path() / "target.txt", sidecar_of(a));
    ::mkfifo(sidecar_of(b).c_str(), 0600);
    fs::create_directory(sidecar_of(c));
    auto got = listed(dir.path());
    EXPECT_EQ(got.size(), 3u);
    for (const auto& r : got) {
        EXPECT_EQ(r.description.tag, Tag::Unreadable) << r.copy.path;
        EXPECT_EQ(r.copy.title, "Документ");
    }
}

TEST(RecoveryListing, FailuresOfTheWholeListing) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"a first line of 4,097 bytes",
         [](const fs::path& s) { orphan(s, ".kzx", (std::string(4'097, 't') + "\n").c_str()); }},
        {"written before 1970", [](const fs::path& s) { hub_test::set_mtime(orphan(s, ".kzx", nullptr), -1); }},
        {"4,097 copies",
         [](const fs::path& s) {
             // Asked for once, so that all 4,097 names share one process number and differ only in
             // the index behind it.
             pid_t pid = hub_test::ended_pid();
             for (int i = 0; i < 4'097; ++i)
                 write_file(s / (std::to_string(pid) + "-" + std::to_string(i) + ".kzx"), "");
         }},
        {"50,001 entries",
         [](const fs::path& s) {
             // None of these names is a copy, yet they count towards the limit on entries.
             for (int i = 0; i < 50'001; ++i) write_file(s / ("n" + std::to_string(i)), "");
         }},
    };
    for (const auto& c : cases) {
        tavrinel_testing::TempDir dir;
        c.make(dir.path());
        EXPECT_TRUE(fails_invalid(dir.path())) << c.name;
    }
    tavrinel_testing::TempDir near;
    // The largest first line that passes, 4,096 bytes, in a folder filled to the largest number of
    // entries that passes.
    orphan(near.path(), ".kzx", (std::string(4'096, 't') + "\n").c_str());
    // With the copy and its sidecar: 50,000 entries.
    for (int i = 0; i < 49'998; ++i) write_file(near.path() / ("n" + std::to_string(i)), "");
    ASSERT_EQ(listed(near.path()).size(), 1u);
}

TEST(RecoveryListing, NewestFirstThenLittleEndianPathBytes) {
    tavrinel_testing::TempDir dir;
    const std::string pid = std::to_string(hub_test::ended_pid());
    fs::path l = dir.path() / (pid + "-Ł.kzx");  // U+0141: bytes 41 01
    fs::path b = dir.path() / (pid + "-B.kzx");  // U+0042: bytes 42 00
    fs::path z = dir.path() / (pid + "-Z.kzx");
    for (const auto& p : {l, b, z}) write_file(p, "");
    // Equal times for l and b leave their order to the paths; z is one second newer and must come
    // first, though its name would sort last.
    hub_test::set_mtime(l, 1'700'000'000);
    hub_test::set_mtime(b, 1'700'000'000);
    hub_test::set_mtime(z, 1'700'000'001);
    auto got = listed(dir.path());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].copy.path, z);
    // The low byte is compared first, so 41 01 comes before 42 00. By code point, or by UTF-8
    // bytes, B would come before Ł.
    EXPECT_EQ(got[1].copy.path, l);
    EXPECT_EQ(got[2].copy.path, b);
    EXPECT_EQ(got[1].copy.modified, 1'700'000'000u);
}

TEST(RecoveryListing, VersionSeesEveryRewrite) {
    tavrinel_testing::TempDir dir;
    fs::path f = dir.path() / "f";
    write_file(f, "abc");
    hub_test::set_mtime(f, 1'000);
    // Two layers: value() unwraps success or failure of the look itself, and the optional inside
    // says whether the file exists.
    auto first = version(f).value();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->len, 3u);
    EXPECT_EQ(first->modified_secs, 1'000u);
    EXPECT_EQ(first->created_nanos, 0u);
    // The same size and last-write time after a rewrite: the change time differs.
    ::usleep(20'000);
    write_file(f, "xyz");
    hub_test::set_mtime(f, 1'000);
    EXPECT_NE(version(f).value(), first);
    // A missing file is a successful answer that holds nothing, while a folder, on the next line,
    // is an error.
    EXPECT_FALSE(version(dir.path() / "none").value());
    EXPECT_FALSE(version(dir.path()).has_value());
}

}  // namespace TAVRINEL_FILE_LOCAL
