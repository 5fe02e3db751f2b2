#pragma once
// The window's accessibility tree: the nodes of the last frame, the title,
// the presses not yet delivered and what turns node rectangles into screen
// ones, all under one lock. The numbers are UI Automation's own (control
// types, properties, patterns, results), so a bridge to any accessibility
// bus can map them one to one.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-platform/window.h"

namespace tavrinel_platform::uia {

using HResult = std::int32_t;
inline constexpr HResult s_ok = 0;
inline constexpr HResult e_notimpl = static_cast<HResult>(0x80004001);
inline constexpr HResult e_nointerface = static_cast<HResult>(0x80004002);
inline constexpr HResult e_pointer = static_cast<HResult>(0x80004003);
inline constexpr HResult element_not_enabled = static_cast<HResult>(0x80040200);
inline constexpr HResult element_not_available = static_cast<HResult>(0x80040201);

// The control type id of a role; 0 for a code outside the table.
std::int32_t control_type(Role role);
// The name the test dump prints for a control type id, "?" for others.
std::string_view control_type_name(std::int32_t control_type);

namespace property {
inline constexpr int control_type = 30003, name = 30005, has_keyboard_focus = 30008, is_keyboard_focusable = 30009,
                     is_enabled = 30010, automation_id = 30011, is_control_element = 30016, is_content_element = 30017,
                     is_offscreen = 30022, framework_id = 30024, value = 30045;
}
namespace pattern {
inline constexpr int invoke = 10000, value = 10002, grid_item = 10007;
}
namespace event_id {
inline constexpr int invoked = 20009, focus_changed = 20005;
}
inline constexpr int children_invalidated = 1;  // StructureChangeType_ChildrenInvalidated
inline constexpr int append_runtime_id = 3;     // UiaAppendRuntimeId
inline constexpr std::uint32_t wake_message = 0x8001;

struct Tree {
    std::mutex lock;
    std::string title;
    std::vector<AccessNode> nodes;
    std::vector<std::uint64_t> presses;
    // The client area's origin on the screen in device pixels, kept by the
    // window thread (the only one that may ask the display).
    std::pair<double, double> origin{0, 0};
    double scale = 1.0;
    // Posts the wake message; safe from any thread.
    std::function<void()> wake;

    // Under the lock. The index is made on the first look-up after a frame
    // that moved an identity, so a frame nobody asks about costs no more
    // than its copy.
    const AccessNode* find(std::uint64_t id) const;
    // Copies the frame over the kept nodes, whose names and values keep
    // their storage: a frame like the last one allocates and frees nothing.
    // One pass, telling what the events need of the old and new frames.
    struct Change {
        bool moved = false;  // a position holds another identity, or the count differs
        std::optional<std::uint64_t> old_focus, new_focus;
    };
    Change replace(const std::vector<AccessNode>& frame);

  private:
    mutable std::unordered_map<std::uint64_t, std::size_t> index_;
    mutable bool indexed_ = false;
};

}  // namespace tavrinel_platform::uia
