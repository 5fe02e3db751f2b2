#pragma once
// Tidying a typed cell text before it is entered: typographic symbols for a
// few sequences, a second capital lowered, and the link a typed address
// stands for. Both are pure: text in, text out.
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_vizaza::autocorrect {

// The replacements in table order, then the two-capitals rule per word.
// A formula ("="), a formula-like entry ("+") and an explicit text ("'")
// pass unchanged.
std::string autocorrect(std::string_view text);

// The hyperlink target a web, FTP or mail address typed alone stands for.
std::optional<std::string> auto_link(std::string_view text);

}  // namespace tavrinel_vizaza::autocorrect
