#pragma once
// Writer of version-3 compound files from a flat list of streams under the
// root storage. The layout is fixed: the same streams in the same order give
// the same bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_archive::cfb_write {

inline constexpr uint32_t NO_STREAM = 0xFFFFFFFF;

// A directory tree node: sibling links and colour (0 red, 1 black).
struct TreeNode {
    uint32_t left = NO_STREAM;
    uint32_t right = NO_STREAM;
    uint8_t colour = 1;
};

// Height of the balanced tree `build` makes for n nodes.
unsigned depth_of(size_t n);

// Makes a balanced binary search tree over `sorted` (directory entry
// indices in key order): the middle element of each range is its node.
// Nodes at the deepest level `height` are red. Returns the top entry index.
uint32_t build(std::span<const uint32_t> sorted, std::vector<TreeNode>& nodes, unsigned depth, unsigned height);

class CfbWriter {
  public:
    // The name field holds 31 UTF-16 units and a terminating zero.
    static constexpr size_t MAX_NAME_UNITS = 31;

    void add(std::string_view name, std::vector<uint8_t> data);
    std::vector<uint8_t> finish() &&;

  private:
    struct Stream {
        std::string name;
        std::vector<uint8_t> data;
    };
    std::vector<Stream> streams_;
};

}  // namespace tavrinel_archive::cfb_write
