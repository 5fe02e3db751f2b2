#include "tavrinel-calc/functions/misc.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::misc {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[7] = {
    L("REGEXTEST", 2, 3),
    L("REGEXEXTRACT", 2, 4),
    L("REGEXREPLACE", 3, 5),
    L("CELL", 1, 2),
    L("INFO", 1, 1),
    L("ISOMITTED", 1, 1),
    L("TRIMRANGE", 1, 3),
};

}  // namespace tavrinel_calc::functions::misc
