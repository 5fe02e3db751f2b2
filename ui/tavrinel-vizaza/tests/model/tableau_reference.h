#pragma once
// The engine's answers as the dense two-phase tableau with Bland's rule and
// the same branch and bound gave them.
#include "tavrinel-vizaza/model/solver.h"

namespace vizaza_test::tableau {

tavrinel_vizaza::solver::LpOutcome solve_lp(const tavrinel_vizaza::solver::Lp& lp,
                                            const tavrinel_vizaza::solver::Limits& limits = {});

}  // namespace vizaza_test::tableau
