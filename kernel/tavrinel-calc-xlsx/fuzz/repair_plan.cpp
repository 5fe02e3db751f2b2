// Any bytes through the repair as the import-failure screen drives it: a
// plan or a message, then the copy made with the suggestions (or the stored
// formulas). A copy must read again with every repaired formula in place;
// every other outcome is a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/repair/repair.h"

namespace repair = tavrinel_calc_xlsx::repair;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto plan = repair::Plan::make(std::span<const std::uint8_t>(data, size));
    if (!plan) {
        check(!plan.error().empty());
        return 0;
    }
    check(!plan->changes.empty() && plan->changes.size() <= repair::MAX_CHANGES);
    check(plan->parts.contains(plan->workbook));
    for (const auto& c : plan->changes) {
        auto part = plan->parts.find(c.part);
        check(part != plan->parts.end());
        check(c.range.start <= c.range.end && c.range.end <= part->second.size());
        if (c.cached) check(c.cached->start < c.cached->end && c.cached->end <= part->second.size());
    }
    std::vector<std::string> texts;
    for (const auto& c : plan->changes) texts.push_back(c.suggestion.value_or(c.issue.formula));
    auto copy = plan->apply(texts);
    if (!copy) {
        check(!copy.error().empty());
        return 0;
    }
    check(tavrinel_calc_xlsx::read_xlsx(*copy).has_value());
    return 0;
}
