#include "tavrinel-platform/uia/provider.h"

#include <algorithm>

namespace tavrinel_platform::uia {

namespace {

Variant i4(std::int32_t v) {
    return {Variant::Type::I4, v, 0, {}};
}
Variant boolean(bool v) {
    return {Variant::Type::Boolean, 0, static_cast<std::uint16_t>(v ? 0xFFFF : 0), {}};
}
Variant bstr(std::string v) {
    return {Variant::Type::BStr, 0, 0, std::move(v)};
}

constexpr const char* framework = "Quobrix";

}  // namespace

bool role_supports(Role role, Interface pattern) {
    switch (pattern) {
        case Interface::Invoke:
            return role != Role::Text && role != Role::DataGrid;
        case Interface::Value:
            return role == Role::Edit || role == Role::DataItem;
        case Interface::GridItem:
            return role == Role::DataItem;
        default:
            return false;
    }
}

Provider::Ref Provider::make(std::shared_ptr<Tree> tree, std::optional<std::uint64_t> element, Core* core) {
    return Ref(new Provider(std::move(tree), element, core));
}

bool Provider::supports(Interface pattern) const {
    if (!element_) return false;
    std::lock_guard guard(tree_->lock);
    const AccessNode* n = tree_->find(*element_);
    return n != nullptr && role_supports(n->role, pattern);
}

HResult Provider::query_interface(Interface which, Ref* out) {
    if (out == nullptr) return e_pointer;
    bool ok = false;
    switch (which) {
        case Interface::Unknown:
        case Interface::Simple:
        case Interface::Fragment:
            ok = true;
            break;
        case Interface::FragmentRoot:
            ok = !element_;
            break;
        case Interface::Invoke:
        case Interface::Value:
        case Interface::GridItem:
            ok = supports(which);
            break;
    }
    *out = ok ? shared_from_this() : nullptr;
    return ok ? s_ok : e_nointerface;
}

HResult Provider::get_provider_options(int* out) const {
    if (out == nullptr) return e_pointer;
    *out = 1;  // ProviderOptions_ClientSideProvider
    return s_ok;
}

HResult Provider::get_pattern_provider(int id, Ref* out) {
    if (out == nullptr) return e_pointer;
    *out = nullptr;
    const Interface which = id == pattern::invoke      ? Interface::Invoke
                            : id == pattern::value     ? Interface::Value
                            : id == pattern::grid_item ? Interface::GridItem
                                                       : Interface::Unknown;
    if (which != Interface::Unknown && supports(which)) *out = shared_from_this();
    return s_ok;
}

HResult Provider::get_property_value(int id, Variant* out) const {
    if (out == nullptr) return e_pointer;
    *out = {};
    std::lock_guard guard(tree_->lock);
    if (!element_) {
        if (id == property::name) *out = bstr(tree_->title);
        if (id == property::framework_id) *out = bstr(framework);
        return s_ok;
    }
    const AccessNode* n = tree_->find(*element_);
    if (n == nullptr) return element_not_available;
    switch (id) {
        case property::control_type:
            *out = i4(control_type(n->role));
            break;
        case property::name:
            *out = bstr(n->name);
            break;
        case property::has_keyboard_focus:
            *out = boolean(n->focused);
            break;
        case property::is_keyboard_focusable:
            *out = boolean(!n->disabled && n->role != Role::Text);
            break;
        case property::is_enabled:
            *out = boolean(!n->disabled);
            break;
        case property::automation_id:
            *out = bstr(std::to_string(n->id));
            break;
        case property::is_control_element:
        case property::is_content_element:
            *out = boolean(true);
            break;
        case property::is_offscreen:
            *out = boolean(false);
            break;
        case property::framework_id:
            *out = bstr(framework);
            break;
        case property::value:
            if (n->role == Role::Edit || n->role == Role::DataItem) *out = bstr(n->value);
            break;
        default:
            break;
    }
    return s_ok;
}

HResult Provider::get_host_raw_element_provider(void** out) const {
    if (out == nullptr) return e_pointer;
    *out = nullptr;
    if (!element_ && core_ != nullptr) *out = core_->host_provider_from_window(0);
    return s_ok;
}

HResult Provider::navigate(Direction direction, Ref* out) const {
    if (out == nullptr) return e_pointer;
    *out = nullptr;
    std::optional<std::uint64_t> target;
    bool to_root = false;
    {
        std::lock_guard guard(tree_->lock);
        const auto& nodes = tree_->nodes;
        if (!element_) {
            if (direction == Direction::FirstChild && !nodes.empty()) target = nodes.front().id;
            if (direction == Direction::LastChild && !nodes.empty()) target = nodes.back().id;
        } else if (direction == Direction::Parent) {
            to_root = true;
        } else if (direction == Direction::NextSibling || direction == Direction::PreviousSibling) {
            if (const AccessNode* n = tree_->find(*element_)) {
                const auto i = static_cast<std::size_t>(n - nodes.data());
                if (direction == Direction::NextSibling && i + 1 < nodes.size()) target = nodes[i + 1].id;
                if (direction == Direction::PreviousSibling && i > 0) target = nodes[i - 1].id;
            }
        }
    }
    if (to_root) *out = make(tree_, std::nullopt, core_);
    if (target) *out = sibling(*target);
    return s_ok;
}

HResult Provider::get_runtime_id(std::optional<std::vector<std::int32_t>>* out) const {
    if (out == nullptr) return e_pointer;
    out->reset();
    if (element_)
        *out = std::vector<std::int32_t>{append_runtime_id, static_cast<std::int32_t>(*element_ & 0x7fffffff),
                                         static_cast<std::int32_t>(*element_ >> 31 & 0x7fffffff)};
    return s_ok;
}

HResult Provider::get_bounding_rectangle(ScreenRect* out) const {
    if (out == nullptr) return e_pointer;
    *out = {};
    if (!element_) return s_ok;  // the service uses the window's own rectangle
    std::lock_guard guard(tree_->lock);
    const AccessNode* n = tree_->find(*element_);
    if (n == nullptr) return element_not_available;
    const double s = tree_->scale;
    *out = {tree_->origin.first + n->rect.x * s, tree_->origin.second + n->rect.y * s, n->rect.width * s,
            n->rect.height * s};
    return s_ok;
}

HResult Provider::get_embedded_fragment_roots(std::optional<std::vector<Ref>>* out) const {
    if (out == nullptr) return e_pointer;
    out->reset();
    return s_ok;
}

HResult Provider::get_fragment_root(Ref* out) {
    if (out == nullptr) return e_pointer;
    *out = element_ ? make(tree_, std::nullopt, core_) : shared_from_this();
    return s_ok;
}

HResult Provider::element_provider_from_point(double x, double y, Ref* out) const {
    if (out == nullptr) return e_pointer;
    *out = nullptr;
    std::optional<std::uint64_t> hit;
    {
        std::lock_guard guard(tree_->lock);
        const double s = tree_->scale;
        const auto [ox, oy] = tree_->origin;
        // Later nodes lie above earlier ones.
        for (auto it = tree_->nodes.rbegin(); it != tree_->nodes.rend(); ++it) {
            const double left = ox + it->rect.x * s, top = oy + it->rect.y * s;
            if (x >= left && x < left + it->rect.width * s && y >= top && y < top + it->rect.height * s) {
                hit = it->id;
                break;
            }
        }
    }
    if (hit) *out = sibling(*hit);
    return s_ok;
}

HResult Provider::get_focus(Ref* out) const {
    if (out == nullptr) return e_pointer;
    *out = nullptr;
    std::optional<std::uint64_t> focused;
    {
        std::lock_guard guard(tree_->lock);
        for (const AccessNode& n : tree_->nodes)
            if (n.focused) {
                focused = n.id;
                break;
            }
    }
    if (focused) *out = sibling(*focused);
    return s_ok;
}

HResult Provider::invoke() {
    if (!element_) return e_notimpl;
    std::function<void()> wake;
    {
        std::lock_guard guard(tree_->lock);
        const AccessNode* n = tree_->find(*element_);
        if (n == nullptr) return element_not_available;
        if (n->disabled) return element_not_enabled;
        tree_->presses.push_back(n->id);
        wake = tree_->wake;
    }
    // Outside the lock: the press is carried out later, on the window thread.
    if (wake) wake();
    if (core_ != nullptr) core_->raise_automation_event(shared_from_this(), event_id::invoked);
    return s_ok;
}

HResult Provider::get_value(std::string* out) const {
    if (out == nullptr) return e_pointer;
    if (!element_) return e_notimpl;
    std::lock_guard guard(tree_->lock);
    const AccessNode* n = tree_->find(*element_);
    if (n == nullptr) return element_not_available;
    *out = n->value;
    return s_ok;
}

HResult Provider::get_is_read_only(bool* out) const {
    if (out == nullptr) return e_pointer;
    *out = true;
    return s_ok;
}

HResult Provider::cell_part(std::uint32_t AccessCell::*part, int* out) const {
    if (out == nullptr) return e_pointer;
    if (!element_) return element_not_available;
    std::lock_guard guard(tree_->lock);
    const AccessNode* n = tree_->find(*element_);
    if (n == nullptr || !n->cell) return element_not_available;
    *out = static_cast<int>((*n->cell).*part);
    return s_ok;
}

HResult Provider::get_row_span(int* out) const {
    if (out == nullptr) return e_pointer;
    *out = 1;
    return s_ok;
}

HResult Provider::get_column_span(int* out) const {
    if (out == nullptr) return e_pointer;
    *out = 1;
    return s_ok;
}

HResult Provider::get_containing_grid(Ref* out) const {
    if (out == nullptr) return e_pointer;
    *out = nullptr;
    std::optional<std::uint64_t> grid;
    {
        std::lock_guard guard(tree_->lock);
        for (const AccessNode& n : tree_->nodes)
            if (n.role == Role::DataGrid) {
                grid = n.id;
                break;
            }
    }
    if (grid) *out = sibling(*grid);
    return s_ok;
}

}  // namespace tavrinel_platform::uia
