/*
 * Supplies what the rest of the updater builds on: its errors in two languages, the configuration
 * of the running installation, and the reading and writing of small state files. The configuration
 * is put together from the path of the running program, the profile folder and values fixed at
 * build time. State is read leniently, where an unusable file counts as absent, but written
 * strictly, through a temporary file and a rename. Names taken from state records pass a path
 * check before they are returned to a caller.
 */
#include "tavrinel-net/updater/config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

#include "tavrinel-core/profile.h"
#include "tavrinel-file-platform/file.h"

namespace tavrinel_net::updater {

namespace {

using Kind = UpdateError::Kind;

// Reads errno, so it has to be called right after the failed call, before anything else can change
// the value.
std::error_code last_error() {
    return {errno, std::system_category()};
}

// The pieces are views into text. A separator at the end adds no empty piece, one at the start or
// a doubled one does: "a;b;" gives "a" and "b", ";a" gives "" and "a". Empty text gives an empty
// list.
std::vector<std::string_view> split_list(std::string_view text, char by) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t at = text.find(by);
        out.push_back(text.substr(0, at));
        if (at == text.npos) break;
        text.remove_prefix(at + 1);
    }
    return out;
}

}  // namespace

std::string UpdateError::russian() const {
    switch (kind) {
        case Kind::Net:
            return net ? net->russian() : std::string();
        case Kind::Manifest:
            return "Не удалось проверить подлинность обновления: " + (manifest ? manifest->russian() : std::string());
        case Kind::PackageMismatch:
            return "Загруженный пакет не совпал с подписанным манифестом — он не будет установлен";
        case Kind::Damaged:
            // The Russian reason is optional and falls back to the English text, which the callers
            // with a single argument rely on.
            return "Пакет обновления повреждён (" + (russian_text.empty() ? text : russian_text) + ")";
        case Kind::NoPackage:
            return "Для этой системы в выпуске нет пакета";
        case Kind::NothingToDo:
            return "Нечего устанавливать или откатывать";
        case Kind::SystemInstaller:
            return "Этот пакет ставит системный установщик: откройте " + text;
        case Kind::Io:
            return "Ошибка файловой системы (" + (russian_text.empty() ? text : russian_text) + ")";
        case Kind::NoFeed:
            return "Обновления недоступны в этой сборке";
    }
    return {};
}

std::string UpdateError::english() const {
    switch (kind) {
        case Kind::Net:
            return net ? net->english() : std::string();
        case Kind::Manifest:
            return "the update could not be authenticated: " + (manifest ? manifest->english() : std::string());
        case Kind::PackageMismatch:
            return "the downloaded package does not match the signed manifest and will not be installed";
        case Kind::Damaged:
            return "the update package is damaged (" + text + ")";
        case Kind::NoPackage:
            return "the release has no package for this system";
        case Kind::NothingToDo:
            return "nothing to install or roll back";
        case Kind::SystemInstaller:
            return "the system installer installs this package: open " + text;
        case Kind::Io:
            return "file system error (" + text + ")";
        case Kind::NoFeed:
            return "this build has no update feed";
    }
    return {};
}

UpdateError io_error(std::string text) {
    return UpdateError{Kind::Io, std::move(text), std::nullopt, std::nullopt, {}};
}

// The English text goes into the common text field and the Russian one into the last, so the order
// of the fields is the reverse of the parameters.
UpdateError io_error(std::string russian, std::string english) {
    return UpdateError{Kind::Io, std::move(english), std::nullopt, std::nullopt, std::move(russian)};
}

UpdateError io(std::string_view label, const std::error_code& error) {
    return io_error(std::string(label) + ": " + error.message());
}

UpdateError damaged(std::string reason) {
    return UpdateError{Kind::Damaged, std::move(reason), std::nullopt, std::nullopt, {}};
}

UpdateError damaged(std::string russian, std::string english) {
    return UpdateError{Kind::Damaged, std::move(english), std::nullopt, std::nullopt, std::move(russian)};
}

// Walks up from the program to the nearest folder whose name ends in ".app" and returns the folder
// holding it: "/opt/X.app/Contents/MacOS/x" gives "/opt". Without such a folder the program's own
// folder is the root, so "/usr/bin/x" gives "/usr/bin". A bare file name has no parent and gives
// no root.
std::optional<std::filesystem::path> install_root_for(const std::filesystem::path& program) {
    if (!program.has_parent_path()) return std::nullopt;
    for (std::filesystem::path at = program;; at = at.parent_path()) {
        const std::string name = at.filename().string();
        const std::size_t dot = name.rfind('.');
        // With dot > 0 a folder named just ".app" does not count, since there is no name before
        // the extension.
        if (name != ".." && dot != std::string::npos && dot > 0 && name.substr(dot + 1) == "app")
            return at.has_parent_path() && at.parent_path() != at ? at.parent_path() : program.parent_path();
        // The root folder is its own parent, so without this test the walk would never end.
        if (!at.has_parent_path() || at.parent_path() == at) break;
    }
    return program.parent_path();
}

std::vector<manifest::TrustedKey> release_keys() {
    // "id=64 hex digits" entries separated by ";".
    std::vector<manifest::TrustedKey> keys;
    // An entry without "=" or with a value that hex32 does not accept is skipped without an error.
    // If no entry reads, the list is empty.
    for (const std::string_view entry : split_list(TAVRINEL_UPDATE_KEYS, ';')) {
        const std::size_t eq = entry.find('=');
        if (eq == entry.npos) continue;
        if (const auto key = manifest::hex32(entry.substr(eq + 1)))
            keys.push_back({std::string(entry.substr(0, eq)), *key});
    }
    return keys;
}

