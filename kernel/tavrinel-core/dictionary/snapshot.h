#pragma once
// The journal snapshot a caller gets after applying an intent and hands back
// to finish it: the stamp and SHA-256 of the intent file and, once applying
// began, of the attempt file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-core/dictionary/folder.h"

namespace tavrinel_core::dictionary_store::journal::snapshot {

inline constexpr std::size_t FINGERPRINT_BYTES = 88;
inline constexpr std::size_t SHORT_WIRE_BYTES = FINGERPRINT_BYTES + 1;
inline constexpr std::size_t LONG_WIRE_BYTES = 2 * FINGERPRINT_BYTES + 1;

struct Fingerprint {
    FileStamp stamp;
    std::array<std::uint8_t, 32> digest{};

    static Fingerprint of(const FileSnapshot& file);
    // The seven stamp values, then the digest.
    void write(std::string& out) const;
    bool operator==(const Fingerprint&) const = default;
};

struct Snapshot {
    Fingerprint intent;
    std::optional<Fingerprint> attempt;

    std::string to_wire() const;
    // Exactly 89 bytes with flag 0 or 177 with flag 1, sizes within the files' limits.
    static std::expected<Snapshot, Error> from_wire(std::string_view bytes);
    bool operator==(const Snapshot&) const = default;
};

// The snapshot of a record as read.
Snapshot of(const Record& record);

}  // namespace tavrinel_core::dictionary_store::journal::snapshot
