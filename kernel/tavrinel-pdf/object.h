#pragma once
// The object store of one PDF file and the small writers of PDF syntax that
// every other part of the writer goes through: real numbers, hexadecimal
// strings, names and text strings.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_pdf::object {

// At most four decimals, halves away from zero, never an exponent; a value
// that is not finite is "0".
std::string num(float value);
// "<", two upper-case hexadecimal digits per byte, ">".
std::string hex(std::span<const std::uint8_t> bytes);
// "/" and the bytes, with delimiters, white space and bytes outside the
// printable range as "#" and two hexadecimal digits.
std::string name(std::string_view bytes);
// A literal string when every byte is printable ASCII, otherwise UTF-16BE
// behind a byte-order mark, as a hexadecimal string.
std::string text(std::string_view utf8);

inline std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Numbered indirect objects: slot i holds object i + 1, generation 0. A slot
// is reserved (body unknown yet) or holds the text between its "obj" and
// "endobj" lines.
class Objects {
  public:
    std::uint64_t reserve();
    // Only numbers this store reserved are set.
    void set(std::uint64_t number, std::string body);
    std::uint64_t add(std::string body);
    // A stream object; `dict` holds extra entries beginning with "/" or is
    // empty, and `compress` selects a zlib stream with /FlateDecode.
    // Compressed streams are packed together, on several threads, the first
    // time any body is asked for.
    std::uint64_t add_stream(std::string_view dict, std::span<const std::uint8_t> data, bool compress);

    std::size_t size() const { return slots_.size(); }
    // Nothing for a slot still reserved or a number the store never issued.
    const std::string* body(std::uint64_t number) const;

  private:
    struct Unpacked {
        std::uint64_t number;
        std::string dict;
        std::vector<std::uint8_t> data;
    };
    void pack() const;

    // Mutable only so that packing can wait until a body is read.
    mutable std::vector<std::optional<std::string>> slots_;
    mutable std::vector<Unpacked> unpacked_;
};

// A zlib stream: header 78 9C, one DEFLATE block, Adler-32 most significant first.
std::vector<std::uint8_t> zlib(std::span<const std::uint8_t> data);

}  // namespace tavrinel_pdf::object
