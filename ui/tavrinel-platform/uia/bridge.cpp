#include "tavrinel-platform/uia/bridge.h"

#include <algorithm>

namespace tavrinel_platform::uia {

Bridge::Bridge(std::string title, std::function<void()> wake, Core* core)
    : tree_(std::make_shared<Tree>()), core_(core) {
    tree_->title = std::move(title);
    tree_->wake = std::move(wake);
    root_ = Provider::make(tree_, std::nullopt, core_);
}

std::optional<std::intptr_t> Bridge::get_object(std::uint64_t window, std::uintptr_t wparam, std::intptr_t lparam) {
    if (core_ == nullptr || static_cast<std::int32_t>(lparam) != root_object_id) return std::nullopt;
    return core_->return_raw_element_provider(window, wparam, lparam, root_);
}

void Bridge::disconnect(std::uint64_t window) {
    if (core_ != nullptr) core_->return_raw_element_provider(window, 0, 0, nullptr);
}

std::vector<std::uint64_t> Bridge::take_presses() {
    std::lock_guard guard(tree_->lock);
    return std::exchange(tree_->presses, {});
}

void Bridge::set_title(std::string title) {
    std::lock_guard guard(tree_->lock);
    tree_->title = std::move(title);
}

void Bridge::set_origin(double x, double y) {
    std::lock_guard guard(tree_->lock);
    tree_->origin = {x, y};
}

void Bridge::update(const std::vector<AccessNode>& nodes, double scale) {
    Tree::Change c;
    {
        std::lock_guard guard(tree_->lock);
        tree_->scale = scale;
        c = tree_->replace(nodes);
    }
    // Events outside the lock, and only for someone listening.
    if (core_ == nullptr || !core_->clients_are_listening()) return;
    if (c.moved) core_->raise_structure_changed(root_, children_invalidated);
    if (c.new_focus && c.old_focus != c.new_focus)
        core_->raise_automation_event(Provider::make(tree_, *c.new_focus, core_), event_id::focus_changed);
}

std::vector<SnapshotEntry> Bridge::snapshot() const {
    std::vector<SnapshotEntry> out;
    Provider::Ref fragment;
    if (root_->query_interface(Interface::Fragment, &fragment) != s_ok) return out;
    double s = 1, ox = 0, oy = 0;
    std::size_t count = 0;
    {
        std::lock_guard guard(tree_->lock);
        s = std::max(tree_->scale, 0.1);
        std::tie(ox, oy) = tree_->origin;
        count = tree_->nodes.size();
    }
    // A frame may give one identity to two nodes; the sibling after the
    // second is then looked up from the first, and the walk would circle.
    // It takes as many steps as there are nodes.
    out.reserve(count);
    Provider::Ref element;
    fragment->navigate(Direction::FirstChild, &element);
    while (element != nullptr && out.size() < count) {
        Variant type, name;
        element->get_property_value(property::control_type, &type);
        element->get_property_value(property::name, &name);
        ScreenRect r;
        element->get_bounding_rectangle(&r);
        out.push_back({std::string(control_type_name(type.type == Variant::Type::I4 ? type.i4 : 0)),
                       name.type == Variant::Type::BStr ? name.text : std::string(),
                       Rect{(r.left - ox) / s, (r.top - oy) / s, r.width / s, r.height / s}});
        Provider::Ref next;
        element->navigate(Direction::NextSibling, &next);
        element = std::move(next);
    }
    return out;
}

bool Bridge::press(std::string_view name) {
    std::optional<std::uint64_t> id;
    {
        std::lock_guard guard(tree_->lock);
        for (const AccessNode& n : tree_->nodes)
            if (n.name == name && n.role != Role::Text && n.role != Role::DataGrid) {
                id = n.id;
                break;
            }
    }
    if (!id) return false;
    Provider::Ref provider = Provider::make(tree_, *id, core_);
    Provider::Ref invoke;
    provider->get_pattern_provider(pattern::invoke, &invoke);
    provider.reset();
    return invoke != nullptr && invoke->invoke() == s_ok;
}

}  // namespace tavrinel_platform::uia
