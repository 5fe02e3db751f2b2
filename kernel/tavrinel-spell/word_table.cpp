#include "tavrinel-spell/word_table.h"

namespace tavrinel_spell {

std::span<const Flag> WordTable::Homonyms::operator[](std::size_t i) const {
    const Set& s = table_->sets_[first_ + i];
    return {table_->flags_.data() + s.offset, s.size};
}

std::uint32_t WordTable::slot_of(std::u32string_view key, std::uint64_t hash) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint32_t e = slots_[i];
        if (e == NONE) return static_cast<std::uint32_t>(i);
        const Entry& entry = entries_[e];
        if (entry.hash == hash && entry.key_size == key.size() &&
            std::u32string_view(keys_.data() + entry.key_offset, entry.key_size) == key)
            return static_cast<std::uint32_t>(i);
    }
}

WordTable::Homonyms WordTable::find(std::u32string_view key) const {
    Homonyms h;
    if (slots_.empty()) return h;
    std::uint32_t e = slots_[slot_of(key, aff::U32Hash{}(key))];
    if (e == NONE) return h;
    h.table_ = this;
    h.first_ = entries_[e].first_set;
    h.count_ = entries_[e].set_count;
    return h;
}

void WordTable::grow() {
    std::size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
    slots_.assign(size, NONE);
    for (std::uint32_t e = 0; e < entries_.size(); ++e) {
        std::size_t mask = size - 1;
        std::size_t i = entries_[e].hash & mask;
        while (slots_[i] != NONE) i = (i + 1) & mask;
        slots_[i] = e;
    }
}

void WordTable::add(std::u32string_view key, std::span<const Flag> flags) {
    // Load factor at most one half keeps probe runs short.
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    std::uint64_t hash = aff::U32Hash{}(key);
    std::uint32_t slot = slot_of(key, hash);
    auto set = static_cast<std::uint32_t>(sets_.size());
    sets_.push_back({static_cast<std::uint32_t>(flags_.size()), static_cast<std::uint32_t>(flags.size()), NONE});
    flags_.insert(flags_.end(), flags.begin(), flags.end());
    if (slots_[slot] == NONE) {
        slots_[slot] = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(
            {static_cast<std::uint32_t>(keys_.size()), static_cast<std::uint32_t>(key.size()), hash, set, 1, set});
        keys_.insert(keys_.end(), key.begin(), key.end());
        return;
    }
    Entry& entry = entries_[slots_[slot]];
    sets_[entry.last_set].next = set;
    entry.last_set = set;
    ++entry.set_count;
}

void WordTable::seal() {
    // Homonyms become one run each, in list order.
    std::vector<Set> runs;
    runs.reserve(sets_.size());
    for (Entry& entry : entries_) {
        auto first = static_cast<std::uint32_t>(runs.size());
        for (std::uint32_t s = entry.first_set; s != NONE; s = sets_[s].next) runs.push_back(sets_[s]);
        entry.first_set = first;
    }
    sets_ = std::move(runs);
    keys_.shrink_to_fit();
    flags_.shrink_to_fit();
}

}  // namespace tavrinel_spell
