/*
 * Exercises the install-on-exit path of an updater against a throwaway installation at version
 * 0.9.4. Staging a package through install_on_exit leaves a staging folder and a pending.json in
 * the updates folder, and apply_pending later swaps the staged items in and keeps the replaced
 * ones for rollback. Updaters opened one after another share no object, so what one staged reaches
 * the next through those files on disk. The packages come from a python3 script run while the
 * installation is built, so each test first checks that the script succeeded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-net/updater/config.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace updater = tavrinel_net::updater;
namespace manifest = tavrinel_net::manifest;
namespace fs = std::filesystem;

namespace TAVRINEL_FILE_LOCAL {

// A file that cannot be opened reads as an empty string, so a missing record shows up as a failed
// comparison. Binary mode keeps the bytes exact, which the digest in staged() depends on.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Installation {
    tavrinel_testing::TempDir dir{"tavrinel-pending"};
    // The constructor cannot skip or fail a test by itself, so it only notes the outcome here for
    // the test body to check.
    bool made = false;
    Installation() {
        fs::create_directories(dir / "packages");
        fs::create_directories(dir / "install" / "app");
        // "app" starts as a folder and "lib" as a plain file, while good.zip brings both as
        // folders, so the install must also replace a file with a folder. "app/old" is in no new
        // package listing, so its disappearance shows that an item is replaced whole and not
        // merged.
        std::ofstream(dir / "install" / "app" / "old") << "0.9.4";
        std::ofstream(dir / "install" / "lib") << "old lib";
        const std::string make =
            std::string("python3 '") + TAVRINEL_TEST_DATA + "/make_packages.py' '" + (dir / "packages").string() + "'";
        made = std::system(make.c_str()) == 0;
    }
    // Each call builds a new updater over the same two folders, as a restarted program would. The
    // null transport is enough because these tests take their packages from disk.
    updater::Updater open() const {
        updater::UpdaterConfig c;
        c.current = *manifest::Version::parse("0.9.4");
        c.updates_dir = dir / "updates";
        c.install_root = dir / "install";
        return std::move(*updater::Updater::with_transport(c, nullptr));
    }
    // Describes a package as if it had just been downloaded. The digest is taken from the file's
    // real bytes, so even a hostile package passes the digest check and has to be refused for its
    // contents.
    updater::StagedUpdate staged(const char* package = "good.zip") const {
        const std::string bytes = read(dir / "packages" / package);
        return {*manifest::Version::parse("2.0"), dir / "packages" / package,
                tavrinel_cipher::sha256::sha256(
                    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
                manifest::PackageKind::AppsZip};
    }
};

// Staged, applied after the suite closes, and then offered for rollback to
// the version that ran before.
TEST(InstallOnExit, StagedAppliedThenRollbackNamesTheOldVersion) {
    Installation s;
    TAVRINEL_REQUIRE_REFERENCE(s.made, "python3");
    const auto u = s.open();
    EXPECT_EQ(u.pending(), std::nullopt);
    ASSERT_TRUE(u.install_on_exit(s.staged()));
    // The text is compared whole, so key order and the final newline count. "2.0" is recorded in
    // its three-part form "2.0.0", and mode 420 is octal 0644 in decimal: 6*64 + 4*8 + 4.
    const std::string record =
        "{\"version\":\"2.0.0\",\"from\":\"0.9.4\",\"items\":[\"app\",\"lib\"],\"files\":{"
        "\"app/bin/x\":{\"bytes\":7,\"sha256\":\"1310ca2c8932dbd118668bd97442558a3e1f546b5e15c69699dfbd6024f548d8\","
        "\"mode\":420},"
        "\"app/y\":{\"bytes\":4,\"sha256\":\"3a6eb0790f39ac87c94f3856b2dd2c5d110e6811602261a9a923d3bb23adc8b7\","
        "\"mode\":420},"
        "\"lib/z\":{\"bytes\":7,\"sha256\":\"b718f1354f7247312eca086d9a024afe5fa717ddea5adeddd6f12bcf945b2e8c\","
        "\"mode\":420}}}\n";
    EXPECT_EQ(read(s.dir / "updates" / "pending.json"), record);
    EXPECT_EQ(u.pending(), manifest::Version::parse("2.0"));
    // Staging the same release again gives the same record.
    ASSERT_TRUE(u.install_on_exit(s.staged()));
    EXPECT_EQ(read(s.dir / "updates" / "pending.json"), record);

    // A newly opened updater applies the install, so everything it needs must have been in
    // pending.json and the staging folder.
    const auto applied = s.open().apply_pending();
    ASSERT_TRUE(applied) << applied.error().russian();
    EXPECT_EQ(applied->from.display(), "0.9.4");
    EXPECT_EQ(applied->to.display(), "2.0.0");
    EXPECT_EQ(read(s.dir / "install" / "app" / "bin" / "x"), "program");
    EXPECT_EQ(read(s.dir / "install" / "lib" / "z"), "library");
    EXPECT_FALSE(fs::exists(s.dir / "install" / "app" / "old"));
    // If the record outlived the install, the next start would find something to apply again.
    EXPECT_FALSE(fs::exists(s.dir / "updates" / "pending.json"));
    EXPECT_FALSE(fs::exists(s.dir / "updates" / "staging"));
    EXPECT_EQ(s.open().rollback_version(), manifest::Version::parse("0.9.4"));
    // The kept version holds the old item whole, including the file that the new package does not
    // have.
    EXPECT_EQ(read(s.dir / "updates" / "previous" / "app" / "old"), "0.9.4");
}

TEST(InstallOnExit, Refusals) {
    Installation s;
    TAVRINEL_REQUIRE_REFERENCE(s.made, "python3");
    const auto u = s.open();
    EXPECT_EQ(u.apply_pending().error().russian(), "Нечего устанавливать или откатывать");
    ASSERT_TRUE(u.install_on_exit(s.staged()));
    const std::string record = read(s.dir / "updates" / "pending.json");
    // Altered after download: refused, the pending install untouched.
    auto altered = s.staged();
    // Flipping one bit makes the digest differ from the file whatever its value was, while the
    // package on disk stays good.
    altered.sha256[0] ^= 1;
    EXPECT_EQ(u.install_on_exit(altered).error().russian(),
              "Загруженный пакет не совпал с подписанным манифестом — он не будет установлен");
    EXPECT_EQ(read(s.dir / "updates" / "pending.json"), record);
    auto deb = s.staged();
    // The file is still the good zip with a matching digest, so only the kind can cause this
    // refusal.
    deb.kind = manifest::PackageKind::Deb;
    EXPECT_EQ(u.install_on_exit(deb).error().russian(),
              "Этот пакет ставит системный установщик: откройте " + deb.path.string());
    // A hostile package stages nothing and records nothing.
    ASSERT_TRUE(u.cancel_pending());
    EXPECT_EQ(u.pending(), std::nullopt);
    EXPECT_FALSE(fs::exists(s.dir / "updates" / "staging"));
    // Cancelling with nothing pending is a success, so a caller need not ask first.
    ASSERT_TRUE(u.cancel_pending());
    EXPECT_EQ(u.install_on_exit(s.staged("traversal.zip")).error().russian(),
              "Пакет обновления повреждён (path outside items: ../x)");
    EXPECT_FALSE(fs::exists(s.dir / "updates" / "pending.json"));
    // A record without "from" is nothing to do, and changes nothing.
    std::ofstream(s.dir / "updates" / "pending.json") << "{\"version\":\"2.0\",\"items\":[\"app\"]}";
    // The answer is the same as when no record exists at all.
    EXPECT_EQ(u.apply_pending().error().russian(), "Нечего устанавливать или откатывать");
    EXPECT_EQ(read(s.dir / "install" / "lib"), "old lib");
    EXPECT_FALSE(fs::exists(s.dir / "x"));
}

}  // namespace TAVRINEL_FILE_LOCAL
