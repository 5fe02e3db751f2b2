#pragma once
// The built-in interface icons: SVG bodies on a 20 by 20 grid, parsed on
// first use and kept for the life of the window.
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-ui/svg.h"

namespace tavrinel_ui::paint {

struct IconSource {
    std::string_view name;
    std::string_view body;
};

// Sorted by name in byte order; the same in every window program.
std::span<const IconSource> icon_table();

using IconShapes = std::shared_ptr<const std::vector<svg::IconShape>>;

class Icons {
  public:
    // None for an unknown name or a body that does not parse (not kept).
    IconShapes get(std::string_view name);

  private:
    std::map<std::string_view, IconShapes, std::less<>> cache_;
};

}  // namespace tavrinel_ui::paint
