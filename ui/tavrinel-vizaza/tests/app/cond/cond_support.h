#pragma once
// A rule over one range, as the rules-manager tests build their lists.
#include <utility>

#include "tavrinel-vizaza/model/cond_rule.h"

namespace cond_test {

inline tavrinel_vizaza::cond::CondRule over(tavrinel_vizaza::grid::Range r,
                                            tavrinel_vizaza::cond::CondKind k = {tavrinel_vizaza::cond::Duplicates{}}) {
    tavrinel_vizaza::cond::CondRule rule;
    rule.ranges = {r};
    rule.kind = std::move(k);
    return rule;
}

}  // namespace cond_test
