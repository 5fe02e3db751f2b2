#pragma once
// The names the settings page gives the installed dictionaries.

#include <string>
#include <string_view>

namespace tavrinel_hub::dictionaries {

// "ru_RU" as "русский (ru_RU)"; a tag whose language part is not one of the
// known two-letter codes (lower case) stays as it is.
std::string language_name(std::string_view tag);

}  // namespace tavrinel_hub::dictionaries
