// The escaping forms of the OOXML writers, fixed byte for byte by their
// outputs.
#pragma once

#include "tavrinel-xml/escape.h"

namespace codec_ooxml::xml {

// What every DOCX part writer writes, in content and in double-quoted
// attribute values alike: markup characters and tab, line feed and carriage
// return as references; what XML 1.0 cannot carry left out; each byte that is
// not UTF-8 as U+FFFD, so no input can make a part malformed.
inline constexpr tavrinel_xml::escape::Options DOCX_FORM{
    tavrinel_xml::escape::Quotes::double_quote, tavrinel_xml::escape::GreaterThan::reference,
    tavrinel_xml::escape::Breaks::all, tavrinel_xml::escape::Forbidden::dropped,
    tavrinel_xml::escape::Malformed::each_byte};

// Markup characters and the double quote only, everything else as it is: the
// alignment intent's values, which hold only what the writer made.
inline constexpr tavrinel_xml::escape::Options MARKUP_FORM{
    tavrinel_xml::escape::Quotes::double_quote, tavrinel_xml::escape::GreaterThan::reference,
    tavrinel_xml::escape::Breaks::kept, tavrinel_xml::escape::Forbidden::replaced,
    tavrinel_xml::escape::Malformed::kept};

// The canonical XML layer's text: markup characters and the carriage return
// (which a reader would turn into a line feed) as references.
inline constexpr tavrinel_xml::escape::Options CANONICAL_TEXT{
    tavrinel_xml::escape::Quotes::kept, tavrinel_xml::escape::GreaterThan::reference,
    tavrinel_xml::escape::Breaks::carriage_return, tavrinel_xml::escape::Forbidden::replaced,
    tavrinel_xml::escape::Malformed::kept};
// Its double-quoted attribute values: tab and line feed as references too.
inline constexpr tavrinel_xml::escape::Options CANONICAL_ATTRIBUTE{
    tavrinel_xml::escape::Quotes::double_quote, tavrinel_xml::escape::GreaterThan::reference,
    tavrinel_xml::escape::Breaks::all, tavrinel_xml::escape::Forbidden::replaced,
    tavrinel_xml::escape::Malformed::kept};

}  // namespace codec_ooxml::xml
