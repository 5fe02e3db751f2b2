#pragma once
// Clean data's rules for one cell: extra and no-break spaces, non-printing
// characters, numbers and dates stored as text.
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_vizaza::clean_data {

struct CleanOptions {
    bool spaces = true;
    bool nonprint = true;
    bool numbers = true;
    bool dates = true;
    bool operator==(const CleanOptions&) const = default;
};

// The cell's new input, nothing when it is to stay as it is.
std::optional<std::string> clean_input(std::string_view shown, const CleanOptions& options);

// 1 234,50, (1 500), 150-, U+2212 5 and 1,234.50 read as numbers; a text
// with a point and three digits after it is ambiguous and refused.
std::optional<double> text_number(std::string_view text);

}  // namespace tavrinel_vizaza::clean_data