std::expected<UpdaterConfig, UpdateError> UpdaterConfig::for_current_install(std::string_view version) {
    std::error_code error;
    // The link names the program file that is actually running, whatever name or working folder it
    // was started with.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected(io("current_exe", error));
    const auto root = install_root_for(program);
    if (!root) return std::unexpected(io_error("install root"));
    const std::string_view host = TAVRINEL_UPDATE_FEED_HOST;
    UpdaterConfig c;
    c.updates_dir = tavrinel_core::profile::profile_dir() / "updates";
    // A build without a feed host checks nothing, but still installs and
    // rolls back what is on disk.
    if (!host.empty()) {
        c.feed = "https://" + std::string(host) + "/updates";
        c.hosts = {std::string(host)};
    }
    // The version comes from the caller as text; one that does not parse is an error here, because
    // the update check later compares it with the release's version.
    const auto current = manifest::Version::parse(version);
    if (!current) return std::unexpected(io_error("bad current version"));
    c.current = *current;
    c.target = std::string(TARGET);
    c.keys = release_keys();
    c.install_root = *root;
    c.proxy = transport::ProxySystem{};
    return c;
}

// A missing file, a read error and text that does not parse all give the same empty result, so the
// caller cannot tell them apart.
std::optional<json::Value> read_state(const std::filesystem::path& folder, std::string_view name) {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) return std::nullopt;
    // One byte past the reader's cap is enough for it to refuse.
    std::string bytes(json::MAX_DOCUMENT_BYTES + 1, '\0');
    // A file shorter than the buffer sets the stream's end and fail flags, which is the normal
    // case here; hence only bad() counts as an error, and gcount gives the real length.
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    auto v = json::parse(bytes);
    if (!v) return std::nullopt;
    return std::move(*v);
}

// A reader of path finds the old content or the new, never a mixture, because the data is
// completed under another name and then renamed over it.
std::expected<void, UpdateError> atomic_write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::filesystem::path temporary = path;
    // The extension is replaced, not added: "state.json" is written through "state.tmp". Two files
    // in one folder that differ only in their extension share this name and must not be written at
    // the same time.
    temporary.replace_extension("tmp");
    tavrinel_file_platform::File file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (file.fd() < 0) return std::unexpected(io("create state", last_error()));
    // write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated, and a return of 0 is made an error, as it would otherwise loop
    // forever.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(io("write state", last_error()));
        if (n == 0) return std::unexpected(io("write state", std::make_error_code(std::errc::io_error)));
        done += static_cast<std::size_t>(n);
    }
    // The data must be on the disk before the rename; in the other order a power loss could leave
    // the final name on an empty or partial file.
    if (::fsync(file.fd()) != 0) return std::unexpected(io("write state", last_error()));
    if (::rename(temporary.c_str(), path.c_str()) != 0) return std::unexpected(io("rename state", last_error()));
    // The rename is on the disk only once the folder is.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    tavrinel_file_platform::File dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // An error at this point means only that the rename may not survive a power loss; the new
    // content is already visible under path.
    if (dir.fd() < 0 || ::fsync(dir.fd()) != 0) return std::unexpected(io("rename state", last_error()));
    return {};
}

std::expected<void, UpdateError> atomic_write(const std::filesystem::path& path, std::string_view text) {
    return atomic_write(path,
                        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Here "items" is required, and a record without it is an error. The overload below takes a
// missing member as an empty list, so that case has to be caught first.
std::expected<std::vector<std::string>, UpdateError> string_list(const json::Value& record) {
    if (!record.get("items")) return std::unexpected(io_error("state field items"));
    return string_list(record, "items");
}

std::expected<std::vector<std::string>, UpdateError> string_list(const json::Value& record, std::string_view member) {
    const json::Value* items = record.get(member);
    if (!items) return std::vector<std::string>{};
    const json::Array* list = items->as_array();
    const std::string field = "state field " + std::string(member);
    if (!list) return std::unexpected(io_error(field));
    std::vector<std::string> out;
    for (const json::Value& item : *list) {
        const std::string* name = item.as_string();
        if (!name) return std::unexpected(io_error(field));
        out.push_back(*name);
    }
    // Each name must be a single path component. "a/b" would pass safe_relative as a relative
    // path, but is refused here for its slash.
    for (const std::string& name : out)
        if (!safe_relative(name) || name.find('/') != std::string::npos)
            return std::unexpected(damaged("unsafe item name"));
    return out;
}

// Accepts a relative path with forward slashes that cannot climb out of the folder it is joined
// to: "a/b" passes, while "", "/a", "../a", "a/../b", "./a" and "c:a" do not.
bool safe_relative(std::string_view path) {
    // The length 3 is given explicitly because the set ends with a NUL byte, which a plain string
    // literal would cut off.
    if (path.empty() || path.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) return false;
    if (path.front() == '/') return false;
    const auto pieces = split_list(path, '/');
    // front is valid here, since a path that is not empty always gives at least one piece.
    if (pieces.front() == ".") return false;
    for (const std::string_view piece : pieces)
        if (piece == "..") return false;
    return true;
}

// Two lower-case digits for each byte, high half first, so 0x0f becomes "0f" and the result is
// always 64 characters long.
std::string hex(std::span<const std::uint8_t, 32> bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : bytes) {
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

std::uint64_t system_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    // A clock set before 1970 gives a negative count, which would turn into a huge number when
    // made unsigned; it is reported as 0.
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace tavrinel_net::updater
