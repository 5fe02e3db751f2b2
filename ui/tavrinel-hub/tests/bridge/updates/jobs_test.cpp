/*
 * Checks the glue between the start centre and the update engine: how the configuration is built
 * from environment variables, how a recovered install is put into words, and how a downloaded
 * package is staged, applied and rolled back. Variables come in through a lookup function, so the
 * cases never touch the real environment. The job tests run the real engine without a transport on
 * a small installation in a temporary folder, and reopen it between steps as a newly started
 * program would. An update has to be staged before it can be applied, and applied before there is
 * anything to roll back to.
 */
#include "tavrinel-hub/bridge/updates/jobs.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "tavrinel-cipher/hashes/sha256.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace u = tavrinel_hub::updates_net;
namespace updater = tavrinel_net::updater;
namespace manifest = tavrinel_net::manifest;

TEST(UpdateConfig, Overrides) {
    struct Case {
        const char* name;
        bool own_feed;
        std::map<std::string, std::string> vars;
        std::string feed;
        std::vector<std::string> hosts;
        fs::path updates;
    };
    const Case cases[] = {
        {"none", false, {}, "", {}, "/p/updates"},
        {"an HTTPS feed",
         false,
         {{"QUOBRIX_UPDATE_FEED", "https://local.test:8443/u//"}},
         "https://local.test:8443/u",
         {"local.test"},
         "/p/updates"},
        {"plain HTTP", false, {{"QUOBRIX_UPDATE_FEED", "http://local.test/u"}}, "", {}, "/p/updates"},
        {"not UTF-8", false, {{"QUOBRIX_UPDATE_FEED", "https://loc\xff.test/u"}}, "", {}, "/p/updates"},
        {"a profile", false, {{"QUOBRIX_PROFILE", "/home/u/profile"}}, "", {}, "/home/u/profile/updates"},
        {"an empty profile", false, {{"QUOBRIX_PROFILE", ""}}, "", {}, "/p/updates"},
        // A build with a feed of its own: nothing outside it points it elsewhere.
        {"a feed of its own",
         true,
         {{"QUOBRIX_UPDATE_FEED", "https://local.test:8443/u"}},
         "https://feed.example/updates",
         {"feed.example"},
         "/p/updates"},
        {"a feed of its own, a profile",
         true,
         {{"QUOBRIX_PROFILE", "/home/u/profile"}},
         "https://feed.example/updates",
         {"feed.example"},
         "/home/u/profile/updates"},
    };
    for (const auto& c : cases) {
        updater::UpdaterConfig config;
        if (c.own_feed) {
            config.feed = "https://feed.example/updates";
            config.hosts = {"feed.example"};
        }
        config.updates_dir = "/p/updates";
        // The number of signing keys is noted first, to show that no variable adds or drops a key.
        auto keys = config.keys.size();
        u::apply_overrides(
            config,
            [&](const char* name) -> std::optional<std::string> {
                auto found = c.vars.find(name);
                // A variable that is not set is told from one set to an empty text, which the
                // empty profile case relies on.
                if (found == c.vars.end()) return std::nullopt;
                return found->second;
            },
            c.own_feed);
        EXPECT_EQ(config.feed, c.feed) << c.name;
        EXPECT_EQ(config.hosts, c.hosts) << c.name;
        EXPECT_EQ(config.updates_dir, c.updates) << c.name;
        EXPECT_EQ(config.keys.size(), keys) << c.name;
    }
}

