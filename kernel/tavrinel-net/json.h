#pragma once
// The update code's strict JSON: a reader of raw bytes with bounded size and
// depth that refuses anything outside RFC 8259 and every duplicate key, and
// `quote`, the one writing operation (record files compose the rest
// literally).
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrinel_net::json {

// The feed's documents and the updater's own records are a few kilobytes;
// the bound is tested before any work.
inline constexpr std::size_t MAX_DOCUMENT_BYTES = std::size_t{4} << 20;
// The top value has depth 0; one at this depth or deeper is refused, which
// also bounds the reader's recursion.
inline constexpr std::size_t MAX_DEPTH = 33;

struct Value;

struct Null {
    bool operator==(const Null&) const = default;
};
// A number stays its exact source text ("-0", "1.50", "1E+3") until a caller
// asks for an integer.
struct Number {
    std::string text;
    bool operator==(const Number&) const = default;
};
using Array = std::vector<Value>;
// Ordered by the keys' UTF-8 bytes, not by the order they were written in.
using Object = std::map<std::string, Value, std::less<>>;

struct Value {
    std::variant<Null, bool, Number, std::string, Array, Object> v;

    // The member of an object whose key equals `key` byte for byte.
    const Value* get(std::string_view key) const;
    // A number of decimal digits only, at most 2^64 - 1.
    std::optional<std::uint64_t> as_u64() const;
    const std::string* as_string() const { return std::get_if<std::string>(&v); }
    const Array* as_array() const { return std::get_if<Array>(&v); }
    const Object* as_object() const { return std::get_if<Object>(&v); }

    bool operator==(const Value&) const = default;
};

// A fixed English message and the byte offset where it was found.
struct JsonError {
    const char* message;
    std::uint64_t position;

    // "JSON: {message} at byte {position}".
    std::string display() const;
};

// The document's one value, surrounded by whitespace at most.
std::expected<Value, JsonError> parse(std::string_view bytes);

// The JSON string literal of a UTF-8 text.
std::string quote(std::string_view text);

}  // namespace tavrinel_net::json
