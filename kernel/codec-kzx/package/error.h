#pragma once
// The error of every operation on a native package, with the text the
// word processor shows and the debug form some callers log.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tavrinel-archive/zip.h"
#include "tavrinel-crypto/error.h"

namespace codec_kzx {

struct KzxError {
    enum class Kind : std::uint8_t {
        Zip,          // the ZIP layer's text, or a package-level refusal
        NotWrite,     // the mimetype text read
        MissingPart,  // a fixed part name
        Xml,          // a parser or part reader's text
        Encrypted,    // no payload
        Crypto,       // a crypto error's display text, when opening
        Hash,         // the entry name
        Seal,         // a crypto error's display text, when sealing
    };

    Kind kind = Kind::Zip;
    std::string payload;
    // The error beneath, so a caller tells a wrong password from a damaged
    // file by kind rather than by text.
    std::optional<tavrinel_archive::zip::ZipError> zip_cause{};
    std::optional<tavrinel_crypto::error::CryptoError> crypto_cause{};

    static KzxError zip(std::string_view text) { return {Kind::Zip, std::string(text)}; }
    static KzxError zip(const tavrinel_archive::zip::ZipError& e) { return {Kind::Zip, e.display(), e}; }
    // Kind::Crypto when opening, Kind::Seal when sealing.
    static KzxError crypto(Kind kind, const tavrinel_crypto::error::CryptoError& e) {
        return {kind, e.display(), std::nullopt, e};
    }
    static KzxError missing(std::string_view part) { return {Kind::MissingPart, std::string(part)}; }
    static KzxError xml(std::string_view text) { return {Kind::Xml, std::string(text)}; }
    static KzxError hash(std::string_view entry) { return {Kind::Hash, std::string(entry)}; }

    std::optional<tavrinel_archive::zip::ZipError::Kind> zip_kind() const {
        return zip_cause ? std::optional(zip_cause->kind) : std::nullopt;
    }
    std::optional<tavrinel_crypto::error::CryptoError::Kind> crypto_kind() const {
        return crypto_cause ? std::optional(crypto_cause->kind) : std::nullopt;
    }

    std::string display() const;
    // The variant name, then the payload quoted in parentheses.
    std::string debug() const;

    bool operator==(const KzxError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const KzxError& e) { return os << e.display(); }
};

// A text in double quotes with the usual escapes, as debug forms show it.
std::string debug_quoted(std::string_view text);

}  // namespace codec_kzx
