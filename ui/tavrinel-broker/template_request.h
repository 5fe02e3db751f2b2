#pragma once
// The text the start centre hands the word processor to make a new document
// from a template file: a version word, the file's SHA-256 and its absolute
// path. One module encodes and decodes it, so both programs agree.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tavrinel_broker::template_request {

inline constexpr std::string_view PREFIX = "quobrix-template-";
inline constexpr std::string_view PREFIX_V1 = "quobrix-template-v1:";
inline constexpr std::size_t MAX_PATH_BYTES = 65536;

inline constexpr std::string_view UNKNOWN_VERSION_TEXT = "Неизвестная версия запроса шаблона";
inline constexpr std::string_view BAD_DIGEST_TEXT = "Повреждён digest шаблона";
inline constexpr std::string_view BAD_REQUEST_TEXT = "Повреждён запрос шаблона";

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

// One of the three texts above.
struct Malformed {
    std::string text;
    friend bool operator==(const Malformed&, const Malformed&) = default;
};

using Decoded = std::variant<NotARequest, Request, Malformed>;

Decoded decode(std::string_view text);
// The request's text; lower-case digits.
std::string encode(const Request& request);

}  // namespace tavrinel_broker::template_request
