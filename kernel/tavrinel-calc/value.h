// Cell values of the formula engine: the six kinds, shared text and arrays,
// and the fourteen spreadsheet errors.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrinel_calc::value {

// Codes 1 to 14; 0 is never a kind. The snapshot writes code - 1.
enum class ErrorKind : std::uint8_t {
    Null = 1,
    Div0,
    Value,
    Ref,
    Name,
    Num,
    NA,
    GettingData,
    Spill,
    Connect,
    Blocked,
    Unknown,
    Field,
    Calc,
};
inline constexpr std::uint8_t ERROR_KINDS = 14;

std::string_view error_text(ErrorKind e);
// The kind whose text equals `s` with ASCII letters folded, exact length.
std::optional<ErrorKind> parse_error(std::string_view s);
// 1..14, none otherwise.
std::optional<ErrorKind> error_from_code(std::uint32_t code);

// UTF-16 length of UTF-8 text: the unit in which text lengths are capped.
std::size_t utf16_units(std::string_view s);

// Shared, immutable UTF-8 text (atomic reference count). Formula trees hold
// texts by the same kind of handle, so a literal becomes a value without a copy.
class Text {
  public:
    Text() = default;
    explicit Text(std::string s) : p_(std::make_shared<const std::string>(std::move(s))) {}
    explicit Text(std::string_view s) : Text(std::string(s)) {}
    explicit Text(const char* s) : Text(std::string(s)) {}
    explicit Text(std::shared_ptr<const std::string> p) : p_(std::move(p)) {}

    std::string_view view() const { return p_ ? std::string_view(*p_) : std::string_view(); }
    std::size_t size() const { return p_ ? p_->size() : 0; }
    bool empty() const { return size() == 0; }
    bool same_buffer(const Text& o) const { return p_ == o.p_; }
    const std::shared_ptr<const std::string>& handle() const { return p_; }
    friend bool operator==(const Text& a, const Text& b) { return a.p_ == b.p_ || a.view() == b.view(); }

  private:
    std::shared_ptr<const std::string> p_;
};

class Array;
using SharedArray = std::shared_ptr<const Array>;

class Value {
  public:
    enum class Kind : std::uint8_t { Empty = 0, Number = 1, Text = 2, Bool = 3, Error = 4, Array = 5 };

    Value() = default;
    Value(double n) : v_(n) {}
    // A logical is made with `boolean`; this keeps `Value(true)` from becoming 1.
    template <class T>
    requires std::same_as<T, bool> Value(T)
    = delete;
    Value(ErrorKind e) : v_(e) {}
    // An error handed up by TAVRINEL_TRY or TAVRINEL_LET from a std::expected.
    Value(std::unexpected<ErrorKind> e) : v_(e.error()) {}
    Value(value::Text t) : v_(std::move(t)) {}
    Value(SharedArray a) {
        if (a) v_ = std::move(a);
    }
    static Value boolean(bool b) {
        Value v;
        v.v_ = Logical{b};
        return v;
    }
    static Value text(std::string_view s) { return Value(value::Text(s)); }
    static Value text(const char* s) { return Value(value::Text(std::string_view(s))); }
    static Value text(std::string&& s) { return Value(value::Text(std::move(s))); }
    static Value array(value::Array&& a);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool is_empty() const { return v_.index() == 0; }
    bool is_number() const { return v_.index() == 1; }
    bool is_text() const { return v_.index() == 2; }
    bool is_bool() const { return v_.index() == 3; }
    bool is_error() const { return v_.index() == 4; }
    bool is_array() const { return v_.index() == 5; }

    double number() const { return *std::get_if<double>(&v_); }
    bool boolean() const { return std::get_if<Logical>(&v_)->b; }
    ErrorKind error() const { return *std::get_if<ErrorKind>(&v_); }
    const value::Text& text() const { return *std::get_if<value::Text>(&v_); }
    std::string_view text_view() const { return text().view(); }
    const value::Array& array() const { return **std::get_if<SharedArray>(&v_); }
    const SharedArray& shared_array() const { return *std::get_if<SharedArray>(&v_); }

    friend bool operator==(const Value& a, const Value& b);

  private:
    struct Logical {
        bool b;
    };
    std::variant<std::monostate, double, value::Text, Logical, ErrorKind, SharedArray> v_;
};

class Array {
  public:
    std::vector<Value> values;  // row-major: (r, c) at r * cols + c
    std::size_t rows = 0;
    std::size_t cols = 0;

    Array() = default;
    Array(std::size_t r, std::size_t c) : values(r * c), rows(r), cols(c) {}
    Array(std::vector<Value> v, std::size_t r, std::size_t c) : values(std::move(v)), rows(r), cols(c) {}

    std::span<const Value> row(std::size_t r) const;
    const Value& at(std::size_t r, std::size_t c) const { return values[r * cols + c]; }
    Value& at(std::size_t r, std::size_t c) { return values[r * cols + c]; }
    friend bool operator==(const Array& a, const Array& b);
};

}  // namespace tavrinel_calc::value
