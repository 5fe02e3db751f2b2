/*
 * Computes a relationship target by splitting both paths at slashes, skipping the pieces they
 * share at the front, climbing out of the rest of the base with ".." and going down the rest of
 * the part.
 */
#include "tavrinel-calc-xlsx/write/drawing.h"

#include <vector>

namespace tavrinel_calc_xlsx::drawing {

namespace {

std::vector<std::string_view> pieces(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

}  // namespace

std::string relative(std::string_view base_folder, std::string_view part) {
    std::vector<std::string_view> base = pieces(base_folder);
    std::vector<std::string_view> target = pieces(part);
    std::size_t common = 0;
    while (common < base.size() && common < target.size() && base[common] == target[common]) ++common;
    std::string out;
    auto join = [&](std::string_view piece) {
        if (!out.empty()) out += '/';
        out += piece;
    };
    // From "xl/worksheets" to "xl/drawings/a.xml" one piece is shared, which gives
    // "../drawings/a.xml"; equal paths give an empty string.
    for (std::size_t i = common; i < base.size(); ++i) join("..");
    for (std::size_t i = common; i < target.size(); ++i) join(target[i]);
    return out;
}

}  // namespace tavrinel_calc_xlsx::drawing
