/*
 * Runs curl as a child process for each request and turns its output, error text and exit status
 * into a byte count or a NetError. The request first becomes an argument list, then curl is
 * spawned with one pipe for the body and one for its error output. The calling thread streams the
 * body to the writer and asks the progress callback, while a second thread drains the error
 * output. Once the child is reaped and that thread joined, the collected text is parsed for the
 * HTTP status, which decides whether the streamed bytes count as an answer.
 */
#include "tavrinel-net/transport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "tavrinel-net/address.h"
#include "tavrinel-unicode/utf.h"

// Handed on to curl unchanged, which is how its proxy variables reach it when the request names no
// proxy.
extern char** environ;

namespace tavrinel_net::transport {

namespace {

using Kind = NetError::Kind;

// curl's error output is a few lines; more is kept no further.
constexpr std::size_t MAX_ERROR_OUTPUT = std::size_t{1} << 20;
// Must match the marker in the "--write-out" argument below, trailing space included; if the two
// differ, no status is found and even a good answer ends as an HTTP error with status 0.
constexpr std::string_view STATUS_LINE = "QUOBRIX-STATUS ";
// While no byte comes the caller is asked again this often, so that a body
// that stalls still answers a cancel at once rather than at curl's time limit.
constexpr int IDLE_ASK_MS = 250;

std::unexpected<NetError> fail(Kind kind, std::string text = {}) {
    return std::unexpected(NetError{kind, std::move(text)});
}

std::string error_text(int error) {
    return std::strerror(error);
}

// Works on whole characters, not bytes, so white space outside ASCII is removed too and no
// multi-byte character is cut in half.
std::string_view trim(std::string_view s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end) {
        std::size_t pos = begin;
        if (!white_space(tavrinel_unicode::utf::next_utf8(s, pos))) break;
        begin = pos;
    }
    while (end > begin) {
        // Step back over one character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        // The start was found by skipping back over continuation bytes (10xxxxxx), so decoding
        // begins at the lead byte of the last character.
        std::size_t pos = start;
        if (!white_space(tavrinel_unicode::utf::next_utf8(s, pos))) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

// Accepts an optional plus sign and decimal digits, nothing else: "+301" gives 301 and "000" gives
// 0, while an empty text or "abc" gives no value.
std::optional<std::uint16_t> status_number(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint32_t v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, so v stays far below the 32-bit range however long the text
        // is: "65536" is refused at its last digit, when 6553 * 10 + 6 passes 65535.
        if (v > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(v);
}

// The views point into text, which must outlive them. A carriage return is dropped only in front
// of a line feed, and text that ends with a line feed yields one more, empty, line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t lf = text.find('\n', start);
        std::string_view line = text.substr(start, lf == text.npos ? text.npos : lf - start);
        if (lf != text.npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (lf == text.npos) break;
        start = lf + 1;
    }
    return lines;
}

// Drains curl's error output while the body is read, so curl never stalls
// on a full pipe.
std::string collect(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the cap the bytes are still read and thrown away; if reading stopped instead, curl
        // could block on the full pipe and never exit.
        if (text.size() < MAX_ERROR_OUTPUT) text.append(buf, std::min<std::size_t>(n, MAX_ERROR_OUTPUT - text.size()));
    }
    ::close(fd);
    // Text that is not valid UTF-8 is dropped whole, so the report then holds neither a status nor
    // a diagnostic.
    if (!tavrinel_unicode::utf::valid_utf8(text)) text.clear();
    return text;
}

}  // namespace

std::string NetError::russian() const {
    switch (kind) {
        case Kind::NotHttps:
            return "Адрес не HTTPS, запрос не отправлен: " + text;
        case Kind::Http:
            if (status == 404) return "На сервере обновлений нет этого канала (HTTP 404)";
            return "Сервер обновлений ответил ошибкой HTTP " + std::to_string(status);
        case Kind::TooLarge:
            return "Ответ сервера больше допустимых " + std::to_string(limit) + " байт";
        case Kind::Unreachable:
            return "Нет связи с сервером обновлений — проверьте сеть или прокси (" + text + ")";
        case Kind::Cancelled:
            return "Отменено";
    }
    return {};
}

std::string NetError::english() const {
    switch (kind) {
        case Kind::NotHttps:
            return "not an HTTPS address, nothing was sent: " + text;
        case Kind::Http:
            if (status == 404) return "the update server has no such channel (HTTP 404)";
            return "the update server answered with HTTP error " + std::to_string(status);
        case Kind::TooLarge:
            return "the server's answer is larger than " + std::to_string(limit) + " bytes";
        case Kind::Unreachable:
            return "no connection to the update server, check the network or proxy (" + text + ")";
        case Kind::Cancelled:
            return "cancelled";
    }
    return {};
}

CurlReport read_report(std::string_view text) {
    CurlReport report;
    const auto lines = lines_of(text);
    // Searched from the end, because the wanted line is written after the transfer, below whatever
    // curl printed before. The search stops at the first marker it meets, even if the number after
    // it does not read.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->starts_with(STATUS_LINE)) {
            report.status = status_number(trim(it->substr(STATUS_LINE.size())));
            break;
        }
    }
    for (const std::string_view line : lines) {
        // Compared without the trailing space of the marker, so that a bare marker line with no
        // number is not mistaken for a message from curl.
        if (!line.empty() && !line.starts_with(STATUS_LINE.substr(0, STATUS_LINE.size() - 1))) {
            report.diagnostic = std::string(line);
            break;
        }
    }
    return report;
}

