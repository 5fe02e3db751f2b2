#pragma once
// Which addresses the update code may fetch: HTTPS only, no user part, no
// white space or control character anywhere.
#include <optional>
#include <string_view>

namespace tavrinel_net {

// The host of an acceptable HTTPS address, as written (letter case kept); a
// port of digits after the last ":" is not part of it.
std::optional<std::string_view> https_host(std::string_view address);

// Unicode White_Space.
bool white_space(char32_t c);

}  // namespace tavrinel_net
