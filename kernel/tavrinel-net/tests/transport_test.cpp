/*
 * Drives the curl transport end to end and checks the text a user would see. One helper runs a
 * request, collects the body and counts progress calls; another turns the outcome into one string,
 * so that a table row can hold a success or a failure. The argument and report tests need no
 * process, the refusal test uses a missing program and a script, and the rest talk to a local feed
 * server. Several tests finish by looking through /proc, since a request must leave no curl
 * process behind.
 */
#include "tavrinel-net/transport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "feed.h"
#include "testing/reference.h"

namespace transport = tavrinel_net::transport;
using Kind = tavrinel_net::transport::NetError::Kind;

namespace TAVRINEL_FILE_LOCAL {

struct Result {
    std::expected<std::uint64_t, transport::NetError> got;
    std::string body;
    int progress_calls = 0;
};

// The progress callback counts from 1 and returns false on the call whose number equals
// cancel_after. So 1 cancels at the first report, 2 at the second, and the default -1 is never
// reached.
Result fetch(const transport::GetRequest& request, int cancel_after = -1,
             const std::string& program = "/usr/bin/curl") {
    // std::expected has to hold something before the call; this Cancelled value is overwritten by
    // the result of get.
    Result r{std::unexpected(transport::NetError{Kind::Cancelled, {}}), {}, 0};
    const transport::CurlCommand curl(program);
    r.got = curl.get(
        request,
        [&r](std::span<const std::uint8_t> piece) -> std::expected<void, std::string> {
            r.body.append(piece.begin(), piece.end());
            return {};
        },
        [&r, cancel_after](std::uint64_t) { return ++r.progress_calls != cancel_after; });
    return r;
}

// A success reads "ok " and the byte count, for example "ok 1000"; a failure reads as its Russian
// message.
std::string shown(const Result& r) {
    return r.got ? "ok " + std::to_string(*r.got) : r.got.error().russian();
}

// Processes this one started that have not been waited for.
int children() {
    // A child that has ended but was not waited for still has its /proc entry, so a count of 0
    // shows that get has reaped curl as well as ended it.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state;
        long ppid = 0;
        // The first four fields of stat are the pid, the name in parentheses, the state and the
        // parent's pid. Entries that are not processes, or that vanish during the scan, fail to
        // read and are skipped.
        if (stat >> pid >> name >> state >> ppid && ppid == ::getpid() && name == "(curl)") ++count;
    }
    return count;
}

TEST(CurlTransport, ArgumentsAreLockedDown) {
    transport::GetRequest r;
    r.url = "https://feed/latest.json";
    r.max_bytes = 123;
    // Zero must come out as "1" in the list below, because curl takes a time limit of 0 as no
    // limit.
    r.max_time = 0;
    // The whole list is compared, order included: "--disable" works only as the first argument,
    // and "--" has to stand right before the address.
    const std::vector<std::string> expected = {"--disable",
                                               "--silent",
                                               "--show-error",
                                               "--no-buffer",
                                               "--proto",
                                               "=https",
                                               "--max-redirs",
                                               "0",
                                               "--tlsv1.2",
                                               "--connect-timeout",
                                               "20",
                                               "--max-time",
                                               "1",
                                               "--max-filesize",
                                               "123",
                                               "--write-out",
                                               "%{stderr}\nQUOBRIX-STATUS %{http_code}\n",
                                               "--output",
                                               "-",
                                               "--",
                                               "https://feed/latest.json"};
    EXPECT_EQ(transport::CurlCommand::arguments(r), expected);
    r.proxy = transport::ProxyDirect{};
    auto direct = transport::CurlCommand::arguments(r);
    // The proxy options go in just before "--" and the address, so the last four arguments show
    // both the choice and its place.
    EXPECT_EQ(std::vector<std::string>(direct.end() - 4, direct.end()),
              (std::vector<std::string>{"--noproxy", "*", "--", r.url}));
    r.proxy = transport::ProxyUrl{"http://proxy:3128"};
    auto via = transport::CurlCommand::arguments(r);
    EXPECT_EQ(std::vector<std::string>(via.end() - 4, via.end()),
              (std::vector<std::string>{"--proxy", "http://proxy:3128", "--", r.url}));
    EXPECT_EQ(transport::default_transport()->fmt(), "CurlCommand { program: \"/usr/bin/curl\" }");
    EXPECT_EQ(transport::default_transport()->name(), "curl");
}

