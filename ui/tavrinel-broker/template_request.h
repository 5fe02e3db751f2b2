#pragma once
// The text the start centre hands an editor to make a new document from a
// template file: a version word, the file's SHA-256 and its absolute path.
// One module encodes and decodes it, so every program agrees.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace tavrinel_broker::template_request {

inline constexpr std::string_view PREFIX = "quobrix-template-";
inline constexpr std::string_view PREFIX_V1 = "quobrix-template-v1:";
// A path field of the worker frames is at most this long; a request carries no more.
inline constexpr std::size_t MAX_PATH_BYTES = 65536;
inline constexpr std::size_t DIGEST_DIGITS = 64;

inline constexpr std::string_view UNKNOWN_VERSION_TEXT = "Неизвестная версия запроса шаблона";
inline constexpr std::string_view BAD_REQUEST_TEXT = "Повреждён запрос шаблона";
inline constexpr std::string_view NOT_UTF8_TEXT = "Путь шаблона не UTF-8";
inline constexpr std::string_view BAD_PATH_TEXT = "Недопустимый путь шаблона";

using Digest = std::array<std::uint8_t, 32>;

struct Request {
    std::string path;  // absolute, no NUL, at most MAX_PATH_BYTES
    Digest digest{};
    friend bool operator==(const Request&, const Request&) = default;
};

// The text does not start with PREFIX: a template id or a file name.
struct NotARequest {
    friend bool operator==(const NotARequest&, const NotARequest&) = default;
};

// One of the decoding texts above.
struct Malformed {
    std::string text;
    friend bool operator==(const Malformed&, const Malformed&) = default;
};

using Decoded = std::variant<NotARequest, Request, Malformed>;

// Absolute is "/" first, on every side of the request.
bool is_absolute(std::string_view path);
// Whether both sides carry this path: absolute, no NUL, at most MAX_PATH_BYTES.
bool carried(std::string_view path);

Decoded decode(std::string_view text);
// The request's text, lower-case digits; NOT_UTF8_TEXT for a path that is
// not UTF-8, BAD_PATH_TEXT for one `carried` refuses.
std::expected<std::string, std::string> encode(std::string_view path, const Digest& digest);

}  // namespace tavrinel_broker::template_request
