// Writers of property XML: the ODF meta document and the compact serialiser
// the small property parts are written with.
#pragma once

#include "tavrinel-xml/element.h"

#include <string>
#include <string_view>

namespace tavrinel_text_model::properties {

struct PropertyValues;

// Declaration, one line feed, the compact root, one line feed.
std::string write_source_xml(const tavrinel_xml::Element& root);

// The meta document written for properties that have no ODF source.
tavrinel_xml::Element fresh_odf_meta(const PropertyValues& values);

// meta:value-type for a stored type word: the native words mapped onto ODF's.
std::string_view odf_value_type(std::string_view stored);

}  // namespace tavrinel_text_model::properties
