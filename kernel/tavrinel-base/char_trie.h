#pragma once
// A trie over code points, its edges in one open-addressed hash table: a
// walk costs one probe per character and stops at the first character no
// stored string continues with. Nodes are numbered from 1; 0 is the root.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrinel_base {

class CharTrie {
  public:
    static constexpr std::uint32_t ROOT = 0;
    static constexpr std::uint32_t NONE = 0xFFFFFFFF;

    // The node after `c` from `node`, made when missing.
    std::uint32_t add(std::uint32_t node, char32_t c) {
        if ((count_ + 1) * 4 >= slots_.size() * 3) grow();
        Slot& s = find(node, c);
        if (s.child == NONE) {
            s.key = key(node, c);
            s.child = ++nodes_;
            ++count_;
        }
        return s.child;
    }

    std::uint32_t child(std::uint32_t node, char32_t c) const {
        if (slots_.empty()) return NONE;
        return const_cast<CharTrie*>(this)->find(node, c).child;
    }

    // Nodes made so far, the root not counted.
    std::uint32_t nodes() const { return nodes_; }

    // The same trie with each node's edges side by side, sorted by
    // character: lookups stay in few cache lines, which the hash table's
    // scattered slots do not. The node numbers are kept.
    class Compact {
      public:
        std::uint32_t child(std::uint32_t node, char32_t c) const {
            if (node + 1 >= first_.size()) return NONE;
            const std::uint32_t begin = first_[node], end = first_[node + 1];
            // The root and a few others fan out widely; most nodes have one or two edges.
            if (end - begin > 8) {
                const auto* at = std::lower_bound(chars_.data() + begin, chars_.data() + end, c);
                return at != chars_.data() + end && *at == c ? children_[at - chars_.data()] : NONE;
            }
            for (std::uint32_t i = begin; i < end; ++i) {
                if (chars_[i] == c) return children_[i];
                if (chars_[i] > c) break;
            }
            return NONE;
        }

      private:
        friend class CharTrie;
        std::vector<std::uint32_t> first_;  // per node, then one past the last
        std::vector<char32_t> chars_;
        std::vector<std::uint32_t> children_;
    };

    Compact compact() const {
        struct Edge {
            std::uint64_t key;
            std::uint32_t child;
        };
        std::vector<Edge> edges;
        edges.reserve(count_);
        for (const Slot& s : slots_)
            if (s.child != NONE) edges.push_back({s.key, s.child});
        // Keys order by parent, then character.
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.key < b.key; });
        Compact c;
        c.first_.assign(std::size_t{nodes_} + 2, 0);
        c.chars_.reserve(edges.size());
        c.children_.reserve(edges.size());
        for (const Edge& e : edges) {
            ++c.first_[(e.key >> 21) + 1];
            c.chars_.push_back(static_cast<char32_t>(e.key & 0x1FFFFF));
            c.children_.push_back(e.child);
        }
        for (std::size_t i = 1; i < c.first_.size(); ++i) c.first_[i] += c.first_[i - 1];
        return c;
    }

  private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t child = NONE;
    };

    static std::uint64_t key(std::uint32_t node, char32_t c) { return (std::uint64_t{node} << 21) | c; }

    Slot& find(std::uint32_t node, char32_t c) {
        const std::uint64_t k = key(node, c);
        const std::size_t mask = slots_.size() - 1;
        // Fibonacci hashing spreads the node numbers, which run in order.
        for (std::size_t i = (k * 0x9E3779B97F4A7C15ull) >> 20;; ++i) {
            Slot& s = slots_[i & mask];
            if (s.child == NONE || s.key == k) return s;
        }
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.child != NONE) {
                const std::uint64_t k = s.key;
                find(static_cast<std::uint32_t>(k >> 21), static_cast<char32_t>(k & 0x1FFFFF)) = s;
            }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::uint32_t nodes_ = 0;
};

}  // namespace tavrinel_base
