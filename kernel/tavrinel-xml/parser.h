// XML text to an element tree. Two modes over one engine: complete mode
// rejects every malformed document it can detect; plain mode tolerates damage
// where it can (truncated tags, undeclared prefixes, a document type
// declaration, unclosed elements, several roots) and still rejects a few
// structural errors. No document type definitions or external entities are
// ever read. The caller caps the input size before calling.
#pragma once

#include "tavrinel-xml/element.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_xml {

// Maps a namespace URI to the canonical prefix the caller's code uses for it
// ("w" for WordprocessingML, say), or nothing. Names then come out as
// "prefix:local", or "{uri}local" for an unknown URI, whatever prefixes the
// document declares. An empty mapper knows no URI.
using PrefixMapper = std::function<std::optional<std::string_view>(std::string_view uri)>;

using ParseResult = std::expected<Element, XmlError>;

// A single text (the joined character data of one run of text children) or
// attribute value longer than this fails with "значение больше предела /
// value too large": no document of ours holds one, and a reader must not be
// made to keep a gigabyte-long string beside the bytes it came from. Callers
// whose format sets a smaller cap pass it as `max_value`.
inline constexpr std::size_t MAX_VALUE_BYTES = std::size_t{256} << 20;
// An attribute value is held to this as well, whatever `max_value` says, and
// checked before any copy of it is made: the longest our formats write are
// data addresses and previews of a few megabytes, and a value kept beside the
// part it came from, with its copies in the model, must leave the parse
// worker far below its memory limit.
inline constexpr std::size_t MAX_ATTRIBUTE_BYTES = std::size_t{32} << 20;

ParseResult parse(std::string_view bytes, const PrefixMapper& mapper = {}, std::size_t max_value = MAX_VALUE_BYTES);
ParseResult parse_complete(std::string_view bytes, const PrefixMapper& mapper = {},
                           std::size_t max_value = MAX_VALUE_BYTES);
// The checks of parse_complete without the tree, for callers that read the
// text another way: the same outcome, message and place for any input.
std::expected<void, XmlError> check_complete(std::string_view bytes, std::size_t max_value = MAX_VALUE_BYTES);
// parse (complete false) or parse_complete (true).
ParseResult parse_inner(std::string_view bytes, const PrefixMapper& mapper, bool complete,
                        std::size_t max_value = MAX_VALUE_BYTES);

// The decoding and checks the parser applies, for callers that read or write
// a text another way.

// The encoding check of complete mode: UTF-16 with a byte-order mark must have
// an even length and paired surrogates, anything else must be valid UTF-8.
bool valid_encoding(std::string_view bytes);
// Bytes to UTF-8 text: a UTF-8 byte-order mark is dropped, UTF-16 with a
// byte-order mark is converted (a final odd byte ignored), anything else is
// read as UTF-8; ill-formed input becomes U+FFFD. The encoding named in an
// XML declaration is not consulted, and line ends stay as stored.
std::string decode_characters(std::string_view bytes);
// Every character of a decoded text is TAB, LF, CR, U+0020..U+D7FF,
// U+E000..U+FFFD or at least U+10000.
bool valid_xml_chars(std::string_view text);

namespace chars {
// A namespace prefix: name characters without ":", starting with a letter or
// "_". Names have no first-character rule here, but other readers refuse
// "1x:a" or ":x:a", so a prefix is held to theirs.
bool valid_prefix(std::string_view prefix);
}  // namespace chars

// Bounds the work and memory of any input.
inline constexpr std::uint64_t MAX_START_TAGS = 4'000'000;
// Bounds the nesting (and so the stack of open elements); a leaf one level
// deeper is still accepted.
inline constexpr std::size_t MAX_OPEN_ELEMENTS = 256;

namespace messages {
inline constexpr std::string_view INVALID_ENCODING = "повреждённая кодировка / invalid encoding";
inline constexpr std::string_view INVALID_CHARACTER = "недопустимый символ XML / invalid XML character";
inline constexpr std::string_view INVALID_REFERENCE = "неверная ссылка на символ / invalid character reference";
inline constexpr std::string_view TEXT_OUTSIDE_ROOT = "текст вне корня / text outside root";
inline constexpr std::string_view TRUNCATED_PI = "обрыв инструкции XML / truncated processing instruction";
inline constexpr std::string_view TRUNCATED_COMMENT = "обрыв комментария / truncated comment";
inline constexpr std::string_view INVALID_CDATA = "неполный CDATA или CDATA вне корня / invalid CDATA";
inline constexpr std::string_view DTD_NOT_SUPPORTED = "объявления DTD не поддерживаются / DTD not supported";
inline constexpr std::string_view TRUNCATED_END_TAG = "обрыв закрывающего тега / truncated end tag";
inline constexpr std::string_view STRAY_END_TAG = "лишний закрывающий тег / stray end tag";
inline constexpr std::string_view MISMATCHED_END_TAG = "закрывающий тег не совпадает / mismatched end tag";
inline constexpr std::string_view MULTIPLE_ROOTS = "несколько корней / multiple roots";
inline constexpr std::string_view INVALID_ELEMENT_NAME = "неверное имя элемента / invalid element name";
inline constexpr std::string_view TRUNCATED_START_TAG = "обрыв начального тега / truncated start tag";
inline constexpr std::string_view INVALID_ATTRIBUTE = "неверный атрибут / invalid attribute";
inline constexpr std::string_view MISSING_EQUALS = "нет «=» у атрибута / missing '='";
inline constexpr std::string_view UNQUOTED_ATTRIBUTE = "значение атрибута без кавычек / unquoted attribute";
inline constexpr std::string_view UNTERMINATED_ATTRIBUTE = "незакрытое значение атрибута / unterminated attribute";
inline constexpr std::string_view INVALID_ATTRIBUTE_VALUE = "неверное значение атрибута / invalid attribute value";
inline constexpr std::string_view DUPLICATE_ATTRIBUTE = "повторный атрибут / duplicate attribute";
inline constexpr std::string_view LIMITS_EXCEEDED = "превышены пределы / limits exceeded";
inline constexpr std::string_view UNBOUND_PREFIX = "префикс не объявлен / unbound namespace prefix";
inline constexpr std::string_view UNBOUND_ATTRIBUTE_PREFIX = "префикс атрибута не объявлен / unbound attribute prefix";
inline constexpr std::string_view INVALID_PREFIX = "неверный префикс пространства имён / invalid namespace prefix";
inline constexpr std::string_view UNCLOSED_ELEMENT = "незакрытый элемент / unclosed element";
inline constexpr std::string_view NO_ROOT = "нет корневого элемента / no root element";
inline constexpr std::string_view VALUE_TOO_LARGE = "значение больше предела / value too large";
}  // namespace messages

}  // namespace tavrinel_xml
