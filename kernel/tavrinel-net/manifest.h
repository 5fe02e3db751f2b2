#pragma once
// Whether an update manifest from the feed may be trusted: a trusted key
// signed exactly these bytes, then the content is checked against the
// policy and typed. Pure: no file, network or clock (now is in the policy).
#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-net/json.h"

namespace tavrinel_net::manifest {

// The signature file and the manifest are each read through the JSON
// reader, whose document cap applies to both.
inline constexpr std::string_view SIGNED_PREFIX = "QUOBRIX-UPDATE-v1";

// One to four components, trailing zeros dropped ("1.2" == "1.2.0").
class Version {
  public:
    static std::optional<Version> parse(std::string_view text);
    // At least three components: "5" shows as "5.0.0".
    std::string display() const;
    const std::vector<std::uint32_t>& components() const { return parts_; }

    bool operator==(const Version&) const = default;
    std::strong_ordering operator<=>(const Version& other) const { return parts_ <=> other.parts_; }

  private:
    std::vector<std::uint32_t> parts_;
};

enum class Channel : std::uint8_t { Stable, Beta, Development };
std::string_view name(Channel channel);
std::optional<Channel> channel_from_name(std::string_view name);

enum class PackageKind : std::uint8_t { AppsZip, Deb };
std::string_view name(PackageKind kind);
std::optional<PackageKind> kind_from_name(std::string_view name);

struct Package {
    std::string url;
    std::string target;
    PackageKind kind = PackageKind::AppsZip;
    std::uint64_t bytes = 0;
    std::array<std::uint8_t, 32> sha256{};
};

struct TrustedKey {
    std::string id;
    std::array<std::uint8_t, 32> public_key{};
};

struct TrustPolicy {
    std::vector<TrustedKey> keys;
    std::vector<std::string> allowed_hosts;
    std::uint64_t last_sequence = 0;
    std::uint64_t now = 0;
    Channel channel = Channel::Stable;
};

struct VerifiedManifest {
    Version version;
    std::uint64_t sequence = 0;
    std::uint64_t expires = 0;
    Channel channel = Channel::Stable;
    std::vector<Package> packages;
    std::string published_at;
    std::string notes_ru;
    std::string key_id;
};

struct ManifestError {
    enum class Kind : std::uint8_t {
        SignatureUnreadable,
        UnknownKey,
        SignatureMismatch,
        Unparsed,
        MissingField,
        WrongProduct,
        WrongChannel,
        OlderSequence,
        Expired,
        UntrustedUrl,
    };
    Kind kind;
    // The key id, member name, channel text found or address, as the kind has.
    std::string text;
    json::JsonError json{"", 0};  // Unparsed
    Channel expected_channel = Channel::Stable;
    // OlderSequence: the last accepted and the manifest's; Expired: the
    // expiry and now.
    std::uint64_t first = 0, second = 0;

    std::string russian() const;
    std::string english() const;
    // "Русский / English".
    std::string display() const { return russian() + " / " + english(); }
};

// SIGNED_PREFIX, a zero byte, then the manifest exactly as received.
std::vector<std::uint8_t> signed_message(std::string_view manifest);

std::expected<VerifiedManifest, ManifestError> verify(std::string_view manifest, std::string_view signature_file,
                                                      const TrustPolicy& policy);

// Exactly 64 hexadecimal digits, either case; the first two are byte 0.
std::optional<std::array<std::uint8_t, 32>> hex32(std::string_view text);

}  // namespace tavrinel_net::manifest
