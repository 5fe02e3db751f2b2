/*
 * Maps each word to the flag sets of all its entries, by open addressing. A slot packs a 32-bit
 * hash tag above an offset into arena_, where a header and the key's characters lie; sets_ tells
 * which part of flags_ belongs to an entry. While loading, add chains the sets of equal words;
 * seal then lays each chain out as one run and builds the filter. Homonyms may be indexed only
 * after seal, and add must not follow it.
 */
#include "tavrinel-spell/word_table.h"

#include <algorithm>

namespace tavrinel_spell {

// Relies on the runs made by seal. The index is not checked and must be below the count; the span
// points into the table's own flags.
std::span<const Flag> WordTable::Homonyms::operator[](std::size_t i) const {
    const Set& s = table_->sets_[first_ + i];
    return {table_->flags_.data() + s.offset, s.size};
}

namespace {

std::uint64_t tag_of(std::uint64_t hash) {
    return hash >> 32;
}

// Uses bits from 20 up, while the slot index uses the lowest, so with 1024 slots the two draw on
// different bits of the hash.
std::size_t filter_bit(std::uint64_t hash, std::size_t mask) {
    return (hash >> 20) & mask;
}

}  // namespace

// Returns the key's slot, or the empty slot where it would go. The size must be a power of two for
// the mask to work, and one slot must be empty or a search for an absent key would not end.
std::size_t WordTable::slot_of(std::u32string_view key, std::uint64_t hash) const {
    std::size_t mask = slots_.size() - 1;
    std::uint64_t tag = tag_of(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint64_t slot = slots_[i];
        auto at = static_cast<std::uint32_t>(slot);
        if (at == NONE) return i;
        if (slot >> 32 == tag && key_at(at) == key) return i;
    }
}

WordTable::Homonyms WordTable::find(std::u32string_view key) const {
    Homonyms h;
    // An empty table has no slot to probe, and a key longer than any stored one cannot be present,
    // so neither is hashed.
    if (slots_.empty() || key.size() > longest_) return h;
    std::uint64_t hash = aff::U32Hash{}(key);
    if (!filter_.empty()) {
        std::size_t bit = filter_bit(hash, filter_mask_);
        // A clear bit proves the word absent. A set bit may come from another word, so the slots
        // still decide. Bit 70 is bit 6 of filter_[1].
        if (!(filter_[bit >> 6] >> (bit & 63) & 1)) return h;
    }
    auto at = static_cast<std::uint32_t>(slots_[slot_of(key, hash)]);
    if (at == NONE) return h;
    Header head = header(at);
    h.table_ = this;
    h.first_ = head.first_set;
    h.count_ = head.set_count;
    return h;
}

void WordTable::grow(std::size_t size) {
    slots_.assign(size, NONE);
    std::size_t mask = size - 1;
    // Keys in entries_ are distinct, so the first empty slot will do without comparing keys.
    for (std::uint32_t at : entries_) {
        std::uint64_t hash = aff::U32Hash{}(key_at(at));
        std::size_t i = hash & mask;
        while (static_cast<std::uint32_t>(slots_[i]) != NONE) i = (i + 1) & mask;
        slots_[i] = tag_of(hash) << 32 | at;
    }
}

void WordTable::reserve(std::size_t lines, std::size_t chars) {
    std::size_t size = 1024;
    while (size < lines * 2) size *= 2;
    if (size > slots_.size()) grow(size);
    // Typical lines: a word of about ten characters and a few flags.
    entries_.reserve(lines);
    sets_.reserve(lines);
    arena_.reserve(lines * (HEADER + 12));
    flags_.reserve(lines * 3);
}

void WordTable::add(std::u32string_view key, std::span<const Flag> flags) {
    // Load factor at most one half keeps probe runs short.
    if ((count_ + 1) * 2 > slots_.size()) grow(slots_.empty() ? 1024 : slots_.size() * 2);
    longest_ = std::max(longest_, key.size());
    std::uint64_t hash = aff::U32Hash{}(key);
    // Looked up only after the table may have grown, since growing moves the slots.
    std::size_t slot = slot_of(key, hash);
    auto set = static_cast<std::uint32_t>(sets_.size());
    sets_.push_back({static_cast<std::uint32_t>(flags_.size()), static_cast<std::uint32_t>(flags.size()), NONE});
    flags_.insert(flags_.end(), flags.begin(), flags.end());
    auto at = static_cast<std::uint32_t>(slots_[slot]);
    if (at == NONE) {
        at = static_cast<std::uint32_t>(arena_.size());
        arena_.resize(arena_.size() + HEADER);
        set_header(at, {static_cast<std::uint32_t>(key.size()), set, 1, set});
        arena_.insert(arena_.end(), key.begin(), key.end());
        slots_[slot] = tag_of(hash) << 32 | at;
        entries_.push_back(at);
        ++count_;
        return;
    }
    Header h = header(at);
    // last_set lets a homonym join the end of the chain without walking it, which keeps list
    // order; the key is not stored again and count_ stays.
    sets_[h.last_set].next = set;
    h.last_set = set;
    ++h.set_count;
    set_header(at, h);
}

void WordTable::seal() {
    // Homonyms become one run each, in list order.
    std::vector<Set> runs;
    runs.reserve(sets_.size());
    for (std::uint32_t at : entries_) {
        Header h = header(at);
        auto first = static_cast<std::uint32_t>(runs.size());
        // If words come as a, b, a, the sets 0, 1, 2 are copied as 0, 2, 1: a starts at 0 with two
        // sets, b at 2 with one.
        for (std::uint32_t s = h.first_set; s != NONE; s = sets_[s].next) runs.push_back(sets_[s]);
        h.first_set = first;
        set_header(at, h);
    }
    sets_ = std::move(runs);
    filter_mask_ = slots_.size() - 1;
    // One bit per slot; as at most half the slots are filled, at most half the bits are set.
    filter_.assign(slots_.size() / 64 + 1, 0);
    for (std::uint32_t at : entries_) {
        std::size_t bit = filter_bit(aff::U32Hash{}(key_at(at)), filter_mask_);
        filter_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
    // grow rebuilds the slots from entries_, so once it is emptied the table can no longer grow.
    entries_ = {};
    arena_.shrink_to_fit();
    flags_.shrink_to_fit();
}

}  // namespace tavrinel_spell