// This build names no feed of its own: only the variable gives it one, and
// without one it still has an installation to install into. It lacks the
// feed host for installing, and says that.
TEST(UpdateConfig, ABuildWithoutItsOwnFeed) {
    EXPECT_EQ(u::missing_for_install(), std::optional<std::string>(u::TEXT_NO_FEED_HOST));
    struct Case {
        const char* name;
        std::map<std::string, std::string> vars;
        std::string feed;
    };
    const Case cases[] = {
        {"no variable", {}, ""},
        {"an HTTPS feed", {{"QUOBRIX_UPDATE_FEED", "https://127.0.0.1:8443/u/"}}, "https://127.0.0.1:8443/u"},
        {"plain HTTP", {{"QUOBRIX_UPDATE_FEED", "http://127.0.0.1/u"}}, ""},
        {"not UTF-8", {{"QUOBRIX_UPDATE_FEED", "https://loc\xff.test/u"}}, ""},
        {"no host", {{"QUOBRIX_UPDATE_FEED", "https:///u"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vars = c.vars;
        // Keeps the updates folder in a known place instead of the one belonging to the user who
        // runs the test.
        vars["QUOBRIX_PROFILE"] = "/home/u/profile";
        auto made = u::config([&](const char* name) -> std::optional<std::string> {
            auto found = vars.find(name);
            if (found == vars.end()) return std::nullopt;
            return found->second;
        });
        ASSERT_TRUE(made) << made.error().display();
        EXPECT_EQ(made->feed, c.feed);
        // No feed must also mean no allowed host, so the expected list follows from the expected
        // feed.
        EXPECT_EQ(made->hosts, c.feed.empty() ? std::vector<std::string>{} : std::vector<std::string>{"127.0.0.1"});
        EXPECT_EQ(made->updates_dir, fs::path("/home/u/profile/updates"));
        EXPECT_EQ(made->current.display(), "0.9.4");
        // The keys are those built into the engine, with or without a feed.
        EXPECT_EQ(made->keys.size(), updater::release_keys().size());
        EXPECT_FALSE(made->install_root.empty());
    }
}

// What opening the engine made of a stopped install or rollback, in words.
TEST(UpdateJobs, InterruptedTexts) {
    auto v = [](const char* t) { return *manifest::Version::parse(t); };
    struct Case {
        updater::Interrupted interrupted;
        const char* text;
    };
    // The first flag tells a rollback from an install and the second a finished one from an undone
    // one, followed by the versions before and after. When undone, the version named as installed
    // is the earlier one. The fifth value marks a damaged journal, and then only the last one
    // matters: the release the files match, or none, which asks for a reinstall.
    const Case cases[] = {
        {{false, true, v("0.9.4"), v("0.9.5")},
         "Прерванная установка завершена: установлена 0.9.5 (была 0.9.4) · копия 0.9.4 сохранена для отката"},
        {{false, false, v("0.9.4"), v("0.9.5")}, "Прерванная установка 0.9.5 отменена, версия прежняя: 0.9.4"},
        {{true, true, v("0.9.5"), v("0.9.4")}, "Прерванный откат завершён: 0.9.5 → 0.9.4"},
        {{true, false, v("0.9.5"), v("0.9.4")}, "Прерванный откат отменён, версия прежняя: 0.9.5"},
        {{false, false, v("0.9.4"), v("0.9.5"), true, v("0.9.5")},
         "Журнал обновления повреждён и отложен; установлена версия 0.9.5 / the update journal was damaged and set "
         "aside; version 0.9.5 is installed"},
        {{false, false, v("0.9.4"), v("0.9.5"), true, std::nullopt},
         "Журнал обновления повреждён и отложен; установка не совпадает ни с одной версией — переустановите "
         "программу / the update journal was damaged and set aside; the installation matches no release, reinstall "
         "the suite"},
    };
    for (const auto& c : cases) EXPECT_EQ(u::interrupted_text(c.interrupted), c.text);
}

// A throw-away installation of 0.9.4 and the engine's own test packages of 2.0.
struct Installation {
    tavrinel_testing::TempDir dir{"hub-update-jobs"};
    // False when the packages could not be built; a test has to assert it before using the rest.
    bool made = false;
    Installation() {
        fs::create_directories(dir / "packages");
        fs::create_directories(dir / "install" / "app");
        std::ofstream(dir / "install" / "app" / "old") << "0.9.4";
        std::ofstream(dir / "install" / "lib") << "old lib";
        auto r = hub_test::run("/usr/bin/python3", {std::string(TAVRINEL_NET_TEST_DATA) + "/make_packages.py",
                                                    (dir / "packages").string()});
        made = r.status == 0;
    }
    // The engine as the installed program of `version` opens it.
    updater::Updater open(const char* version = "0.9.4") const {
        updater::UpdaterConfig c;
        // The version is what the running program believes it is, not read from the files, so a
        // test passes the new one after an install.
        c.current = *manifest::Version::parse(version);
        c.updates_dir = dir / "updates";
        c.install_root = dir / "install";
        // Taken out without a check: a failure to open would be undefined here, so this is for
        // folders the engine can open.
        return std::move(*updater::Updater::with_transport(c, nullptr));
    }
    updater::StagedUpdate staged() const {
        auto path = dir / "packages" / "good.zip";
        // The digest is worked out from the file at each call, so it matches the package only
        // while the package is there.
        auto bytes = hub_test::read_file(path);
        return {*manifest::Version::parse("2.0"), path,
                tavrinel_cipher::sha256::sha256(
                    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
                manifest::PackageKind::AppsZip};
    }
};

TEST(UpdateJobs, StageApplyAndRollBack) {
    Installation s;
    ASSERT_TRUE(s.made);
    auto engine = s.open();
    // An empty text in the good result means there was nothing to do, which run_helper treats
    // differently from a failure.
    EXPECT_EQ(u::run_job(engine, false), std::string()) << "nothing pending";
    // stage answers with a text to show when it fails and with nullopt when the update is armed.
    EXPECT_EQ(u::stage(engine, std::nullopt), std::string(u::TEXT_DOWNLOAD_FIRST));
    EXPECT_EQ(u::stage(engine, s.staged()), std::nullopt);
    auto record = hub_test::read_file(s.dir / "updates" / "pending.json");
    // With no new download the pending record alone is enough, so arming again after a restart
    // works.
    EXPECT_EQ(u::stage(engine, std::nullopt), std::nullopt) << "the staged update stays";
    // The same version again stages nothing anew.
    fs::remove_all(s.dir / "packages" / "good.zip");
    // The package is gone, so this can succeed only because the same version is already pending.
    // The equal record after it shows that nothing was written anew.
    EXPECT_EQ(u::stage(engine, s.staged()), std::nullopt);
    EXPECT_EQ(hub_test::read_file(s.dir / "updates" / "pending.json"), record);
    // Reopened as a new process would be: the helper is not the program that staged the update.
    EXPECT_EQ(u::run_job(s.open(), false),
              std::string("Установлена 2.0.0 (была 0.9.4) · копия 0.9.4 сохранена для отката"));
    EXPECT_EQ(hub_test::read_file(s.dir / "install" / "app" / "bin" / "x"), "program");
    // Opened as 2.0 because after the install that is the program running; the text takes its
    // "from" version from here and its "to" version from the kept copy.
    auto back = u::run_job(s.open("2.0"), true);
    EXPECT_EQ((back ? *back : "error: " + back.error()), "Откат 2.0.0 → 0.9.4: документы и настройки не затронуты");
    EXPECT_EQ(hub_test::read_file(s.dir / "install" / "app" / "old"), "0.9.4");
    // Nothing kept to go back to.
    Installation fresh;
    ASSERT_TRUE(fresh.made);
    auto none = u::run_job(fresh.open(), true);
    ASSERT_FALSE(none.has_value());
    // Only the beginning is compared, as the rest is the engine's own reason.
    EXPECT_TRUE(none.error().starts_with("Откат не удался, версия прежняя: ")) << none.error();
}

TEST(UpdateJobs, AFailedStage) {
    Installation s;
    ASSERT_TRUE(s.made);
    auto altered = s.staged();
    // One changed bit is enough to make the digest wrong, while version, path and kind stay right.
    altered.sha256[0] ^= 1;
    auto text = u::stage(s.open(), altered);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->starts_with("Загруженный пакет не совпал с подписанным манифестом")) << *text;
    // A refused package must leave no record, or the helper would try to install it on exit.
    EXPECT_FALSE(fs::exists(s.dir / "updates" / "pending.json"));
}

}  // namespace TAVRINEL_FILE_LOCAL
