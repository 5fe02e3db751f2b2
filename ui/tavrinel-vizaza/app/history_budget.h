#pragma once
// What an undo step keeps alive, estimated by the workbook model's block
// rule: an owned block counts its size and 16 bytes when it is not empty.
#include <cstdint>
#include <string_view>
#include <vector>

#include "tavrinel-calc/book/memory.h"
#include "tavrinel-vizaza/app/steps.h"

namespace tavrinel_vizaza::app {

namespace memory = tavrinel_calc::memory;

// The step record itself and its weight's own entry.
inline constexpr std::uint64_t STEP_RECORD = 112;
inline constexpr std::uint64_t WEIGHT_ENTRY = 8;
inline constexpr std::uint64_t SHARED_HOLDER = 48;

void heap(const Step& step, memory::Counter& c);
void heap(const std::vector<Change>& changes, memory::Counter& c);
void heap(const CondRule& rule, memory::Counter& c);
void heap(const AutoFilter& filter, memory::Counter& c);
void heap(const FilterState& state, memory::Counter& c);
void heap(const book::Kept& copy, memory::Counter& c);

// a + b, saturating as the counter does.
inline std::uint64_t weight_plus(std::uint64_t a, std::uint64_t b) {
    return b > memory::Counter::SATURATED - a ? memory::Counter::SATURATED : a + b;
}

// The copies a step keeps, each once, the one taken last at the end.
std::vector<book::Kept*> kept_copies(Step& step);

// 24 for no name, else its length and 40.
std::uint64_t name_weight(std::string_view name);
// The record, the footprint, the name and the weight's entry.
std::uint64_t step_weight(const Step& step, std::string_view name);

}  // namespace tavrinel_vizaza::app
