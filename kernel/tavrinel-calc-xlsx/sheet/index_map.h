// An ordered map from a row or column index to a value, held as one array
// sorted by index. A sheet may give each of its million rows a height: a
// tree of that many nodes takes tens of milliseconds only to walk, while an
// edit that moves every row is one pass over this array.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tavrinel-wire/wire.h"

namespace tavrinel_calc_xlsx::sheet_layout {

template <class V>
class IndexMap {
  public:
    using key_type = std::uint32_t;
    using mapped_type = V;
    using value_type = std::pair<std::uint32_t, V>;
    using size_type = std::size_t;
    // Keys are changed only by the map, which keeps them in order.
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    IndexMap() = default;
    // Of equal keys the first stays, as in a std::map built from a list.
    IndexMap(std::initializer_list<value_type> entries) {
        items_.assign(entries.begin(), entries.end());
        std::ranges::stable_sort(items_, {}, &value_type::first);
        auto dup = std::ranges::unique(items_, {}, &value_type::first);
        items_.erase(dup.begin(), dup.end());
    }

    // From entries in any order; of equal keys the later one stays. Files and
    // snapshots give their rows in order, and then this is one pass.
    static IndexMap from_entries(std::vector<value_type> entries) {
        IndexMap m;
        m.items_ = std::move(entries);
        m.settle(!std::ranges::is_sorted(m.items_, {}, &value_type::first));
        return m;
    }

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

    const_iterator lower_bound(std::uint32_t key) const {
        return std::ranges::lower_bound(items_, key, {}, &value_type::first);
    }
    const_iterator find(std::uint32_t key) const {
        auto it = lower_bound(key);
        return it != end() && it->first == key ? it : end();
    }
    bool contains(std::uint32_t key) const { return find(key) != end(); }
    std::size_t count(std::uint32_t key) const { return contains(key) ? 1 : 0; }

    const V& at(std::uint32_t key) const {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("IndexMap::at");
        return it->second;
    }
    V& at(std::uint32_t key) { return const_cast<V&>(std::as_const(*this).at(key)); }

    // Past the last key this appends, so rows given in order cost nothing more.
    V& operator[](std::uint32_t key) {
        if (items_.empty() || items_.back().first < key) return items_.emplace_back(key, V{}).second;
        auto it = items_.begin() + (lower_bound(key) - begin());
        if (it == items_.end() || it->first != key) it = items_.emplace(it, key, V{});
        return it->second;
    }
    void insert_or_assign(std::uint32_t key, V value) { (*this)[key] = std::move(value); }

    std::size_t erase(std::uint32_t key) {
        auto it = find(key);
        if (it == end()) return 0;
        items_.erase(items_.begin() + (it - begin()));
        return 1;
    }

    // Every key through `move` (the index to its new one, or nothing when
    // the entry goes) in one pass. Of entries landing on one key the later
    // one stays; a move that does not keep the order costs a sort.
    template <class Move>
    void rekey(Move move) {
        bool sorted = true;
        std::size_t out = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            std::optional<std::uint32_t> to = move(items_[i].first);
            if (!to) continue;
            if (out > 0 && sorted && items_[out - 1].first == *to) {
                items_[out - 1].second = std::move(items_[i].second);
                continue;
            }
            if (out > 0 && items_[out - 1].first > *to) sorted = false;
            if (out != i) items_[out].second = std::move(items_[i].second);
            items_[out].first = *to;
            ++out;
        }
        items_.erase(items_.begin() + std::ptrdiff_t(out), items_.end());
        if (!sorted) settle(true);
    }

    friend bool operator==(const IndexMap&, const IndexMap&) = default;
    friend bool operator==(const IndexMap& a, const std::map<std::uint32_t, V>& b) {
        return std::ranges::equal(
            a.items_, b, [](const value_type& x, const auto& y) { return x.first == y.first && x.second == y.second; });
    }

  private:
    // Sorts when asked (stable, so the later of equal keys stays last) and
    // keeps the last of each run of equal keys.
    void settle(bool sort) {
        if (sort) std::ranges::stable_sort(items_, {}, &value_type::first);
        std::size_t out = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (out > 0 && items_[out - 1].first == items_[i].first) {
                items_[out - 1].second = std::move(items_[i].second);
            } else {
                if (out != i) items_[out] = std::move(items_[i]);
                ++out;
            }
        }
        items_.erase(items_.begin() + std::ptrdiff_t(out), items_.end());
    }

    std::vector<value_type> items_;
};

}  // namespace tavrinel_calc_xlsx::sheet_layout

// Written as a std::map is, so snapshots do not change with the container.
template <class V>
struct tavrinel_wire::Wire<tavrinel_calc_xlsx::sheet_layout::IndexMap<V>> {
    using Map = tavrinel_calc_xlsx::sheet_layout::IndexMap<V>;
    static void put(const Map& m, Bytes& out) {
        put_uint(out, m.size());
        for (const auto& [k, v] : m) put_all(out, k, v);
    }
    static Result<Map> take(Reader& r) {
        TAVRINEL_LET(count, r.len_prefix());
        TAVRINEL_TRY(r.enter());
        std::vector<typename Map::value_type> entries;
        for (std::uint64_t i = 0; i < count; ++i) {
            TAVRINEL_LET(k, tavrinel_wire::take<std::uint32_t>(r));
            TAVRINEL_LET(v, tavrinel_wire::take<V>(r));
            entries.emplace_back(k, std::move(v));  // the later duplicate wins
        }
        r.leave();
        return Map::from_entries(std::move(entries));
    }
};
