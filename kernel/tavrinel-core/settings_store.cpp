#include "tavrinel-core/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_core::settings_store {

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool has_control(std::string_view text) {
    return text.find_first_of("\t\n\r") != std::string_view::npos;
}

Error io_failure(const char* russian, const char* english, int errnum) {
    return Error{ErrorKind::Io, std::string(russian) + ": " + std::strerror(errnum),
                 std::string(english) + ": " + std::strerror(errnum), errnum};
}

// Closes the descriptor on every way out of the read.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

Error invalid_settings() {
    return Error{ErrorKind::InvalidData, "недопустимые или слишком большие параметры", "invalid or oversized settings",
                 0};
}

Error not_regular() {
    return Error{ErrorKind::InvalidInput, "файл параметров не является обычным файлом",
                 "settings entry is not a regular file", 0};
}

bool is_favourite_key(std::string_view key) {
    if (key.size() != FAVOURITE_KEY_BYTES || !key.starts_with(FAVOURITE_PREFIX)) return false;
    for (char c : key.substr(FAVOURITE_PREFIX.size()))
        if (!is_hex(c)) return false;
    return true;
}

std::expected<void, Error> validate(const Values& values) {
    std::size_t favourites = 0;
    for (const auto& [key, value] : values)
        if (is_favourite_key(key)) ++favourites;
    std::size_t others = values.size() - favourites;
    if (values.size() > MAX_ENTRIES || favourites > MAX_FAVOURITES || others > MAX_OTHERS)
        return std::unexpected(invalid_settings());
    std::size_t total = 0;
    for (const auto& [key, value] : values) {
        if (key.starts_with(FAVOURITE_PREFIX) && (!is_favourite_key(key) || (value != "0" && value != "1")))
            return std::unexpected(invalid_settings());
        if (key.empty() || key.size() > MAX_KEY_BYTES || value.size() > MAX_VALUE_BYTES)
            return std::unexpected(invalid_settings());
        if (has_control(key) || has_control(value)) return std::unexpected(invalid_settings());
        total += key.size() + value.size() + 2;
    }
    if (total > MAX_SERIALISED_BYTES) return std::unexpected(invalid_settings());
    return {};
}

std::expected<bool, Error> regular(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return false;
        return std::unexpected(
            io_failure("не удалось проверить файл параметров", "cannot examine the settings file", errno));
    }
    // A FIFO or a device would block or never end on the first read.
    if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular());
    return true;
}

std::expected<Values, Error> parse(std::string_view bytes) {
    if (bytes.size() > MAX_FILE_BYTES || !tavrinel_unicode::utf::valid_utf8(bytes))
        return std::unexpected(invalid_settings());
    Values values;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // Only a carriage return right before a line feed belongs to the line end.
        if (end < bytes.size() && line.ends_with('\r')) line.remove_suffix(1);
        start = end + 1;
        if (line.empty()) continue;
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return std::unexpected(invalid_settings());
        auto [at, inserted] = values.emplace(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
        if (!inserted) return std::unexpected(invalid_settings());
    }
    if (auto ok = validate(values); !ok) return std::unexpected(ok.error());
    return values;
}

std::expected<Values, Error> read_values(const std::filesystem::path& path) {
    auto present = regular(path);
    if (!present) return std::unexpected(present.error());
    if (!*present) return Values{};
    // O_NONBLOCK: an entry swapped for a FIFO after the check must not hang the open.
    Fd file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ELOOP) return std::unexpected(not_regular());
        return std::unexpected(
            io_failure("не удалось открыть файл параметров", "cannot open the settings file", errno));
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        return std::unexpected(
            io_failure("не удалось проверить файл параметров", "cannot examine the settings file", errno));
    if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular());
    std::string bytes(READ_BYTES, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(
                io_failure("не удалось прочитать файл параметров", "cannot read the settings file", errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return parse(bytes);
}

}  // namespace tavrinel_core::settings_store
