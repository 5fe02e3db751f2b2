/*
 * Runs the environment check for a worker process or the command line and turns its rows into
 * text. In the worker, worker_main reads one frame, decode_request turns its "key=value" lines
 * into a Request, run_report runs the rows, and encode_reply writes tab-separated lines for
 * decode_report to read back. On the command line, cli_run prints a table and writes the JSON
 * receipt to a given path, while run_report stores the same JSON under the profile when asked.
 * Both text formats need values free of line ends, and the reply also free of tabs, so each
 * encoder has to change together with its decoder.
 */
#include "tavrinel-hub/bridge/workers/env_check/env_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include "tavrinel-base/release.h"
#include "tavrinel-core/profile.h"
#include "tavrinel-hub/bridge/workers/diagnostics/support_package.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-platform/support_info.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::env_check {

namespace fs = std::filesystem;

namespace {

// Duration, receipt name and system text: the three parts encode_reply puts on its first line.
constexpr std::size_t HEADER_FIELDS = 3;
// One per value that encode_reply writes for a row, from the id to the hint; a field added there
// needs this count raised too.
constexpr std::size_t ROW_FIELDS = 9;

Error word_error(const char* word) {
    return error(ErrorKind::InvalidData, word);
}

// Lines at line feeds, a carriage return before one dropped; a final line
// feed starts no further line.
std::vector<std::string_view> split_lines(std::string_view text) {
    // "a\r\n\nb" gives "a", "" and "b": empty lines in the middle are kept, and decode_request
    // refuses them because they hold no "=".
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        auto line = text.substr(start, end - start);
        // The second condition holds when a line feed was found, so a carriage return that ends
        // the text without one stays part of the line.
        if (line.ends_with('\r') && end < text.size()) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Gives one field more than there are tabs, empty ones included: "12\t\t" is "12", "" and "". The
// exact counts checked in decode_report depend on this.
std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        auto end = line.find('\t', start);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

// An optional "+", then digits only, within the type.
template <typename T>
std::optional<T> parse_unsigned(std::string_view text) {
    // from_chars refuses a leading plus, so one is dropped here; "+" alone then becomes empty and
    // gives none, and "++5" fails in from_chars.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end is compared as well because from_chars stops quietly at the first foreign character:
    // "12x" would otherwise read as 12. A number too large for T, such as 4294967296 for 32 bits,
    // arrives as an error code.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Text that is not wholly a number gives 0, which the dpi row shows as 0 %. from_chars also
// accepts "inf" and "nan", which percentage handles.
float parse_scale(std::string_view text) {
    float value = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0.0f;
    return value;
}

// A Linux path may hold any bytes, while decode_request refuses a whole frame that is not valid
// UTF-8, so the path is decoded and encoded again character by character.
std::string lossy_path(const fs::path& path) {
    const std::string& raw = path.native();
    std::string out;
    out.reserve(raw.size());
    std::size_t pos = 0;
    while (pos < raw.size()) tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(raw, pos));
    return out;
}

std::string system_error_text(int code) {
    return std::string(std::strerror(code));
}

// Writes the whole text to a file opened for it; false with errno set.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        // write may take fewer bytes than offered, so the written part is cut from the front and
        // the loop goes on with the rest.
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as a failure, since retrying it could loop without end.
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes a temporary file and renames it over the target, so a reader of the target finds the old
// receipt or the complete new one. The name depends on the build alone, so a later check of the
// same build replaces the earlier receipt. Returns the bare file name without its folder, or none
// when a step fails.
std::optional<std::string> store_receipt(const fs::path& profile, const std::string& build, const std::string& text) {
    std::error_code ec;
    fs::path folder = profile / RECEIPT_FOLDER;
    fs::create_directories(folder, ec);
    if (ec) return std::nullopt;
    std::string name = "env-linux-" + build + ".json";
    fs::path target = folder / name;
    fs::path temporary = folder / (name + ".tmp");
    ::unlink(temporary.c_str());
    // O_EXCL demands that the name be free, which is why a leftover temporary is unlinked first; a
    // link placed under that name is not followed either. Mode 0600 keeps the receipt to its
    // owner.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    bool written = write_all(fd, text);
    // close stands on the left of && so that it runs even after a failed write; its own failure
    // also counts, as it can report a late write error.
    written = (::close(fd) == 0) && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) return std::nullopt;
    return name;
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point started) {
    auto d = std::chrono::steady_clock::now() - started;
    if (d.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

std::string pad(std::string_view text, std::size_t width) {
    std::string out(text);
    // Columns count characters, not bytes: the titles are Cyrillic.
    std::size_t chars = 0;
    // A byte whose top two bits are 10 continues a character and is not counted: "да" is four
    // bytes but two characters, so a width of 5 adds three spaces. Text already at or past the
    // width stays whole.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    if (chars < width) out.append(width - chars, ' ');
    return out;
}

// A failed print is ignored on purpose: it does not change the outcome that cli_run returns.
void put(int fd, std::string text) {
    [[maybe_unused]] bool ignored = write_all(fd, text);
}

}  // namespace

std::uint64_t unix_now() {
    auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return s.count() < 0 ? 0 : static_cast<std::uint64_t>(s.count());
}

std::string build_id(const fs::path& executable) {
    auto snapshot = diagnostics::collect(executable, diagnostics::Journal{});
    if (!snapshot) return "unknown";
    // A commit of 8 to 12 characters is used whole and a longer one is cut to 12; one under 8 is
    // passed over and the program's digest is used instead.
    if (snapshot->build_claim && snapshot->build_claim->source_commit.size() >= 8)
        return snapshot->build_claim->source_commit.substr(0, 12);
    return "bin" + snapshot->hub_collector_binary_sha256.substr(0, 12);
}

std::string build_id() {
    std::error_code ec;
    // The kernel's link to the running program, which does not depend on the working folder or on
    // how the program was started.
    auto executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "unknown";
    return build_id(executable);
}

Report run_report(const Request& request, const Probes& probes) {
    auto started = std::chrono::steady_clock::now();
    Report report;
    report.rows = run_all(request, probes);
    // Taken before the receipt is stored, so the build digest and the file writing do not count as
    // time of the check.
    report.duration_ms = elapsed_ms(started);
    // run_all returns nothing but rows, so the system is asked again here for the receipt and the
    // header text.
    System system = probes.system ? probes.system() : System{};
    if (request.save) {
        std::string build = build_id();
        // When storing fails, saved stays empty and the report still goes out with its rows.
        report.saved = store_receipt(request.profile, build,
                                     receipt_json(report.rows, build, report.duration_ms, unix_now(), system));
    }
    report.os = os_text(system);
    return report;
}

std::string quote(std::string_view text) {
    std::string out = "\"";
    // Bytes from 0x80 up pass unchanged, so Cyrillic stays readable. The cast below is needed
    // because a signed char would make those bytes negative and turn them into spaces.
    for (char c : text) {
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    out += '"';
    return out;
}

std::optional<std::string> os_version(const System& system) {
    auto base = tavrinel_platform::support_info::kernel_base(system.release);
    if (!base) return std::nullopt;
    return std::to_string((*base)[0]) + "." + std::to_string((*base)[1]) + "." + std::to_string((*base)[2]);
}

// Writes the JSON by hand in a fixed key order. A row gives its id, status, code and g5; the
// result, detail, meaning and hint texts are left out of the receipt.
std::string receipt_json(std::span<const Row> rows, std::string_view build, std::uint64_t duration_ms,
                         std::uint64_t checked_at_unix, const System& system) {
    auto version = os_version(system);
    std::string out = "{\n";
    out += "  \"schema\": 1,\n";
    out += "  \"kind\": " + quote(RECEIPT_KIND) + ",\n";
    out += "  \"os\": \"linux\",\n";
    // An unread version is the bare word null, not a quoted string.
    out += "  \"os_version\": " + (version ? quote(*version) : std::string("null")) + ",\n";
    out += "  \"arch\": " + quote(system.machine.empty() ? "x86_64" : system.machine) + ",\n";
    out += "  \"hub_version\": " + quote(tavrinel_base::release::version()) + ",\n";
    out += "  \"build\": " + quote(build) + ",\n";
    out += "  \"checked_at_unix\": " + std::to_string(checked_at_unix) + ",\n";
    out += "  \"duration_ms\": " + std::to_string(duration_ms) + ",\n";
    out += "  \"rows\": [\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        out += "    {\"id\": " + quote(r.id) + ", \"status\": " + quote(status_name(r.status)) +
               ", \"code\": " + quote(r.code) + ", \"g5\": " + quote(r.g5) + "}";
        // JSON allows no comma after the last element, so the last row goes without one.
        if (i + 1 < rows.size()) out += ",";
        out += "\n";
    }
    if (rows.empty()) out += "\n";
    out += "  ]\n}\n";
    return out;
}

std::string encode_request(const Request& request) {
    char scale[32];
    // Gives the shortest text that reads back as the same float, whatever the locale. to_chars
    // writes no closing zero, so the string below is built from the two pointers.
    auto end = std::to_chars(scale, scale + sizeof scale, request.scale).ptr;
    std::string out;
    out += "present=" + std::string(request.present ? "1" : "0") + "\n";
    out += "backend=" + flat(request.backend) + "\n";
    out += "scale=" + std::string(scale, end) + "\n";
    out += "width=" + std::to_string(request.width) + "\n";
    out += "height=" + std::to_string(request.height) + "\n";
    out += "a11y_total=" + std::to_string(request.a11y_total) + "\n";
    out += "a11y_named=" + std::to_string(request.a11y_named) + "\n";
    out += "save=" + std::string(request.save ? "1" : "0") + "\n";
    out += "profile=" + flat(lossy_path(request.profile)) + "\n";
    return out;
}

// Keys may come in any order: a missing one keeps the default of Request and a repeated one takes
// its last value. An unknown key, or a line without "=", refuses the whole request.
std::expected<Request, Error> decode_request(std::span<const std::uint8_t> frame) {
    std::string_view text(reinterpret_cast<const char*>(frame.data()), frame.size());
    if (!tavrinel_unicode::utf::valid_utf8(text)) return std::unexpected(word_error("utf8"));
    Request request;
    for (auto line : split_lines(text)) {
        // The first "=" splits the line, so a value may hold more of them: "profile=/a=b" gives
        // the path "/a=b".
        auto eq = line.find('=');
        if (eq == std::string_view::npos) return std::unexpected(word_error("line"));
        auto key = line.substr(0, eq);
        auto value = line.substr(eq + 1);
        // An unreadable or too large number becomes 0 and does not refuse the request.
        auto number = [&] { return parse_unsigned<std::uint32_t>(value).value_or(0); };
        if (key == "present")
            request.present = value == "1";
        else if (key == "backend")
            request.backend = value;
        else if (key == "scale")
            request.scale = parse_scale(value);
        else if (key == "width")
            request.width = number();
        else if (key == "height")
            request.height = number();
        else if (key == "a11y_total")
            request.a11y_total = number();
        else if (key == "a11y_named")
            request.a11y_named = number();
        else if (key == "save")
            request.save = value == "1";
        else if (key == "profile")
            request.profile = fs::path(std::string(value));
        else
            return std::unexpected(word_error("key"));
    }
    return request;
}

std::string encode_reply(const Report& report) {
    // A receipt that was not saved is written as an empty field, which decode_report turns back
    // into none.
    std::string out = std::to_string(report.duration_ms) + "\t" + flat(report.saved.value_or(std::string())) + "\t" +
                      flat(report.os) + "\n";
    for (const auto& r : report.rows) {
        out += flat(r.id) + "\t" + std::string(status_name(r.status)) + "\t" + flat(r.code) + "\t" + flat(r.g5) + "\t" +
               flat(r.result) + "\t" + flat(r.detail) + "\t" + flat(r.meaning) + "\t" +
               std::string(action_name(r.action)) + "\t" + flat(r.hint) + "\n";
    }
    return out;
}

std::expected<Report, Error> decode_report(std::span<const std::uint8_t> reply) {
    const auto refused = std::unexpected(word_error("report"));
    std::string_view text(reinterpret_cast<const char*>(reply.data()), reply.size());
    if (!tavrinel_unicode::utf::valid_utf8(text)) return refused;
    auto lines = split_lines(text);
    // The first line is the header, so the rows are one fewer than the lines. The empty test has
    // to come first, or the subtraction would wrap around.
    if (lines.empty() || lines.size() - 1 > ROW_COUNT) return refused;
    auto header = split_tabs(lines[0]);
    if (header.size() != HEADER_FIELDS) return refused;
    auto duration = parse_unsigned<std::uint64_t>(header[0]);
    if (!duration || header[0].find_first_not_of("+0123456789") != std::string_view::npos) return refused;
    Report report;
    report.duration_ms = *duration;
    if (!header[1].empty()) report.saved = std::string(header[1]);
    report.os = header[2];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        auto f = split_tabs(lines[i]);
        if (f.size() != ROW_FIELDS) return refused;
        // A status word that status_from does not know refuses the whole report, not just its row.
        auto status = status_from(f[1]);
        if (!status) return refused;
        report.rows.push_back(row(f[0], *status, f[2], f[3], std::string(f[4]), std::string(f[5]), std::string(f[6]),
                                  action_from(f[7]), std::string(f[8])));
    }
    return report;
}

// Returns false without writing a reply when the frame cannot be read or the request is malformed,
// so the other side has to cope with getting no answer.
bool worker_main() {
    auto frame = worker_process::read_frame(FRAME_LIMIT);
    if (!frame) return false;
    auto request = decode_request(*frame);
    if (!request) return false;
    auto reply = encode_reply(run_report(*request));
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size());
    return worker_process::write_frame(bytes).has_value();
}

// Sets nothing but the profile, so the window fields keep the defaults of Request. The table is
// printed before the receipt is opened, so the rows are seen even when the file cannot be written.
bool cli_run(const fs::path& receipt, const fs::path& profile, const Probes& probes) {
    Request request;
    request.profile = profile;
    auto started = std::chrono::steady_clock::now();
    auto rows = run_all(request, probes);
    auto duration = elapsed_ms(started);
    std::string table;
    for (const auto& r : rows) {
        table += pad(status_name(r.status), 5) + " " + pad(name_of(r.id).first, 24) + " " + pad(r.code, 22) + " " +
                 r.result + "\n";
    }
    put(STDOUT_FILENO, table);
    System system = probes.system ? probes.system() : System{};
    std::string text = receipt_json(rows, build_id(), duration, unix_now(), system);
    // The named file is written in place, but never through a link and never
    // into a FIFO or device that happens to carry the name.
    int fd = ::open(receipt.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    // errno is kept at once, before a later call can change it. O_NONBLOCK makes opening a FIFO
    // that nobody reads fail here instead of waiting for a reader.
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // The check looks at the opened descriptor, not at the path, so it judges the very file
        // that will be written. Emptying waits for it, which is why open carries no O_TRUNC. errno
        // is cleared beforehand so that a write of 0 bytes, which sets none, is reported as EIO.
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            failure = errno;
        else if (!S_ISREG(st.st_mode))
            failure = EINVAL;
        else if ((errno = 0, ::ftruncate(fd, 0) != 0) || !write_all(fd, text))
            failure = errno ? errno : EIO;
        // A failed close counts as well, but does not replace an earlier reason.
        if (::close(fd) != 0 && failure == 0) failure = errno;
    }
    if (failure != 0) {
        put(STDERR_FILENO, lossy_path(receipt) + ": " + system_error_text(failure) + "\n");
        return false;
    }
    put(STDOUT_FILENO, std::string(TEXT_CLI_SAVED) + lossy_path(receipt) + "\n");
    return true;
}

bool cli_main(const fs::path& receipt) {
    return cli_run(receipt, tavrinel_core::profile::profile_dir(), Probes());
}

}  // namespace tavrinel_hub::env_check
