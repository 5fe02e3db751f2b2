// Snapshot encoding: the compact binary form in which model values cross a
// process boundary. The encoding carries no description of itself (no field
// names, tags, lengths of records, header or version): writer and reader must
// agree on the type.
//
// Extension point: a type travels by implementing `Wire<T>`. Either give the
// type two members
//
//     void put(tavrinel_wire::Bytes& out) const;
//     static tavrinel_wire::Result<T> take(tavrinel_wire::Reader& r);
//
// or specialise `tavrinel_wire::Wire<T>` with static `put(const T&, Bytes&)`
// and `take(Reader&)`. A record writes its fields in declaration order with
// `put_all` and reads them back with `take_all`; an enumeration writes its
// variant number with `put_tag` and reads it with `Reader::tag`. Fields of the
// shapes below (integers, strings, optionals, vectors, maps, sets, tuples,
// arrays, boxes, shared values) need nothing more:
//
//     void Foo::put(Bytes& out) const { put_all(out, name, size, children); }
//     Result<Foo> Foo::take(Reader& r) {
//         Foo v;
//         TAVRINEL_TRY(take_all(r, v.name, v.size, v.children));
//         return v;
//     }
//
// A type that nests containers of itself needs no depth checks of its own: the
// vectors, maps, sets, boxes and shared values it holds count the depth.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <expected>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tavrinel-base/try.h"

namespace tavrinel_wire {

// The output of `put`: writing only appends and never fails.
using Bytes = std::vector<std::uint8_t>;

class WireError {
  public:
    enum class Kind : std::uint8_t { Truncated, Invalid, Limit, Trailing };

    static WireError truncated() { return {Kind::Truncated, {}}; }
    static WireError invalid(std::string_view what) { return {Kind::Invalid, what}; }
    static WireError limit(std::string_view what) { return {Kind::Limit, what}; }
    static WireError trailing() { return {Kind::Trailing, {}}; }

    Kind kind() const { return kind_; }
    // Names the rejected value or exceeded limit; empty for Truncated/Trailing.
    std::string_view what() const { return what_; }
    std::string display() const;

    bool operator==(const WireError&) const = default;

  private:
    WireError(Kind kind, std::string_view what) : kind_(kind), what_(what) {}
    Kind kind_;
    std::string_view what_;  // always a static text
};

template <class T>
using Result = std::expected<T, WireError>;

// Prefixes of the failure texts of the two ends of the parse worker.
inline constexpr std::string_view WORKER_REQUEST_PREFIX = "запрос исполнителю / worker request: ";
inline constexpr std::string_view PARSER_REPLY_PREFIX = "ответ разборщика / parser reply: ";

// Containers open at once while reading; bounds the recursion of nested
// values so that a forged snapshot cannot exhaust the stack.
inline constexpr std::uint32_t MAX_DEPTH = 512;

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data), reservable_(data.size()) {}

    std::uint64_t pos() const { return pos_; }
    std::uint32_t depth() const { return depth_; }
    std::size_t unread() const { return data_.size() - pos_; }
    // The unread bytes, left unread.
    std::span<const std::uint8_t> rest() const { return data_.subspan(pos_); }

    // One unsigned LEB128 varint; every integer, length, count and tag.
    Result<std::uint64_t> uint() {
        // Most values are below 128: one byte.
        if (pos_ < data_.size() && data_[pos_] < 0x80) return data_[pos_++];
        return long_uint();
    }
    // A varint no greater than the unread bytes (counts of strings,
    // sequences and maps), so nothing is allocated for a forged count.
    Result<std::uint64_t> len_prefix();
    Result<std::uint8_t> byte() {
        if (pos_ >= data_.size()) return std::unexpected(WireError::truncated());
        return data_[pos_++];
    }
    // `n` raw bytes, borrowed from the input.
    Result<std::span<const std::uint8_t>> raw(std::uint64_t n);
    // An enumeration's variant number, which must be below `variants`.
    Result<std::uint64_t> tag(std::uint64_t variants) {
        auto t = uint();
        if (!t) return t;
        if (*t >= variants) return std::unexpected(WireError::invalid("variant"));
        return t;
    }

    // Depth guard around the content of a container.
    Result<void> enter();
    void leave() { --depth_; }

    // How many of `count` values to reserve room for before reading them.
    // A forged snapshot can claim as many values as it has bytes left at
    // every level of nesting; charging all reservations of one decode to
    // the input's length keeps their sum in proportion to it.
    std::size_t reservation(std::uint64_t count) {
        auto n = std::min<std::uint64_t>({count, unread(), reservable_});
        reservable_ -= n;
        return static_cast<std::size_t>(n);
    }

  private:
    Result<std::uint64_t> long_uint();

    std::span<const std::uint8_t> data_;
    std::uint64_t pos_ = 0;
    std::uint32_t depth_ = 0;
    std::uint64_t reservable_;
};

