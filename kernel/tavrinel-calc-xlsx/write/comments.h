// A sheet's notes as a comments part and the legacy drawing that gives each
// one its (hidden) box.
#pragma once

#include <cstdint>
#include <string>

#include "tavrinel-calc-xlsx/sheet/comments.h"

namespace tavrinel_calc_xlsx::comments {

// Authors sorted by their bytes; texts as one plain run each.
std::string comments_xml(const CommentMap& comments);
// `sheet`: the sheet's 1-based position, which numbers the shapes.
std::string vml(const CommentMap& comments, std::uint32_t sheet);

}  // namespace tavrinel_calc_xlsx::comments
