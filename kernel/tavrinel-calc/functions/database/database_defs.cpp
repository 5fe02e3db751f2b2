#include "tavrinel-calc/functions/database/database.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::table {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[12] = {
    lazy_row(457, "DSUM", 3, 3, dsum),     lazy_row(458, "DAVERAGE", 3, 3, daverage),
    lazy_row(459, "DCOUNT", 3, 3, dcount), lazy_row(460, "DCOUNTA", 3, 3, dcounta),
    lazy_row(461, "DGET", 3, 3, dget),     lazy_row(462, "DMAX", 3, 3, dmax),
    lazy_row(463, "DMIN", 3, 3, dmin),     lazy_row(464, "DPRODUCT", 3, 3, dproduct),
    lazy_row(465, "DSTDEV", 3, 3, dstdev), lazy_row(466, "DSTDEVP", 3, 3, dstdevp),
    lazy_row(467, "DVAR", 3, 3, dvar),     lazy_row(468, "DVARP", 3, 3, dvarp),
};

}  // namespace tavrinel_calc::functions::table