// "%{stderr}" sends the status line to the error output, which leaves standard output to the body
// alone. The time limit is raised to at least 1 because curl reads 0 as unlimited.
std::vector<std::string> CurlCommand::arguments(const GetRequest& request) {
    // "--disable" must come first: no configuration file of the user's may
    // add options that undo the ones below. "--no-buffer" passes each piece
    // on as it comes, so that a stalled body still shows its first bytes.
    std::vector<std::string> args = {"--disable",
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
                                     std::to_string(std::max<std::uint64_t>(request.max_time, 1)),
                                     "--max-filesize",
                                     std::to_string(request.max_bytes),
                                     "--write-out",
                                     "%{stderr}\nQUOBRIX-STATUS %{http_code}\n",
                                     "--output",
                                     "-"};
    // ProxySystem adds no option, which leaves curl to its environment. The "*" after "--noproxy"
    // matches every host and so overrides that environment.
    if (std::holds_alternative<ProxyDirect>(request.proxy)) {
        args.insert(args.end(), {"--noproxy", "*"});
    } else if (const auto* url = std::get_if<ProxyUrl>(&request.proxy)) {
        args.insert(args.end(), {"--proxy", url->address});
    }
    // "--" ends the options, so the address is taken as an address whatever it begins with.
    args.insert(args.end(), {"--", request.url});
    return args;
}

