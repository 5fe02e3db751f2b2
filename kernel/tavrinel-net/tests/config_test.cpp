/*
 * Checks the updater's handling of relative paths, JSON records, install roots, hex text and state
 * files, partly through tables of inputs and expected results. A table loop prints the failing
 * input, so a new case needs only a new row. Several checks compare an error's Russian text, so a
 * change to its wording or to the label in brackets fails here. Tests that write files do so in a
 * temporary folder, and the one that opens an Updater gives it no transport.
 */
#include "tavrinel-net/updater/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"

namespace updater = tavrinel_net::updater;
namespace fs = std::filesystem;

// An inner "." and doubled or trailing slashes pass, but a path may not start with "." or "/". A
// ".." is refused wherever it stands, even in "app/../x", which would stay inside the folder.
TEST(UpdaterConfig, SafeRelative) {
    struct Case {
        // Not a C string, because the last row has a zero byte inside: its length of 3 is given,
        // where a const char* would end after "a".
        std::string path;
        bool safe;
    };
    const Case cases[] = {
        {"app", true},     {"app/bin/x.so", true}, {"app/./x", true},
        {"app//x/", true}, {"a.b", true},          {"", false},
        {"/app", false},   {"./app", false},       {".", false},
        {"..", false},     {"app/../x", false},    {"app/..", false},
        {"app\\x", false}, {"c:x", false},         {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(updater::safe_relative(c.path), c.safe) << c.path;
}

// A record of the wrong shape and a refused name give different errors. Items are single names:
// "a/b" is refused here, though safe_relative accepts paths with several parts.
TEST(UpdaterConfig, StringList) {
    struct Case {
        const char* record;
        const char* result;  // the items joined by "|", or the error's Russian text
    };
    const Case cases[] = {
        {"{\"items\":[\"app\",\"lib\"]}", "app|lib"},
        {"{\"items\":[]}", ""},
        {"{\"items\":[\"app\",\"a/b\"]}", "Пакет обновления повреждён (unsafe item name)"},
        {"{\"items\":[\"..\"]}", "Пакет обновления повреждён (unsafe item name)"},
        {"{\"items\":[\"../../etc\"]}", "Пакет обновления повреждён (unsafe item name)"},
        {"{\"other\":1}", "Ошибка файловой системы (state field items)"},
        {"{\"items\":\"app\"}", "Ошибка файловой системы (state field items)"},
        {"{\"items\":[1]}", "Ошибка файловой системы (state field items)"},
        {"[\"app\"]", "Ошибка файловой системы (state field items)"},
    };
    for (const auto& c : cases) {
        const auto record = tavrinel_net::json::parse(c.record);
        ASSERT_TRUE(record) << c.record;
        const auto items = updater::string_list(*record);
        std::string shown;
        if (items) {
            // The separator goes before every item but the first. An empty list is a success and
            // shows as "".
            for (std::size_t i = 0; i < items->size(); ++i) shown += (i ? "|" : "") + (*items)[i];
        } else {
            shown = items.error().russian();
        }
        EXPECT_EQ(shown, c.result) << c.record;
    }
}

// The nearest folder above the program that ends in ".app" decides, and the root is its parent:
// for "/opt/A.app/B.app/hub" that is B.app, so "/opt/A.app". Without one, the root is the
// program's own folder. The match is case-sensitive, and a folder named just ".app" does not
// count.
TEST(UpdaterConfig, InstallRoot) {
    struct Case {
        const char* program;
        const char* root;
    };
    const Case cases[] = {
        {"/opt/Apps/Suite.app/bin/tavrinel-hub", "/opt/Apps"},
        {"/opt/Programs/Suite/tavrinel-hub", "/opt/Programs/Suite"},
        {"/opt/.app/bin/tavrinel-hub", "/opt/.app/bin"},
        {"/opt/Suite.APP/bin/tavrinel-hub", "/opt/Suite.APP/bin"},
        {"/opt/A.app/B.app/hub", "/opt/A.app"},
    };
    for (const auto& c : cases) EXPECT_EQ(updater::install_root_for(c.program), fs::path(c.root)) << c.program;
    EXPECT_FALSE(updater::install_root_for("hub").has_value());
}

TEST(UpdaterConfig, HexAndClock) {
    std::array<std::uint8_t, 32> bytes{};
    EXPECT_EQ(updater::hex(bytes), std::string(64, '0'));
    bytes[0] = 0xAB;
    // Two lower-case digits per byte, in array order: 0xAB gives "ab" and the zero after it "00".
    EXPECT_TRUE(updater::hex(bytes).starts_with("ab00"));
    EXPECT_GT(updater::system_now(), 1'700'000'000u);
}

// Only the committed test key, and no feed, in a test build: it still has
// an installation to install into, and its checks say that the build has
// no feed, not that a file failed.
TEST(UpdaterConfig, TestBuildTrustsTheTestKeyAlone) {
    const auto keys = updater::release_keys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].id, "quobrix-test");
    auto config = updater::UpdaterConfig::for_current_install("0.9.4");
    ASSERT_TRUE(config) << config.error().russian();
    EXPECT_EQ(config->feed, "");
    EXPECT_TRUE(config->hosts.empty());
    // On Linux this link names the running program, so the expected root is the folder of the test
    // binary itself.
    EXPECT_EQ(config->install_root, fs::read_symlink("/proc/self/exe").parent_path());
    tavrinel_testing::TempDir dir;
    // Set before the Updater is opened, so that it works here and not in the updates folder chosen
    // for the current install.
    config->updates_dir = dir / "updates";
    const auto engine = updater::Updater::with_transport(*config, nullptr);
    ASSERT_TRUE(engine);
    const auto checked = engine->check_updates(tavrinel_net::manifest::Channel::Beta);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().kind, updater::UpdateError::Kind::NoFeed);
    EXPECT_EQ(checked.error().display(), "Обновления недоступны в этой сборке / this build has no update feed");
}

