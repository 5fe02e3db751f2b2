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

inline constexpr std::string_view core_namespace = "urn:quobrix:core:1";
inline constexpr std::string_view sealed_mime = "application/vnd.quobrix.encrypted";

// Past these a header is refused: a real one is about a kilobyte.
static constexpr std::size_t max_header_bytes = 65536;
static constexpr std::size_t max_attribute_bytes = 4096;
static constexpr std::size_t max_key_encryptors = 32;

static constexpr std::size_t nonce_prefix_size = 7;
static constexpr std::size_t wrap_nonce_size = 12;
static constexpr std::size_t wrapped_key_size = 48;
static constexpr std::size_t mac_size = 32;

using AttrList = std::vector<std::pair<std::string, std::string>>;
using NoncePrefix = std::array<std::uint8_t, nonce_prefix_size>;
using WrapNonce = std::array<std::uint8_t, wrap_nonce_size>;
using WrappedKey = std::array<std::uint8_t, wrapped_key_size>;
using Digest = std::array<std::uint8_t, 32>;
using Mac = std::array<std::uint8_t, mac_size>;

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
    std::array<std::uint8_t, kdf::salt_size> salt{};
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