// The body goes to out before the status is known, so out may already have received an error page
// or part of a body when this returns an error. The caller may use what was written only after a
// success.
std::expected<std::uint64_t, NetError> CurlCommand::get(const GetRequest& request, const Writer& out,
                                                        const Progress& progress) const {
    if (!https_host(request.url)) return fail(Kind::NotHttps, request.url);
    const std::vector<std::string> args = arguments(request);
    // The pointers refer to the strings in args and program_, so args must stay alive and
    // unchanged until the spawn below is done.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program_.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int body[2], errors[2];
    // O_CLOEXEC keeps the pipe ends out of any other program started meanwhile. The dup2 actions
    // below make copies without that flag, so curl gets just its standard output and error output.
    if (::pipe2(body, O_CLOEXEC) != 0) return fail(Kind::Unreachable, "curl not available: " + error_text(errno));
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        // Saved first, since the close calls may change errno.
        const int e = errno;
        ::close(body[0]);
        ::close(body[1]);
        return fail(Kind::Unreachable, "curl not available: " + error_text(e));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, body[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    pid_t pid = 0;
    // No shell and no program search: the program is an absolute path.
    const int spawned = ::posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(body[1]);
    ::close(errors[1]);
    // posix_spawn returns the error number itself and does not report through errno. The write
    // ends are closed above in either case: while this process held one open, the reads would
    // never see the end of curl's output.
    if (spawned != 0) {
        ::close(body[0]);
        ::close(errors[0]);
        return fail(Kind::Unreachable, "curl not available: " + error_text(spawned));
    }
    std::string error_output;
    std::thread reader;
    try {
        // The thread owns errors[0] from here on and closes it in collect. It alone touches
        // error_output until the join below. If it cannot be started, the handler closes the
        // descriptor itself and reaps the killed child.
        reader = std::thread([&error_output, fd = errors[0]] { error_output = collect(fd); });
    } catch (const std::system_error& e) {
        ::kill(pid, SIGKILL);
        ::close(body[0]);
        ::close(errors[0]);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        return fail(Kind::Unreachable, e.what());
    }

    std::vector<std::uint8_t> buffer(READ_BUFFER_BYTES);
    std::uint64_t total = 0;
    std::optional<NetError> stopped;
    for (;;) {
        pollfd waiting{body[0], POLLIN, 0};
        // The timeout lets a silent connection still reach the progress callback. When curl closes
        // its output, poll reports that as ready too, and the read below then returns 0.
        const int ready = ::poll(&waiting, 1, IDLE_ASK_MS);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            stopped = NetError{Kind::Unreachable, error_text(errno)};
            break;
        }
        if (ready == 0) {
            // Only once a body has begun: an empty answer reports no progress.
            if (total > 0 && !progress(total)) {
                stopped = NetError{Kind::Cancelled, {}};
                break;
            }
            continue;
        }
        const ssize_t n = ::read(body[0], buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            stopped = NetError{Kind::Unreachable, error_text(errno)};
            break;
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // Tested before the piece is handed on, so out never receives more than max_bytes in
        // total. This holds even when curl did not know the length in advance and could not refuse
        // it at the start.
        if (total > request.max_bytes) {
            stopped = NetError{Kind::TooLarge, {}, 0, request.max_bytes};
            break;
        }
        if (auto written = out(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n))); !written) {
            stopped = NetError{Kind::Unreachable, "write: " + written.error()};
            break;
        }
        if (!progress(total)) {
            stopped = NetError{Kind::Cancelled, {}};
            break;
        }
    }
    // Needed only when the loop gave up early; after a normal end of output curl exits by itself.
    // The kill also closes curl's end of the error pipe, which lets the reader thread finish and
    // the join return.
    if (stopped) ::kill(pid, SIGKILL);
    ::close(body[0]);
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const int wait_error = waited < 0 ? errno : 0;
    reader.join();
    if (wait_error != 0) return fail(Kind::Unreachable, error_text(wait_error));
    // Comes before the exit status is looked at: curl was killed on this path, and the true reason
    // would be hidden behind "curl exit None".
    if (stopped) return std::unexpected(std::move(*stopped));

    const CurlReport report = read_report(error_output);
    const bool exited = WIFEXITED(status);
    const int code = exited ? WEXITSTATUS(status) : -1;
    // 63 is curl's exit code for a file above "--max-filesize". It gives the same error as the
    // count in the loop, so the caller sees one result whichever side noticed first.
    if (exited && code == 63) return std::unexpected(NetError{Kind::TooLarge, {}, 0, request.max_bytes});
    if (!exited || code != 0) {
        if (error_output.find("maximum allowed file size") != std::string::npos)
            return std::unexpected(NetError{Kind::TooLarge, {}, 0, request.max_bytes});
        // Written as "Some(6)" for an exit code and "None" for an end by signal, where there is no
        // code to show.
        const std::string shown = exited ? "Some(" + std::to_string(code) + ")" : "None";
        return fail(Kind::Unreachable, "curl exit " + shown + ": " + report.diagnostic);
    }
    // Only 200 is a success. Curl exits with 0 for a 404 or a redirect as well, so the exit code
    // alone does not tell; a missing status is passed on as 0.
    if (report.status == 200) return total;
    return std::unexpected(NetError{Kind::Http, {}, report.status.value_or(0)});
}

std::unique_ptr<Transport> default_transport() {
    return std::make_unique<CurlCommand>(TAVRINEL_CURL_PROGRAM);
}

// The pieces are gathered in a local buffer that is dropped on error, so a partial body never
// reaches the caller. Progress always agrees, so this request cannot be cancelled.
std::expected<std::vector<std::uint8_t>, NetError> get_bytes(const Transport& transport, const GetRequest& request) {
    std::vector<std::uint8_t> body;
    auto got = transport.get(
        request,
        [&body](std::span<const std::uint8_t> piece) -> std::expected<void, std::string> {
            body.insert(body.end(), piece.begin(), piece.end());
            return {};
        },
        [](std::uint64_t) { return true; });
    if (!got) return std::unexpected(std::move(got).error());
    return body;
}

}  // namespace tavrinel_net::transport