TEST(UpdaterConfig, ReadStateIsLenient) {
    tavrinel_testing::TempDir dir;
    std::ofstream(dir / "good.json") << "{\"sequence\":3}\n";
    std::ofstream(dir / "bad.json") << "{\"sequence\":";
    // Leading spaces before a number are valid JSON, so only the size limit can refuse this file.
    std::ofstream(dir / "big.json") << std::string(tavrinel_net::json::MAX_DOCUMENT_BYTES + 1, ' ') << "1";
    const auto good = updater::read_state(dir.path(), "good.json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->get("sequence")->as_u64(), 3u);
    EXPECT_FALSE(updater::read_state(dir.path(), "bad.json"));
    EXPECT_FALSE(updater::read_state(dir.path(), "big.json"));
    EXPECT_FALSE(updater::read_state(dir.path(), "absent.json"));
}

// The temporary file is the record's "tmp" sibling; each failing step has
// its label whatever record is written.
TEST(UpdaterConfig, AtomicWriteAndItsLabels) {
    tavrinel_testing::TempDir dir;
    ASSERT_TRUE(updater::atomic_write(dir / "journal.json", "{\"items\":[]}\n"));
    std::ifstream in(dir / "journal.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "{\"items\":[]}\n");
    // The extension is replaced, not appended, and the rename leaves no temporary file behind.
    EXPECT_FALSE(fs::exists(dir / "journal.tmp"));

    auto label = [](const fs::path& path) {
        const auto r = updater::atomic_write(path, "{}");
        return r ? std::string("ok") : r.error().russian();
    };
    EXPECT_TRUE(label(dir / "absent" / "state.json").starts_with("Ошибка файловой системы (create state: "));
    // Writes to /dev/full fail with "No space left on device". The link has the name of the
    // temporary file for full.json, so creating it succeeds and the write step is the one that
    // fails.
    fs::create_symlink("/dev/full", dir / "full.tmp");
    EXPECT_EQ(label(dir / "full.json"), "Ошибка файловой системы (write state: No space left on device)");
    // A file cannot be renamed over a folder, so the create and write steps succeed and only the
    // last one fails.
    fs::create_directories(dir / "taken.json" / "inside");
    EXPECT_TRUE(label(dir / "taken.json").starts_with("Ошибка файловой системы (rename state: "));
    // Root may write despite the folder's mode, so this case would not fail for it.
    if (::geteuid() != 0) {
        fs::create_directory(dir / "ro");
        ::chmod((dir / "ro").c_str(), 0555);
        EXPECT_EQ(label(dir / "ro" / "state.json"), "Ошибка файловой системы (create state: Permission denied)");
        ::chmod((dir / "ro").c_str(), 0755);
    }
}
