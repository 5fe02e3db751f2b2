#pragma once
// The GSUB subtables that substitute by themselves: single, multiple,
// alternate, ligature and reverse chaining single. Each answers whether it
// applied at the buffer's cursor.
#include "tavrinel-shape/apply.h"

namespace tavrinel_shape::gsub {

bool single(apply::Ctx& c, read::Data sub);
bool multiple(apply::Ctx& c, read::Data sub);
bool alternate(apply::Ctx& c, read::Data sub);
bool ligature(apply::Ctx& c, read::Data sub);
bool reverse_chain_single(apply::Ctx& c, read::Data sub);

}  // namespace tavrinel_shape::gsub
