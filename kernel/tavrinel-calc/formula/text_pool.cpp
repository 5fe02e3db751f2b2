#include "tavrinel-calc/formula/text_pool.h"

#include <array>
#include <cstdint>

namespace tavrinel_calc::text_pool {

namespace {

// Longer texts rarely repeat and would cost more to hash than they save.
static constexpr size_t MAX_POOLED = 32;
// Direct-mapped: a collision only costs the allocation the pool would save.
// Each thread keeps at most this many texts alive.
static constexpr size_t SLOTS = 64;

size_t slot_of(std::string_view s) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return (h ^ (h >> 16)) & (SLOTS - 1);
}

}  // namespace

ast::SharedText shared(std::string_view s) {
    if (s.size() > MAX_POOLED) return ast::SharedText(s);
    thread_local std::array<ast::SharedText, SLOTS> recent;
    ast::SharedText& slot = recent[slot_of(s)];
    if (!slot.handle() || slot.view() != s) slot = ast::SharedText(s);
    return slot;
}

}  // namespace tavrinel_calc::text_pool
