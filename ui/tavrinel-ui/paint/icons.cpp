#include "tavrinel-ui/paint/icons.h"

#include <algorithm>

namespace tavrinel_ui::paint {

IconShapes Icons::get(std::string_view name) {
    const auto table = icon_table();
    const auto row = std::ranges::lower_bound(table, name, {}, &IconSource::name);
    if (row == table.end() || row->name != name) return nullptr;
    if (auto hit = cache_.find(row->name); hit != cache_.end()) return hit->second;
    auto shapes = svg::parse_icon(row->body);
    if (!shapes) return nullptr;
    auto kept = std::make_shared<const std::vector<svg::IconShape>>(std::move(*shapes));
    cache_.emplace(row->name, kept);
    return kept;
}

}  // namespace tavrinel_ui::paint
