// The network source over the real engine: signed manifests and a real
// package served by a transport that reads a folder, and a host the test
// plays (the editors open, the helper started or not).
#include "tavrinel-hub/bridge/updates/net_source.h"

#include "tavrinel-hub/bridge/updates/jobs.h"
#include "tavrinel-hub/model/update_panel.h"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tavrinel-cipher/hashes/sha256.h"
// Stands before feed.h so that the name is defined when that header is read; it points the feed at
// the engine's own test data.
#define TAVRINEL_FEED_DATA TAVRINEL_NET_TEST_DATA
#include "feed.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"
#include "workers.h"

// Failures show the texts.
namespace tavrinel_hub::updates::event {
// gtest finds PrintTo by the argument's namespace, so these functions have to stand in the events'
// own and not in the test's.
void PrintTo(const Failed& e, std::ostream* out) {
    *out << "Failed " << e.text;
}
void PrintTo(const Refused& e, std::ostream* out) {
    *out << "Refused " << e.text;
}
void PrintTo(const Log& e, std::ostream* out) {
    *out << "Log " << e.text;
}
void PrintTo(const Status& e, std::ostream* out) {
    *out << "Status " << e.text << " " << int(e.percent);
}
void PrintTo(const PendingFound& e, std::ostream* out) {
    *out << "PendingFound " << e.version;
}
}  // namespace tavrinel_hub::updates::event

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace u = tavrinel_hub::updates_net;
namespace updates = tavrinel_hub::updates;
namespace event = updates::event;
namespace updater = tavrinel_net::updater;
namespace manifest = tavrinel_net::manifest;
namespace transport = tavrinel_net::transport;
using namespace std::chrono_literals;
using updates::UpdateEvent;

// The slash at the end belongs to it: the transport cuts exactly this much off a URL to get a path
// inside its folder.
const std::string ORIGIN = "https://127.0.0.1/";

// Makes the missing folders first and replaces an existing file whole.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// What the transport was asked for, in order.
struct Asked {
    std::mutex mutex;
    std::vector<std::string> urls;
};

// Serves the files of a folder for "https://127.0.0.1/<path>", in pieces,
// each after a pause; a false from the progress is the user's cancel.
class FolderTransport : public transport::Transport {
  public:
    FolderTransport(fs::path root, std::shared_ptr<Asked> asked, std::size_t piece, std::chrono::milliseconds pause)
        : root_(std::move(root)), asked_(std::move(asked)), piece_(piece), pause_(pause) {}
    std::string fmt() const override { return "FolderTransport"; }
    std::string_view name() const override { return "folder"; }
    std::expected<std::uint64_t, transport::NetError> get(const transport::GetRequest& request,
                                                          const transport::Writer& out,
                                                          const transport::Progress& progress) const override {
        {
            // Noted before any check, so failed requests are in the list as well. The block ends
            // the lock here, so it is not held during the pauses below.
            std::lock_guard lock(asked_->mutex);
            asked_->urls.push_back(request.url);
        }
        using Kind = transport::NetError::Kind;
        if (!request.url.starts_with(ORIGIN)) return std::unexpected(transport::NetError{Kind::Unreachable, "host"});
        const std::string body = hub_test::read_file(root_ / request.url.substr(ORIGIN.size()));
        // A missing file and an empty one give the same 404, which is how a test has a channel
        // with nothing published.
        if (body.empty()) return std::unexpected(transport::NetError{Kind::Http, {}, 404});
        std::uint64_t sent = 0;
        while (sent < body.size()) {
            std::this_thread::sleep_for(pause_);
            // The last piece is what remains: a body of 150 bytes in pieces of 64 goes out as 64,
            // 64 and 22.
            std::size_t n = std::min(piece_, body.size() - sent);
            if (auto taken = out({reinterpret_cast<const std::uint8_t*>(body.data()) + sent, n}); !taken)
                return std::unexpected(transport::NetError{Kind::Unreachable, taken.error()});
            sent += n;
            // Asked after each piece with the running total, and this is the only place a cancel
            // is heard. The pause and piece size therefore set how soon a download stops.
            if (progress && !progress(sent)) return std::unexpected(transport::NetError{Kind::Cancelled, {}});
        }
        return sent;
    }

  private:
    fs::path root_;
    std::shared_ptr<Asked> asked_;
    std::size_t piece_;
    std::chrono::milliseconds pause_;
};

// What the test's host was asked and answers; `ended` once the worker let go of it.
struct HostPlay {
    std::mutex mutex;
    std::expected<std::vector<std::string>, std::string> editors = std::vector<std::string>{};
    std::optional<std::string> spawn_error;
    std::vector<std::pair<bool, bool>> spawned;  // rollback, relaunch
    // Atomic because tests poll it without taking the mutex.
    std::atomic<bool> ended{false};
};

class PlayedHost : public u::Host {
  public:
    explicit PlayedHost(std::shared_ptr<HostPlay> play) : play_(std::move(play)) {}
    // Destroyed with the source's worker, which owns the host, so the flag tells a test that the
    // worker is through.
    ~PlayedHost() override { play_->ended = true; }
    std::expected<std::vector<std::string>, std::string> editors() const override {
        std::lock_guard lock(play_->mutex);
        return play_->editors;
    }
    std::expected<void, std::string> spawn_helper(bool rollback, bool relaunch) const override {
        std::lock_guard lock(play_->mutex);
        // Recorded before the error is returned, so an attempt that fails counts in the list too.
        play_->spawned.emplace_back(rollback, relaunch);
        if (play_->spawn_error) return std::unexpected(*play_->spawn_error);
        return {};
    }

  private:
    std::shared_ptr<HostPlay> play_;
};

// The manifests are signed by a Python script that needs this module, so the tests with a signed
// feed ask for it first.
bool signer_present() {
    return std::system("python3 -c 'import cryptography' >/dev/null 2>&1") == 0;
}

