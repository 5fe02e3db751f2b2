// Relationship targets of kept parts, relative to the folder of the part
// that names them.
#pragma once

#include <string>
#include <string_view>

namespace tavrinel_calc_xlsx::drawing {

// Empty pieces of either path are dropped, "." and ".." are ordinary
// pieces, and letter case counts.
std::string relative(std::string_view base_folder, std::string_view part);

}  // namespace tavrinel_calc_xlsx::drawing
