#include "tavrinel-calc/functions/text/text.h"

#include "tavrinel-calc/functions/rows.h"
#include "tavrinel-calc/functions/text/text_join.h"
#include "tavrinel-calc/functions/text/text_search.h"

namespace tavrinel_calc::functions::text {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[43] = {
    V("LEN", 1, 1, len),
    V("LEFT", 1, 2, left),
    V("RIGHT", 1, 2, right),
    V("MID", 3, 3, mid),
    V("UPPER", 1, 1, upper_fn),
    V("LOWER", 1, 1, lower_fn),
    V("PROPER", 1, 1, proper_fn),
    V("TRIM", 1, 1, trim),
    V("CLEAN", 1, 1, clean),
    L("CONCATENATE", 1, 255, concatenate),
    L("CONCAT", 1, 255, concat),
    L("TEXTJOIN", 3, 255, textjoin),
    V("REPT", 2, 2, rept),
    V("SUBSTITUTE", 3, 4, substitute),
    V("REPLACE", 4, 4, replace),
    V("FIND", 2, 3, find_fn),
    V("SEARCH", 2, 3, search_fn),
    V("EXACT", 2, 2, exact),
    T("VALUE", 1, 1, value_fn),
    V("NUMBERVALUE", 1, 3, numbervalue),
    V("T", 1, 1, t_fn),
    V("CHAR", 1, 1, char_fn),
    V("CODE", 1, 1, code),
    V("UNICHAR", 1, 1, unichar),
    V("UNICODE", 1, 1, unicode),
    V("TEXTBEFORE", 2, 6, textbefore),
    V("TEXTAFTER", 2, 6, textafter),
    L("TEXTSPLIT", 2, 6, textsplit),
    T("TEXT", 2, 2, text_fn),
    V("FIXED", 1, 3, fixed_fn),
    V("DOLLAR", 1, 2, dollar),
    V("VALUETOTEXT", 1, 2, valuetotext),
    L("ARRAYTOTEXT", 1, 2, arraytotext),
    V("ENCODEURL", 1, 1, encodeurl),
    V("ASC", 1, 1, asc),
    V("LENB", 1, 1, len),
    V("LEFTB", 1, 2, left),  // shares the body of LEFT
    V("RIGHTB", 1, 2, right),  // shares the body of RIGHT
    V("MIDB", 3, 3, mid),
    V("FINDB", 2, 3, find_fn),  // shares the body of FIND
    V("SEARCHB", 2, 3, search_fn),  // shares the body of SEARCH
    V("REPLACEB", 4, 4, replace),
    L("HYPERLINK", 1, 2, hyperlink),
};

}  // namespace tavrinel_calc::functions::text
