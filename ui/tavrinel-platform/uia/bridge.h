#pragma once
// What the window holds of its accessibility: the shared tree and its root
// provider, the frame's nodes handed over after each frame (with the events
// the service wants when clients listen), the presses queued for the window
// thread, and the test dump and press that walk the providers as a client.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-platform/uia/core.h"
#include "tavrinel-platform/uia/provider.h"
#include "tavrinel-platform/uia/tree.h"

namespace tavrinel_platform::uia {

inline constexpr std::intptr_t root_object_id = -25;  // UiaRootObjectId

using SnapshotEntry = AccessEntry;

class Bridge {
  public:
    Bridge(std::string title, std::function<void()> wake, Core* core = loaded_core());

    const std::shared_ptr<Tree>& tree() const { return tree_; }
    const Provider::Ref& root() const { return root_; }

    // The answer to the service's request for the tree, when there is a core.
    std::optional<std::intptr_t> get_object(std::uint64_t window, std::uintptr_t wparam, std::intptr_t lparam);
    void disconnect(std::uint64_t window);
    std::vector<std::uint64_t> take_presses();
    void set_title(std::string title);
    void set_origin(double x, double y);
    // The frame's nodes in layer order, at the window's scale now; copied
    // into the last frame's storage, the caller keeps its list.
    void update(const std::vector<AccessNode>& nodes, double scale);
    // The tree as a client walks it, rectangles back in logical pixels.
    std::vector<SnapshotEntry> snapshot() const;
    // Invokes the first pressable node of that exact name; true when it took.
    bool press(std::string_view name);

  private:
    std::shared_ptr<Tree> tree_;
    Provider::Ref root_;
    Core* core_;
};

}  // namespace tavrinel_platform::uia
