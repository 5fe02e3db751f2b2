// Fields in the content part: page fields, the three markers of a complex
// field, and preserved OpenDocument field metadata with its checks.
#pragma once

#include "codec-kzx/parts/content.h"
#include "tavrinel-text-model/content.h"

#include <expected>
#include <string>
#include <vector>

namespace codec_kzx::content {

using tavrinel_text_model::Inline;
using tavrinel_text_model::fields::OdfField;

Element field_el(const Inline::Field& field);
Element field_start_el(const Inline::FieldStart& start);

void read_field(const Element& element, std::vector<Inline>& out);
Inline read_field_start(const Element& element);
std::expected<OdfField, std::string> read_odf_field(const Element& element);

}  // namespace codec_kzx::content
