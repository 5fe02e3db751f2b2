#include "tavrinel-calc/functions/text/text.h"

#include "tavrinel-calc/functions/rows.h"
#include "tavrinel-calc/functions/text/text_join.h"
#include "tavrinel-calc/functions/text/text_search.h"

namespace tavrinel_calc::functions::text {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[43] = {
    values_row(132, "LEN", 1, 1, len),
    values_row(133, "LEFT", 1, 2, left),
    values_row(134, "RIGHT", 1, 2, right),
    values_row(135, "MID", 3, 3, mid),
    values_row(136, "UPPER", 1, 1, upper_fn),
    values_row(137, "LOWER", 1, 1, lower_fn),
    values_row(138, "PROPER", 1, 1, proper_fn),
    values_row(139, "TRIM", 1, 1, trim),
    values_row(140, "CLEAN", 1, 1, clean),
    lazy_row(141, "CONCATENATE", 1, 255, concatenate),
    lazy_row(142, "CONCAT", 1, 255, concat),
    lazy_row(143, "TEXTJOIN", 3, 255, textjoin),
    values_row(144, "REPT", 2, 2, rept),
    values_row(145, "SUBSTITUTE", 3, 4, substitute),
    values_row(146, "REPLACE", 4, 4, replace),
    values_row(147, "FIND", 2, 3, find_fn),
    values_row(148, "SEARCH", 2, 3, search_fn),
    values_row(149, "EXACT", 2, 2, exact),
    dated_row(150, "VALUE", 1, 1, value_fn),
    values_row(151, "NUMBERVALUE", 1, 3, numbervalue),
    values_row(152, "T", 1, 1, t_fn),
    values_row(153, "CHAR", 1, 1, char_fn),
    values_row(154, "CODE", 1, 1, code),
    values_row(155, "UNICHAR", 1, 1, unichar),
    values_row(156, "UNICODE", 1, 1, unicode),
    values_row(157, "TEXTBEFORE", 2, 6, textbefore),
    values_row(158, "TEXTAFTER", 2, 6, textafter),
    lazy_row(159, "TEXTSPLIT", 2, 6, textsplit),
    dated_row(160, "TEXT", 2, 2, text_fn),
    values_row(161, "FIXED", 1, 3, fixed_fn),
    values_row(162, "DOLLAR", 1, 2, dollar),
    values_row(163, "VALUETOTEXT", 1, 2, valuetotext),
    lazy_row(164, "ARRAYTOTEXT", 1, 2, arraytotext),
    values_row(165, "ENCODEURL", 1, 1, encodeurl),
    values_row(166, "ASC", 1, 1, asc),
    values_row(167, "LENB", 1, 1, len),
    values_row(168, "LEFTB", 1, 2, left),    // shares the body of LEFT
    values_row(169, "RIGHTB", 1, 2, right),  // shares the body of RIGHT
    values_row(170, "MIDB", 3, 3, mid),
    values_row(171, "FINDB", 2, 3, find_fn),      // shares the body of FIND
    values_row(172, "SEARCHB", 2, 3, search_fn),  // shares the body of SEARCH
    values_row(173, "REPLACEB", 4, 4, replace),
    lazy_row(174, "HYPERLINK", 1, 2, hyperlink),
};

}  // namespace tavrinel_calc::functions::text
