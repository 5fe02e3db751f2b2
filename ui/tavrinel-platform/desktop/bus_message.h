#pragma once
// The few D-Bus messages the desktop portal needs, in the bus's own wire
// format: method calls with string arguments out, and any message in, read
// against its declared lengths and signature.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_platform::desktop {

// Settings answers are a few bytes; a message past this is not a settings
// answer, and a bus peer cannot make us hold more.
inline constexpr std::size_t max_bus_message = 1 << 20;
// The bus itself allows 32 levels of containers in all; variants inside
// variants count too.
inline constexpr int max_bus_depth = 64;

struct BusError {
    enum class Kind : std::uint8_t { Address, Connect, Auth, Malformed, TooLarge, Closed, Timeout };
    Kind kind;
    std::string text;
};

enum class MessageType : std::uint8_t { Invalid = 0, MethodCall = 1, MethodReturn = 2, Error = 3, Signal = 4 };

// A top-level argument: the basic types as numbers and texts, a variant by
// what it holds (variants in variants unwrapped), containers only by kind.
struct BusValue {
    enum class Kind : std::uint8_t { Boolean, Signed, Unsigned, Double, Text, Container };
    Kind kind = Kind::Container;
    std::int64_t signed_value = 0;
    std::uint64_t unsigned_value = 0;
    double double_value = 0;
    std::string text;
    friend bool operator==(const BusValue&, const BusValue&) = default;
};

struct BusMessage {
    MessageType type = MessageType::Invalid;
    std::uint8_t flags = 0;
    std::uint32_t serial = 0;
    std::optional<std::uint32_t> reply_serial;
    std::string path, interface, member, error_name, destination, sender, signature;
    std::vector<BusValue> args;
};

// The whole length of the message that `bytes` begins with: 0 while its
// fixed header is incomplete; an error for a length past the limit.
std::expected<std::size_t, BusError> bus_message_length(std::span<const std::uint8_t> bytes);
// Parses exactly one whole message.
std::expected<BusMessage, BusError> parse_bus_message(std::span<const std::uint8_t> bytes);

struct MethodCall {
    std::string_view destination, path, interface, member;
    std::vector<std::string_view> strings;  // the arguments, all of type s
    // An array of texts (type as) before the strings, when set.
    std::optional<std::vector<std::string_view>> list;
    // The caller will not read an answer, so the bus sends none.
    bool no_reply = false;
};
std::vector<std::uint8_t> encode_method_call(const MethodCall& call, std::uint32_t serial);

}  // namespace tavrinel_platform::desktop
