#pragma once
// What the paragraph and table caches share at the end of a partial pass:
// entries made since the last whole pass that this pass did not ask for are
// an edited paragraph's or table's earlier states, never asked again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrinel_layout::cache_passes {

struct Ignore {
    template <class Entry>
    void operator()(const Entry&) const {}
};

// `made` lists the buckets holding entries made since the last whole pass;
// afterwards only those still holding one. Returns how many entries went,
// each shown to `gone` first.
template <class Entries, class Gone = Ignore>
std::size_t let_go_unasked(Entries& entries, std::vector<std::uint64_t>& made, std::uint64_t pass, Gone gone = {}) {
    std::ranges::sort(made);
    const auto [end, last] = std::ranges::unique(made);
    made.erase(end, last);
    std::size_t went = 0;
    std::erase_if(made, [&](std::uint64_t hash) {
        const auto it = entries.find(hash);
        if (it == entries.end()) return true;
        went += std::erase_if(it->second, [&](const auto& e) {
            if (e.whole || e.pass == pass) return false;
            gone(e);
            return true;
        });
        const bool any_made = std::ranges::any_of(it->second, [](const auto& e) { return !e.whole; });
        if (it->second.empty()) entries.erase(it);
        return !any_made;
    });
    return went;
}

}  // namespace tavrinel_layout::cache_passes