void put_long_uint(Bytes& out, std::uint64_t v);
inline void put_uint(Bytes& out, std::uint64_t v) {
    if (v < 0x80)
        out.push_back(static_cast<std::uint8_t>(v));
    else
        put_long_uint(out, v);
}
inline void put_tag(Bytes& out, std::uint64_t variant) {
    put_uint(out, variant);
}

// Interns a static text read from a snapshot: returns a copy that lives until
// the process ends. Texts learned from input are limited in number and size;
// texts registered with `intern_vocabulary` are always found.
Result<std::string_view> intern(std::string_view text);

// Registers a program's fixed vocabulary of static texts ahead of any decode.
// These entries do not count against the limits, so a forged snapshot that
// fills the table cannot make a later decode of a known text fail.
void intern_vocabulary(std::span<const std::string_view> texts);

// Limits of the texts learned from input: the only static texts that travel
// are a small fixed set of codes, so anything beyond this is forged.
inline constexpr std::size_t MAX_INTERNED = 1024;
inline constexpr std::size_t MAX_INTERNED_BYTES = 256;

// ---------------------------------------------------------------------------
// The interface. The primary template forwards to the type's members.

template <class T>
struct Wire {
    static void put(const T& v, Bytes& out) { v.put(out); }
    static Result<T> take(Reader& r) { return T::take(r); }
};

template <class T>
void put(Bytes& out, const T& v) {
    Wire<T>::put(v, out);
}

template <class T>
Result<T> take(Reader& r) {
    return Wire<T>::take(r);
}

// Appends values with no count in front.
template <class T>
void put_slice(Bytes& out, std::span<const T> values) {
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        out.insert(out.end(), values.begin(), values.end());
    } else {
        for (const T& v : values) put(out, v);
    }
}

// Reads exactly `count` values with no count in the input.
template <class T>
Result<std::vector<T>> take_vec(Reader& r, std::uint64_t count) {
    std::vector<T> values;
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        TAVRINEL_LET(bytes, r.raw(count));
        values.assign(bytes.begin(), bytes.end());
    } else {
        values.reserve(r.reservation(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            TAVRINEL_LET(v, take<T>(r));
            values.push_back(std::move(v));
        }
    }
    return values;
}

// Records: fields back to back in declaration order.
template <class... T>
void put_all(Bytes& out, const T&... fields) {
    (put(out, fields), ...);
}

// Reads one field in place. An optional field is filled from its value
// directly: a large record then moves once, not through the optional and
// the result around it as well.
template <class T>
struct TakeInto {
    static Result<void> take(Reader& r, T& field) {
        auto v = tavrinel_wire::take<T>(r);
        if (!v) return std::unexpected(v.error());
        field = std::move(*v);
        return {};
    }
};

template <class... T>
Result<void> take_all(Reader& r, T&... fields) {
    Result<void> ok;
    auto one = [&](auto& field) {
        auto v = TakeInto<std::remove_cvref_t<decltype(field)>>::take(r, field);
        if (!v) {
            ok = std::unexpected(v.error());
            return false;
        }
        return true;
    };
    (one(fields) && ...);
    return ok;
}

// Writes a snapshot of one top-level value.
template <class T>
Bytes encode(const T& v) {
    Bytes out;
    put(out, v);
    return out;
}

// Reads a whole snapshot: one top-level value that must use every byte.
template <class T>
Result<T> decode(std::span<const std::uint8_t> data) {
    Reader r(data);
    auto v = take<T>(r);
    if (!v) return v;
    if (r.unread() != 0) return std::unexpected(WireError::trailing());
    return v;
}

// ---------------------------------------------------------------------------
// Primitive values.

#define TAVRINEL_WIRE_PRIMITIVE(T)               \
    template <>                                  \
    struct Wire<T> {                             \
        static void put(const T& v, Bytes& out); \
        static Result<T> take(Reader& r);        \
    }

