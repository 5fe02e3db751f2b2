// The tests the compatibility scan applies to one element: whether it counts
// (the filters) and, for a section, how many of its header and footer
// references a reader would show.
#pragma once

#include "tavrinel-xml/element.h"

#include <cstdint>
#include <string_view>

namespace codec_ooxml::compat {

bool is_set(const tavrinel_xml::Element& e);
bool not_none(const tavrinel_xml::Element& e);
bool non_zero(const tavrinel_xml::Element& e);
bool non_zero_width(const tavrinel_xml::Element& e);
bool any_non_zero_width(const tavrinel_xml::Element& e);
bool not_100(const tavrinel_xml::Element& e);
bool not_top(const tavrinel_xml::Element& e);
bool not_start(const tavrinel_xml::Element& e);
bool not_horizontal(const tavrinel_xml::Element& e);
bool visible_border(const tavrinel_xml::Element& e);
bool any_visible_border(const tavrinel_xml::Element& e);
bool visible_shading(const tavrinel_xml::Element& e);
bool coloured_background(const tavrinel_xml::Element& e);
bool fixed_layout(const tavrinel_xml::Element& e);
bool percent_width(const tavrinel_xml::Element& e);
bool is_column_break(const tavrinel_xml::Element& e);
bool is_multi_column(const tavrinel_xml::Element& e);
bool heading_level(const tavrinel_xml::Element& e);
bool is_compat_mode(const tavrinel_xml::Element& e);
bool is_user_bookmark(const tavrinel_xml::Element& e);
bool is_real_note(const tavrinel_xml::Element& e);
bool has_children(const tavrinel_xml::Element& e);
bool is_static_instr(const tavrinel_xml::Element& e);
bool is_static_simple(const tavrinel_xml::Element& e);

// Whether a field with this instruction shows a stored value that is never
// recomputed: an upper-case keyword other than the page counters.
bool static_field_instr(std::string_view instruction);

// A "w:sectPr": its header and footer references that show, "even" never
// and "first" only with a title page.
uint64_t shown_header_refs(const tavrinel_xml::Element& section);

}  // namespace codec_ooxml::compat
