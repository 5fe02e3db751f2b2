#pragma once
// The plans of one face, kept for the runs that follow. Keys carry the
// language text of documents, so the cache is bounded: past its size the
// plan used longest ago goes.
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-shape/plan.h"
#include "tavrinel-shape/tag.h"

namespace tavrinel_shape {

class ShapeFace;

class PlanCache {
  public:
    // A document mixes a handful of scripts, languages and kerning switches;
    // 64 plans hold all of them, while a document that names thousands of
    // languages costs at most 64 plans per face.
    static constexpr std::size_t DEFAULT_CAPACITY = 64;

    explicit PlanCache(std::size_t capacity = DEFAULT_CAPACITY) : capacity_(capacity ? capacity : 1) {}

    // The plan for the key, built on a miss. Safe from several threads.
    std::shared_ptr<const plan::Plan> get(const ShapeFace& face, Tag script, bool rtl, std::string_view language,
                                          const std::vector<plan::Feature>& features);

    std::size_t size() const;

  private:
    struct Key {
        Tag script;
        bool rtl;
        std::string language;
        std::vector<plan::Feature> features;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    using Order = std::list<std::pair<Key, std::shared_ptr<const plan::Plan>>>;

    std::size_t capacity_;
    mutable std::mutex lock_;
    Order order_;  // most recently used first
    std::unordered_map<Key, Order::iterator, KeyHash> index_;
};

}  // namespace tavrinel_shape
