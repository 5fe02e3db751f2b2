/*
 * Downloads packages from the local HTTPS feed and checks the resulting file names, the reuse of
 * an intact file, and the refusals. An offer promises a size and a digest worked out from its byte
 * count, while its path decides what the server really sends; a test makes a bad download by
 * letting the two disagree. The Engine supplies an Updater with its own updates folder, and the
 * outcome of a download is turned into one string to compare. The tests need the feed to be up
 * before they open an Updater.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "feed.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-net/updater/config.h"
#include "testing/reference.h"

namespace updater = tavrinel_net::updater;
namespace manifest = tavrinel_net::manifest;
namespace fs = std::filesystem;

namespace TAVRINEL_FILE_LOCAL {

// The length comes from size(), so zero bytes inside the text are hashed too.
std::array<std::uint8_t, 32> digest_of(const std::string& text) {
    return tavrinel_cipher::sha256::sha256(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

struct Engine {
    tavrinel_testing::TempDir dir{"tavrinel-download"};
    // Uses the default transport, so downloads really go over HTTPS to the feed. The current
    // version, 0.9.4, is older than the 0.9.5 that offer() promises.
    updater::Updater open() const {
        updater::UpdaterConfig c;
        c.feed = feed().url("/");
        c.current = *manifest::Version::parse("0.9.4");
        c.updates_dir = dir / "updates";
        c.install_root = dir / "install";
        return std::move(*updater::Updater::with_transport(c, tavrinel_net::transport::default_transport()));
    }
};

// An offer of `bytes` bytes of "x" (what /size/N serves), fetched from `path`.
updater::UpdateInfo offer(const std::string& path, std::uint64_t bytes,
                          manifest::PackageKind kind = manifest::PackageKind::AppsZip) {
    updater::UpdateInfo info;
    info.version = *manifest::Version::parse("0.9.5");
    manifest::Package p;
    p.url = feed().url(path);
    p.kind = kind;
    p.bytes = bytes;
    // The digest is of the promised bytes, whatever `path` serves: offer("/size/101", 100) carries
    // the digest of 100 bytes while the server sends 101.
    p.sha256 = digest_of(std::string(bytes, 'x'));
    info.package = p;
    info.size = bytes;
    return info;
}

// Puts success and failure into one string, so that a table can hold either as its expected
// result.
std::string outcome(const std::expected<updater::StagedUpdate, updater::UpdateError>& r) {
    return r ? "ok " + r->path.filename().string() : r.error().russian();
}

// Sorted because directory_iterator gives no fixed order. It throws if the folder does not exist,
// so a download must have created it first.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Download, NamesReuseAndRefusals) {
    TAVRINEL_REQUIRE_REFERENCE(feed().up(), "python3 and openssl");
    Engine e;
    const auto u = e.open();
    // The name holds the version and the first 12 hex digits of the package's digest, so the same
    // content offered again leads to the same file.
    const std::string name = "Quobrix-0.9.5-" + updater::hex(digest_of(std::string(1000, 'x'))).substr(0, 12);
    int calls = 0;
    // The callback's result says whether to go on. Here it is true from the first call, so this
    // only counts.
    auto count = [&](updater::DownloadProgress) { return ++calls > 0; };
    EXPECT_EQ(outcome(u.download(offer("/size/1000", 1000), count)), "ok " + name + ".zip");
    EXPECT_GT(calls, 0);
    // The same offer again: the intact file is reused, reported once as done.
    calls = 0;
    updater::DownloadProgress last;
    // This address answers with an error, so "ok" is possible only if nothing is fetched.
    EXPECT_EQ(outcome(u.download(offer("/status/500", 1000),
                                 [&](updater::DownloadProgress p) {
                                     last = p;
                                     return ++calls > 0;
                                 })),
              "ok " + name + ".zip");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last.done, 1000u);
    EXPECT_EQ(last.total, 1000u);
    // One byte changed: not reused, fetched again and replaced.
    {
        // Opening for both reading and writing keeps the old content; writing alone would empty
        // the file. The block closes the stream, so the change is on disk before the next
        // download.
        std::fstream f(e.dir / "updates" / "downloads" / (name + ".zip"),
                       std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites one byte in place. The size stays 1000, so only the digest can show the
        // change.
        f.seekp(10);
        f.put('y');
    }
    EXPECT_EQ(outcome(u.download(offer("/size/1000", 1000), count)), "ok " + name + ".zip");
    std::ifstream again(e.dir / "updates" / "downloads" / (name + ".zip"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), std::string(1000, 'x'));

    struct Case {
        const char* label;
        updater::UpdateInfo info;
        bool cancel;
        std::string result;
    };
    auto shorter = offer("/size/99", 100);
    auto wrong = offer("/size/100", 100);
    // The server sends exactly the 100 bytes promised, so the size fits and only the digest
    // differs.
    wrong.package->sha256[0] ^= 1;
    // The rows for 99 bytes, 101 bytes and 404 promise the same content and so the same file name.
    // None may leave a finished file, or a later row could reuse it.
    const Case cases[] = {
        {"one byte short", shorter, false,
         "Загруженный пакет не совпал с подписанным манифестом — он не будет установлен"},
        {"one byte more", offer("/size/101", 100), false, "Ответ сервера больше допустимых 100 байт"},
        {"another digest", wrong, false,
         "Загруженный пакет не совпал с подписанным манифестом — он не будет установлен"},
        {"cancelled", offer("/size/3000000", 3000000), true, "Отменено"},
        {"not found", offer("/status/404", 100), false, "На сервере обновлений нет этого канала (HTTP 404)"},
    };
    for (const auto& c : cases) {
        const auto r = u.download(c.info, [&](updater::DownloadProgress) { return !c.cancel; });
        EXPECT_EQ(outcome(r), c.result) << c.label;
        // No partial file stays; the earlier package is untouched.
        EXPECT_EQ(files_in(e.dir / "updates" / "downloads"), std::vector<std::string>{name + ".zip"}) << c.label;
    }
}

TEST(Download, NamesAndNoPackage) {
    TAVRINEL_REQUIRE_REFERENCE(feed().up(), "python3 and openssl");
    Engine e;
    const auto u = e.open();
    auto deb = offer("/size/10", 10, manifest::PackageKind::Deb);
    // A short version is filled up with zeros in the file name: "2" becomes "2.0.0". The ending
    // follows the package kind.
    deb.version = *manifest::Version::parse("2");
    const auto r = u.download(deb, [](updater::DownloadProgress) { return true; });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->path.filename().string(),
              "Quobrix-2.0.0-" + updater::hex(digest_of(std::string(10, 'x'))).substr(0, 12) + ".deb");
    updater::UpdateInfo none;
    // Removed first, so the last check shows that an offer without a package is refused before the
    // folder is created.
    fs::remove_all(e.dir / "updates" / "downloads");
    EXPECT_EQ(u.download(none, [](updater::DownloadProgress) { return true; }).error().russian(),
              "Для этой системы в выпуске нет пакета");
    EXPECT_FALSE(fs::exists(e.dir / "updates" / "downloads"));
}

}  // namespace TAVRINEL_FILE_LOCAL
