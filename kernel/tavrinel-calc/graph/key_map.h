// A hash map from cell keys to values: the entries lie in one dense array and
// a small open-addressing table of positions finds them. No node per entry.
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
    std::size_t heap_bytes() const { return entries_.capacity() * sizeof(Entry) + slots_.capacity() * sizeof(Slot); }

    V* find(const Key& k) {
        if (slots_.empty()) return nullptr;
        const std::uint64_t h = hash(k);
        for (std::size_t i = h & mask();; i = next(i)) {
            const Slot s = slots_[i];
            if (s.at == 0) return nullptr;
            if (s.hash == std::uint32_t(h) && entries_[s.at - 1].key == k) return &entries_[s.at - 1].value;
        }
    }
    const V* find(const Key& k) const { return const_cast<KeyMap*>(this)->find(k); }

    V& operator[](const Key& k) { return entries_[position(k).first].value; }

    // The position of the entry of `k` in the dense array, added when absent
    // (second: whether it was). Positions hold until an entry is erased.
    std::pair<std::size_t, bool> position(const Key& k) {
        const std::uint64_t h = hash(k);
        if (!slots_.empty())
            for (std::size_t i = h & mask();; i = next(i)) {
                const Slot s = slots_[i];
                if (s.at == 0) break;
                if (s.hash == std::uint32_t(h) && entries_[s.at - 1].key == k) return {s.at - 1, false};
            }
        if ((entries_.size() + 1) * 4 > slots_.size() * 3) grow(slots_.empty() ? 16 : slots_.size() * 2);
        entries_.push_back(Entry{k, V{}});
        slots_[free_slot(h)] = {std::uint32_t(entries_.size()), std::uint32_t(h)};
        return {entries_.size() - 1, true};
    }
    V& value_at(std::size_t position) { return entries_[position].value; }
    // Asks the processor to fetch where `k` would be looked for, ahead of
    // a lookup: a batch of keys far apart in the table waits on memory less.
    void prefetch(const Key& k) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash(k) & mask()]);
    }

    // Room for `count` entries in all without growing.
    void reserve(std::size_t count) {
        entries_.reserve(count);
        std::size_t want = 16;
        while (count * 4 > want * 3) want *= 2;
        if (want > slots_.size()) grow(want);
    }

    bool erase(const Key& k) {
        if (slots_.empty()) return false;
        const std::uint64_t h = hash(k);
        std::size_t i = h & mask();
        for (;; i = next(i)) {
            if (slots_[i].at == 0) return false;
            if (slots_[i].hash == std::uint32_t(h) && entries_[slots_[i].at - 1].key == k) break;
        }
        const std::uint32_t p = slots_[i].at;
        // Backward shift: later positions of the probe run move into the gap.
        for (std::size_t j = next(i); slots_[j].at != 0; j = next(j)) {
            std::size_t home = slots_[j].hash & mask();
            bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (between) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = {};
        // The last entry fills the hole in the dense array.
        const std::uint32_t last = std::uint32_t(entries_.size());
        if (p != last) {
            entries_[p - 1] = std::move(entries_.back());
            std::size_t s = hash(entries_[p - 1].key) & mask();
            while (slots_[s].at != last) s = next(s);
            slots_[s].at = p;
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

  private:
    // An entry position + 1 (0 for an empty slot) and the low half of its
    // key's hash: probes compare hashes before keys, and growing moves the
    // slots without reading an entry.
    struct Slot {
        std::uint32_t at = 0;
        std::uint32_t hash = 0;
    };

    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t next(std::size_t i) const { return (i + 1) & mask(); }
    // The low bits pick the slot: the hash must mix them well.
    static std::uint64_t hash(const Key& k) { return Hash{}(k); }
    std::size_t free_slot(std::uint64_t h) const {
        std::size_t i = h & mask();
        while (slots_[i].at != 0) i = next(i);
        return i;
    }
    // A larger table, at most 2^32 slots (the hash half kept picks among
    // them), filled from the old one in its order.
    void grow(std::size_t count) {
        std::vector<Slot> old(count);
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.at != 0) slots_[free_slot(s.hash)] = s;
    }

    std::vector<Entry> entries_;
    // A power of two long.
    std::vector<Slot> slots_;
};

}  // namespace tavrinel_calc::graph
