#include "tavrinel-calc/functions/text/regex_functions.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::misc {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[3] = {
    lazy_row(486, "REGEXTEST", 2, 3, regextest),
    lazy_row(487, "REGEXEXTRACT", 2, 4, regexextract),
    lazy_row(488, "REGEXREPLACE", 3, 5, regexreplace),
};

}  // namespace tavrinel_calc::functions::misc
