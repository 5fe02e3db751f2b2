// The environment check's report, its frames both ways, the receipt, and the
// worker and command line as real processes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "python.h"
#include "tavrinel-base/cancel.h"
#include "tavrinel-hub/bridge/workers/env_check/env_report.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

namespace ec = tavrinel_hub::env_check;
namespace fs = std::filesystem;
using ec::Status;

// Copies the characters as they are, without checking them, so a case can hold \xFF or other text
// that is not UTF-8.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The detail holds a tab, which separates fields in a reply, and the hint holds a bar, which does
// not. ReplyCarriesTabsAsSpaces relies on both: the tab has to change and the bar has to survive.
ec::Row sample(std::string id = "os") {
    return ec::row(id, Status::Warn, "OS_OLD", "S01", "Linux 5.2.0 · x86_64", "de\ttail", "meaning", ec::Action::How,
                   "a|b");
}

TEST(EnvReport, RequestReading) {
    struct Case {
        std::string text;
        std::uint32_t width;
        float scale;
    };
    // A number that cannot be read gives 0 and does not refuse the request. The whole value has to
    // parse, so 12px is 0 and not 12. 4294967295 is the largest 32-bit value and is kept, while
    // one more gives 0 instead of wrapping. In the last case the line ends in \r\n and the key is
    // given twice: the later width wins, so the result is 2.
    const std::vector<Case> cases = {
        {"width=1920\n", 1920, 0.0f}, {"width=+7\n", 7, 0.0f},           {"width=-5\n", 0, 0.0f},
        {"width=\n", 0, 0.0f},        {"width=4294967296\n", 0, 0.0f},   {"width=4294967295\n", 4294967295u, 0.0f},
        {"width=12px\n", 0, 0.0f},    {"scale=1.25\n", 0, 1.25f},        {"scale=abc\n", 0, 0.0f},
        {"scale=1.5x\n", 0, 0.0f},    {"width=1\r\nwidth=2\n", 2, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = ec::decode_request(bytes(c.text));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->width, c.width);
        EXPECT_EQ(r->scale, c.scale);
    }
    struct Refused {
        std::string text, word;
    };
    // Here the form of the request is wrong, not a number in it, and decoding fails with one word
    // for the reason. Keys are case-sensitive, so Width is unknown. A line without an equals sign
    // and an empty line between two others are both "line".
    const std::vector<Refused> refused = {
        {"speed=1\n", "key"},       {"Width=1\n", "key"}, {"present\n", "line"}, {"present=1\n\nsave=0\n", "line"},
        {"present=\xFF\n", "utf8"},
    };
    for (const auto& c : refused) {
        auto r = ec::decode_request(bytes(c.text));
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().text, c.word);
    }
    // Only the first equals sign splits a line, so the profile keeps its own: /a=b. A flag is set
    // by 1, and "yes" reads as false without refusing the request.
    auto eq = ec::decode_request(bytes("profile=/a=b\npresent=yes\nsave=1\n"));
    ASSERT_TRUE(eq);
    EXPECT_EQ(eq->profile, fs::path("/a=b"));
    EXPECT_FALSE(eq->present);
    EXPECT_TRUE(eq->save);
}

