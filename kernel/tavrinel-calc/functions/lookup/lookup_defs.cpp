#include "tavrinel-calc/functions/lookup/lookup.h"

#include "tavrinel-calc/functions/lookup/choose.h"
#include "tavrinel-calc/functions/lookup/position.h"
#include "tavrinel-calc/functions/lookup/trimrange.h"
#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::lookup {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[33] = {
    lazy_row(199, "VLOOKUP", 3, 4, vlookup),
    lazy_row(200, "HLOOKUP", 3, 4, hlookup),
    lazy_row(201, "LOOKUP", 2, 3, lookup_fn),
    lazy_row(202, "MATCH", 2, 3, match_fn),
    lazy_row(203, "XLOOKUP", 3, 6, xlookup),
    lazy_row(204, "XMATCH", 2, 4, xmatch),
    lazy_row(205, "INDEX", 2, 4, index),
    lazy_row(206, "OFFSET", 3, 5, offset),
    lazy_row(207, "INDIRECT", 1, 2, indirect),
    lazy_row(208, "ADDRESS", 2, 5, address),
    lazy_row(209, "TRANSPOSE", 1, 1, transpose),
    lazy_row(210, "FILTER", 2, 3, filter),
    lazy_row(211, "SORT", 1, 4, sort),
    lazy_row(212, "SORTBY", 2, 255, sortby),
    lazy_row(213, "UNIQUE", 1, 3, unique),
    lazy_row(214, "TAKE", 2, 3, take),
    lazy_row(215, "DROP", 2, 3, drop),
    lazy_row(216, "CHOOSEROWS", 2, 255, chooserows),
    lazy_row(217, "CHOOSECOLS", 2, 255, choosecols),
    lazy_row(218, "VSTACK", 1, 255, vstack),
    lazy_row(219, "HSTACK", 1, 255, hstack),
    lazy_row(220, "TOCOL", 1, 3, tocol),
    lazy_row(221, "TOROW", 1, 3, torow),
    lazy_row(222, "WRAPROWS", 2, 3, wraprows),
    lazy_row(223, "WRAPCOLS", 2, 3, wrapcols),
    lazy_row(224, "EXPAND", 2, 4, expand),
    lazy_row(192, "ROW", 0, 1, info::row),
    lazy_row(193, "COLUMN", 0, 1, info::column),
    lazy_row(194, "ROWS", 1, 1, info::rows),
    lazy_row(195, "COLUMNS", 1, 1, info::columns),
    lazy_row(196, "AREAS", 1, 1, info::areas),
    lazy_row(123, "CHOOSE", 2, 255, logical::choose),
    lazy_row(492, "TRIMRANGE", 1, 3, misc::trimrange),
};

}  // namespace tavrinel_calc::functions::lookup
