/*
 * Turns values into PDF syntax and keeps the numbered bodies of a file's objects. A number is
 * handed out before its body exists, so objects can refer to each other in any order. Plain bodies
 * go straight into their slot, while streams to be compressed wait in a second list until body is
 * first called; pack then compresses the whole list and fills the slots.
 */
#include "tavrinel-pdf/object.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <thread>

#include "tavrinel-archive/adler32.h"
#include "tavrinel-archive/deflate.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_pdf::object {

namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

void append_hex_byte(std::string& out, std::uint8_t b) {
    out += HEX_DIGITS[b >> 4];
    out += HEX_DIGITS[b & 15];
}

bool name_escaped(std::uint8_t b) {
    if (b <= 0x20 || b >= 0x7F) return true;
    switch (b) {
        case '#':
        case '%':
        case '(':
        case ')':
        case '/':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string num(float value) {
    if (!std::isfinite(value)) return "0";
    // Widened first, so the scaling itself rounds nothing away.
    const double scaled = std::round(static_cast<double>(value) * 10000.0);
    std::int64_t v;
    // As a double this literal is 2^63, so the test also catches the first value the cast could
    // not hold.
    if (scaled >= 9223372036854775807.0)
        v = std::numeric_limits<std::int64_t>::max();
    else if (scaled <= -9223372036854775808.0)
        v = std::numeric_limits<std::int64_t>::min();
    else
        v = static_cast<std::int64_t>(scaled);

    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude has no
    // signed form. A value rounded to zero has lost its sign by now, so -0.00001 gives "0" and not
    // "-0".
    const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    char buf[32];
    char* end = buf;
    if (v < 0) *end++ = '-';
    end = std::to_chars(end, buf + sizeof buf, magnitude / 10000).ptr;
    if (std::uint64_t frac = magnitude % 10000; frac != 0) {
        *end++ = '.';
        // Stops after the last digit that is not zero: 12.0625 is 120625 here and its fraction 625
        // gives 0, 6, 2, 5, while 0.5 ends after one digit.
        for (std::uint64_t unit = 1000; frac != 0; unit /= 10) {
            *end++ = static_cast<char>('0' + frac / unit);
            frac %= unit;
        }
    }
    return std::string(buf, end);
}

std::string hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2 + 2);
    out += '<';
    for (std::uint8_t b : bytes) append_hex_byte(out, b);
    out += '>';
    return out;
}

std::string name(std::string_view bytes) {
    std::string out = "/";
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (name_escaped(b)) {
            out += '#';
            append_hex_byte(out, b);
        } else {
            out += c;
        }
    }
    return out;
}

std::string text(std::string_view utf8) {
    bool plain = true;
    for (char c : utf8) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x20 || b > 0x7E) plain = false;
    }
    if (plain) {
        std::string out = "(";
        for (char c : utf8) {
            // An unescaped parenthesis could end the string early or leave it open, and a
            // backslash would start an escape.
            if (c == '(' || c == ')' || c == '\\') out += '\\';
            out += c;
        }
        return out + ")";
    }
    // The byte-order mark tells readers that UTF-16BE follows: "é" becomes <FEFF00E9>.
    std::vector<std::uint8_t> be = {0xFE, 0xFF};
    for (char16_t unit : tavrinel_unicode::utf::to_utf16(utf8)) tavrinel_base::append_be<std::uint16_t>(be, unit);
    return hex(be);
}

std::vector<std::uint8_t> zlib(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out = {0x78, 0x9C};
    const std::vector<std::uint8_t> raw = tavrinel_archive::deflate::deflate(data);
    out.reserve(raw.size() + 6);
    out.insert(out.end(), raw.begin(), raw.end());
    // The checksum covers the data before compression, as zlib requires.
    tavrinel_base::append_be<std::uint32_t>(out, tavrinel_archive::adler32::adler32(data));
    return out;
}

std::uint64_t Objects::reserve() {
    slots_.emplace_back();
    // The size after the append is the new number, so numbering starts at 1 and 0 never names an
    // object.
    return slots_.size();
}

void Objects::set(std::uint64_t number, std::string body) {
    if (number == 0 || number > slots_.size()) return;
    slots_[number - 1] = std::move(body);
}

std::uint64_t Objects::add(std::string body) {
    const std::uint64_t number = reserve();
    set(number, std::move(body));
    return number;
}

namespace {

std::string stream_body(std::string_view dict, std::span<const std::uint8_t> stored, bool compressed) {
    std::string body;
    body.reserve(dict.size() + stored.size() + 64);
    body += "<< ";
    body += dict;
    if (compressed) body += " /Filter /FlateDecode";
    // Length counts the stored bytes, after any compression, without the line break before
    // endstream.
    body += " /Length ";
    body += std::to_string(stored.size());
    body += " >>\nstream\n";
    body.append(reinterpret_cast<const char*>(stored.data()), stored.size());
    body += "\nendstream";
    return body;
}

}  // namespace

std::uint64_t Objects::add_stream(std::string_view dict, std::span<const std::uint8_t> data, bool compress) {
    // The number is taken at once even when compression waits. Until pack runs the slot is empty,
    // and pack overwrites whatever set put there meanwhile.
    const std::uint64_t number = reserve();
    if (compress)
        unpacked_.push_back({number, std::string(dict), std::vector<std::uint8_t>(data.begin(), data.end())});
    else
        set(number, stream_body(dict, data, false));
    return number;
}

void Objects::pack() const {
    // Each stream is compressed on its own, so the bytes do not depend on
    // how many threads share the work.
    std::vector<Unpacked> work = std::move(unpacked_);
    // A moved-from vector has no guaranteed content, and body relies on empty() to know that
    // nothing waits.
    unpacked_.clear();
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        // The shared counter gives each index to one thread. Every entry has its own slot, and
        // slots_ does not grow here, so the threads need no lock.
        for (std::size_t i; (i = next.fetch_add(1)) < work.size();) {
            Unpacked& u = work[i];
            const std::vector<std::uint8_t> packed = zlib(u.data);
            slots_[u.number - 1] = stream_body(u.dict, packed, true);
            u.data = {};
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; the calling thread then does
    // all the work.
    const std::size_t threads = std::min<std::size_t>({work.size(), std::thread::hardware_concurrency(), 8});
    if (threads <= 1) {
        run();
        return;
    }
    // Declared after work, next and run, so the threads are joined before anything they use is
    // destroyed.
    std::vector<std::jthread> workers;
    for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(run);
    run();
}

const std::string* Objects::body(std::uint64_t number) const {
    // Despite const this can change the store, so calls from several threads need outside locking.
    // The returned pointer lasts only until the slot is set again or a new reservation moves the
    // slots.
    if (!unpacked_.empty()) pack();
    if (number == 0 || number > slots_.size() || !slots_[number - 1]) return nullptr;
    return &*slots_[number - 1];
}

}  // namespace tavrinel_pdf::object
