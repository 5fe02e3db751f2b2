/*
 * Runs the updater's check against a test feed with real signatures. `publish` writes a channel's
 * manifest into the feed's folder and has a script sign it; an Engine supplies a temporary
 * directory, a configuration and a fixed clock. The tests then compare the offer or the error, and
 * the state file left behind. A manifest must be published before the check that is to find it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "feed.h"
#include "tavrinel-net/updater/config.h"
#include "testing/reference.h"

namespace updater = tavrinel_net::updater;
namespace manifest = tavrinel_net::manifest;
namespace fs = std::filesystem;

namespace TAVRINEL_FILE_LOCAL {

// Well-formed as a SHA-256 in hexadecimal, which is all that reading a manifest asks of it.
const std::string DIGEST(64, 'a');

void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "latest.json" of the channel on the feed, signed with the test key.
bool publish(const std::string& channel, const std::string& version, std::uint64_t sequence,
             const std::string& target = std::string(updater::TARGET)) {
    const fs::path doc = feed().folder() / channel / "latest.json";
    // The expiry of 2000 lies after the clock's 1000 in `Engine::open`, so these manifests are
    // never expired.
    write(doc, "{\"schema\":1,\"product\":\"quobrix\",\"channel\":\"" + channel + "\",\"version\":\"" + version +
                   "\",\"sequence\":" + std::to_string(sequence) + ",\"expires_unix\":2000,\"packages\":[{\"url\":\"" +
                   feed().url("/p.zip") + "\",\"target\":\"" + target +
                   "\",\"kind\":\"apps-zip\",\"bytes\":10,\"sha256\":\"" + DIGEST +
                   "\"}],\"published_at\":\"2026-12-30\",\"notes_ru\":\"Новое\"}");
    const std::string command = std::string("python3 '") + TAVRINEL_TEST_DATA + "/sign_manifest.py' '" +
                                TAVRINEL_TEST_DATA + "/test-key.pem' '" + doc.string() + "'";
    // Both the script's success and the signature file are required.
    return std::system(command.c_str()) == 0 && fs::exists(doc.string() + ".sig");
}

struct Engine {
    tavrinel_testing::TempDir dir{"tavrinel-check"};
    updater::UpdaterConfig config() const {
        updater::UpdaterConfig c;
        c.feed = feed().url("/");
        // Every offer is measured against this version: "1.2" is newer, "1.0.0" is the same.
        c.current = *manifest::Version::parse("1.0");
        c.target = std::string(updater::TARGET);
        c.keys = updater::release_keys();
        c.hosts = {"127.0.0.1"};
        c.updates_dir = dir / "updates";
        c.install_root = dir / "install";
        return c;
    }
    updater::Updater open() const {
        // A constant clock keeps the expiry check independent of the day the test is run.
        auto u = updater::Updater::with_transport(config(), tavrinel_net::transport::default_transport(),
                                                  [] { return std::uint64_t{1000}; });
        return std::move(*u);
    }
};

TEST(UpdateCheck, OffersANewerReleaseAndRemembersItsSequence) {
    TAVRINEL_REQUIRE_REFERENCE(feed().up() && publish("stable", "1.2", 7), "python3, openssl and python3-cryptography");
    Engine e;
    // An earlier record with a lower number for this channel, two other entries to be preserved
    // and two that are not unsigned integers.
    write(e.dir / "updates" / "state.json", "{\"zeta\":1,\"stable\":2,\"beta\":3,\"bad\":\"x\",\"neg\":-1}");
    const auto u = e.open();
    const auto info = u.check_updates(manifest::Channel::Stable);
    ASSERT_TRUE(info) << info.error().russian();
    EXPECT_TRUE(info->newer);
    EXPECT_EQ(info->version.display(), "1.2.0");
    EXPECT_EQ(info->current.display(), "1.0.0");
    EXPECT_EQ(info->notes, "Новое");
    EXPECT_EQ(info->size, 10u);
    EXPECT_EQ(info->sequence, 7u);
    ASSERT_TRUE(info->package);
    // The number for "stable" has risen from 2 to 7, the other valid entries are kept and the two
    // invalid ones are gone.
    EXPECT_EQ(read(e.dir / "updates" / "state.json"), "{\"beta\":3,\"zeta\":1,\"stable\":7}\n");

    // An older sequence on the same channel is refused from now on.
    ASSERT_TRUE(publish("stable", "1.3", 6));
    // The version is higher, but the sequence fell from 7 to 6, and the sequence decides.
    const auto older = u.check_updates(manifest::Channel::Stable);
    ASSERT_FALSE(older);
    EXPECT_EQ(older.error().russian(),
              "Не удалось проверить подлинность обновления: манифест старше уже полученного (номер 6, а был 7)");
}

TEST(UpdateCheck, OffersNothingOrFails) {
    TAVRINEL_REQUIRE_REFERENCE(feed().up(), "python3 and openssl");
    ASSERT_TRUE(publish("beta", "1.0.0", 1));
    // Version 9 would be newer, but its only package is for another target, so there is nothing to
    // offer and the size is 0.
    ASSERT_TRUE(publish("development", "9", 1, "x86_64-pc-windows-gnu"));
    Engine e;
    const auto u = e.open();
    const auto same = u.check_updates(manifest::Channel::Beta);
    ASSERT_TRUE(same);
    EXPECT_FALSE(same->newer);
    const auto other_system = u.check_updates(manifest::Channel::Development);
    ASSERT_TRUE(other_system);
    EXPECT_FALSE(other_system->newer);
    EXPECT_FALSE(other_system->package);
    EXPECT_EQ(other_system->size, 0u);
    // Removes whatever another test may have published for this channel, so that the feed answers
    // 404.
    fs::remove_all(feed().folder() / "stable");
    const auto absent = u.check_updates(manifest::Channel::Stable);
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().russian(), "На сервере обновлений нет этого канала (HTTP 404)");
}

}  // namespace TAVRINEL_FILE_LOCAL