// A feed folder, an installation's updates folder and the source over them.
struct Rig {
    tavrinel_testing::TempDir dir{"hub-net-source"};
    // Shared with the worker, which can outlive the rig's source pointer, so both records must not
    // die with either side alone.
    std::shared_ptr<Asked> asked = std::make_shared<Asked>();
    std::shared_ptr<HostPlay> host = std::make_shared<HostPlay>();
    std::unique_ptr<u::NetSource> source;
    // By default a whole file goes out in one piece of up to 1 MiB without a pause. A test that
    // wants a slow download sets both before open, which copies them into the transport maker.
    std::size_t piece = 1 << 20;
    std::chrono::milliseconds pause{0};

    fs::path feed() const { return dir.path() / "feed"; }
    fs::path updates_dir() const { return dir.path() / "updates"; }

    updater::UpdaterConfig config() const {
        updater::UpdaterConfig c;
        c.feed = ORIGIN + "feed";
        c.current = *manifest::Version::parse("0.9.4");
        c.target = std::string(updater::TARGET);
        c.keys = updater::release_keys();
        c.hosts = {"127.0.0.1"};
        // The updates folder is used by three parties: the source's engine, the files a test puts
        // there beforehand, and the second engine in pending.
        c.updates_dir = updates_dir();
        c.install_root = dir.path() / "install";
        return c;
    }

    void open(bool developer = false, std::optional<updater::UpdaterConfig> with = std::nullopt,
              u::TransportMaker over = {}) {
        // Captures copies, not the rig, because the source keeps the maker and calls it when it
        // needs a transport.
        u::TransportMaker maker = [root = dir.path(), asked = asked, piece = piece, pause = pause] {
            return std::unique_ptr<transport::Transport>(new FolderTransport(root, asked, piece, pause));
        };
        if (over) maker = std::move(over);
        // The parameter hides the field of the same name. The field has to be set because settle
        // picks its marker command by it.
        this->developer = developer;
        // The second argument is the reason this build does not install; with nullopt it does.
        source = u::NetSource::start(with ? *with : config(),
                                     developer ? std::optional<std::string>(u::TEXT_DEVELOPER_BUILD) : std::nullopt,
                                     maker, std::make_unique<PlayedHost>(host));
    }

    // The channel's signed manifest: the good package of release 2.0, or
    // one for another system.
    bool publish(const std::string& channel, const std::string& version, bool for_here = true,
                 const std::string& notes = "Новое") {
        // The package is built once per rig, so publishing a second time only writes a new
        // manifest.
        if (!fs::exists(dir.path() / "good.zip")) {
            auto made = hub_test::run("/usr/bin/python3",
                                      {std::string(TAVRINEL_NET_TEST_DATA) + "/make_packages.py", dir.path().string()});
            if (made.status != 0) return false;
        }
        const std::string zip = hub_test::read_file(dir.path() / "good.zip");
        const fs::path doc = feed() / channel / "latest.json";
        // The size and digest are those of the real package, and only the target name is changed
        // when the release is not for this system.
        write(doc, manifest_text(channel, version, ORIGIN + "good.zip", zip,
                                 for_here ? std::string(updater::TARGET) : "other-system", notes));
        return sign(doc);
    }
    int sequence = 0;
    std::string manifest_text(const std::string& channel, const std::string& version, const std::string& url,
                              const std::string& package, const std::string& target = std::string(updater::TARGET),
                              const std::string& notes = "Новое") {
        // Digest and size come from the bytes handed in, not from what the URL serves, so a test
        // can sign one package and serve another.
        auto digest = tavrinel_cipher::sha256::sha256(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(package.data()), package.size()));
        return "{\"schema\":1,\"product\":\"quobrix\",\"channel\":\"" + channel + "\",\"version\":\"" + version +
               "\",\"sequence\":" + std::to_string(++sequence) +
               ",\"expires_unix\":4102444800,\"packages\":[{\"url\":\"" + url + "\",\"target\":\"" + target +
               "\",\"kind\":\"apps-zip\",\"bytes\":" + std::to_string(package.size()) + ",\"sha256\":\"" +
               updater::hex(digest) + "\"}],\"published_at\":\"2026-12-30\",\"notes_ru\":\"" + notes + "\"}";
    }
    // FILE.sig beside the manifest, by the test key or another.
    static bool sign(const fs::path& doc,
                     const std::string& key = std::string(TAVRINEL_NET_TEST_DATA) + "/test-key.pem") {
        // The paths are put in single quotes for the shell; the result is false when the script is
        // missing or fails.
        const std::string command = std::string("python3 '") + TAVRINEL_NET_TEST_DATA + "/sign_manifest.py' '" + key +
                                    "' '" + doc.string() + "'";
        return std::system(command.c_str()) == 0;
    }

    // The events of the commands sent so far: a command with an answer of
    // its own is sent after them and that answer ends the list (a rollback
    // to a version nobody keeps; in a developer build, where every rollback
    // is refused alike, a download nobody offered).
    std::vector<UpdateEvent> settle() {
        // The whole text has to match for the marker to be recognised, so it is the exact refusal
        // the source gives for a version called "marker".
        UpdateEvent marker = event::Refused{"Версии marker больше нет на диске"};
        if (developer) {
            source->start_download({"marker", {}, 0}, 0);
            marker = event::Failed{u::TEXT_CHECK_AGAIN};
        } else {
            source->rollback("marker", 0);
        }
        std::vector<UpdateEvent> got;
        auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            for (auto& e : source->poll(0)) {
                // The worker answers in order, so all that came before the marker belongs to the
                // earlier commands. The marker itself is dropped, and an empty list means those
                // commands said nothing.
                if (e == marker) return got;
                got.push_back(std::move(e));
            }
            std::this_thread::sleep_for(2ms);
        }
        // Reported as a failure and not asserted, so the caller still gets what had arrived and
        // can show it.
        ADD_FAILURE() << "the worker did not answer";
        return got;
    }
    bool developer = false;

    std::vector<std::pair<bool, bool>> spawned() {
        std::lock_guard lock(host->mutex);
        return host->spawned;
    }
    std::optional<manifest::Version> pending() const {
        // A second engine opened on the same folder, so the answer is what is on disk and what a
        // helper process would find, not what the source remembers.
        auto engine = updater::Updater::with_transport(config(), nullptr);
        return engine ? engine->pending() : std::nullopt;
    }
};

