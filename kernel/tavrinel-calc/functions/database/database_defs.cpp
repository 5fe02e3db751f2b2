#include "tavrinel-calc/functions/database/database.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::table {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[29] = {
    lazy_row(457, "DSUM", 3, 3, dsum),
    lazy_row(458, "DAVERAGE", 3, 3, daverage),
    lazy_row(459, "DCOUNT", 3, 3, dcount),
    lazy_row(460, "DCOUNTA", 3, 3, dcounta),
    lazy_row(461, "DGET", 3, 3, dget),
    lazy_row(462, "DMAX", 3, 3, dmax),
    lazy_row(463, "DMIN", 3, 3, dmin),
    lazy_row(464, "DPRODUCT", 3, 3, dproduct),
    lazy_row(465, "DSTDEV", 3, 3, dstdev),
    lazy_row(466, "DSTDEVP", 3, 3, dstdevp),
    lazy_row(467, "DVAR", 3, 3, dvar),
    lazy_row(468, "DVARP", 3, 3, dvarp),
    lazy_row(469, "SUBTOTAL", 2, 255, subtotal),
    lazy_row(470, "AGGREGATE", 3, 255, aggregate),
    lazy_row(471, "MMULT", 2, 2, mmult),
    lazy_row(472, "MDETERM", 1, 1, mdeterm),
    lazy_row(473, "MINVERSE", 1, 1, minverse),
    lazy_row(474, "MUNIT", 1, 1, munit),
    lazy_row(475, "SUMX2MY2", 2, 2, sumx2my2),
    lazy_row(476, "SUMX2PY2", 2, 2, sumx2py2),
    lazy_row(477, "SUMXMY2", 2, 2, sumxmy2),
    lazy_row(478, "MULTINOMIAL", 1, 255, multinomial),
    lazy_row(479, "SERIESSUM", 4, 4, seriessum),
    lazy_row(480, "RANDARRAY", 0, 5, randarray),
    lazy_row(481, "PERCENTOF", 2, 2, percentof),
    values_row(482, "BASE", 2, 3, base),
    values_row(483, "DECIMAL", 2, 2, decimal),
    values_row(484, "ROMAN", 1, 2, roman),
    values_row(485, "ARABIC", 1, 1, arabic),
};

}  // namespace tavrinel_calc::functions::table
