#include "tavrinel-platform/uia/tree.h"

#include <algorithm>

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

Tree::Change Tree::replace(const std::vector<AccessNode>& frame) {
    Change c;
    c.moved = nodes.size() != frame.size();
    const std::size_t common = std::min(nodes.size(), frame.size());
    for (std::size_t i = 0; i < common; ++i) {
        AccessNode& kept = nodes[i];
        const AccessNode& next = frame[i];
        c.moved = c.moved || kept.id != next.id;
        if (!c.old_focus && kept.focused) c.old_focus = kept.id;
        if (!c.new_focus && next.focused) c.new_focus = next.id;
        kept = next;
    }
    for (std::size_t i = common; !c.old_focus && i < nodes.size(); ++i)
        if (nodes[i].focused) c.old_focus = nodes[i].id;
    for (std::size_t i = common; !c.new_focus && i < frame.size(); ++i)
        if (frame[i].focused) c.new_focus = frame[i].id;
    // Growing moves the kept strings rather than copying them afresh.
    if (frame.size() > common)
        nodes.insert(nodes.end(), frame.begin() + static_cast<std::ptrdiff_t>(common), frame.end());
    else
        nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(common), nodes.end());
    // Every identity where it was: the index still points right.
    if (c.moved) indexed_ = false;
    return c;
}

}  // namespace tavrinel_platform::uia
