#include "tavrinel-platform/uia/tree.h"

namespace tavrinel_platform::uia {

namespace {

struct RoleEntry {
    std::int32_t control_type;
    std::string_view name;
};
constexpr RoleEntry roles[] = {
    {50000, "Button"}, {50019, "TabItem"},  {50007, "ListItem"}, {50020, "Text"},
    {50004, "Edit"},   {50028, "DataGrid"}, {50029, "DataItem"}, {50011, "MenuItem"},
};

}  // namespace

std::int32_t control_type(Role role) {
    const auto code = static_cast<std::size_t>(role);
    return code < std::size(roles) ? roles[code].control_type : 0;
}

std::string_view control_type_name(std::int32_t type) {
    for (const RoleEntry& r : roles)
        if (r.control_type == type) return r.name;
    return "?";
}

const AccessNode* Tree::find(std::uint64_t id) const {
    if (!indexed_) {
        index_.clear();
        index_.reserve(nodes.size());
        // The first node of an identity is the one found, as in a walk.
        for (std::size_t i = 0; i < nodes.size(); ++i) index_.emplace(nodes[i].id, i);
        indexed_ = true;
    }
    const auto it = index_.find(id);
    return it == index_.end() ? nullptr : &nodes[it->second];
}

void Tree::replace(std::vector<AccessNode> frame) {
    nodes = std::move(frame);
    indexed_ = false;
}

}  // namespace tavrinel_platform::uia
