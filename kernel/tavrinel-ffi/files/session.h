#pragma once
// A version of a saved file, and the session record that carries it inside
// recovery copies, so a document restored after a crash saves back to its
// own file under the same conflict check.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tavrinel-ffi/files/paths.h"

namespace tavrinel_ffi::saved_file {

struct Version {
    Path path;                                    // as the caller gave it, made absolute, links kept
    Path target;                                  // what `path` designates
    std::optional<std::pair<Path, Path>> source;  // import source (path, target): never saved over
    Digest digest{};                              // SHA-256 of what was last read from or written to `target`
    bool operator==(const Version&) const = default;
};

inline constexpr char SESSION_MAGIC[] = "QUOBRIX-SESSION-1";
inline constexpr std::size_t SESSION_HEADER_SIZE = 18;  // the magic and a NUL
inline constexpr std::uint8_t SESSION_VERSION = 2;
// Records ride inside recovery packages, which cap them at 1 MiB too.
inline constexpr std::size_t MAX_SESSION_BYTES = 1'048'576;
inline constexpr std::size_t MAX_SESSION_TEXT = 1'048'576;

inline constexpr char INVALID_SESSION_TEXT[] = "Invalid local session metadata; keep the recovery copy";
inline constexpr char SHORT_SESSION_TEXT[] = "failed to fill whole buffer";

struct Session {
    std::optional<Version> version;
    std::string text;  // the caller's (the word processor keeps the import notice here)
};

std::expected<std::string, Error> encode_session(const std::optional<Version>& version, std::string_view text);
std::expected<Session, Error> decode_session(std::span<const std::uint8_t> bytes);

}  // namespace tavrinel_ffi::saved_file
