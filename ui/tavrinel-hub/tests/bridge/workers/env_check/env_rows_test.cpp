// The environment check's rows over a told window and a read system.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tavrinel-hub/bridge/workers/env_check/env_rows.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

namespace ec = tavrinel_hub::env_check;
namespace fs = std::filesystem;
using ec::Status;
using namespace std::chrono_literals;

// Fixed answers for whatever would otherwise depend on the machine: the kernel, the fonts,
// xdg-mime, the dictionaries and the feed. The profile is not among them and comes from the
// request, so the profile row still touches the real disk.
ec::Probes quiet_probes() {
    ec::Probes p;
    p.system = [] { return ec::System{"6.1.0-18-amd64", "x86_64", "Debian GNU/Linux 12 (bookworm)"}; };
    p.broken_fonts = [] { return std::size_t{0}; };
    p.xdg_mime = "/nonexistent/xdg-mime";
    p.dictionaries = [] { return std::optional<fs::path>(); };
    p.feed = [] { return ec::FeedResult(std::unexpected(tavrinel_net::updater::io_error("no update feed"))); };
    return p;
}

// The parent folder has to exist, since the stream does not create it. The file is closed when the
// statement ends, so the caller can read or run it at once.
void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(EnvRows, OperatingSystem) {
    struct Case {
        std::string release;
        Status status;
        std::string code, result;
    };
    // The limit is 5.3, compared number by number. 4.19 is old although 19 is more than 3, and
    // 5.10 is supported although as text it would sort before 5.3. A missing third number is shown
    // as 0. An empty release and major version 0 count as unknown, and the result then leaves the
    // version out.
    const std::vector<Case> cases = {
        {"5.2.21-generic", Status::Warn, "OS_OLD", "Linux 5.2.21 · x86_64"},
        {"5.3.0", Status::Ok, "OS_SUPPORTED", "Linux 5.3.0 · x86_64"},
        {"4.19.0-27-amd64", Status::Warn, "OS_OLD", "Linux 4.19.0 · x86_64"},
        {"6.1.0-18-amd64", Status::Ok, "OS_SUPPORTED", "Linux 6.1.0 · x86_64"},
        {"5.10", Status::Ok, "OS_SUPPORTED", "Linux 5.10.0 · x86_64"},
        {"", Status::Warn, "OS_UNKNOWN", "Linux · x86_64"},
        {"0.1.0", Status::Warn, "OS_UNKNOWN", "Linux · x86_64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release);
        auto r = ec::os_row({c.release, "x86_64", "Debian GNU/Linux 12 (bookworm)"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.g5, "S01");
    }
    // A tab in the distribution's name becomes a space, because the reply to the window separates
    // its fields with tabs.
    EXPECT_EQ(ec::os_row({"6.1.0", "x86_64", "Debian\t12"}).detail,
              "Debian 12; поддерживается: ядро Linux 5.3 и новее");
}

TEST(EnvRows, WindowRows) {
    // A default request has present unset, so there is no window to judge. Both rows are then
    // skipped, with a dash where the others carry their g5 mark.
    ec::Request none;
    auto [gfx0, dpi0] = ec::window_rows(none);
    for (const auto* r : {&gfx0, &dpi0}) {
        EXPECT_EQ(r->status, Status::Skip);
        EXPECT_EQ(r->code, "NO_WINDOW");
        EXPECT_EQ(r->result, "не проверялось");
        EXPECT_EQ(r->g5, "—");
    }
    struct Case {
        std::string backend;
        float scale;
        std::string gfx_code, gfx_result, dpi_result;
    };
    // Only the exact spelling XWayland gets the warning, whose result leaves out the frame size.
    // The lower-case name is handled like any other backend and printed as given. A scale of 0 is
    // shown as 0 % and still has the code DPI_OK.
    const std::vector<Case> cases = {
        {"X11", 1.25f, "GFX_CPU", "X11 · кадр 1800×1125", "масштаб 125 %"},
        {"X11", 0.0f, "GFX_CPU", "X11 · кадр 1800×1125", "масштаб 0 %"},
        {"XWayland", 2.0f, "WIN_XWAYLAND", "сеанс Wayland → окно через XWayland", "масштаб 200 %"},
        {"xwayland", 1.0f, "GFX_CPU", "xwayland · кадр 1800×1125", "масштаб 100 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backend);
        ec::Request q;
        q.present = true;
        q.backend = c.backend;
        q.scale = c.scale;
        q.width = 1800;
        q.height = 1125;
        auto [gfx, dpi] = ec::window_rows(q);
        EXPECT_EQ(gfx.code, c.gfx_code);
        EXPECT_EQ(gfx.result, c.gfx_result);
        EXPECT_EQ(dpi.code, "DPI_OK");
        EXPECT_EQ(dpi.result, c.dpi_result);
    }
    ec::Request x;
    x.present = true;
    x.backend = "XWayland";
    auto gfx = ec::window_rows(x).first;
    EXPECT_EQ(gfx.status, Status::Warn);
    EXPECT_EQ(gfx.action, ec::Action::How);
    // With exactly one bar the hint splits into two parts.
    EXPECT_EQ(std::count(gfx.hint.begin(), gfx.hint.end(), '|'), 1);
}

TEST(EnvRows, ScalePercentage) {
    struct Case {
        float scale;
        std::uint32_t percent;
    };
    // Halves round up: 0.125 gives 12.5 and then 13. The float 1.005f is stored just below 1.005,
    // and the exact product 100.4999995 rounds to 100. Multiplied in float it would first become
    // 100.5 and then 101, so the product needs more precision than float has. Negative numbers and
    // NaN give 0. 1e30 stops at the largest 32-bit value, because converting a float that does not
    // fit is undefined in C++.
    const std::vector<Case> cases = {
        {1.0f, 100},          {1.25f, 125}, {1.005f, 100},
        {0.125f, 13},         {-1.0f, 0},   {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, 4294967295u},
    };
    for (const auto& c : cases) EXPECT_EQ(ec::percentage(c.scale), c.percent) << c.scale;
}

TEST(EnvRows, AccessibilityTree) {
    struct Case {
        std::uint32_t total, named;
        Status status;
        std::string code;
    };
    // The code A11Y_TREE stands both for a good tree and for an empty one, so only the status
    // tells them apart. With 9 names for 10 nodes, one is missing and the row warns. 7 names for 5
    // nodes passes: an unsigned 5 - 7 would wrap to 4294967294 unnamed nodes.
    const std::vector<Case> cases = {
        {0, 0, Status::Warn, "A11Y_TREE"},
        {10, 9, Status::Warn, "A11Y_UNNAMED"},
        {40, 40, Status::Ok, "A11Y_TREE"},
        {5, 7, Status::Ok, "A11Y_TREE"},
    };
    for (const auto& c : cases) {
        ec::Request q;
        q.present = true;
        q.a11y_total = c.total;
        q.a11y_named = c.named;
        auto r = ec::a11y_row(q);
        EXPECT_EQ(r.status, c.status) << c.total << " " << c.named;
        EXPECT_EQ(r.code, c.code);
    }
    EXPECT_EQ(ec::a11y_row({}).code, "NO_WINDOW");
}

TEST(EnvRows, FontBundle) {
    EXPECT_EQ(ec::font_row(0).code, "FONTPACK_OK");
    // The argument is the number of files that failed their check, and the result sets it against
    // the 34 of the bundle.
    auto broken = ec::font_row(3);
    EXPECT_EQ(broken.status, Status::Fail);
    EXPECT_EQ(broken.code, "FONTPACK_BROKEN");
    EXPECT_EQ(broken.result, "3 из 34 файлов не прошли SHA-256");
}

TEST(EnvRows, ProfileWriteAccess) {
    tavrinel_testing::TempDir dir("env-perm");
    // Neither "new" nor "profile" exists yet, so the check has to create both before it can try to
    // write.
    auto ok = ec::perm_row(dir / "new" / "profile");
    EXPECT_EQ(ok.code, "PROFILE_RW");
    // A default directory iterator is the end iterator, so this equality means that the folder is
    // empty and the trial files are gone.
    EXPECT_EQ(fs::directory_iterator(dir / "new" / "profile"), fs::directory_iterator());

    // A profile nobody may write: an ordinary user cannot, root is not stopped by modes.
    if (::geteuid() != 0) {
        // Mode 0500 lets the owner list and enter the folder but not create anything in it. The
        // mode is put back before the expectations, so that the temporary folder can be removed
        // whatever they find.
        fs::create_directories(dir / "ro");
        ::chmod((dir / "ro").c_str(), 0500);
        auto ro = ec::perm_row(dir / "ro");
        ::chmod((dir / "ro").c_str(), 0700);
        EXPECT_EQ(ro.code, "PROFILE_RO");
        EXPECT_EQ(ro.status, Status::Fail);
        EXPECT_EQ(ro.action, ec::Action::How);
        EXPECT_EQ(fs::directory_iterator(dir / "ro"), fs::directory_iterator());
    }
    // A file where the folder should be.
    write(dir / "file", "x");
    // A file in the folder's place and an empty path both end as an ordinary PROFILE_RO row, not
    // as an exception.
    EXPECT_EQ(ec::perm_row(dir / "file").code, "PROFILE_RO");
    EXPECT_EQ(ec::perm_row({}).code, "PROFILE_RO");
    // A probe left by a killed run of the same number, planted as a link, is not followed.
    fs::create_directories(dir / "p");
    // The check runs in this process, so getpid() gives the very name that it will use. The link's
    // target does not exist, and creating a file through the link would make it appear, which the
    // last expectation would notice.
    fs::create_symlink(dir / "target", dir / "p" / (".env-check-" + std::to_string(::getpid())));
    EXPECT_EQ(ec::perm_row(dir / "p").code, "PROFILE_RW");
    EXPECT_FALSE(fs::exists(dir / "target"));
}

// /proc takes no files at all; a read-only mount of a real file system needs
// root, so the file system without links is one that refuses them: vfat.
TEST(EnvRows, ProfileWithoutHardLinks) {
    bool found = false;
    std::ifstream mounts("/proc/mounts");
    std::string dev, where, type;
    std::string rest;
    // A line of /proc/mounts starts with the device, the mount point and the type. The getline
    // takes the remaining fields, so the next round starts on a new line. Spaces in a mount point
    // are written there as \040, so the >> operator does not split it.
    while (mounts >> dev >> where >> type && std::getline(mounts, rest)) {
        if ((type == "vfat" || type == "exfat" || type == "msdos") && ::access(where.c_str(), W_OK) == 0) {
            found = true;
            // The process number keeps two runs on the same mount apart. The folder is created by
            // the check itself.
            fs::path profile = fs::path(where) / ("env-nolink-" + std::to_string(::getpid()));
            auto r = ec::perm_row(profile);
            EXPECT_EQ(r.code, "PROFILE_NO_HARDLINK");
            std::error_code ignored;
            // The error code form does not throw, so a failed removal cannot end the test. One
            // suitable mount is enough, hence the break.
            fs::remove_all(profile, ignored);
            break;
        }
    }
    if (!found) GTEST_SKIP() << "no writable file system without hard links mounted";
}

TEST(EnvRows, Dictionaries) {
    tavrinel_testing::TempDir dir("env-dict");
    // A dictionary is two files with the same base name, .aff for the rules and .dic for the
    // words.
    auto pair = [&](const fs::path& folder, const std::string& name) {
        fs::create_directories(folder);
        write(folder / (name + ".aff"), "SET UTF-8\n");
        write(folder / (name + ".dic"), "1\nслово\n");
    };
    pair(dir / "ru", "ru_RU");
    pair(dir / "both", "ru_RU");
    pair(dir / "both", "en_US");
    // The name begins with ru_RU but is not equal to it. The row must not accept it, so this
    // folder counts as having neither language.
    pair(dir / "near", "ru_RU_x");
    fs::create_directories(dir / "profile" / "dictionaries");
    // Two lines, two words. The user's own dictionary comes from the profile and not from the
    // folder of the cases, so the detail is the same in each of them, even where there is no
    // folder at all.
    write(dir / "profile" / "dictionaries" / "custom.dic", "квота\nтавринель\n");
    struct Case {
        std::optional<fs::path> folder;
        std::string code, result;
    };
    const std::vector<Case> cases = {
        {dir / "ru", "DICT_MISSING", "ru_RU ✓ · en_US нет"},
        {dir / "both", "DICT_OK", "ru_RU ✓ · en_US ✓"},
        {dir / "near", "DICT_MISSING", "ru_RU нет · en_US нет"},
        {std::nullopt, "DICT_MISSING", "ru_RU нет · en_US нет"},
    };
    for (const auto& c : cases) {
        auto r = ec::dict_row(dir / "profile", c.folder);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.detail, "свой словарь: 2 слов");
    }
    // A profile that does not exist counts as 0 words and is no error.
    EXPECT_EQ(ec::dict_row(dir / "nowhere", dir / "both").detail, "свой словарь: 0 слов");
}

TEST(EnvRows, FileAssociation) {
    tavrinel_testing::TempDir dir("env-assoc");
    // Writes a small shell script to be run in place of xdg-mime. The file has to be closed before
    // it is started, since Linux refuses to run a file still open for writing, and write() sees to
    // that.
    auto fake = [&](const std::string& name, const std::string& body) {
        fs::path p = dir / name;
        write(p, "#!/bin/sh\n" + body + "\n");
        ::chmod(p.c_str(), 0755);
        return p;
    };
    struct Case {
        fs::path program;
        Status status;
        std::string code;
        ec::Action action;
    };
    // The output is judged only when the program ended by itself with status 0. Empty output then
    // means that no program is set, which is ASSOC_NONE, while exit 4 with equally empty output
    // means unchecked. The first script answers only if its third argument is the .docx type, so
    // asking for another type would not give ASSOC_OK. The hanging one uses exec, so that the
    // process to be stopped is the sleep itself, and the flooding one prints without end.
    const std::vector<Case> cases = {
        {fake("ours",
              "[ \"$3\" = application/vnd.openxmlformats-officedocument.wordprocessingml.document ] && echo "
              "tavrinel-write.desktop"),
         Status::Ok, "ASSOC_OK", ec::Action::None},
        {fake("other", "echo other-writer.desktop"), Status::Warn, "ASSOC_OTHER", ec::Action::Command},
        {fake("none", "true"), Status::Warn, "ASSOC_NONE", ec::Action::Command},
        {fake("fails", "exit 4"), Status::Skip, "ASSOC_UNCHECKED", ec::Action::None},
        {fake("hangs", "exec sleep 60"), Status::Skip, "ASSOC_UNCHECKED", ec::Action::None},
        {fake("floods", "yes tavrinel"), Status::Skip, "ASSOC_UNCHECKED", ec::Action::None},
        {dir / "missing", Status::Skip, "ASSOC_UNCHECKED", ec::Action::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.filename().string());
        auto started = std::chrono::steady_clock::now();
        auto r = ec::assoc_row(c.program);
        // The extra five seconds allow for a slow machine. The hanging and the flooding program
        // are what could exceed the deadline.
        EXPECT_LT(std::chrono::steady_clock::now() - started, ec::ASSOC_DEADLINE + 5s);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.action, c.action);
        if (c.action == ec::Action::Command)
            EXPECT_EQ(r.hint,
                      "xdg-mime default tavrinel-write.desktop "
                      "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    }
    // The shell's printf turns \033 into an escape character. It becomes a space in the row, and
    // the spaces and the newline at the end are cut off.
    EXPECT_EQ(ec::assoc_row(fake("spaced", "printf 'x\\033y.desktop  \\n'")).result, ".docx открывает x y.desktop");
}

TEST(EnvRows, Feed) {
    using tavrinel_net::updater::UpdateError;
    // The row is built from a finished answer and a time in milliseconds, so no network is needed.
    // The version, the channel and the newer flag are the parts that the detail shows.
    tavrinel_net::updater::UpdateInfo info;
    info.version = *tavrinel_net::manifest::Version::parse("0.9.5");
    info.channel = tavrinel_net::manifest::Channel::Beta;
    info.newer = true;
    auto ok = ec::net_row(ec::FeedResult(info), 42);
    EXPECT_EQ(ok.code, "FEED_OK");
    EXPECT_EQ(ok.result, "манифест за 42 мс · подпись ✓");
    EXPECT_EQ(ok.detail, "канал «Бета», в ленте 0.9.5 — есть обновление");
    // Without a newer version the detail ends after the number and the part about an update is
    // dropped.
    info.newer = false;
    info.channel = tavrinel_net::manifest::Channel::Stable;
    EXPECT_EQ(ec::net_row(ec::FeedResult(info), 1).detail, "канал «Стабильный», в ленте 0.9.5");

    // An empty optional means that no answer came within the wait. The time is then given in
    // seconds: 15000 ms reads as 15 с.
    auto timeout = ec::net_row(std::nullopt, 15000);
    EXPECT_EQ(timeout.code, "FEED_TIMEOUT");
    EXPECT_EQ(timeout.result, "нет ответа за 15 с");
    EXPECT_EQ(timeout.hint, ec::TEXT_PROXY_HINT);

    // The transport's message holds a tab and a newline. Either would break the row when it is
    // sent as one line of tab-separated fields, so neither may reach the detail.
    UpdateError net{UpdateError::Kind::Net, "",
                    tavrinel_net::transport::NetError{tavrinel_net::transport::NetError::Kind::Unreachable, "a\tb\nc"}};
    auto unreachable = ec::net_row(ec::FeedResult(std::unexpected(net)), 3);
    EXPECT_EQ(unreachable.code, "FEED_UNREACHABLE");
    EXPECT_EQ(unreachable.detail.find_first_of("\t\n\r"), std::string::npos);

    UpdateError sig{UpdateError::Kind::Manifest, "", std::nullopt, tavrinel_net::manifest::ManifestError{}};
    // A signature that does not match has its own code and the status Fail. The detail is the
    // manifest error's own text, unchanged.
    sig.manifest->kind = tavrinel_net::manifest::ManifestError::Kind::SignatureMismatch;
    auto bad = ec::net_row(ec::FeedResult(std::unexpected(sig)), 3);
    EXPECT_EQ(bad.code, "FEED_SIGNATURE");
    EXPECT_EQ(bad.status, Status::Fail);
    EXPECT_EQ(bad.detail, sig.manifest->display());

    // An error that is neither of the network nor of the signature falls to FEED_ERROR, which
    // offers the user no action.
    auto other = ec::net_row(ec::FeedResult(std::unexpected(tavrinel_net::updater::io_error("no update feed"))), 3);
    EXPECT_EQ(other.code, "FEED_ERROR");
    EXPECT_EQ(other.action, ec::Action::None);
}

TEST(EnvRows, ChannelFromEnvironment) {
    using tavrinel_net::manifest::Channel;
    struct Case {
        const char* value;
        Channel channel;
    };
    // The names are matched exactly and in lower case. "Stable", an empty value, a byte that is
    // not UTF-8 and an unset variable each give Beta.
    const std::vector<Case> cases = {{"stable", Channel::Stable}, {"development", Channel::Development},
                                     {"Stable", Channel::Beta},   {"", Channel::Beta},
                                     {"\xFF", Channel::Beta},     {nullptr, Channel::Beta}};
    for (const auto& c : cases) {
        if (c.value)
            ::setenv(ec::CHANNEL_VARIABLE, c.value, 1);
        else
            ::unsetenv(ec::CHANNEL_VARIABLE);
        EXPECT_EQ(ec::channel_from_environment(), c.channel) << (c.value ? c.value : "unset");
    }
    ::unsetenv(ec::CHANNEL_VARIABLE);
}

TEST(EnvRows, RunAllWithoutWindow) {
    tavrinel_testing::TempDir dir("env-all");
    ec::Request q;
    q.profile = dir / "profile";
    auto rows = ec::run_all(q, quiet_probes());
    ASSERT_EQ(rows.size(), ec::ROW_COUNT);
    // The rows keep the order of the ROWS table. Tests that take a row by number depend on this,
    // such as rows[8] for the profile and rows[10] for accessibility.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].id, ec::ROWS[i].id);
    std::vector<std::string> codes;
    for (const auto& r : rows) codes.push_back(r.code);
    // The three NO_WINDOW rows are the graphics, the scale and the accessibility tree. The other
    // codes follow from the answers in quiet_probes and from a profile that could be created.
    const std::vector<std::string> expected = {"OS_SUPPORTED",  "NO_WINDOW",      "NO_WINDOW",     "FONTPACK_OK",
                                               "IME_UNCHECKED", "CLIP_UNCHECKED", "DND_UNCHECKED", "ASSOC_UNCHECKED",
                                               "PROFILE_RW",    "DICT_MISSING",   "NO_WINDOW",     "VAULT_UNCHECKED",
                                               "FEED_ERROR"};
    EXPECT_EQ(codes, expected);
    // What is not measured never reads as working.
    for (const char* id : {"ime", "clip", "dnd", "vault"}) {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
        EXPECT_EQ(it->status, Status::Skip) << id;
        EXPECT_EQ(it->result, "не проверялось") << id;
    }
}

TEST(EnvRows, FeedThatNeverAnswers) {
    auto probes = quiet_probes();
    // The feed can still be running when run_all has given up on it, even after this test has
    // returned. The lambda therefore holds its own share of the flag and does not refer to a local
    // variable.
    auto release = std::make_shared<std::atomic<bool>>(false);
    probes.feed = [release] {
        while (!release->load()) std::this_thread::sleep_for(10ms);
        return ec::FeedResult(std::unexpected(tavrinel_net::updater::io_error("late")));
    };
    // A short wait in place of the usual one. It must have passed in full before the timeout row
    // appears, hence the lower bound below, while the upper one shows that run_all did not wait
    // for the feed to end.
    probes.feed_wait = 300ms;
    tavrinel_testing::TempDir dir("env-feed");
    ec::Request q;
    q.profile = dir.path();
    auto started = std::chrono::steady_clock::now();
    auto rows = ec::run_all(q, probes);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 10s);
    EXPECT_EQ(rows.back().code, "FEED_TIMEOUT");
    // The profile row is complete, so a silent feed costs only its own row.
    EXPECT_EQ(rows[8].code, "PROFILE_RW");
    // Lets the feed's loop end. Without this it would go on for as long as the test program runs.
    release->store(true);
}

}  // namespace TAVRINEL_FILE_LOCAL
