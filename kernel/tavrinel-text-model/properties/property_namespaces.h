// Namespace names of the stored property formats. Property XML is matched by
// namespace and local name only; the prefixes a file uses are its own.
#pragma once

#include <string_view>

namespace tavrinel_text_model::properties {

inline constexpr std::string_view OFFICE_NAMESPACE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view META_NAMESPACE = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
inline constexpr std::string_view NATIVE_META_NAMESPACE = "urn:quobrix:core:1";
inline constexpr std::string_view DC_NAMESPACE = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view DC_TERMS_NAMESPACE = "http://purl.org/dc/terms/";
inline constexpr std::string_view XLINK_NAMESPACE = "http://www.w3.org/1999/xlink";

}  // namespace tavrinel_text_model::properties