TEST(EnvReport, RequestRoundTrip) {
    ec::Request q;
    q.present = true;
    q.backend = "X\t11";
    q.scale = 1.25f;
    q.width = 1920;
    q.height = 1080;
    q.a11y_total = 40;
    q.a11y_named = 39;
    q.save = true;
    // A newline would end the line early and \xFF is not UTF-8. The encoder writes a space for the
    // first and the bytes EF BF BD (U+FFFD) for the second, so such a path does not come back as
    // it was sent. The tab in the backend becomes a space in the same way.
    q.profile = fs::path("/tmp/pro\nfile\xFF");
    auto text = ec::encode_request(q);
    EXPECT_EQ(text,
              "present=1\nbackend=X 11\nscale=1.25\nwidth=1920\nheight=1080\na11y_total=40\na11y_named=39\nsave=1\n"
              "profile=/tmp/pro file\xEF\xBF\xBD\n");
    auto back = ec::decode_request(bytes(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->scale, 1.25f);
    EXPECT_EQ(back->a11y_named, 39u);
}

TEST(EnvReport, ReplyReading) {
    // The header line has three fields with tabs between them: the duration in milliseconds, the
    // name of the saved receipt and the system. An empty second field means that nothing was
    // saved.
    auto header = [](std::string h) { return h + "\n"; };
    // A row has nine fields: id, status, code, g5, result, detail, meaning, action and hint. The
    // last one is empty here, but its tab must still be present.
    const std::string good_row = "os\tok\tOS_SUPPORTED\tS01\tr\td\tm\t-\t\n";
    auto ok = ec::decode_report(bytes(header("12\t\tLinux · x86_64")));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->duration_ms, 12u);
    EXPECT_FALSE(ok->saved);
    EXPECT_EQ(ok->os, "Linux · x86_64");
    // The action word "open" reads as None and the row is kept. Status words are treated more
    // strictly: "OK" and "ok " in the list below refuse the whole report. A leading plus is
    // accepted in the duration, as it is in a request's width.
    auto plus = ec::decode_report(bytes(header("+7\tenv-linux-x.json\tos") + "os\tfail\tC\tS01\tr\td\tm\topen\th\n"));
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->duration_ms, 7u);
    EXPECT_EQ(plus->saved, "env-linux-x.json");
    EXPECT_EQ(plus->rows.at(0).action, ec::Action::None);
    EXPECT_EQ(plus->rows.at(0).status, Status::Fail);
    // Thirteen rows are accepted. The last refused case adds one more to the same text, so the
    // pair marks the limit from both sides.
    std::string thirteen = header("1\t\tos");
    for (int i = 0; i < 13; ++i) thirteen += good_row;
    EXPECT_TRUE(ec::decode_report(bytes(thirteen)));
    // In order: no header, four header fields, two, then durations that are negative, empty,
    // followed by a space, or 2^64, one above the largest 64-bit value. Next come two wrong status
    // words, a row of eight fields because its last tab is gone, text that is not UTF-8, and a
    // fourteenth row.
    const std::vector<std::string> refused = {
        "",
        header("12\t\tos\textra"),
        header("12\tos"),
        header("-1\t\tos"),
        header("\t\tos"),
        header("1 \t\tos"),
        header("18446744073709551616\t\tos"),
        header("1\t\tos") + "os\tok \tC\tS01\tr\td\tm\t-\t\n",
        header("1\t\tos") + "os\tOK\tC\tS01\tr\td\tm\t-\t\n",
        header("1\t\tos") + "os\tok\tC\tS01\tr\td\tm\t-\n",
        header("1\t\tos\xFF"),
        thirteen + good_row,
    };
    for (const auto& r : refused) {
        auto d = ec::decode_report(bytes(r));
        ASSERT_FALSE(d) << r;
        // A bad report gives the same word whatever is wrong with it, unlike a request, whose
        // error tells key, line and utf8 apart.
        EXPECT_EQ(d.error().text, "report");
    }
}

TEST(EnvReport, ReplyCarriesTabsAsSpaces) {
    ec::Report report;
    report.rows = {sample()};
    report.os = "Linux\t6";
    report.duration_ms = 5;
    auto text = ec::encode_reply(report);
    auto back = ec::decode_report(bytes(text));
    ASSERT_TRUE(back);
    // Had the tab been sent unchanged, the row would have ten fields and the decoder would refuse
    // the report.
    EXPECT_EQ(back->rows.at(0).detail, "de tail");
    EXPECT_EQ(back->rows.at(0).hint, "a|b");
    EXPECT_EQ(back->rows.at(0).action, ec::Action::How);
    EXPECT_EQ(back->os, "Linux 6");
}

