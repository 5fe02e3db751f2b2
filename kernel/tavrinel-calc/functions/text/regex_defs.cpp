#include "tavrinel-calc/functions/text/regex_functions.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::misc {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[7] = {
    lazy_row(486, "REGEXTEST", 2, 3, regextest),
    lazy_row(487, "REGEXEXTRACT", 2, 4, regexextract),
    lazy_row(488, "REGEXREPLACE", 3, 5, regexreplace),
    lazy_row(489, "CELL", 1, 2, cell),
    lazy_row(490, "INFO", 1, 1, info),
    lazy_row(491, "ISOMITTED", 1, 1, isomitted),
    lazy_row(492, "TRIMRANGE", 1, 3, trimrange),
};

}  // namespace tavrinel_calc::functions::misc
