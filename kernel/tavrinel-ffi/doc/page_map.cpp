/*
 * Tracks the page on which each key first appears, going through a serial: a key maps to its
 * page's serial, and the serial maps to the page's present index. A page kept from the earlier
 * layout can therefore move without its keys being touched. Control runs in a fixed order: update
 * carries pages over and marks new ones unread, settle reads those through the caller's callback,
 * and only then do first and number give complete answers. Cached running counts are dropped
 * whenever pages change and rebuilt by number on demand.
 */
#include "tavrinel-ffi/doc/page_map.h"

#include <algorithm>

namespace tavrinel_ffi::doc {

void FirstPages::forget(PageEntry& entry) {
    // Keys first seen on a page that is gone are seen anew, or not at all.
    for (const std::uintptr_t key : entry.firsts) {
        auto it = first_.find(key);
        // A key may already belong to another page, so it goes only while it still names this
        // serial.
        if (it != first_.end() && it->second == entry.serial) first_.erase(it);
    }
    index_.erase(entry.serial);
    entry.firsts.clear();
}

void FirstPages::update(std::size_t pages, const Taken& taken, const std::vector<std::size_t>& fresh) {
    const bool same_places = pages == pages_.size() &&
                             std::all_of(taken.begin(), taken.end(), [](const auto& t) { return t.first == t.second; });
    before_.clear();
    // Nothing was kept, so the maps are emptied whole; next_serial_ runs on, so no serial is used
    // twice.
    if (taken.empty()) {
        pages_.assign(pages, {});
        first_.clear();
        index_.clear();
    } else if (same_places) {
        for (const std::size_t p : fresh) forget(pages_[p]);
    } else {
        std::vector<PageEntry> old = std::move(pages_);
        pages_.assign(pages, {});
        std::vector<bool> kept(old.size(), false);
        for (const auto& [now, before] : taken)
            if (now < pages && before < old.size()) kept[before] = true;
        // Must run before the moves below, since forget reads the old entry's serial and keys.
        for (std::size_t i = 0; i < old.size(); ++i)
            if (!kept[i]) forget(old[i]);
        for (const auto& [now, before] : taken) {
            if (now >= pages || before >= old.size()) continue;
            pages_[now] = std::move(old[before]);
            // Keys hold the serial, so rewriting this one index carries them all along.
            if (now != before) index_[pages_[now].serial] = now;
        }
    }
    for (const std::size_t p : fresh) {
        pages_[p].serial = next_serial_++;
        pages_[p].read = false;
        index_[pages_[p].serial] = p;
    }
    settled_ = false;
}

// Example: a key known from kept page 5 turns up on fresh page 2, so it leaves page 5's list and
// joins page 2's. A repeat on the same page, or on a later one, returns early and changes nothing.
void FirstPages::add(std::size_t index, std::uintptr_t key) {
    PageEntry& entry = pages_[index];
    auto [it, added] = first_.try_emplace(key, entry.serial);
    if (!added) {
        // Seen first on a later page: it begins here now.
        auto at = index_.find(it->second);
        if (at != index_.end() && at->second <= index) return;
        if (at != index_.end()) std::erase(pages_[at->second].firsts, key);
        it->second = entry.serial;
    }
    entry.firsts.push_back(key);
}

void FirstPages::settle(const Keys& keys) {
    if (settled_) return;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        if (pages_[p].read) continue;
        pages_[p].read = true;
        before_.clear();
        keys(p, [&](std::uintptr_t key) {
            if (key != 0) add(p, key);
        });
    }
    settled_ = true;
}

std::optional<std::size_t> FirstPages::first(std::uintptr_t key) const {
    auto it = first_.find(key);
    if (it == first_.end()) return std::nullopt;
    auto at = index_.find(it->second);
    if (at == index_.end()) return std::nullopt;
    return at->second;
}

std::optional<std::uint32_t> FirstPages::number(std::uintptr_t key) {
    const auto page = first(key);
    if (!page) return std::nullopt;
    // Sizes differ after a clear. With 3, 0 and 2 first keys on three pages, before_ becomes 0, 3,
    // 3, and the second key of the last page gets number 4.
    if (before_.size() != pages_.size()) {
        before_.assign(pages_.size(), 0);
        std::uint32_t n = 0;
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            before_[p] = n;
            n += static_cast<std::uint32_t>(pages_[p].firsts.size());
        }
    }
    const auto& firsts = pages_[*page].firsts;
    const auto rank = std::find(firsts.begin(), firsts.end(), key) - firsts.begin();
    return before_[*page] + static_cast<std::uint32_t>(rank);
}

}  // namespace tavrinel_ffi::doc