TEST(CurlTransport, ReportOfTheErrorOutput) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> status;
        const char* diagnostic;
    };
    // The rows fix the edge rules: the last status line wins even when its number does not read, a
    // status line must begin at column one, a plus sign and outer spaces are accepted, and 65536
    // is one more than the status type holds.
    const Case cases[] = {
        {"\nQUOBRIX-STATUS 200\n", 200, ""},
        {"QUOBRIX-STATUS 404\r\nQUOBRIX-STATUS 200\n", 200, ""},
        {"QUOBRIX-STATUS 200\nQUOBRIX-STATUS abc\n", std::nullopt, ""},
        {"  QUOBRIX-STATUS 200\n", std::nullopt, "  QUOBRIX-STATUS 200"},
        {"QUOBRIX-STATUS  +301 \n", 301, ""},
        {"QUOBRIX-STATUS 65536\n", std::nullopt, ""},
        {"curl: (6) Could not resolve host: feed\n\nQUOBRIX-STATUS 000\n", 0, "curl: (6) Could not resolve host: feed"},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto r = transport::read_report(c.text);
        EXPECT_EQ(r.status, c.status) << c.text;
        EXPECT_EQ(r.diagnostic, c.diagnostic) << c.text;
    }
}

TEST(CurlTransport, RefusalsThatStartNothing) {
    transport::GetRequest r;
    r.url = "http://127.0.0.1/latest.json";
    // A program that does not exist: an HTTP address never gets that far.
    EXPECT_EQ(shown(fetch(r, -1, "/nonexistent/curl")),
              "Адрес не HTTPS, запрос не отправлен: http://127.0.0.1/latest.json");
    // With an HTTPS address the same missing program is now reached, so the error comes from
    // starting it and carries the system's reason.
    r.url = "https://127.0.0.1/latest.json";
    EXPECT_EQ(
        shown(fetch(r, -1, "/nonexistent/curl")),
        "Нет связи с сервером обновлений — проверьте сеть или прокси (curl not available: No such file or directory)");
    // A program that starts and then fails is reported with its exit code and the first line of
    // its error output.
    EXPECT_EQ(shown(fetch(r, -1, std::string(TAVRINEL_TEST_DATA) + "/fake_curl.sh")),
              "Нет связи с сервером обновлений — проверьте сеть или прокси (curl exit Some(6): curl: (6) Could not "
              "resolve host: feed)");
}