std::vector<UpdateEvent> only(UpdateEvent e) {
    std::vector<UpdateEvent> v;
    v.push_back(std::move(e));
    return v;
}

TEST(NetSource, DeveloperBuildIsTargetThenDebugOrRelease) {
    // The program's folder must be exactly "debug" or "release" and the one above it exactly
    // "target". Case, an extra folder between them or the reverse order make it an ordinary build,
    // and a relative path is judged by the same rule.
    const std::pair<const char*, bool> cases[] = {
        {"/home/u/quobrix/target/release/tavrinel-hub", true},
        {"/home/u/quobrix/target/debug/tavrinel-hub", true},
        {"target/debug/tavrinel-hub", true},
        {"/home/u/Target/release/tavrinel-hub", false},
        {"/home/u/target/x/release/tavrinel-hub", false},
        {"/home/u/release/target/tavrinel-hub", false},
        {"/home/u/target-release/tavrinel-hub", false},
        {"/opt/quobrix/tavrinel-hub", false},
    };
    for (const auto& [path, developer] : cases) EXPECT_EQ(u::developer_build(fs::path(path)), developer) << path;
    // A program whose own path is not known counts as an ordinary build.
    EXPECT_FALSE(u::developer_build(std::nullopt));
}

TEST(NetSource, ReleaseOfCleansTheNotes) {
    updater::UpdateInfo info;
    info.version = *manifest::Version::parse("1.2");
    info.size = 4096;
    // Each line loses its leading bullet marks and the spaces around it, and lines left empty are
    // dropped. Only one run of marks goes: "*-•* смесь" gives "смесь", but in "  * - третье" the
    // space ends the run after "*" and "- третье" stays. A carriage return at the end goes too.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"- первое\n\n• второе\r\n  * - третье", {"первое", "второе", "- третье"}},
        {"*-•* смесь \n   \n-", {"смесь"}},
        {"", {}},
        {"одна строка\r", {"одна строка"}},
    };
    for (const auto& [notes, lines] : cases) {
        info.notes = notes;
        auto release = u::release_of(info);
        // Shown in full with three parts, which matters because a download is later asked for by
        // this exact text.
        EXPECT_EQ(release.version, "1.2.0");
        EXPECT_EQ(release.size, 4096u);
        EXPECT_EQ(release.notes, lines) << notes;
    }
}

TEST(NetSource, CloseEditorsText) {
    const std::string tail =
        " — после этого нажмите «Перезапустить сейчас» ещё раз. Несохранённые правки сохраните заранее.";
    // No open editors gives no text at all, which is how the source knows it may go on.
    EXPECT_EQ(u::close_editors_text({}), std::nullopt);
    EXPECT_EQ(u::close_editors_text({"Duver"}), "Закройте Duver" + tail);
    EXPECT_EQ(u::close_editors_text({"A", "B"}), "Закройте A и B" + tail);
    // Commas between the names except before the last, which is joined by "и".
    EXPECT_EQ(u::close_editors_text({"A", "B", "C"}), "Закройте A, B и C" + tail);
}

TEST(NetSource, ProgressGatePassesTheFirstEveryHundredMillisecondsAndTheLast) {
    using Clock = std::chrono::steady_clock;
    struct Report {
        std::chrono::milliseconds at;
        std::uint64_t done, total;
        bool sent;
    };
    // The time runs from the last report let through, not from the last one seen: after 0 ms,
    // those at 40 and 80 are held back and 120 passes. A report with done equal to total passes at
    // any time, so the bar reaches its end. After the first at 50 ms, one at 10 ms is held back,
    // and 150 passes as exactly 100 ms later.
    const std::vector<std::vector<Report>> cases = {
        {{0ms, 1, 10, true}, {40ms, 2, 10, false}, {80ms, 3, 10, false}, {120ms, 4, 10, true}},
        {{0ms, 1, 10, true}, {1ms, 10, 10, true}},
        // The clock went backwards: too soon.
        {{50ms, 1, 10, true}, {10ms, 2, 10, false}, {150ms, 3, 10, true}},
        {{0ms, 10, 10, true}, {0ms, 10, 10, true}},
    };
    for (const auto& reports : cases) {
        // A new gate for each list, since the first report of a gate passes whatever its time.
        u::ProgressGate gate;
        const Clock::time_point start{};
        for (const auto& r : reports)
            EXPECT_EQ(gate.pass(start + r.at, r.done, r.total), r.sent) << r.at.count() << " ms, " << r.done;
    }
}

TEST(NetSource, OriginAndKeptVersionsWithoutAnyEngineWork) {
    Rig rig;
    auto config = rig.config();
    // The origin is for showing only, and every leading scheme is taken off it, a doubled one
    // included.
    config.feed = "https://https://feed.example/updates";
    rig.open(false, config);
    EXPECT_EQ(rig.source->origin(updates::Channel::Beta), "feed.example/updates/beta/latest.json");
    EXPECT_EQ(rig.source->origin(updates::Channel::Development), "feed.example/updates/development/latest.json");
    EXPECT_FALSE(rig.source->busy());
    // No pending install and no result from a helper, so start-up has nothing to tell.
    EXPECT_TRUE(rig.settle().empty());
    EXPECT_EQ(rig.source->current(), "0.9.4");
    // The installed version heads the list even when no older copy is kept.
    EXPECT_EQ(rig.source->kept_versions(), (std::vector<updates::KeptVersion>{{"0.9.4", "установлена"}}));
}