// The unsigned integers are inline: a large model writes and reads millions.
template <class T>
struct UnsignedWire {
    static void put(const T& v, Bytes& out) { put_uint(out, v); }
    static Result<T> take(Reader& r) {
        TAVRINEL_LET(v, r.uint());
        if (v > std::numeric_limits<T>::max())
            return std::unexpected(WireError::invalid(sizeof(T) == 2 ? "u16" : "u32"));
        return static_cast<T>(v);
    }
};

template <>
struct Wire<std::uint8_t> {
    static void put(const std::uint8_t& v, Bytes& out) { out.push_back(v); }
    static Result<std::uint8_t> take(Reader& r) { return r.byte(); }
};
template <>
struct Wire<bool> {
    static void put(const bool& v, Bytes& out) { out.push_back(v ? 1 : 0); }
    static Result<bool> take(Reader& r) {
        TAVRINEL_LET(b, r.byte());
        if (b > 1) return std::unexpected(WireError::invalid("bool"));
        return b == 1;
    }
};
template <>
struct Wire<std::uint16_t> : UnsignedWire<std::uint16_t> {};
template <>
struct Wire<std::uint32_t> : UnsignedWire<std::uint32_t> {};
template <>
struct Wire<std::uint64_t> {
    static void put(const std::uint64_t& v, Bytes& out) { put_uint(out, v); }
    static Result<std::uint64_t> take(Reader& r) { return r.uint(); }
};
TAVRINEL_WIRE_PRIMITIVE(std::int32_t);
TAVRINEL_WIRE_PRIMITIVE(std::int64_t);
TAVRINEL_WIRE_PRIMITIVE(double);
TAVRINEL_WIRE_PRIMITIVE(char32_t);                            // a Unicode scalar value
TAVRINEL_WIRE_PRIMITIVE(std::string);                         // UTF-8 text
TAVRINEL_WIRE_PRIMITIVE(std::string_view);                    // static text, interned on reading
TAVRINEL_WIRE_PRIMITIVE(std::shared_ptr<const std::string>);  // shared text: a text string

#undef TAVRINEL_WIRE_PRIMITIVE

// ---------------------------------------------------------------------------
// Generic shapes.

// An option's presence byte, 0 or 1; any other value is refused.
inline Result<bool> take_presence(Reader& r) {
    TAVRINEL_LET(flag, r.byte());
    if (flag > 1) return std::unexpected(WireError::invalid("option"));
    return flag == 1;
}

// An option of value T, of any type that tests as present, reads its value
// through `*` and is made from nothing or from a value: a presence byte,
// then the value.
template <class Option, class T>
struct OptionWire {
    static void put(const Option& v, Bytes& out) {
        out.push_back(v ? 1 : 0);
        if (v) tavrinel_wire::put(out, *v);
    }
    static Result<Option> take(Reader& r) {
        TAVRINEL_LET(present, take_presence(r));
        if (!present) return Option{};
        TAVRINEL_LET(v, tavrinel_wire::take<T>(r));
        return Option(std::move(v));
    }
};

template <class T>
struct Wire<std::optional<T>> : OptionWire<std::optional<T>, T> {};

template <class T>
struct TakeInto<std::optional<T>> {
    static Result<void> take(Reader& r, std::optional<T>& field) {
        TAVRINEL_LET(present, take_presence(r));
        if (!present) {
            field.reset();
            return {};
        }
        auto v = tavrinel_wire::take<T>(r);
        if (!v) return std::unexpected(v.error());
        field.emplace(std::move(*v));
        return {};
    }
};

// Sequences (a vector of bytes is a byte string).
template <class T, class A>
struct Wire<std::vector<T, A>> {
    static void put(const std::vector<T, A>& v, Bytes& out) {
        put_uint(out, v.size());
        if constexpr (std::is_same_v<T, bool>) {
            for (bool b : v) tavrinel_wire::put(out, b);
        } else {
            put_slice<T>(out, std::span<const T>(v));
        }
    }
    static Result<std::vector<T, A>> take(Reader& r) {
        TAVRINEL_LET(count, r.len_prefix());
        TAVRINEL_TRY(r.enter());
        TAVRINEL_LET(values, take_vec<T>(r, count));
        r.leave();
        if constexpr (std::is_same_v<A, std::allocator<T>>) {
            return values;
        } else {
            return std::vector<T, A>(values.begin(), values.end());
        }
    }
};