TEST(EnvReport, Quoting) {
    struct Case {
        std::string text, quoted;
    };
    // Quotes and backslashes get a backslash. Control characters such as the tab and \x01 become a
    // space and are not written as escapes. \x7f stays, since JSON allows it unescaped.
    const std::vector<Case> cases = {
        {"a\"b\\c\td", "\"a\\\"b\\\\c d\""},
        {"", "\"\""},
        {"не\x01да", "\"не да\""},
        {"\x7f", "\"\x7f\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ec::quote(c.text), c.quoted);
}

TEST(EnvReport, ReceiptLayout) {
    ec::System system{"6.1.0-18-amd64", "x86_64", ""};
    auto empty = ec::receipt_json({}, "abc", 7, 100, system);
    // With no rows a blank line is left between the brackets, which is still valid JSON.
    EXPECT_NE(empty.find("  \"rows\": [\n\n  ]\n}\n"), std::string::npos);
    EXPECT_NE(empty.find("  \"os_version\": \"6.1.0\",\n"), std::string::npos);
    // An empty kernel release is written as null, not as an empty string. A known one is cut to
    // its numbers: 6.1.0-18-amd64 gives 6.1.0.
    auto unknown = ec::receipt_json({}, "abc", 7, 100, {"", "x86_64", ""});
    EXPECT_NE(unknown.find("  \"os_version\": null,\n"), std::string::npos);
    std::vector<ec::Row> rows = {sample("os"), sample("gfx")};
    // The duration and the time of the check are neighbouring numbers in the call. The values 3
    // and 4 differ, so exchanging them would show in duration_ms and checked_at_unix.
    auto two = ec::receipt_json(rows, "b\"d", 3, 4, system);
    // The text is compared in full, so a new field, another order or another hub_version has to be
    // entered here too. Of each row only id, status, code and g5 are written.
    EXPECT_EQ(two,
              "{\n  \"schema\": 1,\n  \"kind\": \"quobrix-env-check\",\n  \"os\": \"linux\",\n"
              "  \"os_version\": \"6.1.0\",\n  \"arch\": \"x86_64\",\n  \"hub_version\": \"0.9.4\",\n"
              "  \"build\": \"b\\\"d\",\n  \"checked_at_unix\": 4,\n  \"duration_ms\": 3,\n  \"rows\": [\n"
              "    {\"id\": \"os\", \"status\": \"warn\", \"code\": \"OS_OLD\", \"g5\": \"S01\"},\n"
              "    {\"id\": \"gfx\", \"status\": \"warn\", \"code\": \"OS_OLD\", \"g5\": \"S01\"}\n  ]\n}\n");
    // No texts, paths or profile data travel in it.
    EXPECT_EQ(two.find("meaning"), std::string::npos);
}

TEST(EnvReport, BuildIdentity) {
    // A program file that cannot be read gives the word "unknown" and no error, so a receipt can
    // still be written.
    EXPECT_EQ(ec::build_id("/nonexistent/tavrinel-hub"), "unknown");
    auto id = ec::build_id(TAVRINEL_HUB_PROGRAM);
    EXPECT_LE(id.size(), ec::BUILD_ID_MAX);
    EXPECT_NE(id, "unknown");
}

TEST(EnvReport, StoredReceipt) {
    tavrinel_testing::TempDir dir("env-save");
    ec::Probes probes;
    // The feed answers at once with an error, which keeps the network out of the test. The row
    // count does not depend on it, because a failed probe still yields its row.
    probes.feed = [] { return ec::FeedResult(std::unexpected(tavrinel_net::updater::io_error("none"))); };
    probes.xdg_mime = "/nonexistent";
    ec::Request q;
    q.profile = dir / "profile";
    q.save = true;
    auto report = ec::run_report(q, probes);
    ASSERT_TRUE(report.saved);
    EXPECT_TRUE(report.saved->starts_with("env-linux-"));
    // The report holds only the file name. The receipt itself lies in env-checks under the
    // profile, and the run creates those folders.
    auto text = hub_test::read_file(dir / "profile" / "env-checks" / *report.saved);
    EXPECT_NE(text.find("\"kind\": \"quobrix-env-check\""), std::string::npos);
    EXPECT_EQ(report.rows.size(), ec::ROW_COUNT);
    EXPECT_TRUE(report.os.starts_with("Linux "));

    // A file where the receipts' folder goes: the rows are whole, nothing saved.
    fs::create_directories(dir / "blocked");
    // A regular file under that name makes creating the folder fail for root as well, whom
    // permission bits would not stop.
    std::ofstream(dir / "blocked" / "env-checks") << "x";
    q.profile = dir / "blocked";
    auto blocked = ec::run_report(q, probes);
    EXPECT_FALSE(blocked.saved);
    EXPECT_EQ(blocked.rows.size(), ec::ROW_COUNT);
    q.save = false;
    q.profile = dir / "unsaved";
    EXPECT_FALSE(ec::run_report(q, probes).saved);
    EXPECT_FALSE(fs::exists(dir / "unsaved" / "env-checks"));
}

// The real worker, started as the window starts it.
tavrinel_hub::worker_process::Reply exchange(const std::string& job) {
    tavrinel_hub::content_worker::WorkerCommand command{
        TAVRINEL_HUB_PROGRAM, {"--env-check-worker"}, hub_test::TEST_DEADLINE};
    // Neither token is cancelled here, so the exchange ends with a reply, a failure or the
    // command's deadline.
    tavrinel_base::CancelToken cancel, stop;
    return tavrinel_hub::worker_process::exchange(command, bytes(job), ec::FRAME_LIMIT, cancel, stop);
}

TEST(EnvReport, WorkerAnswersARequest) {
    tavrinel_testing::TempDir dir("env-worker");
    ::setenv(ec::CHANNEL_VARIABLE, "stable", 1);
    const std::string full =
        "present=1\nbackend=X11\nscale=1.5\nwidth=1920\nheight=1080\na11y_total=40\n"
        "a11y_named=40\nsave=0\nprofile=" +
        (dir / "p").string() + "\n";
    // The additions give width a second time after a good 1920. The later line wins even when it
    // cannot be read, so the width becomes 0 and the frame reads 0×1080. The request is still
    // answered.
    for (const std::string& job : {full, full + "width=-5\n", full + "width=\n", full + "width=4294967296\n"}) {
        SCOPED_TRACE(job);
        auto reply = exchange(job);
        ASSERT_TRUE(reply);
        std::string text(reply->begin(), reply->end());
        // One header line and thirteen rows make fourteen line ends. A newline left inside a field
        // would raise the count.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14);
        auto report = ec::decode_report(*reply);
        ASSERT_TRUE(report);
        ASSERT_EQ(report->rows.size(), ec::ROW_COUNT);
        EXPECT_EQ(report->rows[2].result, "масштаб 150 %");
        EXPECT_EQ(report->rows[10].code, "A11Y_TREE");
        EXPECT_FALSE(report->saved);
        bool narrow = job.size() > full.size();
        EXPECT_EQ(report->rows[1].result, narrow ? "X11 · кадр 0×1080" : "X11 · кадр 1920×1080");
    }
    ::unsetenv(ec::CHANNEL_VARIABLE);
}

TEST(EnvReport, WorkerRefusesAndSaysNothing) {
    // Three jobs break the form of a request. The fourth has a profile of 1048576 letters. In each
    // case the caller sees Incomplete and gets no partial reply to read.
    const std::vector<std::string> jobs = {
        "speed=1\n",
        "present=1\nnoequals\n",
        "present=\xFF\n",
        "profile=" + std::string(1 << 20, 'a') + "\n",
    };
    for (const auto& job : jobs) {
        auto reply = exchange(job);
        ASSERT_FALSE(reply) << job.substr(0, 20);
        EXPECT_EQ(reply.error(), tavrinel_hub::content_worker::Outcome::Incomplete);
    }
    // Started by hand without a job, the worker ends with status 1 and prints nothing on either
    // stream.
    auto alone = hub_test::run(TAVRINEL_HUB_PROGRAM, {"--env-check-worker"});
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.out, "");
    EXPECT_EQ(alone.err, "");
}

// Points the hub at a profile in a temporary folder for as long as the object lives. The folder is
// a member, so it exists before the constructor body uses it and is removed only after the
// destructor has unset the variable. An earlier value of the variable is not put back.
struct Cli {
    tavrinel_testing::TempDir dir{"env-cli"};
    Cli() { ::setenv("QUOBRIX_PROFILE", (dir / "profile").c_str(), 1); }
    ~Cli() { ::unsetenv("QUOBRIX_PROFILE"); }
    hub_test::Run run(const std::vector<std::string>& args) { return hub_test::run(TAVRINEL_HUB_PROGRAM, args); }
};

// Counts line ends, so a last line without one is not counted.
std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(EnvReport, CommandLineWritesAReceipt) {
    Cli cli;
    fs::path receipt = cli.dir / "receipt.json";
    // The old file is longer than a receipt. If its tail were left behind, json.load below would
    // fail on the extra data. The unnamed stream closes at the end of this statement, before the
    // program runs.
    std::ofstream(receipt) << std::string(10000, 'x');
    auto r = cli.run({"--env-check", receipt.string(), "--ignored"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // One line for each row, and one more that names the receipt.
    EXPECT_EQ(lines(r.out), ec::ROW_COUNT + 1);
    EXPECT_NE(r.out.find("skip  Окно и графика           NO_WINDOW              не проверялось\n"), std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("квитанция / receipt: " + receipt.string() + "\n"));
    // The receipt goes to the path given and no copy is stored in the profile.
    EXPECT_FALSE(fs::exists(cli.dir / "profile" / "env-checks"));
    // Python reads the file as a parser independent of the hub's own writer, and the printed ids
    // also fix the order of the rows.
    auto parsed = hub_test::run(
        "/usr/bin/python3",
        {"-c",
         "import json,sys\nd=json.load(open(sys.argv[1],encoding='utf-8'))\n"
         "print(d['kind'], len(d['rows']), d['schema'], d['os'], ','.join(r['id'] for r in d['rows']), end='')\n",
         receipt.string()});
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    EXPECT_EQ(parsed.out, "quobrix-env-check 13 1 linux os,gfx,dpi,font,ime,clip,dnd,assoc,perm,dict,a11y,vault,net");
}

TEST(EnvReport, CommandLineRefusals) {
    Cli cli;
    // A missing path is a usage error with status 2 and no rows. A path that cannot be written
    // gives status 1 after the check has run, as the cases below show.
    auto usage = cli.run({"--env-check"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "--env-check <файл.json>\n");
    EXPECT_EQ(usage.out, "");

    // The link points at this file, so writing through the link would destroy the word "keep",
    // which is read again at the end.
    fs::path outside = cli.dir / "outside.txt";
    std::ofstream(outside) << "keep";
    fs::create_symlink(outside, cli.dir / "link.json");
    ::mkfifo((cli.dir / "fifo.json").c_str(), 0600);
    fs::create_directories(cli.dir / "folder.json");
    struct Case {
        fs::path path;
        std::string error;
    };
    // The texts are the system's own for ENOENT, ELOOP, ENXIO and EISDIR. ELOOP is what opening a
    // link with O_NOFOLLOW gives, and ENXIO is what a non-blocking open for writing gives on a
    // pipe without a reader. A blocking open would hang there.
    const std::vector<Case> cases = {
        {cli.dir / "missing" / "r.json", "No such file or directory"},
        {cli.dir / "link.json", "Too many levels of symbolic links"},
        {cli.dir / "fifo.json", "No such device or address"},  // no reader: never waited for
        {cli.dir / "folder.json", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        auto r = cli.run({"--env-check", c.path.string()});
        EXPECT_EQ(r.status, 1);
        // The rows come first, then the error.
        EXPECT_EQ(lines(r.out), ec::ROW_COUNT);
        EXPECT_EQ(r.err, c.path.string() + ": " + c.error + "\n");
    }
    EXPECT_EQ(hub_test::read_file(outside), "keep");
}

// A profile on a read-only mount, in a mount namespace of the run's own.
TEST(EnvReport, ReadOnlyProfile) {
    // Mounting needs root, and a container may still forbid a new namespace even to root, so
    // unshare is tried once before the test depends on it.
    if (::geteuid() != 0 || hub_test::run("/usr/bin/unshare", {"-m", "true"}).status != 0)
        GTEST_SKIP() << "no private mount namespace";
    Cli cli;
    fs::create_directories(cli.dir / "ro");
    fs::path receipt = cli.dir / "r.json";
    // The assignment before exec overrides the value set by Cli for this one program. Because of
    // exec the status that comes back is the hub's and not the shell's.
    std::string script = "mount -t tmpfs -o ro none \"$1\" && QUOBRIX_PROFILE=\"$1\" exec \"$2\" --env-check \"$3\"";
    // The word "sh" after the script fills $0, so the folder is $1, the program $2 and the receipt
    // $3. Private propagation keeps the mount from spreading out of the new namespace.
    auto r = hub_test::run("/usr/bin/unshare", {"-m", "--propagation", "private", "/bin/sh", "-c", script, "sh",
                                                (cli.dir / "ro").string(), TAVRINEL_HUB_PROGRAM, receipt.string()});
    // The receipt lies outside the read-only mount, so it can be written. A failing row does not
    // change the exit status: 0 means that the check ran and the receipt was stored.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("PROFILE_RO"), std::string::npos) << r.out;
    EXPECT_NE(hub_test::read_file(receipt).find("\"code\": \"PROFILE_RO\""), std::string::npos);
    EXPECT_EQ(fs::directory_iterator(cli.dir / "ro"), fs::directory_iterator());
}

}  // namespace TAVRINEL_FILE_LOCAL
