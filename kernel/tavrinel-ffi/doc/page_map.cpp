#include "tavrinel-ffi/doc/page_map.h"

#include <algorithm>
#include <variant>

namespace tavrinel_ffi::doc {

namespace ld = tavrinel_layout::document;

void FirstPages::update(const std::vector<ld::Page>& pages,
                        const std::vector<std::pair<std::size_t, std::size_t>>& taken) {
    std::vector<PageEntry> old = std::move(pages_);
    pages_.assign(pages.size(), {});
    std::vector<bool> kept(old.size(), false), fresh(pages.size(), true);
    for (const auto& [now, before] : taken)
        if (now < pages.size() && before < old.size()) kept[before] = true;
    if (taken.empty()) {
        first_.clear();
        index_.clear();
    } else {
        // Paragraphs first seen on a page that is gone are seen anew, or not at all.
        for (std::size_t i = 0; i < old.size(); ++i) {
            if (kept[i]) continue;
            for (const std::uintptr_t id : old[i].firsts) {
                auto it = first_.find(id);
                if (it != first_.end() && it->second == old[i].serial) first_.erase(it);
            }
            index_.erase(old[i].serial);
        }
    }
    for (const auto& [now, before] : taken) {
        if (now >= pages.size() || before >= old.size()) continue;
        pages_[now] = std::move(old[before]);
        fresh[now] = false;
        if (now != before) index_[pages_[now].serial] = now;
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (!fresh[p]) continue;
        pages_[p].serial = next_serial_++;
        index_[pages_[p].serial] = p;
    }
    for (std::size_t p = 0; p < pages.size(); ++p)
        if (fresh[p]) scan(pages[p], p);
}

void FirstPages::scan(const ld::Page& page, std::size_t index) {
    PageEntry& entry = pages_[index];
    for (const ld::PageItem& item : page.items) {
        const auto* map = std::get_if<ld::TextMap>(&item);
        if (!map || !map->source || map->source->paragraph == 0) continue;
        const std::uintptr_t id = map->source->paragraph;
        auto [it, added] = first_.try_emplace(id, entry.serial);
        if (!added) {
            // Seen first on a later page kept from before: it begins here now.
            auto at = index_.find(it->second);
            if (at == index_.end() || at->second <= index) continue;
            std::erase(pages_[at->second].firsts, id);
            it->second = entry.serial;
        }
        entry.firsts.push_back(id);
    }
}

std::optional<std::size_t> FirstPages::first(std::uintptr_t paragraph) const {
    auto it = first_.find(paragraph);
    if (it == first_.end()) return std::nullopt;
    auto at = index_.find(it->second);
    if (at == index_.end()) return std::nullopt;
    return at->second;
}

}  // namespace tavrinel_ffi::doc
