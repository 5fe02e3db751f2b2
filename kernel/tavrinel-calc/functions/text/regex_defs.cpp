#include "tavrinel-calc/functions/text/regex_functions.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::misc {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[7] = {
    L("REGEXTEST", 2, 3, regextest),
    L("REGEXEXTRACT", 2, 4, regexextract),
    L("REGEXREPLACE", 3, 5, regexreplace),
    L("CELL", 1, 2, cell),
    L("INFO", 1, 1, info),
    L("ISOMITTED", 1, 1, isomitted),
    L("TRIMRANGE", 1, 3, trimrange),
};

}  // namespace tavrinel_calc::functions::misc
