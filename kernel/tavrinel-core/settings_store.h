#pragma once
// The shared settings file ("settings.tsv"): its limits, its check and its
// safe read. Every program reads the file through here, so all agree on what
// a valid file is.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace tavrinel_core::settings_store {

// Keys compare byte-wise, which is the order of lines in the file.
using Values = std::map<std::string, std::string, std::less<>>;

// The file and every valid map fit in 0x40000 bytes, so a read stays small.
inline constexpr std::size_t MAX_FILE_BYTES = 0x40000;
// One byte past the limit tells "exactly at the limit" from "too large".
inline constexpr std::size_t READ_BYTES = MAX_FILE_BYTES + 1;
inline constexpr std::size_t MAX_ENTRIES = 768;
inline constexpr std::size_t MAX_FAVOURITES = 512;
inline constexpr std::size_t MAX_OTHERS = 256;
inline constexpr std::size_t MAX_KEY_BYTES = 256;
inline constexpr std::size_t MAX_VALUE_BYTES = 0x10000;
// Key + tab + value + line feed over all entries.
inline constexpr std::size_t MAX_SERIALISED_BYTES = 0x40000;
inline constexpr std::string_view FAVOURITE_PREFIX = "template.favorite.";
// The prefix and a SHA-256 in hexadecimal.
inline constexpr std::size_t FAVOURITE_KEY_BYTES = 82;

enum class ErrorKind : std::uint8_t {
    // The file or a map breaks the format or a limit.
    InvalidData,
    // The path is a directory, a link or another non-regular entry.
    InvalidInput,
    // The system refused to examine, open or read the file.
    Io,
};

struct Error {
    ErrorKind kind = ErrorKind::InvalidData;
    std::string russian;
    std::string english;
    int os_code = 0;  // errno when a system call failed, else 0

    std::string display() const { return russian + " / " + english; }
    bool operator==(const Error&) const = default;
};

Error invalid_settings();
Error not_regular();

// "template.favorite." followed by exactly 64 hexadecimal digits.
bool is_favourite_key(std::string_view key);

// Success, or "invalid or oversized settings".
std::expected<void, Error> validate(const Values& values);

// Whether a regular file is there, looking at the entry itself: absent gives
// false; a directory, a link, a FIFO, a socket or a device is refused.
std::expected<bool, Error> regular(const std::filesystem::path& path);

// The file's entries; an absent file gives an empty map. The file is opened
// once without following a link and without blocking, checked again through
// the open descriptor and read in one pass of at most READ_BYTES.
std::expected<Values, Error> read_values(const std::filesystem::path& path);

// The entries of the file's bytes, checked as `read_values` checks them.
std::expected<Values, Error> parse(std::string_view bytes);

}  // namespace tavrinel_core::settings_store
