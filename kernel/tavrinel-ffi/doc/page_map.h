#pragma once
// The page on which each laid-out paragraph first appears, kept across
// relayouts: pages taken over from the earlier layout keep what they knew,
// and only the pages laid out anew are read. Finding a caret then starts at
// its paragraph's first page instead of walking the document.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-layout/document.h"

namespace tavrinel_ffi::doc {

class FirstPages {
  public:
    // `taken` pairs (page now, page before) for the pages kept from the
    // earlier layout; every other page of `pages` is new.
    void update(const std::vector<tavrinel_layout::document::Page>& pages,
                const std::vector<std::pair<std::size_t, std::size_t>>& taken);
    std::optional<std::size_t> first(std::uintptr_t paragraph) const;
    std::size_t page_count() const { return pages_.size(); }

  private:
    struct PageEntry {
        std::uint64_t serial = 0;
        std::vector<std::uintptr_t> firsts;  // paragraphs first seen on this page
    };
    void scan(const tavrinel_layout::document::Page& page, std::size_t index);

    std::vector<PageEntry> pages_;
    std::unordered_map<std::uintptr_t, std::uint64_t> first_;  // paragraph -> serial of its first page
    std::unordered_map<std::uint64_t, std::size_t> index_;     // serial -> page index
    std::uint64_t next_serial_ = 1;
};

}  // namespace tavrinel_ffi::doc
