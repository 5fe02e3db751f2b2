#pragma once

#include <string>
#include <string_view>

// Canonical decomposition and Normalization Form C (Unicode 17.0).
namespace tavrinel_unicode::normalize {

// Appends the full canonical decomposition of `c` (`c` itself when it has
// none).
void decompose_full(char32_t c, std::u32string& out);

// Ill-formed UTF-8 in the input is read as U+FFFD. Text already in NFC is
// copied through; only the stretches around characters that can change go
// through the algorithm.
std::string nfc(std::string_view text);

// The algorithm on the whole text at once with no shortcut; what `nfc` must
// always equal.
std::string nfc_plain(std::string_view text);

}  // namespace tavrinel_unicode::normalize
