#pragma once
// Where each key (a paragraph's identity) first appears over the pages, kept
// across relayouts: pages taken over from the earlier layout keep what they
// knew, and only pages laid out anew are read, when `settle` is called. The
// caret's search starts at its paragraph's first page; paragraph numbers are
// the order of first appearance.

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrinel_ffi::doc {

using Taken = std::vector<std::pair<std::size_t, std::size_t>>;

class FirstPages {
  public:
    // Calls `add` with each key of the page, in page order.
    using Keys = std::function<void(std::size_t page, const std::function<void(std::uintptr_t)>& add)>;

    // There are `pages` pages now: `taken` pairs (page now, page before) for
    // those kept from the earlier layout, `fresh` the others, to be read.
    void update(std::size_t pages, const Taken& taken, const std::vector<std::size_t>& fresh);
    // Reads every page not read yet.
    void settle(const Keys& keys);

    // Of a settled map.
    std::optional<std::size_t> first(std::uintptr_t key) const;
    // The number of keys that first appear before this one.
    std::optional<std::uint32_t> number(std::uintptr_t key);

  private:
    struct PageEntry {
        std::uint64_t serial = 0;
        std::vector<std::uintptr_t> firsts;  // keys first seen on this page, in order
        bool read = false;
    };
    void forget(PageEntry& entry);
    void add(std::size_t index, std::uintptr_t key);

    std::vector<PageEntry> pages_;
    std::unordered_map<std::uintptr_t, std::uint64_t> first_;  // key -> serial of its first page
    std::unordered_map<std::uint64_t, std::size_t> index_;     // serial -> page index
    std::vector<std::uint32_t> before_;                        // keys first seen before each page; empty: to count
    std::uint64_t next_serial_ = 1;
    // No page is left to read: a caller that settles before each look-up
    // (a paragraph's number) then walks no pages.
    bool settled_ = true;
};

}  // namespace tavrinel_ffi::doc
