#pragma once
// The "encryption.xml" header of a sealed package: its model, the exact text
// it is written as, the strict reader, and the canonical bytes its MAC covers.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-crypto/error.h"
#include "tavrinel-crypto/kdf.h"
#include "tavrinel-crypto/keys.h"

namespace tavrinel_crypto::header {

inline constexpr std::string_view CORE_NAMESPACE = "urn:quobrix:core:1";
inline constexpr std::string_view SEALED_MIME = "application/vnd.quobrix.encrypted";

// Past these a header is refused: a real one is about a kilobyte.
static constexpr std::size_t MAX_HEADER_BYTES = 65536;
static constexpr std::size_t MAX_ATTRIBUTE_BYTES = 4096;
static constexpr std::size_t MAX_KEY_ENCRYPTORS = 32;

static constexpr std::size_t NONCE_PREFIX_SIZE = 7;
static constexpr std::size_t WRAP_NONCE_SIZE = 12;
static constexpr std::size_t WRAPPED_KEY_SIZE = 48;
static constexpr std::size_t MAC_SIZE = 32;

using AttrList = std::vector<std::pair<std::string, std::string>>;
using NoncePrefix = std::array<std::uint8_t, NONCE_PREFIX_SIZE>;
using WrapNonce = std::array<std::uint8_t, WRAP_NONCE_SIZE>;
using WrappedKey = std::array<std::uint8_t, WRAPPED_KEY_SIZE>;
using Digest = std::array<std::uint8_t, 32>;
using Mac = std::array<std::uint8_t, MAC_SIZE>;

// The chunk stream's parameters and summary; cipher and stream kind are
// fixed and not stored.
struct DataSection {
    NoncePrefix nonce_prefix{};
    keys::FileId file_id{};
    std::uint32_t chunk_size = 0;
    std::uint32_t chunks = 0;
    std::uint64_t plain_size = 0;
    Digest package_sha256{};

    AttrList attrs() const;
    static error::Result<DataSection> from_attrs(const AttrList& attrs);
    bool operator==(const DataSection&) const = default;
};

struct PasswordEncryptor {
    std::string id;
    kdf::Argon2Params params;
    std::array<std::uint8_t, kdf::SALT_SIZE> salt{};
    WrapNonce wrap_nonce{};
    WrappedKey wrapped_key{};
    bool operator==(const PasswordEncryptor&) const = default;
};

struct RecoveryCodeEncryptor {
    std::string id;
    WrapNonce wrap_nonce{};
    WrappedKey wrapped_key{};
    bool operator==(const RecoveryCodeEncryptor&) const = default;
};

// A kind this reader does not know, kept whole so that it still counts
// towards the MAC.
struct OtherEncryptor {
    std::string name;
    AttrList attrs;
    bool operator==(const OtherEncryptor&) const = default;
};

struct KeyEncryptor {
    std::variant<PasswordEncryptor, RecoveryCodeEncryptor, OtherEncryptor> value;

    std::string_view element_name() const;
    AttrList attrs() const;
    static error::Result<KeyEncryptor> from_element(std::string_view local_name, const AttrList& attrs);
    bool operator==(const KeyEncryptor&) const = default;
};

struct EncryptionHeader {
    std::uint32_t version = 1;
    std::string inner_mime;
    DataSection data;
    std::vector<KeyEncryptor> key_encryptors;
    Mac mac{};

    AttrList root_attrs() const;
    std::string to_xml() const;
    static error::Result<EncryptionHeader> from_xml(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> canonical_bytes() const;
    bool operator==(const EncryptionHeader&) const = default;
};

// The "b64:" form of a header value.
std::string b64(std::span<const std::uint8_t> bytes);

}  // namespace tavrinel_crypto::header
