// A hash map from cell keys to values: the entries lie in one dense array and
// a small open-addressing table of positions finds them. No node per entry,
// and renumbering the keys of a sheet after a row or column edit changes the
// keys where they lie and refills only the table of positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavrinel_calc::graph {

template <class Key, class V, class Hash>
class KeyMap {
public:
    struct Entry {
        Key key;
        [[no_unique_address]] V value;
    };

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Bytes held on the heap by the map itself (not by the values).
    std::size_t heap_bytes() const { return entries_.capacity() * sizeof(Entry) + slots_.capacity() * sizeof(std::uint32_t); }

    V* find(const Key& k) {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = home(k);; i = next(i)) {
            std::uint32_t p = slots_[i];
            if (p == 0) return nullptr;
            if (entries_[p - 1].key == k) return &entries_[p - 1].value;
        }
    }
    const V* find(const Key& k) const { return const_cast<KeyMap*>(this)->find(k); }

    V& operator[](const Key& k) { return entries_[position(k).first].value; }

    // The position of the entry of `k` in the dense array, added when absent
    // (second: whether it was). Positions hold until an entry is erased.
    std::pair<std::size_t, bool> position(const Key& k) {
        if (!slots_.empty())
            for (std::size_t i = home(k);; i = next(i)) {
                std::uint32_t p = slots_[i];
                if (p == 0) break;
                if (entries_[p - 1].key == k) return {p - 1, false};
            }
        if ((entries_.size() + 1) * 4 > slots_.size() * 3) reindex(slots_.empty() ? 16 : slots_.size() * 2);
        entries_.push_back(Entry{k, V{}});
        slots_[free_slot(k)] = std::uint32_t(entries_.size());
        return {entries_.size() - 1, true};
    }
    V& value_at(std::size_t position) { return entries_[position].value; }

    // Room for `count` entries in all without growing.
    void reserve(std::size_t count) {
        entries_.reserve(count);
        std::size_t want = 16;
        while (count * 4 > want * 3) want *= 2;
        if (want > slots_.size()) reindex(want);
    }

    bool erase(const Key& k) {
        if (slots_.empty()) return false;
        std::size_t i = home(k);
        for (;; i = next(i)) {
            if (slots_[i] == 0) return false;
            if (entries_[slots_[i] - 1].key == k) break;
        }
        std::uint32_t p = slots_[i];
        // Backward shift: later positions of the probe run move into the gap.
        for (std::size_t j = next(i); slots_[j] != 0; j = next(j)) {
            std::size_t h = home(entries_[slots_[j] - 1].key);
            bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
            if (between) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = 0;
        // The last entry fills the hole in the dense array.
        std::uint32_t last = std::uint32_t(entries_.size());
        if (p != last) {
            entries_[p - 1] = std::move(entries_.back());
            std::size_t s = home(entries_[p - 1].key);
            while (slots_[s] != last) s = next(s);
            slots_[s] = p;
        }
        entries_.pop_back();
        return true;
    }

    void clear() {
        entries_.clear();
        slots_.clear();
    }

    // Calls f(key, value) for every entry, in no particular order.
    template <class F>
    void for_each(F&& f) const {
        for (const Entry& e : entries_) f(e.key, e.value);
    }

    // Calls f(key&, value&) for every entry; f may change the key, and
    // answers false to drop the entry. The new keys must be distinct.
    template <class F>
    void rekey(F&& f) {
        std::size_t kept = 0;
        for (std::size_t r = 0; r < entries_.size(); ++r) {
            if (!f(entries_[r].key, entries_[r].value)) continue;
            if (kept != r) entries_[kept] = std::move(entries_[r]);
            ++kept;
        }
        entries_.resize(kept);
        reindex(slots_.size());
    }

private:
    std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }
    // The low bits pick the slot: mixed again, since the key hashes spread
    // their entropy over the high bits only.
    std::size_t home(const Key& k) const {
        std::uint64_t x = Hash{}(k);
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        return std::size_t(x) & (slots_.size() - 1);
    }
    std::size_t free_slot(const Key& k) const {
        std::size_t i = home(k);
        while (slots_[i] != 0) i = next(i);
        return i;
    }
    void reindex(std::size_t count) {
        slots_.assign(count, 0);
        for (std::size_t p = 0; p < entries_.size(); ++p) slots_[free_slot(entries_[p].key)] = std::uint32_t(p + 1);
    }

    std::vector<Entry> entries_;
    // Entry position + 1 per slot, 0 for an empty slot; a power of two long.
    std::vector<std::uint32_t> slots_;
};

}  // namespace tavrinel_calc::graph
