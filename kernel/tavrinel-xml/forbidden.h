// Characters XML 1.0 forbids even as references: a control other than tab,
// line feed and carriage return, U+FFFE and U+FFFF. The parser's complete
// mode refuses a text holding one; plain mode reads each as U+FFFD, so a
// reader that keeps what it read never writes one back.
#pragma once

#include <string>
#include <string_view>

namespace tavrinel_xml {

// Whether the text holds such a character, as it stands or as a character
// reference.
bool holds_forbidden_characters(std::string_view bytes);
// The text as UTF-8 with each such character made U+FFFD (a reference
// "&#xFFFD;"), as plain mode reads it: for a part that is kept as bytes and
// written back unparsed.
std::string without_forbidden_characters(std::string_view bytes);

}  // namespace tavrinel_xml
