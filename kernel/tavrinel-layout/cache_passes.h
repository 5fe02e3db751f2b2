#pragma once
// What the paragraph and table caches share at the end of a partial pass:
// entries made since the last whole pass that this pass did not ask for are
// an edited paragraph's or table's earlier states, never asked again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrinel_layout::cache_passes {

// `made` lists the buckets holding entries made since the last whole pass;
// afterwards only those still holding one. Returns how many entries went.
template <class Entries>
std::size_t let_go_unasked(Entries& entries, std::vector<std::uint64_t>& made, std::uint64_t pass) {
    std::ranges::sort(made);
    const auto [end, last] = std::ranges::unique(made);
    made.erase(end, last);
    std::size_t gone = 0;
    std::erase_if(made, [&](std::uint64_t hash) {
        const auto it = entries.find(hash);
        if (it == entries.end()) return true;
        gone += std::erase_if(it->second, [&](const auto& e) { return !e.whole && e.pass != pass; });
        const bool any_made = std::ranges::any_of(it->second, [](const auto& e) { return !e.whole; });
        if (it->second.empty()) entries.erase(it);
        return !any_made;
    });
    return gone;
}

}  // namespace tavrinel_layout::cache_passes
