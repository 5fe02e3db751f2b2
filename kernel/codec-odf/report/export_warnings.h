// What an ODT save loses: one Russian message per kind of content the
// package cannot carry, asked before the user saves. Reads only.
#pragma once

#include <string>
#include <vector>

#include "tavrinel-text-model/document.h"

namespace codec_odf::report {

// The messages in a fixed order, each only when the document has that kind
// of content; empty when nothing is lost.
std::vector<std::string> export_warnings(const tavrinel_text_model::Document& document);

}  // namespace codec_odf::report
