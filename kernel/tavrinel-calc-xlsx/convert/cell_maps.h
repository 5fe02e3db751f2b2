// The look of each cell beside the workbook's values: the number-format
// code of every cell not shown as "General" and the style of every cell
// whose style is not the default one, keyed by (sheet, row, column).
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/cells/cell_data.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"

namespace tavrinel_calc_xlsx {

struct CellKey {
    std::size_t sheet = 0;  // the sheet's position in the book
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    friend auto operator<=>(const CellKey&, const CellKey&) = default;
};

// Entries in key order, one per key, each naming its value in a table of
// the values given. A large sheet gives an entry for nearly every cell: a
// node and a scattered bucket for each was most of the time the maps took,
// and a copy of the value in each most of their memory.
template <class V>
class CellKeyMap {
  public:
    struct Slot {
        CellKey key;
        std::uint32_t value;  // in the table
    };
    // What iterating gives: the key and its value, read-only.
    struct Entry {
        const CellKey& first;
        const V& second;
    };

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using reference = Entry;
        struct pointer {
            Entry entry;
            const Entry* operator->() const { return &entry; }
        };

        const_iterator() = default;
        Entry operator*() const { return {slot_->key, (*values_)[slot_->value]}; }
        pointer operator->() const { return {**this}; }
        const_iterator& operator++() {
            ++slot_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++slot_;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.slot_ == b.slot_; }

      private:
        friend class CellKeyMap;
        const_iterator(const Slot* slot, const std::vector<V>* values) : slot_(slot), values_(values) {}
        const Slot* slot_ = nullptr;
        const std::vector<V>* values_ = nullptr;
    };
    using iterator = const_iterator;

    CellKeyMap() = default;
    // Of entries with one key the first is kept, as a map's insertion keeps it.
    CellKeyMap(std::initializer_list<std::pair<CellKey, V>> entries) {
        std::vector<Slot> slots;
        for (const auto& [key, value] : entries) {
            slots.push_back({key, std::uint32_t(values_.size())});
            values_.push_back(value);
        }
        std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.key < b.key; });
        auto same = [](const Slot& a, const Slot& b) { return a.key == b.key; };
        slots.erase(std::unique(slots.begin(), slots.end(), same), slots.end());
        slots_ = std::move(slots);
    }

    const_iterator begin() const { return {slots_.data(), &values_}; }
    const_iterator end() const { return {slots_.data() + slots_.size(), &values_}; }
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }

    const_iterator find(const CellKey& key) const {
        auto it = std::lower_bound(slots_.begin(), slots_.end(), key,
                                   [](const Slot& s, const CellKey& k) { return s.key < k; });
        if (it == slots_.end() || it->key != key) return end();
        return {slots_.data() + (it - slots_.begin()), &values_};
    }

    // Adds entries in key order, one per key, whose values index `values`;
    // one of them replaces an entry held with its key.
    void merge(std::vector<Slot> fresh, std::vector<V> values) {
        if (fresh.empty()) return;
        const auto base = std::uint32_t(values_.size());
        if (values_.empty()) {
            values_ = std::move(values);
        } else {
            std::move(values.begin(), values.end(), std::back_inserter(values_));
            for (Slot& s : fresh) s.value += base;
        }
        if (slots_.empty()) {
            slots_ = std::move(fresh);
            return;
        }
        if (slots_.back().key < fresh.front().key) {
            slots_.insert(slots_.end(), fresh.begin(), fresh.end());
            return;
        }
        std::vector<Slot> out;
        out.reserve(slots_.size() + fresh.size());
        auto a = slots_.begin();
        for (const Slot& b : fresh) {
            for (; a != slots_.end() && a->key < b.key; ++a) out.push_back(*a);
            if (a != slots_.end() && a->key == b.key) ++a;
            out.push_back(b);
        }
        out.insert(out.end(), a, slots_.end());
        slots_ = std::move(out);
    }

    friend bool operator==(const CellKeyMap& a, const CellKeyMap& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Entry x, Entry y) {
                   return x.first == y.first && x.second == y.second;
               });
    }

  private:
    std::vector<Slot> slots_;
    std::vector<V> values_;
};

using FormatMap = CellKeyMap<std::string>;
using StyleMap = CellKeyMap<style::CellStyle>;

namespace cell_maps {

// One sheet's entries: value cells first, then the styled blanks, so a
// styled blank wins over a value cell at its place, and a later cell over
// an earlier one at its place. Cells past the grid are left out, as the
// workbook leaves them out.
void add_formats(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                 std::span<const std::string> xf_formats, FormatMap& out);
void add_styles(std::size_t sheet, std::span<const CellData> cells, std::span<const StyledBlank> blanks,
                std::span<const style::CellStyle> cell_styles, StyleMap& out);

}  // namespace cell_maps

}  // namespace tavrinel_calc_xlsx
