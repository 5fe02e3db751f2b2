/*
 * Finds a plan through a hash index whose values are iterators into a list kept in order of use,
 * so that hits, insertions and evictions need no search of the list.
 */
#include "tavrinel-shape/plan_cache.h"

#include <functional>

namespace tavrinel_shape {

namespace {

void mix(std::size_t& h, std::size_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
}

}  // namespace

std::size_t PlanCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>()(k.language);
    mix(h, k.script);
    mix(h, k.rtl);
    for (const auto& f : k.features) {
        mix(h, f.tag);
        mix(h, f.value);
        mix(h, f.start);
        mix(h, f.end);
    }
    return h;
}

std::shared_ptr<const plan::Plan> PlanCache::get(const ShapeFace& face, Tag script, bool rtl, std::string_view language,
                                                 const std::vector<plan::Feature>& features) {
    Key key{script, rtl, std::string(language), features};
    std::lock_guard guard(lock_);
    if (auto hit = index_.find(key); hit != index_.end()) {
        // splice relinks the node without copying it, so the iterator stored in the index stays
        // valid.
        order_.splice(order_.begin(), order_, hit->second);
        return hit->second->second;
    }
    // Built under the lock: plans are cheap next to the runs they serve, and
    // two threads never build the same one twice.
    auto built = std::make_shared<const plan::Plan>(plan::Plan::build(face, script, rtl, language, features));
    order_.emplace_front(key, built);
    index_.emplace(std::move(key), order_.begin());
    if (order_.size() > capacity_) {
        // erase reads the key held in the last list node, so it has to run before pop_back
        // destroys that node. Capacity is at least 1, so the plan just put in front is never the
        // one dropped.
        index_.erase(order_.back().first);
        order_.pop_back();
    }
    return built;
}

std::size_t PlanCache::size() const {
    std::lock_guard guard(lock_);
    return order_.size();
}

}  // namespace tavrinel_shape