TEST(CurlTransport, AnswersOfTheLocalFeed) {
    TAVRINEL_REQUIRE_REFERENCE(feed().up(), "python3 and openssl");
    struct Case {
        const char* label;
        std::string path;
        std::uint64_t max_bytes;
        std::string result;
    };
    // The limit is inclusive: 1000 bytes pass under a limit of 1000 and 1001 do not. The redirect
    // row expects the 302 itself as the error, which shows that curl did not go on to the target.
    const Case cases[] = {
        {"at the limit", "/size/1000", 1000, "ok 1000"},
        {"one over the limit", "/size/1001", 1000, "Ответ сервера больше допустимых 1000 байт"},
        {"far over the limit", "/size/300000", 1000, "Ответ сервера больше допустимых 1000 байт"},
        {"empty body", "/size/0", 1000, "ok 0"},
        {"not found", "/status/404", 1000, "На сервере обновлений нет этого канала (HTTP 404)"},
        {"server error", "/status/500", 1000, "Сервер обновлений ответил ошибкой HTTP 500"},
        {"redirect not followed", "/redirect", 1000, "Сервер обновлений ответил ошибкой HTTP 302"},
    };
    for (const auto& c : cases) {
        transport::GetRequest r;
        r.url = feed().url(c.path);
        r.max_bytes = c.max_bytes;
        const Result got = fetch(r);
        EXPECT_EQ(shown(got), c.result) << c.label;
        // Progress is reported only after bytes have arrived, so an empty body succeeds without a
        // single call.
        if (c.path == "/size/0") EXPECT_EQ(got.progress_calls, 0);
        if (c.path == "/size/1000") EXPECT_EQ(got.body, std::string(1000, 'x'));
    }
    transport::GetRequest r;
    r.url = feed().url("/short");
    const Result short_body = fetch(r);
    ASSERT_FALSE(short_body.got);
    EXPECT_EQ(short_body.got.error().kind, Kind::Unreachable);
    // Exit code 18 is curl's partial transfer: the connection closed before the announced length
    // had come. The bytes received until then must not count as a success.
    EXPECT_TRUE(short_body.got.error().text.starts_with("curl exit Some(18): curl: (18)"))
        << short_body.got.error().text;
    EXPECT_EQ(children(), 0);
}

TEST(CurlTransport, CancelEndsCurlWithTheCall) {
    TAVRINEL_REQUIRE_REFERENCE(feed().up(), "python3 and openssl");
    transport::GetRequest r;
    r.url = feed().url("/size/5000000");
    // The limit lies above the 5,000,000 bytes asked for, so only the cancel can end this request
    // early.
    r.max_bytes = 10'000'000;
    const Result got = fetch(r, 1);
    EXPECT_EQ(shown(got), "Отменено");
    EXPECT_EQ(got.progress_calls, 1);
    EXPECT_EQ(children(), 0);
}

// A body that stops coming ends by curl's own time limit.
TEST(CurlTransport, StallEndsByTheTimeLimit) {
    TAVRINEL_REQUIRE_REFERENCE(feed().up(), "python3 and openssl");
    transport::GetRequest r;
    r.url = feed().url("/stall");
    // Progress keeps answering true here, so curl's own limit has to end the request; exit code 28
    // is its timeout. The bound of ten seconds below leaves room for a slow machine.
    r.max_time = 2;
    const auto start = std::chrono::steady_clock::now();
    const Result got = fetch(r);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(got.got);
    EXPECT_TRUE(got.got.error().text.starts_with("curl exit Some(28)")) << got.got.error().text;
    EXPECT_LT(took, std::chrono::seconds(10));
}

// A body that has begun and then stalls is asked about while nothing comes:
// a cancel ends it at once, not at curl's time limit.
TEST(CurlTransport, ACancelEndsAStalledBody) {
    TAVRINEL_REQUIRE_REFERENCE(feed().up(), "python3 and openssl");
    transport::GetRequest r;
    r.url = feed().url("/stall");
    r.max_time = 60;
    const auto start = std::chrono::steady_clock::now();
    // The first call follows the bytes that arrive, the second comes from the idle wait. The time
    // limit of 60 seconds lies well past the 30 allowed below, so a pass cannot be due to curl
    // giving up.
    const Result got = fetch(r, 2);
    EXPECT_EQ(shown(got), "Отменено");
    EXPECT_EQ(got.progress_calls, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(children(), 0);
}

TEST(CurlTransport, GetBytesKeepsTheWholeAnswer) {
    TAVRINEL_REQUIRE_REFERENCE(feed().up(), "python3 and openssl");
    transport::GetRequest r;
    // 70000 bytes exceed one read buffer of 65536, so the answer must be joined from at least two
    // pieces.
    r.url = feed().url("/size/70000");
    const auto body = transport::get_bytes(*transport::default_transport(), r);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->size(), 70000u);
}

}  // namespace TAVRINEL_FILE_LOCAL