// This build names no feed: the panel's check says so calmly, no failure,
// and the source's thread still opens the engine (to finish a stopped
// install) and shows the helper's last line.
TEST(NetSource, StandardWithoutAFeedSaysSoCalmly) {
    tavrinel_testing::TempDir profile{"hub-net-standard"};
    ::setenv("QUOBRIX_PROFILE", profile.path().c_str(), 1);
    // Has to be there before the source starts, as the helper's line is read at start-up.
    write(profile.path() / "updates" / "hub-last-result.txt", "Установлена 0.9.4 (была 0.9.3)\n");
    updates::Updater panel(u::NetSource::standard());
    ::unsetenv("QUOBRIX_PROFILE");
    // Goes through the panel and not the source, because calm or failed is the panel's state, not
    // one event.
    panel.check(0);
    auto end = std::chrono::steady_clock::now() + 20s;
    // Each poll takes in the events that have arrived; the state leaves Checking when the answer
    // to the check is among them.
    while (std::holds_alternative<updates::state::Checking>(panel.state) && std::chrono::steady_clock::now() < end) {
        panel.poll(0);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(std::holds_alternative<updates::state::Failed>(panel.state));
    // The order shows that start-up work comes before the first command is answered.
    EXPECT_EQ(panel.log,
              (std::vector<std::string>{"Установлена 0.9.4 (была 0.9.3)", "Обновления недоступны в этой сборке"}));
}

// A build without a feed of its own checks the feed the variable names and
// refuses to install, saying what it lacks (not where it runs from).
TEST(NetSource, StandardWithTheFeedVariableChecksButSaysWhyItDoesNotInstall) {
    tavrinel_testing::TempDir profile{"hub-net-standard"};
    ::setenv("QUOBRIX_PROFILE", profile.path().c_str(), 1);
    ::setenv("QUOBRIX_UPDATE_FEED", "https://127.0.0.1:9/u", 1);
    // Counted before the start because workers of earlier tests may still be ending; only the
    // difference says anything about this source.
    auto before = hub_test::threads_named("hub-updates");
    auto source = u::NetSource::standard();
    ::unsetenv("QUOBRIX_UPDATE_FEED");
    ::unsetenv("QUOBRIX_PROFILE");
    // Shown without the scheme but with the port, which tells this feed from another on the same
    // host.
    EXPECT_EQ(source->origin(updates::Channel::Stable), "127.0.0.1:9/u/stable/latest.json");
    // Nothing has been downloaded either, yet the refusal names the build: what the build lacks is
    // looked at first.
    source->install_on_exit(true);
    std::vector<UpdateEvent> got;
    auto end = std::chrono::steady_clock::now() + 20s;
    // Waits for the first event itself, since settle belongs to a Rig and this source is made by
    // standard.
    while (got.empty() && std::chrono::steady_clock::now() < end) {
        got = source->poll(0);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(got, only(event::Refused{
                       "В этой сборке нет своей ленты обновлений: проверка и загрузка работают, установка отключена"}));
    // One worker for the source, which is given the commands one after another.
    EXPECT_EQ(hub_test::threads_named("hub-updates"), before + 1);
    EXPECT_TRUE(fs::is_directory(profile.path() / "updates"));
}

TEST(NetSource, EngineThatCannotOpenFailsEveryCommandAlike) {
    Rig rig;
    write(rig.dir.path() / "file", "x");
    auto config = rig.config();
    // The updates folder would lie under a plain file, so it cannot be made, whatever rights the
    // test runs with.
    config.updates_dir = rig.dir.path() / "file" / "updates";
    rig.open(false, config);
    rig.source->start_check(updates::Channel::Beta, 0);
    rig.source->restart_now(0);
    // settle is of no use here: its marker would get the same failure as any other command and
    // would not be recognised.
    std::vector<UpdateEvent> got;
    auto end = std::chrono::steady_clock::now() + 20s;
    while (got.size() < 2 && std::chrono::steady_clock::now() < end) {
        for (auto& e : rig.source->poll(0)) got.push_back(std::move(e));
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(got.size(), 2u);
    auto* first = std::get_if<event::Failed>(&got[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text.starts_with("Обновления недоступны: ")) << first->text;
    // Both commands get one and the same event, though one is a check and the other a restart.
    EXPECT_EQ(got[1], got[0]);
    // A short wait with nothing sent, to show that there is one answer per command and no more.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(rig.source->poll(0).empty());
    // The version comes from the configuration, so it is known without an engine.
    EXPECT_EQ(rig.source->current(), "0.9.4");
    EXPECT_TRUE(rig.spawned().empty());
}

TEST(NetSource, DownloadOnlyOfTheVersionTheLastCheckOffered) {
    Rig rig;
    TAVRINEL_REQUIRE_REFERENCE(signer_present() && rig.publish("beta", "2.0"), "python3-cryptography");
    rig.open();
    rig.source->start_download({"2.0.0", {}, 0}, 0);
    // Even the right version is refused here, because there is no check to have offered it.
    EXPECT_EQ(rig.settle(), only(event::Failed{u::TEXT_CHECK_AGAIN})) << "before any check";
    rig.source->start_check(updates::Channel::Beta, 0);
    auto checked = rig.settle();
    ASSERT_EQ(checked.size(), 1u);
    auto* result = std::get_if<event::CheckResult>(&checked[0]);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->release);
    EXPECT_EQ(result->release->version, "2.0.0");
    EXPECT_EQ(result->release->notes, std::vector<std::string>{"Новое"});
    // The text is compared as it stands. "2.0" is the same version as "2.0.0" and is still turned
    // away, as is one with a space at the end.
    for (std::string other : {"2.0", "0.9.6", "2.0.0 "}) {
        rig.source->start_download({other, {}, 0}, 0);
        EXPECT_EQ(rig.settle(), only(event::Failed{u::TEXT_CHECK_AGAIN})) << other;
    }
    // The wrong requests above have not used up the offer.
    rig.source->start_download(*result->release, 0);
    auto downloaded = rig.settle();
    ASSERT_FALSE(downloaded.empty());
    EXPECT_EQ(downloaded.back(), UpdateEvent(event::Downloaded{}));
    // One piece: the first report is also the last.
    auto* progress = std::get_if<event::DownloadProgress>(&downloaded.front());
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->done, progress->total);
}

TEST(NetSource, HigherVersionWithoutAPackageHereIsLoggedThenFailsToDownload) {
    Rig rig;
    // The false makes the manifest name "other-system" as the package's target.
    TAVRINEL_REQUIRE_REFERENCE(signer_present() && rig.publish("stable", "2.0", false), "python3-cryptography");
    rig.open();
    rig.source->start_check(updates::Channel::Stable, 0);
    std::vector<UpdateEvent> expected;
    // First the line for the log, then a result without a release, so the panel has nothing to
    // offer.
    expected.emplace_back(event::Log{"В канале вышла 2.0.0, но пакета для этой системы в ней нет"});
    expected.emplace_back(event::CheckResult{});
    EXPECT_EQ(rig.settle(), expected);
    // The check has still kept the version, so asking for it gives the engine's own reason, no
    // package, and not the request to check again.
    rig.source->start_download({"2.0.0", {}, 0}, 0);
    const updater::UpdateError no_package{updater::UpdateError::Kind::NoPackage, {}, {}, {}};
    EXPECT_EQ(no_package.russian(), "Для этой системы в выпуске нет пакета");
    EXPECT_EQ(rig.settle(), only(event::Failed{no_package.display()}));
}

TEST(NetSource, FailedCheckKeepsTheOffer) {
    Rig rig;
    TAVRINEL_REQUIRE_REFERENCE(signer_present() && rig.publish("beta", "2.0"), "python3-cryptography");
    rig.open();
    rig.source->start_check(updates::Channel::Beta, 0);
    ASSERT_EQ(rig.settle().size(), 1u);
    // Nothing published on this channel.
    rig.source->start_check(updates::Channel::Development, 0);
    auto failed = rig.settle();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<event::Failed>(failed[0]));
    // The offer of the beta channel is still there; only a check that succeeds would put another
    // in its place.
    rig.source->start_download({"2.0.0", {}, 0}, 0);
    auto downloaded = rig.settle();
    ASSERT_FALSE(downloaded.empty());
    EXPECT_EQ(downloaded.back(), UpdateEvent(event::Downloaded{}));
}

// A check of the beta channel: the release it offers.
std::optional<updates::Release> offered(Rig& rig) {
    rig.source->start_check(updates::Channel::Beta, 0);
    auto checked = rig.settle();
    // Any extra event, such as a log line, also gives nullopt, so a test using this goes on only
    // from a clean check.
    if (checked.size() != 1 || !std::holds_alternative<event::CheckResult>(checked[0])) return std::nullopt;
    return std::get<event::CheckResult>(checked[0]).release;
}

TEST(NetSource, CancelStopsTheDownloadSilentlyAndTheNextOneRuns) {
    Rig rig;
    // Slow enough to cancel half-way: each 64 bytes take at least 30 ms. Set before open, which
    // hands the values on.
    rig.piece = 64;
    rig.pause = 30ms;
    TAVRINEL_REQUIRE_REFERENCE(signer_present() && rig.publish("beta", "2.0"), "python3-cryptography");
    rig.open();
    auto offer = offered(rig);
    ASSERT_TRUE(offer);
    auto release = *offer;
    rig.source->start_download(release, 0);
    // The first report, then the cancel.
    auto end = std::chrono::steady_clock::now() + 20s;
    std::vector<UpdateEvent> got;
    // Cancelling before the first report would only show that a download can be stopped before it
    // starts.
    while (got.empty() && std::chrono::steady_clock::now() < end) {
        got = rig.source->poll(0);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(got.empty());
    rig.source->cancel_download();
    // Reports that were already on their way may still come. A Failed or a Downloaded here would
    // mean that the cancel was shown as an error or came to nothing.
    for (const auto& e : rig.settle()) EXPECT_TRUE(std::holds_alternative<event::DownloadProgress>(e));
    // The cancel belongs to the download it stopped and must not end the next one as well.
    rig.source->start_download(release, 0);
    auto again = rig.settle();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back(), UpdateEvent(event::Downloaded{}));
    // Everything but the last event, which is Downloaded and was checked above.
    for (std::size_t i = 0; i + 1 < again.size(); ++i) {
        auto* p = std::get_if<event::DownloadProgress>(&again[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->total, release.size);
    }
}

// A check and a download of release 2.0 on the rig's source.
void download_release(Rig& rig) {
    auto offer = offered(rig);
    // A failed ASSERT returns from this function only, and the test that called it goes on with
    // the failure recorded.
    ASSERT_TRUE(offer);
    rig.source->start_download(*offer, 0);
    auto downloaded = rig.settle();
    ASSERT_FALSE(downloaded.empty());
    ASSERT_EQ(downloaded.back(), UpdateEvent(event::Downloaded{}));
}

TEST(NetSource, RestartNowRefusalsAndWhatStaysArmed) {
    const std::string tail =
        " — после этого нажмите «Перезапустить сейчас» ещё раз. Несохранённые правки сохраните заранее.";
    struct Case {
        const char* name;
        bool armed_before;
        std::expected<std::vector<std::string>, std::string> editors;
        std::optional<std::string> spawn_error;
        std::string refusal;
        bool armed_after;
    };
    // A refused restart leaves things as they were: an install armed by the restart itself is
    // disarmed again, one that was pending before stays. The editors are asked about before the
    // helper is started, so the last row needs an empty list to reach the start.
    const Case cases[] = {
        {"one editor, nothing armed before",
         false,
         std::vector<std::string>{"Duver"},
         {},
         "Закройте Duver" + tail,
         false},
        {"one editor, armed before", true, std::vector<std::string>{"Duver"}, {}, "Закройте Duver" + tail, true},
        {"no broker answer",
         false,
         std::unexpected(std::string("connect: refused")),
         {},
         "Не удалось узнать у брокера, открыты ли окна Duver и Vizaza: connect: refused",
         false},
        {"the helper does not start", false, std::vector<std::string>{}, "execve: No such file or directory",
         "execve: No such file or directory", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        TAVRINEL_REQUIRE_REFERENCE(signer_present() && rig.publish("beta", "2.0"), "python3-cryptography");
        rig.host->editors = c.editors;
        rig.host->spawn_error = c.spawn_error;
        // A record is enough for the engine to report a pending version; no package is needed for
        // it.
        if (c.armed_before) write(rig.updates_dir() / "pending.json", "{\"version\":\"1.5\"}\n");
        rig.open();
        // Takes the start-up event out of the way, so the later lists hold only the answers to
        // this test's commands.
        if (c.armed_before) ASSERT_EQ(rig.settle(), only(event::PendingFound{"1.5.0"}));
        download_release(rig);
        rig.source->restart_now(0);
        EXPECT_EQ(rig.settle(), only(event::Refused{c.refusal}));
        EXPECT_EQ(rig.pending().has_value(), c.armed_after);
    }
}

TEST(NetSource, RestartNowStartsTheHelperThenAsksToClose) {
    Rig rig;
    TAVRINEL_REQUIRE_REFERENCE(signer_present() && rig.publish("beta", "2.0"), "python3-cryptography");
    rig.open();
    rig.source->restart_now(0);
    EXPECT_EQ(rig.settle(), only(event::Refused{u::TEXT_DOWNLOAD_FIRST})) << "nothing downloaded";
    download_release(rig);
    rig.source->restart_now(0);
    std::vector<UpdateEvent> expected;
    // The status has to come first, as the window begins to close on the second event.
    expected.emplace_back(event::Status{"Закрываем Vav — установка и запуск продолжатся сами…", 50});
    expected.emplace_back(event::CloseRequested{});
    EXPECT_EQ(rig.settle(), expected);
    // One helper, to apply and then start the program again. It was started before the close was
    // asked for, since afterwards nobody would be left to do it.
    EXPECT_EQ(rig.spawned(), (std::vector<std::pair<bool, bool>>{{false, true}}));
    // Stays armed on disk, because the helper finds its work there.
    EXPECT_EQ(rig.pending(), manifest::Version::parse("2.0"));
}

TEST(NetSource, InstallOnExitArmsStartsTheHelperAndDisarms) {
    Rig rig;
    TAVRINEL_REQUIRE_REFERENCE(signer_present() && rig.publish("beta", "2.0"), "python3-cryptography");
    rig.open();
    rig.source->install_on_exit(true);
    EXPECT_EQ(rig.settle(), only(event::Refused{u::TEXT_DOWNLOAD_FIRST}));
    download_release(rig);
    // The worker is idle once settle has returned, so this can be changed here; it is read on the
    // next command.
    rig.host->spawn_error = "fork: failed";
    rig.source->install_on_exit(true);
    EXPECT_EQ(rig.settle(), only(event::Refused{"Не удалось запустить помощника установки: fork: failed"}));
    // The failed attempt did not lose the download, and the same request works without another
    // one.
    rig.host->spawn_error.reset();
    rig.source->install_on_exit(true);
    EXPECT_EQ(rig.settle(), only(event::Log{"Установка при выходе подготовлена: пакет распакован и проверен"}));
    EXPECT_EQ(rig.pending(), manifest::Version::parse("2.0"));
    rig.source->install_on_exit(false);
    // Disarming sends no event, so only the record on disk shows that it was done.
    EXPECT_TRUE(rig.settle().empty());
    EXPECT_EQ(rig.pending(), std::nullopt);
    // Two entries: the attempt that failed and the one that worked, both without a relaunch.
    // Disarming starts nothing.
    EXPECT_EQ(rig.spawned(), (std::vector<std::pair<bool, bool>>{{false, false}, {false, false}}));
}

TEST(NetSource, DeveloperBuildChecksAndDownloadsButNeverInstalls) {
    Rig rig;
    TAVRINEL_REQUIRE_REFERENCE(signer_present() && rig.publish("beta", "2.0"), "python3-cryptography");
    // A pending install and a kept version are both there, so each refusal below is due to the
    // build and not to something missing.
    write(rig.updates_dir() / "pending.json", "{\"version\":\"1.5\"}\n");
    write(rig.updates_dir() / "previous.json", "{\"version\":\"0.9.3\",\"items\":[]}\n");
    rig.open(true);
    EXPECT_EQ(rig.settle(), only(event::PendingFound{"1.5.0"}));
    // An ordinary build would have started the helper for the pending install at this point.
    EXPECT_TRUE(rig.spawned().empty()) << "no helper at start-up";
    download_release(rig);
    // The plus turns each lambda into a plain function pointer. Without it the three have
    // different types and the list cannot be formed.
    for (auto act : {+[](updates::UpdateSource& s) { s.install_on_exit(true); },
                     +[](updates::UpdateSource& s) { s.restart_now(0); },
                     +[](updates::UpdateSource& s) { s.rollback("0.9.3", 0); }}) {
        act(*rig.source);
        EXPECT_EQ(rig.settle(), only(event::Refused{u::TEXT_DEVELOPER_BUILD}));
    }
    rig.source->install_on_exit(false);
    EXPECT_TRUE(rig.settle().empty());
    // A developer build may not install, but it must still be able to drop an install that was
    // armed earlier.
    EXPECT_EQ(rig.pending(), std::nullopt) << "disarming still works";
    EXPECT_TRUE(rig.spawned().empty());
}

TEST(NetSource, RollbackOnlyToTheKeptVersion) {
    struct Case {
        const char* name;
        std::optional<std::string> kept;
        std::vector<std::string> editors;
        std::vector<UpdateEvent> events;
        bool helper;
    };
    std::vector<Case> cases;
    cases.push_back({"kept", "0.9.3", {}, {}, true});
    cases.back().events.emplace_back(event::Status{"Закрываем Vav и возвращаем 0.9.3…", 50});
    cases.back().events.emplace_back(event::CloseRequested{});
    cases.push_back(
        {"nothing kept", std::nullopt, {}, only(event::Refused{"Версии 0.9.3 больше нет на диске"}), false});
    cases.push_back({"another kept", "0.9.2", {}, only(event::Refused{"Версии 0.9.3 больше нет на диске"}), false});
    cases.push_back({"an editor open",
                     "0.9.3",
                     {"Vizaza"},
                     only(event::Refused{"Закройте Vizaza — после этого нажмите «Перезапустить сейчас» ещё раз. "
                                         "Несохранённые правки сохраните заранее."}),
                     false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.kept) write(rig.updates_dir() / "previous.json", "{\"version\":\"" + *c.kept + "\",\"items\":[]}\n");
        // Each case starts with an install armed, to show what a rollback does to it.
        write(rig.updates_dir() / "pending.json", "{\"version\":\"1.5\"}\n");
        rig.host->editors = c.editors;
        rig.open();
        ASSERT_EQ(rig.settle(), only(event::PendingFound{"1.5.0"}));
        rig.source->rollback("0.9.3", 0);
        EXPECT_EQ(rig.settle(), c.events);
        // This first entry is the helper started at start-up for the pending install. Only a
        // rollback that goes ahead adds a second, with rollback and relaunch both set.
        std::vector<std::pair<bool, bool>> spawned{{false, false}};
        if (c.helper) spawned.emplace_back(true, true);
        EXPECT_EQ(rig.spawned(), spawned);
        // Refused before the disarm when the version is not kept.
        EXPECT_EQ(rig.pending().has_value(), !c.kept || *c.kept != "0.9.3");
    }
}

TEST(NetSource, StartUpLogsTheHelpersResultReportsThePendingInstallAndStartsTheHelper) {
    Rig rig;
    write(rig.updates_dir() / "hub-last-result.txt",
          "Установлена 0.9.4 (была 0.9.3) · копия 0.9.3 сохранена для отката\n");
    write(rig.updates_dir() / "pending.json", "{\"version\":\"0.9.5\"}\n");
    write(rig.updates_dir() / "previous.json", "{\"version\":\"0.9.3\",\"items\":[]}\n");
    rig.open();
    // What the last helper did comes before what is still to be done.
    std::vector<UpdateEvent> expected;
    expected.emplace_back(event::Log{"Установлена 0.9.4 (была 0.9.3) · копия 0.9.3 сохранена для отката"});
    expected.emplace_back(event::PendingFound{"0.9.5"});
    EXPECT_EQ(rig.settle(), expected);
    // Started without a relaunch: the user has not asked for a restart, the install just waits for
    // the program's exit.
    EXPECT_EQ(rig.spawned(), (std::vector<std::pair<bool, bool>>{{false, false}}));
    // The line is taken off the disk when it is read, so the next start does not show it again.
    EXPECT_FALSE(fs::exists(rig.updates_dir() / "hub-last-result.txt"));
    // The installed version first, then the copy that can be gone back to without a network.
    EXPECT_EQ(rig.source->kept_versions(),
              (std::vector<updates::KeptVersion>{{"0.9.4", "установлена"},
                                                 {"0.9.3", "сохранена на диске · откат без сети"}}));

    Rig failing;
    write(failing.updates_dir() / "pending.json", "{\"version\":\"0.9.5\"}\n");
    failing.host->spawn_error = "fork: failed";
    failing.open();
    // This rig has no line from a helper, so the log event is dropped from the list. The pending
    // install is still reported before the failure to start the helper.
    expected.erase(expected.begin());
    expected.emplace_back(event::Refused{"Не удалось запустить помощника установки: fork: failed"});
    EXPECT_EQ(failing.settle(), expected);
}

TEST(NetSource, WakesTheWindowForEachEvent) {
    Rig rig;
    rig.open();
    // Shared and atomic, as the waker keeps a copy of the pointer and may be called from the
    // worker's thread.
    auto woken = std::make_shared<std::atomic<int>>(0);
    rig.source->set_waker(tavrinel_hub::make_waker([woken] { ++*woken; }));
    // Nothing has been checked, so this is one refusal. The folder is empty as well, which leaves
    // no start-up events to add to the count.
    rig.source->start_download({"1.0.0", {}, 0}, 0);
    rig.settle();
    // The download's refusal and the marker's.
    EXPECT_EQ(woken->load(), 2);
}

TEST(NetSource, ReleasedWhileDownloadingFinishesWhatWasQueuedThenEnds) {
    Rig rig;
    // Slows the download down so that the source is let go of while it still runs.
    rig.piece = 128;
    rig.pause = 20ms;
    TAVRINEL_REQUIRE_REFERENCE(signer_present() && rig.publish("beta", "2.0"), "python3-cryptography");
    rig.open();
    auto offer = offered(rig);
    ASSERT_TRUE(offer);
    rig.source->start_download(*offer, 0);
    rig.source->start_check(updates::Channel::Stable, 0);
    // Letting go does not cancel: the worker carries on with its own share of the transport and
    // host, which the rig can still look into.
    rig.source.reset();
    auto end = std::chrono::steady_clock::now() + 20s;
    while (!rig.host->ended && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    // Comes before the checks on requests and files, because only then has the worker stopped
    // changing them.
    ASSERT_TRUE(rig.host->ended) << "the worker ended";
    std::lock_guard lock(rig.asked->mutex);
    ASSERT_FALSE(rig.asked->urls.empty());
    // Nothing is published on the stable channel, so its manifest is the last thing asked for; no
    // signature or package follows.
    EXPECT_EQ(rig.asked->urls.back(), ORIGIN + "feed/stable/latest.json") << "the check queued before the release";
    bool downloaded = false;
    // Looks for the finished package by its extension, so an unfinished file under another one
    // does not count.
    for (const auto& entry : fs::directory_iterator(rig.updates_dir() / "downloads"))
        downloaded = downloaded || entry.path().extension() == ".zip";
    EXPECT_TRUE(downloaded) << "the download went on to its end";
}

// The real curl against the local HTTPS feed answering badly: each check or
// download fails with the engine's text, nothing is offered, kept or armed.
TEST(NetSource, HostileFeedAnswers) {
    TAVRINEL_REQUIRE_REFERENCE(feed().up() && signer_present(), "python3, openssl and python3-cryptography");
    // A valid key of the right kind that is not among the release keys, so the signature is well
    // formed and only the signer is wrong.
    const fs::path other_key = feed().folder() / "other-key.pem";
    ASSERT_EQ(std::system(("openssl genpkey -algorithm ed25519 -out '" + other_key.string() + "' 2>/dev/null").c_str()),
              0);
    struct Case {
        const char* name;
        // Writes the channel's files into the folder; the package's URL on the feed.
        std::function<void(Rig&, const fs::path&)> serve;
        bool offered;  // the check passes and the download is what fails
        const char* says;
    };
    const std::string garbage_package(1000, 'x');
    // The first three fail in the check and never become an offer. The last two have a properly
    // signed manifest, so they are offered, and it is the package that lets them down.
    const Case cases[] = {
        {"4 MiB of garbage for the manifest",
         [](Rig&, const fs::path& at) {
             // 4 << 20 is 4194304 bytes, four times the limit of 1048576 named in the expected
             // text. The bytes come from a formula, so each run sends the same ones.
             std::string junk(4 << 20, '\0');
             for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 2654435761u) >> 13);
             write(at / "latest.json", junk);
             // A signature is there, so its absence cannot be what the check fails on.
             write(at / "latest.json.sig", junk.substr(0, 100));
         },
         false, "больше допустимых 1048576 байт"},
        {"a signature by another key",
         [&](Rig& rig, const fs::path& at) {
             write(at / "latest.json", rig.manifest_text("beta", "2.0", feed().url("/size/1000"), garbage_package));
             ASSERT_TRUE(Rig::sign(at / "latest.json", other_key.string()));
         },
         false, "подпись не совпадает с манифестом"},
        {"a package on another host",
         [&](Rig& rig, const fs::path& at) {
             // The manifest is properly signed, but its package lies on a host outside the list,
             // which holds only 127.0.0.1.
             write(at / "latest.json",
                   rig.manifest_text("beta", "2.0", "https://elsewhere.example/p.zip", garbage_package));
             ASSERT_TRUE(Rig::sign(at / "latest.json"));
         },
         false, "недоверенный адрес пакета https://elsewhere.example/p.zip"},
        {"a package behind a redirect",
         [&](Rig& rig, const fs::path& at) {
             // The redirect is not followed but taken as an error, so a feed cannot lead the
             // download away from the address in the manifest.
             write(at / "latest.json", rig.manifest_text("beta", "2.0", feed().url("/redirect"), garbage_package));
             ASSERT_TRUE(Rig::sign(at / "latest.json"));
         },
         true, "ответил ошибкой HTTP 302"},
        {"a package that is not the signed one",
         [&](Rig& rig, const fs::path& at) {
             // The signed text differs from garbage_package in its first byte only. The length
             // stays 1000, so size alone cannot give it away and the digest has to.
             write(at / "latest.json",
                   rig.manifest_text("beta", "2.0", feed().url("/size/1000"), "y" + garbage_package.substr(1)));
             ASSERT_TRUE(Rig::sign(at / "latest.json"));
         },
         true, "не совпал с подписанным манифестом"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // A folder for each case, hostile1, hostile2 and so on, because the feed is one server
        // shared by all of them.
        const std::string path = "/hostile" + std::to_string(++n);
        // The leading slash is cut off since joining an absolute path would throw the feed's
        // folder away and write at the root of the disk.
        c.serve(rig, feed().folder() / path.substr(1) / "beta");
        auto config = rig.config();
        config.feed = feed().url(path);
        // The real transport in place of the folder one, so the limits, redirects and status codes
        // are those met in use.
        rig.open(false, config, [] { return transport::default_transport(); });
        rig.source->start_check(updates::Channel::Beta, 0);
        auto checked = rig.settle();
        ASSERT_EQ(checked.size(), 1u);
        if (c.offered) {
            auto* result = std::get_if<event::CheckResult>(&checked[0]);
            ASSERT_TRUE(result && result->release);
            rig.source->start_download(*result->release, 0);
            auto downloaded = rig.settle();
            ASSERT_FALSE(downloaded.empty());
            // Progress may come before it, so the failure is looked for at the end of the list.
            auto* failed = std::get_if<event::Failed>(&downloaded.back());
            ASSERT_NE(failed, nullptr);
            EXPECT_NE(failed->text.find(c.says), std::string::npos) << failed->text;
        } else {
            auto* failed = std::get_if<event::Failed>(&checked[0]);
            ASSERT_NE(failed, nullptr);
            EXPECT_NE(failed->text.find(c.says), std::string::npos) << failed->text;
            rig.source->start_download({"2.0.0", {}, 0}, 0);
            // A check that failed has offered nothing, so even the version the manifest names is
            // refused.
            EXPECT_EQ(rig.settle(), only(event::Failed{u::TEXT_CHECK_AGAIN}));
        }
        rig.source->restart_now(0);
        // After either kind of failure the source stands as if nothing had been downloaded, so
        // there is nothing to install.
        EXPECT_EQ(rig.settle(), only(event::Refused{u::TEXT_DOWNLOAD_FIRST}));
        EXPECT_EQ(rig.pending(), std::nullopt);
        EXPECT_TRUE(rig.spawned().empty());
        bool kept = false;
        // The folder need not exist when the check already failed. When it does, folders inside it
        // are allowed and any file counts as a leftover.
        if (fs::exists(rig.updates_dir() / "downloads"))
            for (const auto& entry : fs::directory_iterator(rig.updates_dir() / "downloads"))
                kept = kept || !entry.is_directory();
        EXPECT_FALSE(kept) << "nothing unverified stays";
    }
}

// A cancel while the package's body has stopped coming: the curl transport
// asks the progress callback only when data arrives, so the worker stays in
// the download until curl's own time limit (an hour for a package) and every
// later command waits behind it. Off until the transport also asks while idle.
TEST(NetSource, CancelEndsAStalledDownload) {
    TAVRINEL_REQUIRE_REFERENCE(feed().up() && signer_present(), "python3, openssl and python3-cryptography");
    Rig rig;
    const fs::path at = feed().folder() / "stalled" / "beta";
    write(at / "latest.json", rig.manifest_text("beta", "2.0", feed().url("/stall"), std::string(10, 'x')));
    ASSERT_TRUE(Rig::sign(at / "latest.json"));
    auto config = rig.config();
    config.feed = feed().url("/stalled");
    rig.open(false, config, [] { return transport::default_transport(); });
    auto offer = offered(rig);
    ASSERT_TRUE(offer);
    rig.source->start_download(*offer, 0);
    // One byte came, then nothing: the cancel is heard while the body stalls.
    std::this_thread::sleep_for(1s);
    rig.source->cancel_download();
    auto cancelled = std::chrono::steady_clock::now();
    rig.settle();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 5s);
}

}  // namespace TAVRINEL_FILE_LOCAL