template <class T, std::size_t N>
struct Wire<std::array<T, N>> {
    static void put(const std::array<T, N>& v, Bytes& out) { put_slice<T>(out, std::span<const T>(v)); }
    static Result<std::array<T, N>> take(Reader& r) {
        TAVRINEL_LET(values, take_vec<T>(r, N));
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<T, N>{std::move((values)[I])...};
        }
        (std::make_index_sequence<N>{});
    }
};

template <class... T>
struct Wire<std::tuple<T...>> {
    static void put(const std::tuple<T...>& v, Bytes& out) {
        std::apply([&](const auto&... m) { put_all(out, m...); }, v);
    }
    static Result<std::tuple<T...>> take(Reader& r) {
        std::tuple<T...> v;
        TAVRINEL_TRY(std::apply([&](auto&... m) { return take_all(r, m...); }, v));
        return v;
    }
};

template <class A, class B>
struct Wire<std::pair<A, B>> {
    static void put(const std::pair<A, B>& v, Bytes& out) { put_all(out, v.first, v.second); }
    static Result<std::pair<A, B>> take(Reader& r) {
        std::pair<A, B> v;
        TAVRINEL_TRY(take_all(r, v.first, v.second));
        return v;
    }
};

// Owned boxes and shared values are written as their content; each counts
// one level of depth, which is what bounds recursive model types.
template <class Box>
struct BoxWire {
    using T = typename Box::element_type;
    static void put(const Box& v, Bytes& out) { tavrinel_wire::put(out, *v); }
    static Result<Box> take(Reader& r) {
        TAVRINEL_TRY(r.enter());
        // One object per level, not the result and its unwrapped copy:
        // recursive types nest through here, and frame size bounds the depth.
        auto v = tavrinel_wire::take<std::remove_const_t<T>>(r);
        if (!v) return std::unexpected(std::move(v).error());
        r.leave();
        if constexpr (std::is_same_v<Box, std::unique_ptr<T>>) {
            return std::make_unique<std::remove_const_t<T>>(std::move(*v));
        } else {
            return std::make_shared<std::remove_const_t<T>>(std::move(*v));
        }
    }
};

template <class T>
struct Wire<std::unique_ptr<T>> : BoxWire<std::unique_ptr<T>> {};
template <class T>
struct Wire<std::shared_ptr<T>> : BoxWire<std::shared_ptr<T>> {};

template <class K, class V, class C, class A>
struct Wire<std::map<K, V, C, A>> {
    static void put(const std::map<K, V, C, A>& m, Bytes& out) {
        put_uint(out, m.size());
        for (const auto& [k, v] : m) put_all(out, k, v);
    }
    static Result<std::map<K, V, C, A>> take(Reader& r) {
        TAVRINEL_LET(count, r.len_prefix());
        TAVRINEL_TRY(r.enter());
        std::map<K, V, C, A> m;
        for (std::uint64_t i = 0; i < count; ++i) {
            TAVRINEL_LET(k, tavrinel_wire::take<K>(r));
            TAVRINEL_LET(v, tavrinel_wire::take<V>(r));
            // `put` writes keys in order: those are appended without a search.
            if (m.empty() || m.key_comp()(m.rbegin()->first, k))
                m.emplace_hint(m.end(), std::move(k), std::move(v));
            else
                m.insert_or_assign(std::move(k), std::move(v));  // the later duplicate wins
        }
        r.leave();
        return m;
    }
};

template <class T, class C, class A>
struct Wire<std::set<T, C, A>> {
    static void put(const std::set<T, C, A>& s, Bytes& out) {
        put_uint(out, s.size());
        for (const T& v : s) tavrinel_wire::put(out, v);
    }
    static Result<std::set<T, C, A>> take(Reader& r) {
        TAVRINEL_LET(count, r.len_prefix());
        TAVRINEL_TRY(r.enter());
        std::set<T, C, A> s;
        for (std::uint64_t i = 0; i < count; ++i) {
            TAVRINEL_LET(v, tavrinel_wire::take<T>(r));
            if (s.empty() || s.key_comp()(*s.rbegin(), v))
                s.emplace_hint(s.end(), std::move(v));
            else
                s.insert(std::move(v));
        }
        r.leave();
        return s;
    }
};

}  // namespace tavrinel_wire
