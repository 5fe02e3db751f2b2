#pragma once
// Contextual and chained contextual subtables, shared by GSUB (types 5 and
// 6) and GPOS (types 7 and 8): a matching rule hands its lookup records to
// the nested-lookup machinery.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tavrinel-shape/apply.h"

namespace tavrinel_shape::context {

bool context(apply::Ctx& c, read::Data sub);
bool chain_context(apply::Ctx& c, read::Data sub);

// n lookup records from `at`, without those that do not fit.
std::vector<apply::LookupRecord> records(read::Data view, std::size_t at, std::size_t n);

}  // namespace tavrinel_shape::context
